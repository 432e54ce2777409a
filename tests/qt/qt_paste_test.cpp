// Pasted and dropped text in a real multi-line box with a key filter: every way the platform
// offers to put text in without typing it goes through the same filter as typing.

#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kcon::qtui {
namespace {

class QtPasteTest : public ::testing::Test {
protected:
    // A box that, like the send area while user data is created, lets only upper-case hex
    // digits in and turns lower-case ones into upper case.
    void build(bool filtered) {
        m_window = m_toolkit.createWindow("main", ui::WindowKind::Dialog, nullptr);
        m_box = &m_window->content().addTextBox("Text4", true);
        m_box->setText("12");
        m_box->moveCaretToEnd();
        if (filtered) {
            m_box->setKeyFilter([this](int& keyAscii) {
                m_codes.push_back(keyAscii);
                if (keyAscii >= 'a' && keyAscii <= 'f') {
                    keyAscii -= 'a' - 'A';
                } else if (!((keyAscii >= '0' && keyAscii <= '9') ||
                             (keyAscii >= 'A' && keyAscii <= 'F'))) {
                    keyAscii = 0;
                }
            });
        }
        m_window->show();
        m_edit = QtToolkit::widgetOf(*m_window)->findChild<QPlainTextEdit*>("Text4");
        ASSERT_NE(m_edit, nullptr);
        m_edit->setFocus();
        m_edit->moveCursor(QTextCursor::End);
    }

    void drop(const QString& text) {
        QMimeData data;
        data.setText(text);
        QWidget* viewport = m_edit->viewport();
        const QPointF at(viewport->width() - 2, 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
    }

    QtToolkit m_toolkit;
    std::unique_ptr<ui::Window> m_window;
    ui::TextBox* m_box = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    std::vector<int> m_codes;
};

TEST_F(QtPasteTest, CtrlVGoesThroughTheKeyFilter) {
    build(true);
    QApplication::clipboard()->setText(QStringLiteral("a,x\r\n3 中"));
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_box->text(), "12A3");
    // The line break never reaches the filter: a paste is not an Enter.
    EXPECT_EQ(m_codes, (std::vector<int>{'a', ',', 'x', '3', ' ', 0x4E2D}));
}

TEST_F(QtPasteTest, TheContextMenusPasteGoesThroughTheKeyFilter) {
    build(true);
    QApplication::clipboard()->setText(QStringLiteral("g0"));
    m_edit->paste();  // what the context menu's item calls
    EXPECT_EQ(m_box->text(), "120");
}

TEST_F(QtPasteTest, DroppedTextGoesThroughTheKeyFilter) {
    build(true);
    m_box->setText(QString());
    drop(QStringLiteral("zzb"));
    EXPECT_EQ(m_box->text(), "B");
}

TEST_F(QtPasteTest, ALockedBoxTakesNoPaste) {
    build(true);
    m_box->setLocked(true);
    QApplication::clipboard()->setText(QStringLiteral("AB"));
    m_edit->paste();
    EXPECT_EQ(m_box->text(), "12");
}

TEST_F(QtPasteTest, ABoxWithoutFilterPastesAsUsual) {
    build(false);
    QApplication::clipboard()->setText(QStringLiteral("x,y"));
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_box->text(), "12x,y");
}

}  // namespace
}  // namespace kcon::qtui
