// The Qt toolkit's real widgets, offscreen.

#include "ui/qt/qt_toolkit.h"
#include "core/hex_text.h"
#include "tests/qstring_printer.h"

#include "qt_wait.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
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

// The port list of the set-up dialog: a typed digit that starts an item must not pick it, in
// the closed box or in its open list, or Enter would then open a port nobody chose.
TEST_F(QtToolkitTest, ComboBoxThatIsNotEditableIgnoresCharactersThatMatchAnItem) {
    auto window = makeDialog();
    ui::ComboBox& combo = window->content().addComboBox("Combo3");
    for (const char* port : {"1", "2", "5", "8"}) {
        combo.addItem(port);
    }
    combo.setEditable(false);
    combo.setText("1");
    window->show();
    auto* widget = find<QComboBox>(*window, "Combo3");

    QTest::keyClicks(widget, "5");
    EXPECT_EQ(combo.text(), "1");
    widget->showPopup();
    QTest::keyClicks(widget->view(), "8");
    QTest::keyClick(widget->view(), Qt::Key_Return);
    EXPECT_EQ(combo.text(), "1");
}

// The interval boxes: what is typed is what the box holds, never an item it begins ("50" is
// not "500"), and Enter adds nothing to the list.
TEST_F(QtToolkitTest, EditableComboBoxHoldsWhatIsTyped) {
    auto window = makeDialog();
    ui::ComboBox& combo = window->content().addComboBox("Combo2");
    for (const char* item : {"500", "600", "1000"}) {
        combo.addItem(item);
    }
    combo.setEditable(true);
    combo.setText("500");
    window->show();
    auto* widget = find<QComboBox>(*window, "Combo2");
    widget->lineEdit()->selectAll();
    QTest::keyClicks(widget->lineEdit(), "50");
    EXPECT_EQ(combo.text(), "50");
    QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.text(), "50");
    EXPECT_EQ(combo.count(), 3);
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
    // QPlainTextEdit would insert the "p" of an Alt+P that no menu took.
    {"alt chords never slip a character past the filter",
     false,
     [](int& k) { k = 0; },
     [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_P, Qt::AltModifier);
         QTest::keyClick(w, Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
     },
     "xy",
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

// Under a flood the receive area is cut and refilled many times between two frames; the
// document takes only the last text, at the frame's show, and nothing set or appended after it
// is lost or reordered.
TEST_F(QtToolkitTest, TextSetAgainWithinAFrameReachesTheDocumentAtTheFramesShow) {
    auto window = makeDialog();
    ui::TextBox& box = window->content().addTextBox("Text3", true);
    int changes = 0;
    box.onChanged([&] { ++changes; });
    window->show();
    auto* edit = find<QPlainTextEdit>(*window, "Text3");

    box.setText("11:22:\r\n33:");
    EXPECT_EQ(edit->toPlainText(), "11:22:\n33:");  // a quiet box shows a new text at once

    box.appendText("44:");
    box.setText("33:44:");
    box.appendText("55:\n");
    box.setText("44:55:\r\n");
    box.appendText("66:");
    box.moveCaretToEnd();

    EXPECT_EQ(box.text(), "44:55:\r\n66:");
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(edit->toPlainText(), "11:22:\n33:");  // held for the frame
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->toPlainText() == "44:55:\n66:"; }, 1000));
    EXPECT_EQ(edit->textCursor().position(), edit->document()->characterCount() - 1);

    box.setText(QString());
    box.appendText("77:");
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->toPlainText() == "77:"; }, 1000));
    EXPECT_EQ(box.text(), "77:");
}

// Every line of a paragraph but its last, as the box lays it out.
QStringList brokenLines(QPlainTextEdit& edit, const QTextBlock& block) {
    edit.document()->documentLayout()->blockBoundingRect(block);
    QStringList lines;
    const QTextLayout* layout = block.layout();
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        lines << block.text().mid(line.textStart(), line.textLength());
    }
    return lines;
}

