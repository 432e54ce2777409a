#pragma once

// The menu items of "工作形式设置" and "主从站点设置": each sends its set frame and reads the
// module back. Nothing is compared with the panel first; the module's answer is what shows.

namespace kcon::core {
class ModuleCommands;
class MainWindow;
}  // namespace kcon::core

namespace kcon::config {

void connectWorkFormMenus(core::MainWindow& main, core::ModuleCommands& commands);

}  // namespace kcon::config
