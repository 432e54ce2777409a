#pragma once

// The serial set-up dialog `canshuset`: port number, speed and data-bit mode. Created once and
// hidden, not destroyed, after OK and 自动检测, so it shows the last choices when it comes back.
// Its port list names what stands behind each number and, while the dialog is shown, follows
// devices plugged in and pulled out, keeping the choice on the same device when numbers move.

#include "ui/toolkit.h"

#include <QString>

#include <functional>
#include <memory>

namespace kcon::core {

class PortList;

class SetupDialog {
public:
    struct Handlers {
        std::function<void()> ok;          // 确定
        std::function<void()> autoDetect;  // 自动检测
        std::function<void()> cancel;      // 取消
    };

    SetupDialog(ui::Toolkit& toolkit, ui::Window& parent, Handlers handlers, PortList& ports);
    ~SetupDialog();

    // Lists the devices afresh and selects the one the operator wants (the same adapter when it
    // is back, whatever its number now), then watches for devices while shown.
    void showModal();
    // The port with this number has opened: the device to offer again when the dialog comes
    // back, so that after a lost adapter reconnecting is one press of 确定.
    void portOpened(int number);
    void hide();
    ui::Window& window() { return *m_window; }
    // The line that says which port, device and speed the last 确定 got no answer on; an empty
    // text takes the line away.
    void setNoAnswer(const QString& text);

    // The chosen port number as text ("1"), whatever its item says beside it.
    QString portText() const;
    QString speedText() const { return Combo2->text(); }
    QString dataBitsText() const { return Combo4->text(); }

    ui::ComboBox* Combo3 = nullptr;  // port number: "1  ttyUSB0  CP2102 ..."
    ui::ComboBox* Combo2 = nullptr;  // speed
    ui::ComboBox* Combo4 = nullptr;  // data-bit mode
    ui::Label* portHint = nullptr;   // under the port list when no device is found at all
    ui::Label* noAnswer = nullptr;   // above the buttons after 确定 got no answer
    ui::Button* Command1 = nullptr;  // 确定
    ui::Button* Command3 = nullptr;  // 自动检测
    ui::Button* Command2 = nullptr;  // 取消

private:
    void portWatchTick();
    // Lists again; the selection goes to the wanted device, or stays on `number`.
    void updatePortList(int number);
    void fillPortList();
    int selectedNumber() const;
    void selectNumber(int number);
    void portPicked();

    PortList& m_ports;
    std::unique_ptr<ui::Window> m_window;
    std::unique_ptr<ui::Timer> m_portWatch;  // canshuset.portWatch
    // The device the operator wants, by its identity: picked in the list, or last opened.
    QString m_wantedIdentity;
    bool m_fillingList = false;
};

}  // namespace kcon::core
