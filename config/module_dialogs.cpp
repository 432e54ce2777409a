/*
 * Builds four module-setting dialogs: data bits (Form3), baud rate (Form4), mode (Addressdr) and
 * passive address (Addressme). Each dialog records the connection current at construction. Its 确定
 * hides the window without sending if that connection has ended; otherwise it sends one set
 * command through ModuleCommands and hides. The three list dialogs share addList, addRomNote and
 * addOkCancel, while Addressme pairs a disabled text box with an inverted scroll bar. Form3 then
 * shows a restart notice and quits the program, unless the connection ended while the notice was
 * open.
 */
#include "config/module_dialogs.h"

#include "config/config_texts.h"
#include "core/command_table.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/texts.h"

#include <QStringList>

#include <tuple>
#include <utility>

namespace kcon::config {

namespace {

// The range runs from -255 to 0 and the shown address is the negated value, so -37 reads 37 and
// the bar's top end reads 255.
constexpr int kLowestAddress = -255;  // the scroll bar's top: address 255
constexpr int kListWidth = 160;
constexpr ui::Color kRomGreen{0, 128, 0};
const QString kBpsSuffix = QStringLiteral("bps");

// The ROM note of the list dialogs: three labels, "ROM" in green.
void addRomNote(ui::Container& parent) {
    ui::Container& note = parent.addContainer(ui::Direction::Row);
    note.setSpacing(0);
    note.addLabel("Label1", texts::kRomNoteHead);
    ui::Label& rom = note.addLabel("Label2", texts::kRomNoteRom);
    rom.setTextColor(kRomGreen);
    note.addLabel("Label3", texts::kRomNoteTail);
    note.addStretch();
}

// Every item in view, the first one selected.
ui::ListBox& addList(ui::Container& parent, const QStringList& items) {
    ui::ListBox& list = parent.addListBox("List1");
    for (const QString& item : items) {
        list.addItem(item);
    }
    // As many visible rows as items, so no list scrolls: 2 rows for Form3 and Addressdr, 10 for
    // Form4.
    list.setVisibleRows(static_cast<int>(items.size()));
    list.setMinimumWidth(kListWidth);
    // With the first item preselected, pressing 确定 without choosing sends eight data bits, 1200
    // bps or active mode.
    list.setCurrentIndex(0);
    return list;
}

// 确定 (Enter) and 取消 (Esc, hides the dialog) at the bottom right.
std::pair<ui::Button*, ui::Button*> addOkCancel(ui::Window& window) {
    ui::Container& buttons = window.content().addContainer(ui::Direction::Row);
    buttons.addStretch();
    ui::Button& ok = buttons.addButton("Command1", core::texts::kOk);
    ui::Button& cancel = buttons.addButton("Command2", core::texts::kCancel);
    window.setDefaultButton(ok);
    window.setCancelButton(cancel);
    // 取消 is wired here, so each dialog class connects only 确定.
    cancel.onClicked([&window] { window.hide(); });
    return {&ok, &cancel};
}

std::unique_ptr<ui::Window> makeDialog(ui::Toolkit& toolkit, ui::Window& parent,
                                       const std::string& name, const QString& caption) {
    auto window = toolkit.createWindow(name, ui::WindowKind::Dialog, &parent);
    window->setCaption(caption);
    return window;
}

}  // namespace

// --- Form3 ---

Form3::Form3(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands)
    : m_toolkit(toolkit),
      m_commands(commands),
      m_connection(commands.connection()),
      m_window(makeDialog(toolkit, parent, "Form3", texts::kDataBitsCaption)) {
    List1 =
        &addList(m_window->content(), {core::texts::kDataBitsEight, core::texts::kDataBitsNine});
    addRomNote(m_window->content());
    std::tie(Command1, Command2) = addOkCancel(*m_window);
    Command1->onClicked([this] { Command1_Click(); });
}

void Form3::Command1_Click() {
    if (m_commands.hasEnded(m_connection)) {
        m_window->hide();
        return;
    }
    // Any text other than the nine-bits item sends eight.
    m_commands.sendDataBitsSet(List1->text() == core::texts::kDataBitsNine ? core::DataBits::Nine
                                                                           : core::DataBits::Eight);
    m_window->hide();
    // The port's frame format no longer matches the module's: nothing more can be said to it.
    m_toolkit.messageBox(texts::kDataBitsChanged, core::texts::kTitleFriendly,
                         ui::MessageIcon::Information);
    // A port lost while the box was open leads back to the set-up dialog instead, where the
    // operator picks the module's new data bits.
    if (m_commands.hasEnded(m_connection)) {
        return;
    }
    // Ends the program with exit code 0, after the send and after the notice has been dismissed.
    m_toolkit.quit(0);
}

// --- Form4 ---

Form4::Form4(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands)
    : m_commands(commands),
      m_connection(commands.connection()),
      m_window(makeDialog(toolkit, parent, "Form4", texts::kBaudCaption)) {
    QStringList items;
    // Copies the ten texts in kBaudItems order, duplicate "19200bps" included.
    for (const core::Text& item : texts::kBaudItems) {
        items << item;
    }
    List1 = &addList(m_window->content(), items);
    addRomNote(m_window->content());
    std::tie(Command1, Command2) = addOkCancel(*m_window);
    Command1->onClicked([this] { Command1_Click(); });
}

void Form4::Command1_Click() {
    if (m_commands.hasEnded(m_connection)) {
        m_window->hide();
        return;
    }
    // By the item's text, so both "19200bps" entries send the same code.
    QString speed = List1->text();
    // "19200bps" minus three characters leaves "19200", and toInt gives 19200.
    speed.chop(kBpsSuffix.size());
    // When no code matches the speed, nothing is sent, but the dialog still hides.
    if (const auto code = core::baudCodeForSpeed(speed.toInt())) {
        m_commands.sendBaudSet(*code);
    }
    m_window->hide();
}

// --- addressdr ---

Addressdr::Addressdr(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands)
    : m_commands(commands),
      m_connection(commands.connection()),
      m_window(makeDialog(toolkit, parent, "addressdr", texts::kModeCaption)) {
    List1 = &addList(m_window->content(), {core::texts::kModeActive, core::texts::kModePassive});
    addRomNote(m_window->content());
    std::tie(Command1, Command2) = addOkCancel(*m_window);
    Command1->onClicked([this] { Command1_Click(); });
}

void Addressdr::Command1_Click() {
    if (m_commands.hasEnded(m_connection)) {
        m_window->hide();
        return;
    }
    // Any item but the passive one sends Active.
    m_commands.sendModeSet(List1->text() == core::texts::kModePassive ? core::ModuleMode::Passive
                                                                      : core::ModuleMode::Active);
    m_window->hide();
}

// --- addressme ---

Addressme::Addressme(ui::Toolkit& toolkit, core::MainWindow& main, core::ModuleCommands& commands)
    : m_main(main),
      m_commands(commands),
      m_connection(commands.connection()),
      m_window(makeDialog(toolkit, main.window(), "addressme", texts::kAddressCaption)) {
    ui::Container& row = m_window->content().addContainer(ui::Direction::Row);
    row.addLabel("Label2", texts::kAddressLabel);
    Text1 = &row.addTextBox("Text1", false);
    // Disabled so the address comes only from the scroll bar, never from typing.
    Text1->setEnabled(false);
    Text1->setAlignment(ui::Align::Center);
    Text1->setMinimumWidth(60);
    Text1->setText(QStringLiteral("0"));
    VScroll1 = &row.addScrollBar("VScroll1");
    VScroll1->setRange(kLowestAddress, 0);
    VScroll1->setValue(0);
    // Negates the bar's value, turning its range from -255 to 0 into addresses 255 to 0.
    VScroll1->onChanged([this] { Text1->setText(core::addressText(-VScroll1->value())); });
    row.addStretch();
    m_window->content().addLabel("Label1", texts::kRomNote);
    std::tie(Command1, Command2) = addOkCancel(*m_window);
    Command1->onClicked([this] { Command1_Click(); });
}

void Addressme::Command1_Click() {
    if (m_commands.hasEnded(m_connection)) {
        m_window->hide();
        return;
    }
    // The text is trimmed before being turned into address characters.
    m_commands.sendAddressSet(core::addressCharacters(Text1->text().trimmed()));
    // Timer25 on the main window starts right after the set command and before the dialog hides.
    m_main.Timer25->start();
    m_window->hide();
}

}  // namespace kcon::config
