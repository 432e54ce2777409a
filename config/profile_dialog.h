#pragma once

// The window's side of module profiles: the dialog "按配置文件设置" that shows a profile beside
// the module before anything is written, and the one box that says how applying it went.

#include "config/profile_apply.h"
#include "core/serial_link.h"
#include "ui/toolkit.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace kcon::core {
class ModuleCommands;
}

namespace kcon::config {

// `profileApply` ("按配置文件设置"): the file, when and where it was saved, then a row per
// setting with the module's value now and the profile's, each one that 确定 writes marked, and
// the version line when the versions differ. 确定 hides the dialog and hands over to `accept`,
// which applies the profile; 取消 writes nothing.
class ProfileDialog {
public:
    ProfileDialog(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands,
                  const QString& file, const ModuleProfile& profile,
                  const std::vector<core::StatusValue>& module, std::function<void()> accept);
    void showModal() { m_window->showModal(); }

    // One row a setting, in the status panel's order.
    struct Row {
        ui::Label* caption = nullptr;
        ui::Label* module = nullptr;   // the module's value now
        ui::Label* profile = nullptr;  // the profile's, or that it leaves it alone
        ui::Label* mark = nullptr;     // "← 将写入" where they differ
    };
    std::array<Row, kProfileFields.size()> rows;
    ui::Label* Label1 = nullptr;     // the file
    ui::Label* Label2 = nullptr;     // when and from which device it was saved
    ui::Label* Label3 = nullptr;     // the version line; hidden while the versions agree
    ui::Label* Label4 = nullptr;     // nothing to write; hidden while something differs
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command2 = nullptr;  // 取消

private:
    void Command1_Click();

    core::ModuleCommands& m_commands;
    core::Connection m_connection;  // the one it opened on; its 确定 acts only on that
    std::function<void()> m_accept;
    std::unique_ptr<ui::Window> m_window;
};

// A setting's name as the status panel shows it ("发射频率").
QString fieldCaption(ProfileField field);
// A setting's value as a person reads it ("433925 kHz", "被动模式"); "****" for nothing.
QString fieldValueText(ProfileField field, const core::StatusValue::Value& value);

// The one box after 确定: what was written, what the re-read shows as the profile has it, what
// it does not, or why nothing (more) was written. Empty for a lost port, which the console
// reports itself.
QString resultText(const ApplyResult& result);
ui::MessageIcon resultIcon(const ApplyResult& result);

}  // namespace kcon::config
