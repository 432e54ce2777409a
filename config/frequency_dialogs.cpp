/*
 * Builds the two frequency dialogs and the checks behind them. Both dialogs build their boxes
 * through addFrequencyRow, which caps each box at six characters and attaches keyfilter, and their
 * buttons through addOkCancel, which binds Enter and Esc to 确定 and 取消. Form2 checks each box with
 * checkFrequency and, if both pass, sends the pair through ModuleCommands, but only while the
 * connection it was built on has not ended. Form1 demands six digits and nothing more, leaves
 * storing to its accept callback, and stays open when that callback returns false. In both dialogs
 * 取消 only hides the window.
 */
#include "config/frequency_dialogs.h"

#include "config/config_texts.h"
#include "core/command_table.h"
#include "core/texts.h"

#include <tuple>
#include <utility>

namespace kcon::config {

namespace {

// Serves as both the boxes' maximum length and the exact length isSixDigits demands, so a box can
// never hold more than a valid frequency.
constexpr int kFrequencyDigits = 6;
// Form2's raster: 229100 % 25 == 0 passes, while 229110 % 25 == 10 is refused.
constexpr int kRasterKhz = 25;
// Wide enough for six digits in any font the dialogs get.
constexpr int kFrequencyBoxWidth = 90;

// keyfilter lets Backspace and every code above kLastAscii through untouched, including
// double-byte characters.
constexpr int kBackspace = 8;
constexpr int kLastAscii = 126;

// A frequency row of a grid: caption, six-digit box, "KHz".
ui::TextBox& addFrequencyRow(ui::Container& grid, int row, const char* captionName,
                             const QString& caption, const char* boxName, const char* unitName,
                             bool centred) {
    grid.addLabel(captionName, caption, {row, 0});
    ui::TextBox& box = grid.addTextBox(boxName, false, {row, 1});
    box.setMaxLength(kFrequencyDigits);
    box.setKeyFilter(keyfilter);
    box.setMinimumWidth(kFrequencyBoxWidth);
    if (centred) {
        box.setAlignment(ui::Align::Center);
    }
    grid.addLabel(unitName, texts::kKhz, {row, 2});
    return box;
}

// 确定 (Enter) and 取消 (Esc) at the bottom right.
std::pair<ui::Button*, ui::Button*> addOkCancel(ui::Window& window) {
    ui::Container& buttons = window.content().addContainer(ui::Direction::Row);
    buttons.addStretch();
    ui::Button& ok = buttons.addButton("Command1", core::texts::kOk);
    ui::Button& cancel = buttons.addButton("Command2", core::texts::kCancel);
    window.setDefaultButton(ok);
    window.setCancelButton(cancel);
    return {&ok, &cancel};
}

}  // namespace

void keyfilter(int& keyAscii) {
    // Negative codes, Backspace and codes above 126 return unchanged. Every other code goes on to
    // the digit test, so 65 ('A') becomes 0 and 53 ('5') keeps its value.
    if (keyAscii < 0 || keyAscii == kBackspace || keyAscii > kLastAscii) {
        return;
    }
    // Of the rest (controls, Tab, Enter, space, signs, letters) only the digits go through.
    if (keyAscii < '0' || keyAscii > '9') {
        // A zeroed code is the discarded key the caller sees.
        keyAscii = 0;
    }
}

bool isSixDigits(QStringView text) {
    // The length is checked before the digits, so "22910" fails without a scan. The loop then
    // refuses anything outside '0' to '9', including full-width digits, whose codes lie above '9'.
    if (text.size() != kFrequencyDigits) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

FrequencyCheck checkFrequency(QStringView text) {
    // The empty case comes before the length test, so an empty box gets the multiple-of-25 message
    // and not the six-digit one.
    if (text.isEmpty()) {
        return FrequencyCheck::NotMultipleOf25;
    }
    if (!isSixDigits(text)) {
        return FrequencyCheck::NotSixDigits;
    }
    // toInt cannot fail on six checked digits, and leading zeros are kept: "000025" gives 25 and
    // passes.
    return text.toInt() % kRasterKhz == 0 ? FrequencyCheck::Ok : FrequencyCheck::NotMultipleOf25;
}

QString refusalMessage(FrequencyCheck check) {
    switch (check) {
        case FrequencyCheck::Ok:
            break;
        case FrequencyCheck::NotSixDigits:
            return texts::kNotSixDigits;
        case FrequencyCheck::NotMultipleOf25:
            return texts::kNotMultipleOf25;
    }
    // Ok leaves the switch and gets an empty string.
    return {};
}

// --- Form2 ---

Form2::Form2(ui::Toolkit& toolkit, ui::Window& parent, core::ModuleCommands& commands,
             const QString& transmit, const QString& receive)
    : m_toolkit(toolkit),
      m_commands(commands),
      m_connection(commands.connection()),
      m_window(toolkit.createWindow("Form2", ui::WindowKind::Dialog, &parent)) {
    m_window->setCaption(texts::kSetFrequencyCaption);
    ui::Container& grid = m_window->content().addContainer(ui::Direction::Grid);
    Text1 =
        &addFrequencyRow(grid, 0, "Label1", texts::kTransmitFrequency, "Text1", "Label3", false);
    Text2 = &addFrequencyRow(grid, 1, "Label2", texts::kReceiveFrequency, "Text2", "Label4", false);
    // Unpacks the pair of button pointers from addOkCancel into the two public members.
    std::tie(Command1, Command2) = addOkCancel(*m_window);
    Text1->setText(transmit);
    Text2->setText(receive);
    Command1->onClicked([this] { Command1_Click(); });
    Command2->onClicked([this] { m_window->hide(); });
}

bool Form2::refuses(ui::TextBox& box) {
    // On refusal the warning is shown, then the box takes the focus with its text selected, so the
    // next keystrokes replace the bad value.
    const FrequencyCheck check = checkFrequency(box.text());
    if (check == FrequencyCheck::Ok) {
        return false;
    }
    m_toolkit.messageBox(refusalMessage(check), core::texts::kTitleHint, ui::MessageIcon::Warning);
    box.setFocus();
    box.selectAll();
    return true;
}

void Form2::Command1_Click() {
    // m_connection was captured at construction. Once it has ended, 确定 closes the dialog without
    // checking or sending anything.
    if (m_commands.hasEnded(m_connection)) {
        m_window->hide();
        return;
    }
    // The transmit box first: with both wrong, only it is reported.
    if (refuses(*Text1) || refuses(*Text2)) {
        return;
    }
    m_commands.sendFrequencySet(core::frequencyField(Text1->text()),
                                core::frequencyField(Text2->text()));
    // The window hides only after a send; a refusal returns early and keeps the dialog open.
    m_window->hide();
}

// --- Form1 ---

Form1::Form1(ui::Toolkit& toolkit, ui::Window& parent, int channel, const QString& transmit,
             const QString& receive, Accept accept)
    : m_toolkit(toolkit),
      m_channel(channel),
      m_accept(std::move(accept)),
      m_window(toolkit.createWindow("Form1", ui::WindowKind::Dialog, &parent)) {
    m_window->setCaption(texts::kPresetCaption);
    ui::Container& head = m_window->content().addContainer(ui::Direction::Row);
    head.addLabel("Label3", texts::kPresetChannel);
    Label4 = &head.addLabel("Label4", QString::number(channel));
    Label4->setBordered(true);
    Label4->setAlignment(ui::Align::Center);
    Label4->setMinimumWidth(30);
    head.addStretch();
    ui::Container& grid = m_window->content().addContainer(ui::Direction::Grid);
    // Form1 centres its digits, while Form2 passes false.
    Text1 = &addFrequencyRow(grid, 0, "Label1", texts::kTransmitFrequency, "Text1", "Label5", true);
    Text2 = &addFrequencyRow(grid, 1, "Label2", texts::kReceiveFrequency, "Text2", "Label6", true);
    std::tie(Command1, Command2) = addOkCancel(*m_window);
    Text1->setText(transmit);
    Text2->setText(receive);
    Command1->onClicked([this] { Command1_Click(); });
    Command2->onClicked([this] { m_window->hide(); });
}

void Form1::Command1_Click() {
    // A record of other than six digits a side would shift every later channel of freq.mak.
    for (ui::TextBox* box : {Text1, Text2}) {
        // Form2's multiple-of-25 rule does not apply here, so "229110" is accepted. An empty box
        // fails as not six digits.
        if (!isSixDigits(box->text())) {
            m_toolkit.messageBox(texts::kNotSixDigits, core::texts::kTitleHint,
                                 ui::MessageIcon::Warning);
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    // If accept returns false, the dialog stays open with the typed values intact.
    if (m_accept(m_channel, Text1->text(), Text2->text())) {
        m_window->hide();
    }
}

}  // namespace kcon::config
