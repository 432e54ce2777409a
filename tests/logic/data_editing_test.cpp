// Data editing: the data menu, the send area's editors and their key rules, the standard data
// length menu and the receive area's handlers.

#include "tests/logic/data_test_fixture.h"

#include <QDir>

#include "tests/file_size_limit.h"

#include <gtest/gtest.h>

namespace kcon::testing {
namespace {

// Tests the data menu, the send area's editors and the receive area against a module connected in
// active mode, by driving the simulated toolkit and reading back the controls, the beep count, the
// message boxes and the saved user data file. The fixture's helpers read the send area's lock and
// the visibility of Label29, Label32 and Label37, which together tell whether an editor is
// running. expectShowingState checks the state every editor must return to once Enter ends it: the
// area locked, Label29 shown, the prompt and the byte count hidden. The cases share the toolkit's
// beep and message counters, so each test reads them relative to a baseline or clears them first.
class DataEditing : public ::testing::Test, public DataTestFixture {
protected:
    void SetUp() override { connectModule(sim::Mode::Active); }

    QString byteCount() { return mainText("Label37"); }
    bool visible(const std::string& label) { return toolkit.label("main", label)->isVisible(); }
    bool sendAreaLocked() { return toolkit.textBox("main", "Text4")->isLocked(); }
    void expectShowingState() {
        EXPECT_TRUE(sendAreaLocked());
        EXPECT_TRUE(visible("Label29"));
        EXPECT_FALSE(visible("Label32"));
        EXPECT_FALSE(visible("Label37"));
    }
};

struct CreateCase {
    const char* name;
    // The text typed into Text4 in one go, before the test presses Enter itself.
    QString typed;  // "\r" is Enter, "\b" Backspace
    QString textBeforeEnter;
    // The full caption of Label37 after typing; the count is the number of whole hex groups taken.
    QString byteCount;
    // How many keys were refused with a beep, counted from before this case.
    int beeps;
    // The exact bytes of the user file after Enter, including the trailing CRLF.
    QByteArray saved;
};

// In "1a0xB", 1 and a make "1A:", 0 waits for a partner, x beeps, and B completes "0B:", so the
// count is 2 with 1 beep.
TEST_F(DataEditing, CreatingTakesWholeHexGroupsOnly) {
    const CreateCase cases[] = {
        {"colons come by themselves, lower case is raised, junk beeps", "1a0xB",
         "1A:0B:", "数据字节数   2", 1, "1A:0B:\r\n"},
        {"a lone last digit is cut off", "123", "12:3", "数据字节数   1", 0, "12:\r\n"},
        {"Backspace beeps and deletes nothing", "12\b\b3", "12:3", "数据字节数   1", 2, "12:\r\n"},
        {"colons, spaces, commas and other letters beep", ":, G中f", "F", "数据字节数   0", 5,
         "\r\n"},
        {"Enter on an empty area saves an empty line", "", "", "数据字节数   0", 0, "\r\n"},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count carries over between creations that did not end with Enter, so each case
        // resets the caption to zero before starting.
        toolkit.label("main", "Label37")->setText(QStringLiteral("数据字节数   0"));
        // Beeps accumulate across cases; the baseline lets each case count only its own.
        const int beeps = toolkit.beeps();
        ASSERT_TRUE(toolkit.trigger("createUserData"));
        EXPECT_FALSE(sendAreaLocked());
        EXPECT_FALSE(visible("Label29"));
        EXPECT_TRUE(visible("Label32"));
        EXPECT_TRUE(visible("Label37"));
        EXPECT_EQ(mainText("Label32"), QStringLiteral("请输入数据！结束输入后，请按回车！"));
        EXPECT_EQ(toolkit.label("main", "Label32")->textColor(), ui::colors::red);
        // Creation moves focus to the send area so typing can begin at once.
        EXPECT_EQ(toolkit.window("main")->focusedControl(), "Text4");

        ASSERT_TRUE(toolkit.type("main", "Text4", c.typed));
        EXPECT_EQ(sendArea(), c.textBeforeEnter);
        EXPECT_EQ(byteCount(), c.byteCount);
        EXPECT_EQ(toolkit.beeps() - beeps, c.beeps);

        ASSERT_TRUE(toolkit.pressKey("main", "Text4", 13));
        EXPECT_EQ(userFile(), c.saved);
        // The send area keeps what was saved, without the line's CRLF.
        EXPECT_EQ(sendArea(), QString::fromLatin1(c.saved).chopped(2));
        expectShowingState();
    }
}

TEST_F(DataEditing, TheByteCountRunsOnUntilACreationEndsWithEnter) {
    ASSERT_TRUE(toolkit.trigger("createUserData"));
    ASSERT_TRUE(toolkit.type("main", "Text4", "1234"));
    // Four digits make two whole groups, so the count reads 2.
    EXPECT_EQ(byteCount(), QStringLiteral("数据字节数   2"));
    // Left without Enter and started afresh: the area is emptied, the count goes on.
    ASSERT_TRUE(toolkit.trigger("createUserData"));
    EXPECT_EQ(sendArea(), "");
    ASSERT_TRUE(toolkit.type("main", "Text4", "56\r"));
    // The count went on from 2, and the single group "56:" raised it to 3.
    EXPECT_EQ(byteCount(), QStringLiteral("数据字节数   3"));
    EXPECT_EQ(userFile(), "56:\r\n");
    ASSERT_TRUE(toolkit.trigger("createUserData"));
    ASSERT_TRUE(toolkit.type("main", "Text4", "78"));
    // After an Enter the count starts again, so one group reads 1.
    EXPECT_EQ(byteCount(), QStringLiteral("数据字节数   1"));
}

TEST_F(DataEditing, ModifyingEditsFreelyAndSavesWholeGroups) {
    writeUserFile("00:11:\r\n");
    ASSERT_TRUE(toolkit.trigger("modifyUserData"));
    EXPECT_EQ(sendArea(), "00:11:");
    EXPECT_FALSE(sendAreaLocked());
    EXPECT_EQ(mainText("Label32"), QStringLiteral("您可以修改数据了！结束修改后，请按回车！"));
    EXPECT_EQ(toolkit.window("main")->focusedControl(), "Text4");

    // Three Backspaces remove "11:" from "00:11:", and then "AB:cd" is taken as typed, colons and
    // lower case included, with no beeps.
    ASSERT_TRUE(toolkit.type("main", "Text4", "\b\b\bAB:cd"));
    EXPECT_EQ(sendArea(), "00:AB:cd");
    EXPECT_EQ(toolkit.beeps(), 0);
    ASSERT_TRUE(toolkit.pressKey("main", "Text4", 13));
    // Only whole "XX:" groups are written, so the trailing "cd" is dropped.
    EXPECT_EQ(userFile(), "00:AB:\r\n");
    EXPECT_EQ(sendArea(), "00:AB:");
    expectShowingState();
}

TEST_F(DataEditing, ModifyingDuringACreationWinsAndTheCreationGoesOnAfterIt) {
    writeUserFile("00:11:\r\n");
    ASSERT_TRUE(toolkit.trigger("createUserData"));
    ASSERT_TRUE(toolkit.type("main", "Text4", "1"));
    ASSERT_TRUE(toolkit.trigger("modifyUserData"));
    // The modify editor takes over the area and shows the file, so the "1" typed during the
    // creation is gone before "x" is added.
    ASSERT_TRUE(toolkit.type("main", "Text4", "x\r"));
    EXPECT_EQ(userFile(), "00:11:\r\n");  // "00:11:x" cut to whole groups
    EXPECT_TRUE(sendAreaLocked());
    // The create flag is still set: digits are still appended to the locked area.
    ASSERT_TRUE(toolkit.type("main", "Text4", "2f\r"));
    // "2f" is raised and closed with a colon, then appended after the groups already saved.
    EXPECT_EQ(userFile(), "00:11:2F:\r\n");
}

TEST_F(DataEditing, ShowingDataFillsTheSendAreaAndChangesNothingElse) {
    writeUserFile("00:1,1:\r\n");
    ASSERT_TRUE(toolkit.trigger("showUserData"));
    EXPECT_EQ(sendArea(), "00:11:");  // the field read drops the comma
    expectShowingState();

    ASSERT_TRUE(toolkit.trigger("showStandardData"));
    // With no length chosen, the standard data shown is the first entry; after length192 it is the
    // third.
    EXPECT_EQ(sendArea(), datatests::standardData()[0].text);
    ASSERT_TRUE(toolkit.trigger("length192"));
    ASSERT_TRUE(toolkit.trigger("showStandardData"));
    EXPECT_EQ(sendArea(), datatests::standardData()[2].text);
    // Showing data never raises a message box.
    EXPECT_TRUE(toolkit.messages().empty());
}

TEST_F(DataEditing, MissingUserDataShowsAnEmptyAreaAndAnUnreadableFileIsSaid) {
    toolkit.textBox("main", "Text4")->setText("old");
    ASSERT_TRUE(toolkit.trigger("showUserData"));
    EXPECT_EQ(sendArea(), "");
    ASSERT_TRUE(toolkit.trigger("modifyUserData"));
    EXPECT_EQ(sendArea(), "");
    EXPECT_FALSE(sendAreaLocked());
    // Enter on an empty modified area saves without a warning.
    ASSERT_TRUE(toolkit.pressKey("main", "Text4", 13));
    EXPECT_TRUE(toolkit.messages().empty());

    // A directory in the file's place cannot be read by anyone, root included.
    QFile::remove(filePath(datatests::kUserDataFile));
    ASSERT_TRUE(QDir(dataDir.path()).mkdir(datatests::kUserDataFile));
    // Both items must warn once, naming the file, and leave the area empty.
    for (const char* item : {"showUserData", "modifyUserData"}) {
        SCOPED_TRACE(item);
        toolkit.clearMessages();
        ASSERT_TRUE(toolkit.trigger(item));
        ASSERT_EQ(toolkit.messages().size(), 1u);
        EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("警告"));
        EXPECT_TRUE(toolkit.messages()[0].text.contains("userdata3.mak"));
        EXPECT_EQ(sendArea(), "");
        // The editor does not start on a file it could not show: Enter would replace it.
        expectShowingState();
    }
}

TEST_F(DataEditing, AUserDataFileAboveTheLimitIsRefusedNamingTheLimit) {
    // One byte over the limit is enough to be refused.
    writeUserFile(QByteArray(core::kMaxFileBytes + 1, 'A'));
    ASSERT_TRUE(toolkit.trigger("showUserData"));
    ASSERT_EQ(toolkit.messages().size(), 1u);
    // The warning states the limit as a plain number.
    EXPECT_TRUE(toolkit.messages()[0].text.contains(QString::number(core::kMaxFileBytes)));
    EXPECT_EQ(sendArea(), "");
}

// The save is cut short by the file size limit (a full disk; it stops root too).
TEST_F(DataEditing, AnInterruptedSaveKeepsTheOldFileAndWarns) {
    writeUserFile("00:11:\r\n");
    ASSERT_TRUE(toolkit.trigger("createUserData"));
    // Four whole groups are typed, so the save has more to write than the 4-byte limit allows.
    ASSERT_TRUE(toolkit.type("main", "Text4", "AABBCCDD"));

    bool pressed{};
    {
        // The limit lasts only for this scope, so it covers the Enter press alone and not the
        // checks that follow.
        const FileSizeLimit fullDisk(4);
        pressed = toolkit.pressKey("main", "Text4", 13);
    }

    ASSERT_TRUE(pressed);
    EXPECT_EQ(userFile(), "00:11:\r\n");
    // Only the original file matches the prefix, so no partly written copy is left beside it.
    EXPECT_EQ(QDir(dataDir.path()).entryList({"userdata3*"}, QDir::Files),
              QStringList{"userdata3.mak"});
    ASSERT_EQ(toolkit.messages().size(), 1u);
    EXPECT_EQ(toolkit.messages()[0].title, QStringLiteral("警告"));
    EXPECT_TRUE(toolkit.messages()[0].text.contains("userdata3.mak"));
    EXPECT_TRUE(toolkit.messages()[0].text.contains(QStringLiteral("原有文件保持不变")));
}

TEST_F(DataEditing, PastingGoesThroughTheKeyRules) {
    ASSERT_TRUE(toolkit.trigger("createUserData"));
    // Comma and x each beep, and the CR and LF are dropped without a beep, so the total is 2.
    ASSERT_TRUE(toolkit.paste("main", "Text4", "1a,x\r\n2"));
    EXPECT_EQ(sendArea(), "1A:2");  // the line break does not end the creation
    EXPECT_EQ(toolkit.beeps(), 2);
    ASSERT_TRUE(toolkit.pressKey("main", "Text4", 13));
    EXPECT_EQ(userFile(), "1A:\r\n");

    writeUserFile("00:\r\n");
    ASSERT_TRUE(toolkit.trigger("modifyUserData"));
    ASSERT_TRUE(toolkit.paste("main", "Text4", "AB\r\nCD"));
    EXPECT_EQ(sendArea(), "00:ABCD");
    // Locked again: a paste adds nothing, as typing does.
    ASSERT_TRUE(toolkit.pressKey("main", "Text4", 13));
    EXPECT_EQ(userFile(), "00:ABC\r\n");
    // After Enter the area is locked, and the pasted "EF" is not added.
    ASSERT_TRUE(toolkit.paste("main", "Text4", "EF"));
    EXPECT_EQ(sendArea(), "00:ABC");
}

TEST_F(DataEditing, TheLengthMenuMovesTheCheckMarkAndTheDataLengthField) {
    // Each menu item is paired with the standlen value it sets and the caption Label24 then shows.
    const std::tuple<const char*, std::int16_t, QString> choices[] = {
        {"length192", 2, QStringLiteral("192字节")},
        {"length48", 1, QStringLiteral("48字节")},
        {"length20", 0, QStringLiteral("20字节")},
    };
    for (const auto& [item, standlen, caption] : choices) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(toolkit.trigger(item));
        EXPECT_EQ(state().standlen, standlen);
        EXPECT_EQ(mainText("Label24"), caption);
        // Only the item whose length matches the one just chosen may carry the check mark.
        for (const auto& [other, otherLength, unused] : choices) {
            EXPECT_EQ(toolkit.action(other)->isChecked(), otherLength == standlen) << other;
        }
    }
}

TEST_F(DataEditing, TheReceiveAreaTakesNoTypingAndEmptiesOnDoubleClick) {
    toolkit.textBox("main", "Text3")->setText("21:30:");
    // Typed characters, Enter and Backspace all leave the receive area unchanged, and so does the
    // paste below.
    ASSERT_TRUE(toolkit.type("main", "Text3", "AB\r\b"));
    ASSERT_TRUE(toolkit.paste("main", "Text3", "CD"));
    EXPECT_EQ(receiveArea(), "21:30:");
    // A double-click is the only way the test empties it.
    ASSERT_TRUE(toolkit.doubleClick("main", "Text3"));
    EXPECT_EQ(receiveArea(), "");
}

TEST_F(DataEditing, TheRightClickPopsUpTheDataMenu) {
    // A right-click on the window background opens the data menu and no other popup.
    ASSERT_TRUE(toolkit.rightClickBackground("main"));
    EXPECT_EQ(toolkit.popups(), std::vector<std::string>{"dataMenu"});
}

}  // namespace
}  // namespace kcon::testing
