#pragma once

// Texts the data files bring to the operator.

#include "core/text.h"

#include <QString>

namespace kcon::datatests::data_texts {

using core::Text;

// Before the default user data is written (title 提示).
inline constexpr Text kDefaultUserDataNotice{
    "DataFiles",
    QT_TRANSLATE_NOOP("DataFiles", "数据文件中没有数据,确定后将建立用户数据00H,11H！")};

}  // namespace kcon::datatests::data_texts