// A byte's two digits and its colon stay on one line at every width, wide digits or narrow;
// text without colons still breaks at the edge.
TEST_F(QtToolkitTest, MultiLineBoxBreaksHexTextBetweenGroupsOnly) {
    auto window = makeDialog();
    ui::TextBox& box = window->content().addTextBox("Text3", true);
    box.setFont(ui::Font{QStringLiteral("宋体"), 14.25});
    QByteArray bytes;
    for (int i = 0; i < 400; ++i) {
        bytes.append(static_cast<char>(i % 5 == 0 ? 0x11 : (i * 151 + 13) & 0xFF));
    }
    const QString hex = core::toHexColon(bytes);
    const QString words = QStringLiteral("接收区没有冒号的一段文字").repeated(12);
    box.setText(hex + "\r\n" + words + "\r\n" + hex.left(150) + words.left(30) + hex.left(90));
    window->show();
    auto* edit = find<QPlainTextEdit>(*window, "Text3");

    for (const int width : {150, 233, 301, 388, 517}) {
        edit->setFixedWidth(width);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->width() == width; }, 2000)) << width;
        QApplication::processEvents();
        const QTextBlock hexBlock = edit->document()->firstBlock();
        const QStringList hexLines = brokenLines(*edit, hexBlock);
        ASSERT_GT(hexLines.size(), 3) << width;
        for (const QString& line : hexLines) {
            EXPECT_TRUE(line.endsWith(u':') && line.size() % 3 == 0)
                << width << ": " << line.toStdString();
        }
        EXPECT_GT(brokenLines(*edit, hexBlock.next()).size(), 1) << width;
        for (const QString& line : brokenLines(*edit, hexBlock.next().next())) {
            if (line.contains(u':')) {
                EXPECT_TRUE(line.endsWith(u':')) << width << ": " << line.toStdString();
            }
        }
    }
}

// The receive area's cuts keep the end of its text: the document drops its front, in a stream
// and in a quiet box, and reads back exactly the text that stays, to the eye and to assistive
// tools, line breaks included, with the caret at the end.
TEST_F(QtToolkitTest, CutFromTheFrontLeavesExactlyTheTextThatStays) {
    struct Cut {
        const char* name;
        QStringList appended;  // then cut to the last `kept` characters
        int kept;
        bool streaming;
    };
    const std::vector<Cut> cuts = {
        {"inside the shown paragraph", {"11:22:33:44:"}, 6, false},
        {"whole paragraphs, up to a line break", {"01:02:\r\n03:\r\n", "04:05:"}, 6, false},
        {"of shown text while more waits", {"0A:0B:\r\n", "0C:"}, 14, true},
        {"past the shown text", {"0A:0B:\r\n", "0C:0D:0E:"}, 9, true},
        {"everything", {"AA:BB:"}, 0, true},
    };
    for (const Cut& cut : cuts) {
        auto window = makeDialog();
        ui::TextBox& box = window->content().addTextBox("Text3", true);
        window->show();
        auto* edit = find<QPlainTextEdit>(*window, "Text3");
        const auto withLineFeeds = [&box] {
            QString text = box.text();
            return text.replace("\r\n", "\n");
        };
        box.setText("F0:F1:\r\nF2:");
        for (const QString& piece : cut.appended) {
            box.appendText(piece);
            if (!cut.streaming) {
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return edit->toPlainText() == withLineFeeds(); }, 2000));
                QTest::qWait(250);  // a frame without news: the box is quiet again
            }
        }
        const QString kept = box.text().right(cut.kept);
        box.setText(kept);
        box.appendText("EE:");
        box.moveCaretToEnd();

        EXPECT_EQ(box.text(), kept + "EE:") << cut.name;
        const QString shown = withLineFeeds();
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->toPlainText() == shown; }, 2000))
            << cut.name << ": " << edit->toPlainText().toStdString();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Value), shown) << cut.name;
        EXPECT_EQ(edit->textCursor().position(), edit->document()->characterCount() - 1)
            << cut.name;
    }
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

