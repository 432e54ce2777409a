#pragma once

// The controls of the Qt backend: one Qt widget behind each ui:: control. A window owns them
// (qt_window.h); the Qt widgets are children of the window's widget.

#include "ui/qt/qt_support.h"
#include "ui/toolkit.h"

#include <QEvent>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QKeyEvent;
class QInputMethodEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTextCursor;
class QTimer;

namespace kcon::qtui {

QFont toQFont(const ui::Font& font);
// The console writes line breaks as CR LF (or a lone CR); Qt's plain text wants LF.
QString withLineFeeds(QString text);
void paintText(QWidget& widget, ui::Color color);
void paintBackground(QWidget& widget, ui::Color color);
ui::Color initialTextColor(const QWidget& widget);
bool isMouseMoveOrRightClick(const QEvent& event);

// The behaviour every control shares. Visible and enabled are the control's own settings, as
// the console set them, whether or not its window is shown or its group enabled.
template <class Interface>
class QtControl : public Interface {
public:
    QtControl(const Scope& scope, std::string name, QWidget* widget)
        : m_scope(scope), m_name(std::move(name)), m_widget(widget) {
        m_widget->setObjectName(QString::fromStdString(m_name));
        // The window background's own mouse events must not include those over controls.
        m_widget->setAttribute(Qt::WA_NoMousePropagation);
        m_textColor = initialTextColor(*m_widget);
    }

    const std::string& name() const override { return m_name; }
    void setVisible(bool visible) override { m_widget->setVisible(visible); }
    bool isVisible() const override { return !m_widget->isHidden(); }
    void setEnabled(bool enabled) override { m_widget->setEnabled(enabled); }
    bool isEnabled() const override { return !m_widget->testAttribute(Qt::WA_ForceDisabled); }
    void setToolTip(const QString& tip) override { m_widget->setToolTip(tip); }
    QString toolTip() const override { return m_widget->toolTip(); }
    void setTextColor(ui::Color color) override {
        m_textColor = color;
        paintText(*m_widget, color);
    }
    ui::Color textColor() const override { return m_textColor; }
    void setBackgroundColor(ui::Color color) override { paintBackground(*m_widget, color); }
    void setFont(const ui::Font& font) override { m_widget->setFont(toQFont(font)); }
    void setMinimumWidth(int pixels) override { m_widget->setMinimumWidth(pixels); }
    void onMouseMove(std::function<void()> handler) override { m_onMouseMove = std::move(handler); }

    QWidget* widget() const { return m_widget; }

    // Called once the control is built. The mouse over a control is the control's; over a
    // disabled one it is the window background's, as a disabled control takes no mouse input.
    virtual void watchMouse() { watchMouseOn(m_widget); }

protected:
    void watchMouseOn(QWidget* target) {
        target->setMouseTracking(true);
        hook(target, [this, target](QObject* watched, QEvent* event) {
            if (watched != target || !isMouseMoveOrRightClick(*event)) {
                return false;
            }
            if (!target->isEnabled()) {
                passToBackground(m_scope, *event);
            } else if (event->type() == QEvent::MouseMove) {
                fire(*m_scope.core, m_onMouseMove);
            }
            return false;
        });
    }

    // Calls f(watched, event) for events of target; f returns true to consume the event.
    void hook(QObject* target, EventHook::Filter filter) {
        new EventHook(target, std::move(filter), m_scope.context);
    }

    void run(const std::function<void()>& handler) const { fire(*m_scope.core, handler); }

    Scope m_scope;

private:
    std::string m_name;
    QWidget* m_widget;
    ui::Color m_textColor;
    std::function<void()> m_onMouseMove;
};

class QtLabel final : public QtControl<ui::Label> {
public:
    QtLabel(const Scope& scope, std::string name, QWidget* parent, const QString& text);
    void setText(const QString& text) override;
    QString text() const override { return m_text; }
    void setBordered(bool bordered) override;
    void setAlignment(ui::Align align) override;
    void onClicked(std::function<void()> handler) override;

private:
    QLabel* m_label;
    QString m_text;  // as set; the label shows CR LF as a line break
    std::function<void()> m_onClicked;
    bool m_watchingClicks = false;
};

class QtButton final : public QtControl<ui::Button> {
public:
    QtButton(const Scope& scope, std::string name, QWidget* parent, const QString& text);
    void setText(const QString& text) override;
    QString text() const override;
    void onClicked(std::function<void()> handler) override { m_onClicked = std::move(handler); }
    void setFocus() override;
    void onFocusChanged(std::function<void(bool)> handler) override {
        m_onFocusChanged = std::move(handler);
    }
    void setWidthFactor(double factor) override;
    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button;
    bool m_widened = false;
    int m_normalMinimumWidth = 0;
    std::function<void()> m_onClicked;
    std::function<void(bool)> m_onFocusChanged;
};

class QtOptionButton final : public QtControl<ui::OptionButton> {
public:
    QtOptionButton(const Scope& scope, std::string name, QWidget* parent, const QString& text);
    void setText(const QString& text) override;
    void setChecked(bool checked) override;
    bool isChecked() const override;
    void onClicked(std::function<void()> handler) override { m_onClicked = std::move(handler); }

private:
    QRadioButton* m_radio;
    bool m_settingChecked = false;
    // Set when the press under way has selected the option, so its click runs nothing more.
    bool m_selectedByPress = false;
    std::function<void()> m_onClicked;
};

class QtComboBox final : public QtControl<ui::ComboBox> {
public:
    QtComboBox(const Scope& scope, std::string name, QWidget* parent);
    void addItem(const QString& text) override;
    void clear() override;
    int count() const override;
    QString itemText(int index) const override;
    void setEditable(bool editable) override;
    void setText(const QString& text) override;
    QString text() const override;
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }

