#pragma once

// The data menu "数据设置&D" (create, modify and show user data, show standard data), the key
// rules of the send area `Text4` while an editor runs, the standard data length menu, and the
// receive area's double-click and typing.

#include <QString>

#include <cstdint>

namespace kcon::ui {
class Toolkit;
}
namespace kcon::core {
struct SharedState;
class MainWindow;
class WorkFiles;
}  // namespace kcon::core

namespace kcon::datatests {

class DataEditing {
public:
    // Installs the handlers of the data menu, the length menu, Text3 and Text4.
    DataEditing(core::MainWindow& main, core::SharedState& state, ui::Toolkit& toolkit,
                const core::WorkFiles& files);

    bool isCreating() const { return m_creating; }
    bool isModifying() const { return m_modifying; }

private:
    void createUserData();    // "建立用户数据"
    void modifyUserData();    // "修改用户数据"
    void showUserData();      // "用户数据显示"
    void showStandardData();  // "标准数据显示"
    void chooseLength(std::int16_t standlen);
    void Text4_KeyPress(int& keyAscii);
    void createKey(int& keyAscii);
    void Text3_KeyPress(int& keyAscii);
    void Text3_DblClick();

    // The field read of a data file into the send area. A file that cannot be read leaves the
    // area empty and is said under "警告"; a missing one too, unless missingIsEmpty.
    void showFile(const QString& fileName, bool missingIsEmpty);
    void endEditor();
    void saveUserData();

    core::MainWindow& m_main;
    core::SharedState& m_state;
    ui::Toolkit& m_toolkit;
    const core::WorkFiles& m_files;
    bool m_creating = false;   // create flag: from "建立用户数据" to Enter
    bool m_modifying = false;  // modify flag: from "修改用户数据" to Enter
    int m_enteredBytes = 0;    // bytes completed while creating
};

}  // namespace kcon::datatests
