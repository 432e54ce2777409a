// The Qt toolkit's real widgets, offscreen.

#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace kcon::qtui {
namespace {

using namespace std::chrono_literals;

class QtToolkitTest : public ::testing::Test {
protected:
    std::unique_ptr<ui::Window> makeDialog() {
        return m_toolkit.createWindow("Form1", ui::WindowKind::Dialog, nullptr);
    }

    template <class Widget>
    static Widget* find(ui::Window& window, const char* name) {
        auto* widget = QtToolkit::widgetOf(window)->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QtToolkit m_toolkit;
};

TEST_F(QtToolkitTest, ComboBoxThatIsNotEditableOnlyPicksItems) {
    auto window = makeDialog();
    ui::ComboBox& combo = window->content().addComboBox("Combo1");
    combo.addItem("9600");
    combo.addItem("19200");
    int changes = 0;
    combo.onChanged([&] { ++changes; });
    window->show();
    auto* widget = find<QComboBox>(*window, "Combo1");

    EXPECT_EQ(combo.text(), "");  // nothing chosen until the operator picks
    QTest::keyClicks(widget, "x7z");
    combo.setText("4800");
    EXPECT_EQ(combo.text(), "");
    EXPECT_EQ(changes, 0);

    QTest::keyClick(widget, Qt::Key_Down);
    EXPECT_EQ(combo.text(), "9600");
    combo.setText("19200");
    EXPECT_EQ(combo.text(), "19200");
    EXPECT_EQ(changes, 2);
}

struct KeyCase {
    const char* name;
    bool locked;
    std::function<void(int&)> filter;
    std::function<void(QWidget*)> type;
    QString expectedText;
    std::vector<int> expectedCodes;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

void typeABEnterC(QWidget* w) {
    QTest::keyClicks(w, "ab");
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, 'c');
}

const KeyCase kKeyCases[] = {
    {"keys pass unchanged", false, [](int&) {}, typeABEnterC, "xyab\r\nc", {'a', 'b', 13, 'c'}},
    {"0 discards", false, [](int& k) { k = 0; }, typeABEnterC, "xy", {'a', 'b', 13, 'c'}},
    {"another code replaces",
     false,
     [](int& k) { k = (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : (k == 13 ? '!' : k); },
     typeABEnterC,
     "xyAB!C",
     {'a', 'b', 13, 'c'}},
    {"Backspace is 8",
     false,
     [](int&) {},
     [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); },
     "x",
     {8}},
    {"replaced by Backspace",
     false,
     [](int& k) { k = 8; },
     [](QWidget* w) { QTest::keyClick(w, 'q'); },
     "x",
     {'q'}},
    {"keys that make no character are not filtered",
     false,
     [](int& k) { k = 0; },
     [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_Left);
         QTest::keyClick(w, Qt::Key_Delete);
         QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
     },
     "x",
     {}},
    {"a locked box filters but takes nothing",
     true,
     [](int& k) { k = k == 'a' ? 'A' : k; },
     typeABEnterC,
     "xy",
     {'a', 'b', 13, 'c'}},
};

class KeyFilterTest : public QtToolkitTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilterTest, MapsKeysToKeyAscii) {
    const KeyCase& c = GetParam();
    auto window = makeDialog();
    ui::TextBox& box = window->content().addTextBox("Text4", true);
    box.setText("xy");
    box.moveCaretToEnd();
    box.setLocked(c.locked);
    std::vector<int> codes;
    box.setKeyFilter([&](int& keyAscii) {
        codes.push_back(keyAscii);
        c.filter(keyAscii);
    });
    window->show();

    c.type(find<QPlainTextEdit>(*window, "Text4"));