    void watchMouse() override;

private:
    QComboBox* m_combo;
    std::function<void()> m_onChanged;
};

// A QListWidget as tall as its visible rows ask.
class QtListBox final : public QtControl<ui::ListBox> {
public:
    QtListBox(const Scope& scope, std::string name, QWidget* parent);
    void addItem(const QString& text) override;
    int count() const override;
    QString itemText(int index) const override;
    void setCurrentIndex(int index) override;
    int currentIndex() const override;
    QString text() const override;
    void setVisibleRows(int rows) override;
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }

    void watchMouse() override;

private:
    void fitRows();

    QListWidget* m_list;
    int m_visibleRows = 0;
    std::function<void()> m_onChanged;
};

// Multi-line boxes are QPlainTextEdit, single-line ones QLineEdit. A multi-line box reports
// its line breaks as CR LF, the form the console writes and counts, and keeps its text apart
// from the document, so that text() copies nothing. Changes reach the screen at most once a
// frame: appended text at once after a quiet frame, then in batches (within 100 ms; 200 ms for a
// stream that brings more than a view a frame, later for a very long last line); a new text at
// once, unless text has been appended within the last frame (a stream), then with the frame's show;
// text() and every other call include them at once. A new text that is the old one without its
// front only drops that front from the document. Its lines break after a ":" where they can, never
// inside a hex-colon group.
class QtTextBox final : public QtControl<ui::TextBox> {
public:
    QtTextBox(const Scope& scope, std::string name, QWidget* parent, bool multiLine);
    void setText(const QString& text) override;
    QString text() const override;
    void appendText(const QString& text) override;
    void moveCaretToEnd() override;
    void setLocked(bool locked) override;
    bool isLocked() const override;
    void setMaxLength(int characters) override;
    void setAlignment(ui::Align align) override;
    void setFocus() override;
    void selectAll() override;
    void setKeyFilter(ui::KeyFilter filter) override;
    void onDoubleClick(std::function<void()> handler) override;
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }
    void setFont(const ui::Font& font) override;

    void watchMouse() override;

private:
    void showPending();
    // Whether the new text is the old one without some of its front: then the document drops
    // that front at the next show, and what stays is not inserted again.
    bool cutFromFront(const QString& kept);
    void cutDocumentFront(QTextCursor& cursor);
    // About how many characters the view shows at once.
    qsizetype shownAtOnce() const;
    QString documentText() const;
    bool keyPressed(QKeyEvent& event);
    bool inputMethod(QInputMethodEvent& event);
    // Pasted or dropped text through the key filter; nullopt when the window went away.
    std::optional<QString> filterPasted(const QString& text);
    void inject(int keyAscii);
    // Whether a multi-line box at its maximum length refuses the typed character.
    bool isFullFor(int keyAscii) const;
    int length() const;

    QPlainTextEdit* m_plain = nullptr;
    QLineEdit* m_line = nullptr;
    int m_maxLength = 0;  // multi-line boxes only; QLineEdit keeps its own
    // What the box holds, line breaks as CR LF; the document follows it at most once a frame.
    QString m_text;
    QString m_pending;  // appended, not yet in the document
    // The document is rebuilt from m_text at the next show (a setText within a frame).
    bool m_resetPending = false;
    int m_frontCut = 0;         // document characters the next show drops from the front
    bool m_caretToEnd = false;  // where the next show leaves the caret
    // Appended text has come within the last frame: a new text waits for the frame's show too.
    bool m_streaming = false;
    QTimer* m_showTimer = nullptr;
    std::chrono::milliseconds m_showDelay;
    bool m_showingPending = false;
    bool m_injecting = false;
    bool m_watchingDoubleClicks = false;
    ui::KeyFilter m_keyFilter;
    std::function<void()> m_onDoubleClick;
    std::function<void()> m_onChanged;
};

class QtScrollBar final : public QtControl<ui::ScrollBar> {
public:
    QtScrollBar(const Scope& scope, std::string name, QWidget* parent);
    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    int value() const override;
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }

private:
    QScrollBar* m_bar;
    std::function<void()> m_onChanged;
};

class QtPicture final : public QtControl<ui::Picture> {
public:
    QtPicture(const Scope& scope, std::string name, QWidget* parent, const QString& resource);
};

// The character code a key press hands to a key filter: 13 for Enter, 8 for Backspace, the
// Unicode code of a printable character; 0 for keys that put no character into the text
// (arrows, Delete, Escape, Tab, shortcuts with Ctrl or Alt), which are never filtered.
int keyAsciiOf(const QKeyEvent& event);

}  // namespace kcon::qtui
