#pragma once

// The four settings the module keeps in ROM, one small dialog each: `Form3` (serial data
// bits; the console ends after it), `Form4` (serial speed; the port follows the module's
// reply), `addressdr` (working mode) and `addressme` (passive address). Each is built afresh
// when its menu item is chosen and hidden by its OK or cancel.

#include "core/serial_link.h"
#include "ui/toolkit.h"

#include <memory>

namespace kcon::core {
class ModuleCommands;
class MainWindow;
}  // namespace kcon::core

namespace kcon::config {

// `Form3` ("串口数据位数设置").
class Form3 {
public:
    Form3(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands);
    void showModal() { m_window->showModal(); }

    ui::ListBox* List1 = nullptr;    // "八位方式", "九位方式"
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command2 = nullptr;  // 取消

private:
    void Command1_Click();

    ui::Toolkit& m_toolkit;
    core::ModuleCommands& m_commands;
    core::Connection m_connection;  // the one it opened on; its 确定 acts only on that
    std::unique_ptr<ui::Window> m_window;
};

// `Form4` ("模块波特率设置").
class Form4 {
public:
    Form4(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands);
    void showModal() { m_window->showModal(); }

    ui::ListBox* List1 = nullptr;    // the ten speeds
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command2 = nullptr;  // 取消

private:
    void Command1_Click();

    core::ModuleCommands& m_commands;
    core::Connection m_connection;  // the one it opened on; its 确定 acts only on that
    std::unique_ptr<ui::Window> m_window;
};

// `addressdr` ("模块模式设置").
class Addressdr {
public:
    Addressdr(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands);
    void showModal() { m_window->showModal(); }

    ui::ListBox* List1 = nullptr;    // "主动模式", "被动模式"
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command2 = nullptr;  // 取消

private:
    void Command1_Click();

    core::ModuleCommands& m_commands;
    core::Connection m_connection;  // the one it opened on; its 确定 acts only on that
    std::unique_ptr<ui::Window> m_window;
};

// `addressme` ("模块被动地址设置"). OK sends the address and starts the main window's Timer25,
// whose presence query refreshes the panel without clearing it.
class Addressme {
public:
    Addressme(ui::Toolkit& toolkit, core::MainWindow& main, core::ModuleCommands& commands);
    void showModal() { m_window->showModal(); }

    ui::TextBox* Text1 = nullptr;       // the address as hex text, display only
    ui::ScrollBar* VScroll1 = nullptr;  // -255 (top) to 0: the address negated
    ui::Button* Command1 = nullptr;     // 确定
    ui::Button* Command2 = nullptr;     // 取消

private:
    void Command1_Click();

    core::MainWindow& m_main;
    core::ModuleCommands& m_commands;
    core::Connection m_connection;  // the one it opened on; its 确定 acts only on that
    std::unique_ptr<ui::Window> m_window;
};

}  // namespace kcon::config