// Alt+F4 reaches a dialog even without a close box: it is the operator's cancel, and a dialog
// without a usable cancel button stays where it is.
TEST_F(QtToolkitTest, WindowManagerCloseOfADialogPressesItsCancelButton) {
    auto window = makeDialog();
    ui::Button& cancel = window->content().addButton("Command2", "取消");
    int cancels = 0;
    cancel.onClicked([&] { ++cancels; });
    window->showModal();
    QWidget* dialog = QtToolkit::widgetOf(*window);

    dialog->close();
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(window->isShown());

    window->setCancelButton(cancel);
    dialog->close();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(window->isShown());  // the cancel handler decides what happens to the window
}

// The way back from a lost port: the modal windows go as by their cancel, and what waits for
// nothing modal comes only once the box a handler had open is answered, after that handler.
TEST_F(QtToolkitTest, ModalWindowsCancelAndTheWayBackWaitsForTheLastBox) {
    auto window = makeDialog();
    ui::Button& cancel = window->content().addButton("Command2", "取消");
    cancel.onClicked([&] { window->hide(); });
    window->setCancelButton(cancel);
    window->showModal();
    m_toolkit.cancelModalWindows();
    EXPECT_FALSE(window->isShown());

    std::vector<std::string> order;
    QTimer::singleShot(0, [&] {  // a handler with a box open
        m_toolkit.messageBox("模块串口波特率设置成功", "信息提示");
        order.push_back("handler ends");
    });
    // Once the box is up (however long a loaded machine takes to show it) the port goes, and
    // the operator answers the box.
    QTimer answer;
    answer.setInterval(50ms);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answer.stop();
            m_toolkit.whenNothingModal([&] { order.push_back("way back"); });
            order.push_back("box answered");
            box->accept();
        }
    });
    answer.start();
    ASSERT_TRUE(kcon::testing::waitFor([&] { return order.size() == 3; }, 5s));
    EXPECT_EQ(order, (std::vector<std::string>{"box answered", "handler ends", "way back"}));
}

// The speed list shows all ten items at once; the operator picks by clicking and cannot type
// an item's text away.
TEST_F(QtToolkitTest, ListBoxShowsItsRowsAndOnlyPicks) {
    auto window = makeDialog();
    ui::ListBox& list = window->content().addListBox("List1");
    for (int i = 1; i <= 10; ++i) {
        list.addItem(QStringLiteral("%1bps").arg(i * 1200));
    }
    list.setVisibleRows(10);
    list.setCurrentIndex(0);
    int changes = 0;
    list.onChanged([&] { ++changes; });
    window->show();
    auto* widget = find<QListWidget>(*window, "List1");
    QTest::qWait(0);

    EXPECT_EQ(list.text(), QStringLiteral("1200bps"));
    EXPECT_EQ(widget->verticalScrollBar()->maximum(), 0);  // nothing hidden below
    EXPECT_TRUE(widget->visualItemRect(widget->item(9)).bottom() < widget->viewport()->height());
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(widget->item(6)).center());
    EXPECT_EQ(list.currentIndex(), 6);
    EXPECT_EQ(list.text(), QStringLiteral("8400bps"));
    EXPECT_EQ(changes, 1);
    QTest::keyClicks(widget, "zz");
    QTest::keyClick(widget, Qt::Key_F2);  // no editing either
    QTest::keyClick(widget, Qt::Key_Backspace);
    EXPECT_EQ(list.itemText(6), QStringLiteral("8400bps"));
    EXPECT_EQ(list.count(), 10);
    list.setCurrentIndex(42);
    EXPECT_EQ(list.text(), QString());
}