    EXPECT_EQ(box.text(), c.expectedText);
    EXPECT_EQ(codes, c.expectedCodes);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyFilterTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(QtToolkitTest, AppendTextAddsAtTheEndAndLeavesTheCaretThere) {
    auto window = makeDialog();
    ui::TextBox& box = window->content().addTextBox("Text3", true);
    int changes = 0;
    box.onChanged([&] { ++changes; });
    window->show();
    auto* edit = find<QPlainTextEdit>(*window, "Text3");
    box.setText("AB:");
    edit->moveCursor(QTextCursor::Start);

    box.appendText("CD:\r\n");
    box.appendText("EF:");

    EXPECT_EQ(box.text(), "AB:CD:\r\nEF:");
    EXPECT_EQ(changes, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->toPlainText() == "AB:CD:\nEF:"; }, 1000));
    EXPECT_EQ(edit->textCursor().position(), edit->document()->characterCount() - 1);
    EXPECT_EQ(changes, 3);

    box.appendText("01:");
    QTest::keyClick(edit, '0');  // typing lands after everything appended
    EXPECT_EQ(box.text(), "AB:CD:\r\nEF:01:0");
}

TEST_F(QtToolkitTest, TimerWithIntervalZeroDoesNotTick) {
    auto timer = m_toolkit.createTimer("Timer1");
    int ticks = 0;
    timer->onTick([&] { ++ticks; });

    timer->setInterval(0ms);
    timer->start();
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);

    timer->setInterval(5ms);  // a started timer starts counting once it has an interval
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 1000));
    timer->stop();
}

TEST_F(QtToolkitTest, ShowModalReturnsAtOnceAndBlocksTheOtherWindows) {
    auto main = m_toolkit.createWindow("main", ui::WindowKind::Main, nullptr);
    main->show();
    auto dialog = m_toolkit.createWindow("canshuset", ui::WindowKind::Dialog, main.get());
    dialog->content().addButton("Command1", "确定");

    dialog->showModal();

    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), QtToolkit::widgetOf(*dialog));
    dialog->hide();
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtToolkitTest, EnterAndEscPressTheDialogsButtonsOnly) {
    auto window = makeDialog();
    ui::Container& content = window->content();
    ui::TextBox& box = content.addTextBox("Text1", false);
    ui::Button& ok = content.addButton("Command1", "确定");
    ui::Button& cancel = content.addButton("Command2", "取消");
    std::vector<std::string> pressed;
    ok.onClicked([&] { pressed.push_back("ok"); });
    cancel.onClicked([&] { pressed.push_back("cancel"); });
    window->showModal();
    box.setFocus();
    auto* edit = QtToolkit::widgetOf(*window)->findChild<QWidget*>("Text1");

    QTest::keyClick(edit, Qt::Key_Escape);  // no cancel button yet: nothing, and no close
    QTest::keyClick(edit, Qt::Key_Return);
    window->setDefaultButton(ok);
    window->setCancelButton(cancel);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    ok.setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Return);

    EXPECT_EQ(pressed, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_TRUE(window->isShown());
}

// A window with two faces: the hidden panel's buttons are out of reach of Enter and Esc, and
// the dialog shrinks to the panel shown. Typing over a selected count replaces it.
TEST_F(QtToolkitTest, HiddenPanelTakesItsButtonsAwayAndSelectedTextIsTypedOver) {
    auto window = makeDialog();
    ui::Container& settings = window->content().addContainer(ui::Direction::Column);
    ui::TextBox& count = settings.addTextBox("Text3", false);
    ui::Button& ok = settings.addButton("Command1", "确定");
    ui::Container& progress = window->content().addContainer(ui::Direction::Column);
    ui::Button& stop = progress.addButton("Command3", "停止");
    std::vector<std::string> pressed;
    ok.onClicked([&] { pressed.push_back("ok"); });
    stop.onClicked([&] { pressed.push_back("stop"); });
    window->setDefaultButton(ok);
    window->setCancelButton(ok);
    progress.setVisible(false);
    window->showModal();
    QWidget* dialog = QtToolkit::widgetOf(*window);

    count.setMaxLength(4);
    count.setText("100");
    count.setFocus();
    count.selectAll();
    QTest::keyClicks(find<QWidget>(*window, "Text3"), "35");
    EXPECT_EQ(count.text(), "35");  // not "1003"

    QTest::qWait(10);  // laid out
    const int settingsHeight = dialog->height();
    settings.setVisible(false);
    progress.setVisible(true);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_TRUE(ok.isVisible());  // its own setting stands
    EXPECT_FALSE(find<QPushButton>(*window, "Command1")->isVisible());
    QTest::keyClick(dialog, Qt::Key_Return);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->height() < settingsHeight; }, 1000));
    window->setDefaultButton(stop);
    window->setCancelButton(stop);
    QTest::keyClick(dialog, Qt::Key_Return);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(pressed, (std::vector<std::string>{"stop", "stop"}));
}

