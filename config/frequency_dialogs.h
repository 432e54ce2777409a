#pragma once

// The frequency dialogs: `Form2` ("设定频率") sends a new transmit and receive frequency to the
// module at once; `Form1` ("预设频率") edits one preset channel of freq.mak. Both take six
// digits per frequency through `keyfilter`.

#include "core/serial_link.h"
#include "ui/toolkit.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace kcon::core {
class ModuleCommands;
}

namespace kcon::config {

// `keyfilter`: the key filter of the four frequency boxes. Digits, Backspace and the codes of
// double-byte and other characters above 126 go through; controls, Enter, space, signs and
// letters are discarded (set to 0).
void keyfilter(int& keyAscii);

enum class FrequencyCheck { Ok, NotSixDigits, NotMultipleOf25 };
// Six decimal digits, nothing else: what a frequency field and a channel record can carry.
bool isSixDigits(QStringView text);
// `Form2`'s rule. An empty box is "not a multiple of 25", as the dialog has always said; any
// other text must be six digits, and a whole multiple of 25 kHz.
FrequencyCheck checkFrequency(QStringView text);
// The message that refuses a text; empty for Ok.
QString refusalMessage(FrequencyCheck check);

// `Form2`, filled with the two frequencies of the status panel as six characters each.
class Form2 {
public:
    Form2(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands,
          const QString& transmit, const QString& receive);
    void showModal() { m_window->showModal(); }

    ui::TextBox* Text1 = nullptr;    // transmit frequency, kHz
    ui::TextBox* Text2 = nullptr;    // receive frequency, kHz
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command2 = nullptr;  // 取消

private:
    void Command1_Click();
    bool refuses(ui::TextBox& box);

    ui::Toolkit& m_toolkit;
    core::ModuleCommands& m_commands;
    core::Connection m_connection;  // the one it opened on; its 确定 acts only on that
    std::unique_ptr<ui::Window> m_window;
};

// `Form1`, editing channel `channel`. OK checks the two texts and hands them to `accept`,
// which stores them; the dialog closes only when accept returns true.
class Form1 {
public:
    using Accept =
        std::function<bool(int channel, const QString& transmit, const QString& receive)>;

    Form1(ui::Toolkit& toolkit, ui::Window& parent, int channel, const QString& transmit,
          const QString& receive, Accept accept);
    void showModal() { m_window->showModal(); }

    ui::Label* Label4 = nullptr;     // the channel, 1 to 5
    ui::TextBox* Text1 = nullptr;    // transmit frequency, kHz
    ui::TextBox* Text2 = nullptr;    // receive frequency, kHz
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command2 = nullptr;  // 取消

private:
    void Command1_Click();

    ui::Toolkit& m_toolkit;
    int m_channel;
    Accept m_accept;
    std::unique_ptr<ui::Window> m_window;
};

}  // namespace kcon::config