// Enter and Esc reach the dialog's buttons from its list, as from its text boxes.
TEST_F(QtToolkitTest, EnterAndEscFromAListPressTheDialogsButtons) {
    auto window = makeDialog();
    ui::ListBox& list = window->content().addListBox("List1");
    list.addItem("1200bps");
    list.addItem("2400bps");
    list.setCurrentIndex(0);
    ui::Button& ok = window->content().addButton("Command1", "确定");
    ui::Button& cancel = window->content().addButton("Command2", "取消");
    window->setDefaultButton(ok);
    window->setCancelButton(cancel);
    std::vector<std::string> pressed;
    ok.onClicked([&] { pressed.push_back("ok"); });
    cancel.onClicked([&] { pressed.push_back("cancel"); });
    window->showModal();
    auto* widget = find<QListWidget>(*window, "List1");
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(pressed, (std::vector<std::string>{"ok", "cancel"}));
}

// A refused frequency is selected whole, so the operator's next key replaces it.
TEST_F(QtToolkitTest, SelectAllSelectsTheWholeTextSoTheNextKeyReplacesIt) {
    auto window = makeDialog();
    ui::TextBox& line = window->content().addTextBox("Text1", false);
    ui::TextBox& area = window->content().addTextBox("Text2", true);
    line.setKeyFilter([](int& key) {
        if (key < '0' || key > '9') {
            key = 0;
        }
    });
    line.setText("229110");
    area.setText("ab\r\ncd");
    window->show();
    auto* edit = find<QLineEdit>(*window, "Text1");

    line.setFocus();
    line.selectAll();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("229110"));
    QTest::keyClicks(edit, "x4");  // the filtered key leaves the selection as it was
    EXPECT_EQ(line.text(), QStringLiteral("4"));

    area.selectAll();
    EXPECT_EQ(find<QPlainTextEdit>(*window, "Text2")->textCursor().selectedText().size(), 5);
}

// The channel buttons: focus in and out reach the logic, in order, and a widened button is
// the factor times the width the layout gives it, the column settling between two buttons.
TEST_F(QtToolkitTest, ButtonsReportFocusAndWidenByAFactorOfTheirLayoutWidth) {
    // As in the main window: the column beside an area that takes the space the column
    // gives back, in a window of fixed size.
    auto window = makeDialog();
    ui::Container& row = window->content().addContainer(ui::Direction::Row);
    row.addTextBox("Text3", true);
    ui::Container& column = row.addContainer(ui::Direction::Column);
    window->setFixedSize(400, 200);
    ui::Button& a = column.addButton("Command7", "信道 1");
    ui::Button& b = column.addButton("Command8", "信道 2");
    std::vector<std::string> events;
    const auto track = [&](ui::Button& button, const char* name) {
        button.onFocusChanged([&events, name, &button](bool focused) {
            events.push_back(std::string(name) + (focused ? "+" : "-"));
            button.setWidthFactor(focused ? 1.5 : 1.0);
        });
    };
    track(a, "a");
    track(b, "b");
    window->show();
    QWidget* top = QtToolkit::widgetOf(*window);
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    auto* qa = find<QPushButton>(*window, "Command7");
    auto* qb = find<QPushButton>(*window, "Command8");
    // The window gave its first button the focus when it became active.
    qa->clearFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    events.clear();
    const int normal = qa->width();
    ASSERT_EQ(qb->width(), normal);

    a.setFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(qa->width(), std::lround(normal * 1.5));
    b.setFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(qb->width(), std::lround(normal * 1.5));  // not 1.5 of a widened column
    QTest::mouseClick(qa, Qt::LeftButton);              // a click moves the focus too
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(qa->width(), std::lround(normal * 1.5));
    qa->clearFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(qa->width(), normal);
    EXPECT_EQ(qb->width(), normal);
    EXPECT_EQ(events, (std::vector<std::string>{"a+", "a-", "b+", "b-", "a+", "a-"}));
}

