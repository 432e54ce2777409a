#pragma once

// The production test mode: "测试状态转换" shows and hides the seven production buttons of the
// main window (on exactly while "发射1010" shows), the pattern buttons switch the module's
// continuous 1010 transmission, and the five channel buttons send the preset channels of
// freq.mak, which the items "信道 1" to "信道 5" of "测试频率设置" edit through `Form1`.

#include "config/frequency_dialogs.h"

#include <QString>

#include <memory>
#include <optional>

namespace kcon::ui {
class Toolkit;
}
namespace kcon::core {
class ModuleCommands;
class MainWindow;
class WorkFiles;
struct FileRead;
}  // namespace kcon::core

namespace kcon::config {

class ProductionMode {
public:
    ProductionMode(ui::Toolkit& toolkit, core::MainWindow& main, const core::WorkFiles& files,
                   core::ModuleCommands& commands);
    ~ProductionMode();

    bool isOn() const;

private:
    void productsetchange_Click();
    void channelButton_Click(int channel);
    void channelButton_Focus(int channel, bool focused);
    void fr1_Click(int channel);
    bool storeChannel(int channel, const QString& transmit, const QString& receive);

    void setModeShown(bool on);
    // freq.mak as the dialogs read it. A missing file (missing then true) gets the message
    // and the default file; nullopt after any failure, which has been reported.
    std::optional<QString> readFreqText(bool& missing);
    bool createDefaultFile();
    void reportShort(const QString& text, int channel);

    ui::Toolkit& m_toolkit;
    core::MainWindow& m_main;
    const core::WorkFiles& m_files;
    core::ModuleCommands& m_commands;
    std::unique_ptr<Form1> m_form1;
};

}  // namespace kcon::config
