#pragma once

// Texts the data files bring to the operator.

#include <QString>

namespace kcon::datatests::data_texts {

// Before the default user data is written (title 提示).
inline const QString kDefaultUserDataNotice =
    QStringLiteral("数据文件中没有数据,确定后将建立用户数据00H,11H！");

}  // namespace kcon::datatests::data_texts