// The address bar moves by one whether the arrow or the trough is clicked.
TEST_F(QtToolkitTest, ScrollBarTroughStepsByOne) {
    auto window = makeDialog();
    ui::ScrollBar& bar = window->content().addScrollBar("VScroll1");
    bar.setRange(-255, 0);
    bar.setValue(0);
    window->show();
    auto* widget = find<QScrollBar>(*window, "VScroll1");
    widget->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(bar.value(), -1);
    widget->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar.value(), -2);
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
TEST_F(QtToolkitTest, ChartDrawsEachSeriesAtItsShareAndLeavesGapsEmpty) {
    auto window = makeDialog();
    ui::Chart& chart = window->content().addChart("Chart1");
    // Red along the top over the left half (beyond 1 is clamped), nothing over the right.
    chart.setSeries({{"red", ui::colors::red, {1.0, 2.0, 1.0, std::nullopt, std::nullopt}}});
    chart.setAxisTexts("-5 分钟", "现在");
    window->show();
    auto* canvas = QtToolkit::widgetOf(*window)->findChild<QWidget*>("Chart1");
    ASSERT_NE(canvas, nullptr);
    const QImage image = canvas->grab().toImage();
    const auto redIn = [&image](int fromX, int toX) {
        int count = 0;
        for (int x = fromX; x < toX; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        }
        return count;
    };
    const int w = image.width();
    // The legend's mark sits at the top left: look below it.
    EXPECT_GT(redIn(w / 8, w / 2), 0);
    EXPECT_EQ(redIn(w * 5 / 8, w), 0);
    int highest = image.height();
    for (int y = 0; y < image.height() && highest == image.height(); ++y) {
        if (image.pixelColor(w / 4, y).red() > 200 && image.pixelColor(w / 4, y).green() < 80) {
            highest = y;
        }
    }
    EXPECT_LT(highest, image.height() / 3);  // a share of 1 is drawn near the top
}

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

// The receive log writes on at the end of an existing file, so the picker must take one as it
// is: Qt's save dialog would otherwise ask whether to replace it.
TEST_F(QtToolkitTest, FilePickerStartsWhereToldAndTakesAnExistingFileWithoutAsking) {
    QTemporaryDir dir;
    const QString existing = QDir(dir.path()).filePath(QStringLiteral("old.log"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("2026-12-13 23:00:00.000\tEE:\n");
    }
    struct Seen {
        QString directory, title, suggested;
    } seen;
    bool askedToReplace = false;
    // The operator: looks at the dialog, then types a name and presses Enter, or Esc.
    QString typed;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, &operatorTimer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            askedToReplace = true;
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name == nullptr) {
            return;
        }
        if (seen.title.isEmpty()) {  // as it opened
            seen = {dialog->directory().absolutePath(), dialog->windowTitle(), name->text()};
        }
        // Pressed from a call of its own, so that a box the key opens finds this timer free.
        const Qt::Key key = typed.isEmpty() || askedToReplace ? Qt::Key_Escape : Qt::Key_Return;
        if (key == Qt::Key_Return) {
            name->setText(typed);
        }
        QTimer::singleShot(0, name, [name, key] { QTest::keyClick(name, key); });
    });
    operatorTimer.start(20);

    typed = QStringLiteral("old.log");
    EXPECT_EQ(m_toolkit.saveFileName("记录接收数据", dir.path(), "receive-1.log"), existing);
    EXPECT_EQ(seen.directory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seen.title, QStringLiteral("记录接收数据"));
    EXPECT_EQ(seen.suggested, QStringLiteral("receive-1.log"));
    EXPECT_FALSE(askedToReplace);

    typed.clear();
    seen = {};
    EXPECT_EQ(m_toolkit.saveFileName("记录接收数据", dir.path(), "receive-2.log"), std::nullopt);
    EXPECT_EQ(seen.suggested, QStringLiteral("receive-2.log"));
}

