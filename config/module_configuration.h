#pragma once

// Everything that changes the module's settings from the main window: the menu items of
// "参数设置&M" that open the settings dialogs or send a work-form or station set, the module
// profiles ("保存模块配置……", "按配置文件设置……") and the production test mode of
// "生产参数设置&P". Dialogs are built afresh at each opening.

#include "config/profile_apply.h"

#include <memory>

namespace kcon::ui {
class Toolkit;
}
namespace kcon::core {
class ModuleCommands;
class MainWindow;
class WorkFiles;
}  // namespace kcon::core

namespace kcon::config {

class ProductionMode;
class Form2;
class Form3;
class Form4;
class Addressdr;
class Addressme;
class ProfileDialog;

class ModuleConfiguration {
public:
    ModuleConfiguration(const ConsoleParts& parts, const core::WorkFiles& files);
    ~ModuleConfiguration();
    ModuleConfiguration(const ModuleConfiguration&) = delete;
    ModuleConfiguration& operator=(const ModuleConfiguration&) = delete;

private:
    void cssetfreq_Click();
    // "保存模块配置……": the profile of the module on the panel, to a file the operator picks.
    void saveProfile();
    // "按配置文件设置……": a profile the operator picks, shown beside the module, applied on 确定.
    void openProfile();
    void profileApplied(const ApplyResult& result);

    ConsoleParts m_parts;
    ui::Toolkit& m_toolkit;
    core::MainWindow& m_main;
    core::ModuleCommands& m_commands;
    const core::WorkFiles& m_files;
    std::unique_ptr<ProductionMode> m_production;
    ProfileApply m_profileApply;
    // The dialog last opened of each kind; replaced by a fresh one at the next opening.
    std::unique_ptr<Form2> m_form2;
    std::unique_ptr<Form3> m_form3;
    std::unique_ptr<Form4> m_form4;
    std::unique_ptr<Addressdr> m_addressdr;
    std::unique_ptr<Addressme> m_addressme;
    std::unique_ptr<ProfileDialog> m_profileDialog;
};

}  // namespace kcon::config
