/*
 * Runs the user data editor in the send area Text4 and the data menu's show commands. Create and
 * modify each unlock Text4, show the red prompt and the byte counter, and set a flag that Text4's
 * key filter reads. Enter clears that flag, locks the area again and writes the text to the user
 * data file, cut to whole hex-colon groups. While creating, the filter swallows every key and
 * builds the text itself; while modifying, it lets keys through and acts only on Enter. The length
 * menu sets the shared standlen, which showStandardData and the senders read through
 * standardDataFor.
 */
#include "datatests/data_editing.h"

#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "datatests/data_files.h"
#include "datatests/data_texts.h"
#include "ui/toolkit.h"

namespace kcon::datatests {

namespace {

// Enter's key code, the ASCII carriage return.
constexpr int kEnter = 13;
// Each byte of hex-colon text is two digits and a colon.
constexpr int kGroupLength = 3;

// Upper-case hex digits only; createKey takes lower-case ones through isLowerHexDigit and turns
// them upper-case.
bool isHexDigit(int key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F');
}

bool isLowerHexDigit(int key) {
    return key >= 'a' && key <= 'f';
}

}  // namespace

// The handlers capture this, so the object has to stay alive as long as the widgets can fire them.
DataEditing::DataEditing(core::MainWindow& main, core::SharedState& state, ui::Toolkit& toolkit,
                         const core::WorkFiles& files)
    : m_main(main), m_state(state), m_toolkit(toolkit), m_files(files) {
    m_main.createUserData->onTriggered([this] { createUserData(); });
    m_main.modifyUserData->onTriggered([this] { modifyUserData(); });
    m_main.showUserData->onTriggered([this] { showUserData(); });
    m_main.showStandardData->onTriggered([this] { showStandardData(); });
    // The length items pass standlen 0, 1 and 2 directly, in the order of the standard data table.
    m_main.length20->onTriggered([this] { chooseLength(0); });
    m_main.length48->onTriggered([this] { chooseLength(1); });
    m_main.length192->onTriggered([this] { chooseLength(2); });
    m_main.Text4->setKeyFilter([this](int& keyAscii) { Text4_KeyPress(keyAscii); });
    m_main.Text3->setKeyFilter([this](int& keyAscii) { Text3_KeyPress(keyAscii); });
    m_main.Text3->onDoubleClick([this] { Text3_DblClick(); });
}

void DataEditing::createUserData() {
    m_creating = true;
    m_main.Label29->setVisible(false);
    m_main.Label32->setTextColor(ui::colors::red);
    m_main.Label32->setText(texts::kCreatePrompt);
    m_main.Label32->setVisible(true);
    m_main.Label37->setVisible(true);
    m_main.Text4->setLocked(false);
    m_main.Text4->setText(QString());
    m_main.Text4->setFocus();
}

void DataEditing::modifyUserData() {
    // Editing a file that is there but cannot be read would save the empty editor over it.
    const core::FileRead read = m_files.read(kUserDataFile);
    // An unreadable file refuses modify mode altogether; a missing one opens the editor empty, and
    // Enter then writes the file anew.
    if (!read.ok() && !read.missing()) {
        m_toolkit.messageBox(core::readFailureMessage(m_files, kUserDataFile, read),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return;
    }
    m_modifying = true;
    m_main.Text4->setLocked(false);
    m_main.Label29->setVisible(false);
    m_main.Label32->setTextColor(ui::colors::red);
    m_main.Label32->setText(texts::kModifyPrompt);
    m_main.Label32->setVisible(true);
    m_main.Label37->setVisible(true);
    m_main.Text4->setText(read.ok() ? fieldRead(read.bytes) : QString());
    m_main.Text4->setFocus();
}

void DataEditing::showUserData() {
    showFile(kUserDataFile, true);
}

void DataEditing::showStandardData() {
    showFile(standardDataFor(m_state.standlen).fileName, false);
}

void DataEditing::showFile(const QString& fileName, bool missingIsEmpty) {
    const core::FileRead read = m_files.read(fileName);
    if (read.ok()) {
        m_main.Text4->setText(fieldRead(read.bytes));
        return;
    }
    m_main.Text4->setText(QString());
    // showUserData passes true and showStandardData false, so of the missing files only a standard
    // one is reported.
    if (!(read.missing() && missingIsEmpty)) {
        m_toolkit.messageBox(core::readFailureMessage(m_files, fileName, read),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
    }
}

// Only the menu calls this, with 0, 1 or 2; Label24 takes its caption from the same table, which
// maps any other value to the 20-byte entry.
void DataEditing::chooseLength(std::int16_t standlen) {
    m_state.standlen = standlen;
    m_main.length20->setChecked(standlen == 0);
    m_main.length48->setChecked(standlen == 1);
    m_main.length192->setChecked(standlen == 2);
    m_main.Label24->setText(standardDataFor(standlen).caption);
}

// In modify mode every key but Enter reaches Text4 unchanged, so ordinary editing applies, and
// Enter is swallowed before it ends the editor. In create mode createKey decides everything;
// outside both modes the key is left as it is.
void DataEditing::Text4_KeyPress(int& keyAscii) {
    if (m_modifying) {
        if (keyAscii == kEnter) {
            keyAscii = 0;
            m_modifying = false;
            endEditor();
        }
        return;
    }
    if (m_creating) {
        createKey(keyAscii);
    }
}

void DataEditing::createKey(int& keyAscii) {
    const int key = keyAscii;
    // Every key is swallowed; accepted digits reach the area only through appendText, so the
    // operator cannot type colons or any other character.
    keyAscii = 0;
    if (isHexDigit(key) || isLowerHexDigit(key)) {
        // Lower-case a-f become A-F: 'c' gives 'c' - 'a' + 'A' = 'C'.
        const char16_t digit = isLowerHexDigit(key) ? char16_t(key - 'a' + 'A') : char16_t(key);
        m_main.Text4->appendText(QString(QChar(digit)));
    } else if (key == kEnter) {
        m_enteredBytes = 0;
        m_creating = false;
        endEditor();
    } else {
        m_toolkit.beep();
    }
    // Every second digit closes a group at once, so the text only ever grows by whole bytes.
    if (m_main.Text4->text().size() % kGroupLength == 2) {
        // For example "0" followed by A makes "0A", length 2, so one more byte is counted and ":"
        // follows, making length 3. After Enter, saveUserData has already cut the text to whole
        // groups, so the test fails and no colon is added.
        ++m_enteredBytes;
        m_main.Label37->setText(texts::kByteCountPrefix + QString::number(m_enteredBytes));
        m_main.Text4->appendText(QStringLiteral(":"));
    }
}

// Shared by both modes; each caller clears its own flag first, so the key filter stops acting on
// the area before the text is saved.
void DataEditing::endEditor() {
    m_main.Text4->setLocked(true);
    m_main.Label29->setVisible(true);
    m_main.Label32->setVisible(false);
    m_main.Label37->setVisible(false);
    saveUserData();
}

void DataEditing::saveUserData() {
    QString text = m_main.Text4->text();
    // Drops a trailing half group: "0A:1" (4 characters) keeps 4 - 4 % 3 = 3, giving "0A:".
    // Modified text gets no other shaping before it is written.
    text.truncate(text.size() - text.size() % kGroupLength);
    m_main.Text4->setText(text);
    m_main.Text4->moveCaretToEnd();
    const QString reason = m_files.writeLine(kUserDataFile, text.toUtf8());
    // An empty reason means the write succeeded; on failure the warning comes after the editor has
    // already been closed.
    if (!reason.isEmpty()) {
        m_toolkit.messageBox(core::writeFailureMessage(m_files, kUserDataFile, reason),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
    }
}

void DataEditing::Text3_KeyPress(int& keyAscii) {
    // The receive area shows what came in; typing adds nothing, but Delete (no character)
    // still removes a selection.
    keyAscii = 0;
}

// Double-clicking the receive area empties it.
void DataEditing::Text3_DblClick() {
    m_main.Text3->setText(QString());
}

}  // namespace kcon::datatests
