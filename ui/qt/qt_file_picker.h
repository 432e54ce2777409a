#pragma once

// The file picker of the Qt backend: Qt's own save dialog, in the console's language whatever
// the system's locale, and wide enough to show every column of its file list.

#include "ui/toolkit.h"

#include <QString>

#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

namespace kcon::qtui {

// The picker for a file to write, not yet shown: opens in `directory` with `suggestedName`
// filled in, and never asks whether an existing file may be replaced. With a type, it lists
// that kind of file first and gives its suffix to a name chosen without one.
QFileDialog* makeSaveFilePicker(QWidget* parent, const QString& title, const QString& directory,
                                const QString& suggestedName,
                                const std::optional<ui::FileType>& type = {});
// The picker for a file to write as one of `types`, not yet shown: each is a choice of its own
// in the list of kinds, the first chosen; choosing one gives its suffix to the name (Qt's save
// dialog puts it in place of the name's) and to a name typed without one. The kind chosen is
// `types[savePickerType(picker)]`.
QFileDialog* makeSaveAsFilePicker(QWidget* parent, const QString& title, const QString& directory,
                                  const QString& suggestedName,
                                  const std::vector<ui::FileType>& types);
std::size_t savePickerType(const QFileDialog& picker, const std::vector<ui::FileType>& types);
// The picker for an existing file to read, not yet shown: opens in `directory` and lists files
// of `type` first.
QFileDialog* makeOpenFilePicker(QWidget* parent, const QString& title, const QString& directory,
                                const ui::FileType& type);

}  // namespace kcon::qtui