TEST_F(QtToolkitTest, MessageBoxShowsTheIconItIsGiven) {
    const std::pair<ui::MessageIcon, QMessageBox::Icon> cases[] = {
        {ui::MessageIcon::None, QMessageBox::NoIcon},
        {ui::MessageIcon::Information, QMessageBox::Information},
        {ui::MessageIcon::Warning, QMessageBox::Warning},
        {ui::MessageIcon::Question, QMessageBox::Question},
        {ui::MessageIcon::Critical, QMessageBox::Critical},
    };
    for (const auto& [icon, expected] : cases) {
        std::optional<QMessageBox::Icon> shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->icon();
                box->accept();
            }
        });
        closer.start(10);
        m_toolkit.messageBox("您输入的频率不是25的整数倍,请重新输入.", "提示", icon);
        EXPECT_EQ(shown, expected) << static_cast<int>(icon);
    }
}

// A picker given a kind of file lists those files first; saving gives a name typed without a
// suffix that kind's suffix, opening takes only a file that is there.
TEST_F(QtToolkitTest, APickerForAKindOfFileOffersItAndGivesItsSuffix) {
    QTemporaryDir dir;
    const QString golden = QDir(dir.path()).filePath(QStringLiteral("golden.json"));
    {
        QFile file(golden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const ui::FileType profiles{QStringLiteral("模块配置文件"), QStringLiteral("json")};
    QStringList filters;
    bool opening = false;
    QString typed;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, &operatorTimer, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name == nullptr || !filters.isEmpty()) {
            return;
        }
        filters = dialog->nameFilters();
        opening = dialog->acceptMode() == QFileDialog::AcceptOpen &&
                  dialog->fileMode() == QFileDialog::ExistingFile;
        name->setText(typed);
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    });
    operatorTimer.start(20);

    typed = QStringLiteral("line7");
    EXPECT_EQ(m_toolkit.saveFileName("保存模块配置", dir.path(), "module-profile.json", profiles),
              QDir(dir.path()).filePath(QStringLiteral("line7.json")));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("模块配置文件 (*.json)"),
                                    QStringLiteral("所有文件 (*)")}));
    EXPECT_FALSE(opening);

    filters.clear();
    typed = QStringLiteral("golden.json");
    EXPECT_EQ(m_toolkit.openFileName("按配置文件设置", dir.path(), profiles), golden);
    EXPECT_EQ(filters.value(0), QStringLiteral("模块配置文件 (*.json)"));
    EXPECT_TRUE(opening);
}

// The picker speaks the console's language whatever the system's locale (the tests run under
// C.UTF-8), and opens wide enough to show every column of its file list.
TEST_F(QtToolkitTest, FilePickerSpeaksChineseAndShowsEveryColumnWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logs")));
    {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("receive-1.log")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'A'));
    }
    struct Seen {
        QString fileNameLabel, folderType, fileType, fileSize, modified;
        int columnsWidth = 0, listWidth = 0;
    } seen;
    constexpr int kPatience = 500;  // ticks of 20 ms
    int ticks = 0;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, &operatorTimer, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (list == nullptr || list->model()->rowCount(list->rootIndex()) < 2) {
            if (dialog != nullptr && ++ticks > kPatience) {
                dialog->reject();  // never read: the expectations below say so
            }
            return;  // the directory is still being read
        }
        const QAbstractItemModel& model = *list->model();
        for (int row = 0; row < model.rowCount(list->rootIndex()); ++row) {
            const auto text = [&](int column) {
                return model.index(row, column, list->rootIndex()).data().toString();
            };
            if (text(0) == QLatin1String("logs")) {
                seen.folderType = text(2);
            } else {
                seen.fileType = text(2);
                seen.fileSize = text(1);
                seen.modified = text(3);
            }
        }
        seen.fileNameLabel = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        seen.columnsWidth = list->header()->length();
        seen.listWidth = list->viewport()->width();
        dialog->reject();
    });
    operatorTimer.start(20);

    EXPECT_EQ(m_toolkit.saveFileName("记录接收数据", dir.path(), "receive-2.log"), std::nullopt);
    EXPECT_TRUE(seen.fileNameLabel.startsWith(QStringLiteral("文件名")))
        << seen.fileNameLabel.toStdString();
    EXPECT_EQ(seen.folderType, QStringLiteral("文件夹"));
    EXPECT_EQ(seen.fileType, QStringLiteral("LOG 文件"));
    EXPECT_EQ(seen.fileSize, QStringLiteral("1.46 KiB"));
    EXPECT_TRUE(QDateTime::fromString(seen.modified, QStringLiteral("yyyy-MM-dd HH:mm")).isValid())
        << seen.modified.toStdString();
    EXPECT_GT(seen.columnsWidth, 0);
    EXPECT_LE(seen.columnsWidth, seen.listWidth);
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

