#pragma once

// The serial set-up dialog `canshuset`: port number, speed and data-bit mode. Created once and
// hidden, not destroyed, after OK and 自动检测, so it shows the last choices when it comes back.

#include "ui/toolkit.h"

#include <functional>
#include <memory>

namespace kcon::core {

class SetupDialog {
public:
    struct Handlers {
        std::function<void()> ok;          // 确定
        std::function<void()> autoDetect;  // 自动检测
        std::function<void()> cancel;      // 取消
    };

    // deviceFor names the device behind a port number, for the port list's tool tip.
    SetupDialog(ui::Toolkit& toolkit, ui::Window& parent, Handlers handlers,
                const std::function<QString(int)>& deviceFor);

    void showModal() { m_window->showModal(); }
    void hide() { m_window->hide(); }
    ui::Window& window() { return *m_window; }

    QString portText() const { return Combo3->text(); }
    QString speedText() const { return Combo2->text(); }
    QString dataBitsText() const { return Combo4->text(); }

    ui::ComboBox* Combo3 = nullptr;  // port number, "1" to "8"
    ui::ComboBox* Combo2 = nullptr;  // speed
    ui::ComboBox* Combo4 = nullptr;  // data-bit mode
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command3 = nullptr;  // 自动检测
    ui::Button* Command2 = nullptr;  // 取消

private:
    std::unique_ptr<ui::Window> m_window;
};

}  // namespace kcon::core
