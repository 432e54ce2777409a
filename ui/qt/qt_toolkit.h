#pragma once

// The real window toolkit: Qt widgets, precise QTimers, Qt's message box and input dialog.

#include "ui/toolkit.h"

#include <functional>
#include <memory>
#include <vector>

class QFileDialog;
class QTimer;
class QWidget;

namespace kcon::qtui {

// Qt's own texts (standard buttons, the file picker) in Chinese or in English, Qt's own; the
// first call for the program decides. The first toolkit built calls it for Chinese.
void installQtTranslations(bool chinese);

struct ToolkitCore;

class QtToolkit final : public ui::Toolkit {
public:
    // Needs the QApplication to exist. Loads the program's resources, makes the default font
    // one that has Chinese glyphs (and maps the console's 宋体 onto it), and keeps the program
    // running when its last window hides: only quit() ends it.
    QtToolkit();
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    std::unique_ptr<ui::Window> createWindow(const std::string& name, ui::WindowKind kind,
                                             ui::Window* parent) override;
    std::unique_ptr<ui::Timer> createTimer(const std::string& name) override;
    // Open over the active window; line breaks in the text may be CR, LF or CR LF.
    void messageBox(const QString& text, const QString& title,
                    ui::MessageIcon icon = ui::MessageIcon::None) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    // Qt's own file dialog, the same on every desktop, that takes an existing file without
    // asking whether to replace it.
    std::optional<QString> saveFileName(const QString& title, const QString& directory,
                                        const QString& suggestedName,
                                        const std::optional<ui::FileType>& type = {}) override;
    std::optional<ui::SaveChoice> saveFileNameAs(const QString& title, const QString& directory,
                                                 const QString& suggestedName,
                                                 const std::vector<ui::FileType>& types) override;
    std::optional<QString> openFileName(const QString& title, const QString& directory,
                                        const ui::FileType& type) override;
    void beep() override;
    void setClipboardText(const QString& text) override;
    void processEvents() override;
    void setBusy(bool busy) override;
    void cancelModalWindows() override;
    // Looks every kModalPoll until Qt has no modal widget: the console's modal windows, message
    // boxes, the prompt and the file picker all are one while open.
    void whenNothingModal(std::function<void()> then) override;
    // Stops every timer, hides every window and leaves every running event loop, nested ones
    // included; from then on no console handler runs. The first exit code stands.
    void quit(int exitCode) override;
    bool isQuitting() const override;
    QDateTime currentDateTime() const override;
    ui::Millis monotonicTime() const override;

    // The code given to quit(); for a quit that comes before the main event loop runs.
    int exitCode() const;

    // The Qt widget of a window this toolkit made (a QMainWindow or a QDialog); controls are
    // its descendants, named by their console names.
    static QWidget* widgetOf(ui::Window& window);

private:
    // Runs a picker made by qt_file_picker and deletes it.
    std::optional<QString> pickFile(QFileDialog* picker);
    void runWhenNothingModal();

    bool m_busy = false;
    std::shared_ptr<ToolkitCore> m_core;
    std::vector<std::function<void()>> m_waitingForNothingModal;
    std::unique_ptr<QTimer> m_modalPoll;
};

}  // namespace kcon::qtui