// The table follows its end while the operator is there, stays where he scrolled to, and keeps
// the selection on the same rows as rows leave the front: what the headless table assumes.
TEST_F(QtToolkitTest, TableFollowsTheEndUnlessScrolledUpAndKeepsTheSelectionOnItsRows) {
    auto window = m_toolkit.createWindow("monitor", ui::WindowKind::Tool, nullptr);
    ui::Table& table = window->content().addTable("Table1");
    table.setColumns({QStringLiteral("n")});
    int first = 0;  // the owner's rows are first, first + 1, ...
    table.setSource([&first](int row, int) { return QString::number(first + row); }, nullptr);
    window->show();
    auto* view = find<QTableView>(*window, "Table1");
    view->resize(200, 120);
    const QScrollBar* bar = view->verticalScrollBar();

    table.rowsChanged(100, 0);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), 0);

    view->verticalScrollBar()->setValue(10);
    view->selectRow(50);
    first = 20;
    table.rowsChanged(110, 20);  // 20 leave the front, 30 come at the end
    QApplication::processEvents();
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_EQ(table.selectedRows(), std::vector<int>{30});
    EXPECT_EQ(view->model()->index(30, 0).data().toString(), QStringLiteral("50"));

    table.resetRows(5);
    QApplication::processEvents();
    EXPECT_TRUE(table.selectedRows().empty());
    EXPECT_EQ(table.rowCount(), 5);
}

// Following the end is the operator's choice, not the window's size: after the window is made
// shorter or taller the table still follows new rows; scrolled up it stays, and brought back to
// the end it follows again, through any resize.
TEST_F(QtToolkitTest, TableFollowsTheEndThroughResizesUntilScrolledUp) {
    auto window = m_toolkit.createWindow("monitor", ui::WindowKind::Tool, nullptr);
    ui::Table& table = window->content().addTable("Table1");
    table.setColumns({QStringLiteral("n")});
    table.setSource([](int row, int) { return QString::number(row); }, nullptr);
    window->show();
    auto* view = find<QTableView>(*window, "Table1");
    QWidget* top = view->window();
    top->resize(400, 300);
    const QScrollBar* bar = view->verticalScrollBar();
    int rows = 100;
    const auto more = [&] {
        rows += 10;
        table.rowsChanged(rows, 0);
        QApplication::processEvents();
    };
    more();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), bar->maximum());

    for (const QSize size : {QSize(400, 180), QSize(400, 420), QSize(300, 200)}) {
        top->resize(size);
        QApplication::processEvents();
        more();
        EXPECT_EQ(bar->value(), bar->maximum()) << size.height();
    }

    view->verticalScrollBar()->setValue(5);
    top->resize(400, 160);
    QApplication::processEvents();
    more();
    EXPECT_EQ(bar->value(), 5);

    view->verticalScrollBar()->setValue(bar->maximum());
    top->resize(400, 380);
    QApplication::processEvents();
    more();
    EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
}  // namespace kcon::qtui