// Dialogs are destroyed from their own buttons and timers from their own ticks.
TEST_F(QtToolkitTest, HandlersMayDestroyTheirOwnWindowOrTimer) {
    auto window = makeDialog();
    ui::Button& ok = window->content().addButton("Command1", "确定");
    ok.onClicked([&] { window.reset(); });
    window->show();
    QTest::mouseClick(find<QPushButton>(*window, "Command1"), Qt::LeftButton);
    EXPECT_EQ(window, nullptr);

    auto timer = m_toolkit.createTimer("Timer27");
    timer->setInterval(1ms);
    timer->onTick([&] { timer.reset(); });
    timer->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return timer == nullptr; }, 1000));
    QTest::qWait(10);  // the deferred deletions run
}

TEST_F(QtToolkitTest, PicturesComeFromTheProgramsResources) {
    auto window = makeDialog();
    window->content().addPicture("Picture1", ":/kcon/picture.png");
    EXPECT_FALSE(find<QLabel>(*window, "Picture1")->pixmap().isNull());
    EXPECT_FALSE(QIcon(":/kcon/icon.png").isNull());
}

// The mouse over a control is the control's; over the window's own background, or over a
// disabled control, it is the background's (the hint line depends on this).
TEST_F(QtToolkitTest, MouseMovesGoToTheControlOrTheBackground) {
    auto window = makeDialog();
    ui::Container& row = window->content().addGroup("", ui::Direction::Row);
    ui::Label& label = row.addLabel("Label31", "主动模式");
    ui::Button& button = row.addButton("Command1", "判断内存");
    row.addLabel("Label14", "工作形式");  // no handler of its own
    row.addStretch();
    std::vector<std::string> moves;
    label.onMouseMove([&] { moves.push_back("label"); });
    button.onMouseMove([&] { moves.push_back("button"); });
    window->onBackgroundMouseMove([&] { moves.push_back("background"); });
    window->show();
    QWidget* top = QtToolkit::widgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    const auto moveTo = [&](const char* name) {
        QWidget* target = top->findChild<QWidget*>(name);
        moves.clear();
        QTest::mouseMove(target, target->rect().center());
        QCoreApplication::processEvents();
        return moves;
    };
    using Moves = std::vector<std::string>;

    EXPECT_EQ(moveTo("Label31"), Moves{"label"});
    EXPECT_EQ(moveTo("Command1"), Moves{"button"});
    EXPECT_EQ(moveTo("Label14"), Moves{});
    button.setEnabled(false);
    EXPECT_EQ(moveTo("Command1"), Moves{"background"});
    moves.clear();
    QTest::mouseMove(top, QPoint(top->width() - 3, top->height() - 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(moves, Moves{"background"});
}

// quit() sets QCoreApplication's quit state for good, so it runs in a process of its own.
TEST(QtToolkitQuitTest, QuitEndsTheOpenMessageBoxAndStopsEverything) {
    EXPECT_EXIT(
        {
            QtToolkit toolkit;
            auto window = toolkit.createWindow("main", ui::WindowKind::Main, nullptr);
            window->show();
            auto quitter = toolkit.createTimer("Timer1");
            auto other = toolkit.createTimer("Timer2");
            quitter->setInterval(20ms);
            other->setInterval(20ms);
            quitter->onTick([&] { toolkit.quit(3); });
            quitter->start();
            other->start();
            toolkit.messageBox("串口连接已中断", "警告");  // returns only because of quit
            const bool stopped = toolkit.isQuitting() && !quitter->isActive() &&
                                 !other->isActive() && !window->isShown() &&
                                 !toolkit.inputBox("端口号", "K系列模块测试", "1");
            std::_Exit(stopped ? toolkit.exitCode() : 100);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace kcon::qtui
