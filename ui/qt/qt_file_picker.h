#pragma once

// The file picker of the Qt backend: Qt's own save dialog, in the console's language whatever
// the system's locale, and wide enough to show every column of its file list.

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace kcon::qtui {

// The picker for a file to write, not yet shown: opens in `directory` with `suggestedName`
// filled in, and never asks whether an existing file may be replaced.
QFileDialog* makeSaveFilePicker(QWidget* parent, const QString& title, const QString& directory,
                                const QString& suggestedName);

}  // namespace kcon::qtui
