/*
 * Builds the Qt side of the toolkit's windows. A QtWindow makes a QMainWindow or a QDialog as its
 * top-level widget, gives it a root column QtContainer, and keeps every container, control, menu
 * and menu item made under it in its parts list. Containers wrap one box or grid layout, place
 * each new widget in it, and register their own widgets as window background, so mouse moves and
 * right clicks there reach the window's background handlers. Close requests and key presses on the
 * top-level widget go through topLevelEvent, which turns Enter and Esc into clicks on the default
 * and cancel buttons. Menu-item connections use the window's context object, which the destructor
 * destroys first.
 */
#include "ui/qt/qt_window.h"

#include "ui/qt/qt_chart.h"
#include "ui/qt/qt_table.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace kcon::qtui {

namespace {

// Main window: title bar, system menu, minimise and close, but no maximise button.
constexpr Qt::WindowFlags kMainFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint;
// Dialog: a title bar only, with no system menu and no window buttons.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
// Tool window: the full set of window buttons, maximise included.
constexpr Qt::WindowFlags kToolFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                       Qt::WindowCloseButtonHint;
// The most of the screen a tool window takes when it first opens.
constexpr qreal kToolScreenShare = 0.9;

// Enter and Esc press a button the way a click does; a hidden or disabled one stays unpressed.
void pressIfUsable(QPushButton* button) {
    if (button != nullptr && button->isVisible() && button->isEnabled()) {
        button->click();
    }
}

}  // namespace

// Lets a control hand its mouse event to its window's background handlers; a scope without a
// window drops it.
void passToBackground(const Scope& scope, const QEvent& event) {
    if (scope.window != nullptr) {
        scope.window->backgroundMouse(event);
    }
}

// --- QtContainer ---

QtContainer::QtContainer(QtWindow& window, QWidget* widget, ui::Direction direction, bool nested)
    : m_window(window), m_widget(widget) {
    // The layout is created with the widget as parent, which installs it on that widget; exactly
    // one of m_box and m_grid ends up set.
    QLayout* layout = nullptr;
    switch (direction) {
        case ui::Direction::Row:
            layout = m_box = new QHBoxLayout(widget);
            break;
        case ui::Direction::Column:
            layout = m_box = new QVBoxLayout(widget);
            break;
        case ui::Direction::Grid:
            layout = m_grid = new QGridLayout(widget);
            break;
    }
    // Plain inner containers add no padding of their own; the root container and group boxes keep
    // Qt's default margins.
    if (nested) {
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Every container's widget counts as background, so a move over an empty spot in any nested
    // panel reaches the window.
    m_window.addBackground(widget);
}

QLayout* QtContainer::layout() const {
    return m_box != nullptr ? static_cast<QLayout*>(m_box) : m_grid;
}

void QtContainer::place(QWidget* widget, ui::Cell cell) {
    // A grid uses the cell and its spans; a row or column ignores the cell and appends in call
    // order.
    if (m_grid != nullptr) {
        m_grid->addWidget(widget, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    } else {
        m_box->addWidget(widget);
    }
}

QtContainer& QtContainer::addChild(QWidget* widget, ui::Direction direction, ui::Cell cell) {
    place(widget, cell);
    // A group box keeps its margins so its contents stay inside the frame and caption.
    const bool nested = qobject_cast<QGroupBox*>(widget) == nullptr;
    // The child container is owned by the window, not by this container, and lives as long as the
    // window.
    return m_window.keep(std::make_unique<QtContainer>(m_window, widget, direction, nested));
}

ui::Container& QtContainer::addContainer(ui::Direction direction, ui::Cell cell) {
    return addChild(new QWidget(m_widget), direction, cell);
}

ui::Container& QtContainer::addGroup(const QString& caption, ui::Direction direction,
                                     ui::Cell cell) {
    return addChild(new QGroupBox(caption, m_widget), direction, cell);
}

template <class Control, class... Args>
Control& QtContainer::add(ui::Cell cell, const std::string& name, Args&&... args) {
    // Each control gets the window's scope, its object name and this container's widget as parent,
    // then the control-specific arguments.
    auto control =
        std::make_unique<Control>(m_window.scope(), name, m_widget, std::forward<Args>(args)...);
    control->watchMouse();
    place(control->widget(), cell);
    // The returned reference stays valid: keep moves only the owning pointer, not the control.
    return m_window.keep(std::move(control));
}

ui::Label& QtContainer::addLabel(const std::string& name, const QString& text, ui::Cell cell) {
    return add<QtLabel>(cell, name, text);
}

ui::Button& QtContainer::addButton(const std::string& name, const QString& text, ui::Cell cell) {
    return add<QtButton>(cell, name, text);
}

ui::OptionButton& QtContainer::addOptionButton(const std::string& name, const QString& text,
                                               ui::Cell cell) {
    return add<QtOptionButton>(cell, name, text);
}

ui::ComboBox& QtContainer::addComboBox(const std::string& name, ui::Cell cell) {
    return add<QtComboBox>(cell, name);
}

ui::ListBox& QtContainer::addListBox(const std::string& name, ui::Cell cell) {
    return add<QtListBox>(cell, name);
}

ui::TextBox& QtContainer::addTextBox(const std::string& name, bool multiLine, ui::Cell cell) {
    return add<QtTextBox>(cell, name, multiLine);
}

ui::ScrollBar& QtContainer::addScrollBar(const std::string& name, ui::Cell cell) {
    return add<QtScrollBar>(cell, name);
}

ui::Picture& QtContainer::addPicture(const std::string& name, const QString& resource,
                                     ui::Cell cell) {
    return add<QtPicture>(cell, name, resource);
}

ui::Chart& QtContainer::addChart(const std::string& name, ui::Cell cell) {
    return add<QtChart>(cell, name);
}

ui::Table& QtContainer::addTable(const std::string& name, ui::Cell cell) {
    return add<QtTable>(cell, name);
}

void QtContainer::addStretch() {
    if (m_box != nullptr) {
        m_box->addStretch();
    } else {
        // A grid has no stretch item, so the row after the last one gets the stretch: with rows 0
        // to 2 filled, rowCount is 3, and row 3 takes the spare height, pushing rows 0 to 2 up.
        m_grid->setRowStretch(m_grid->rowCount(), 1);
    }
}

void QtContainer::setSpacing(int pixels) {
    layout()->setSpacing(pixels);
}

void QtContainer::setVisible(bool visible) {
    m_widget->setVisible(visible);
}

bool QtContainer::isVisible() const {
    // Uses the container's own setting, not isVisible(): a container not hidden reports visible
    // even while its window is not shown.
    return !m_widget->isHidden();
}

// --- QtAction ---

QtAction::QtAction(const Scope& scope, std::string name, QAction* action)
    : m_scope(scope), m_name(std::move(name)), m_action(action) {
    m_action->setObjectName(QString::fromStdString(m_name));
    // With the window's context object as receiver, the connection goes when the context is
    // destroyed, so no handler runs into a window being torn down.
    QObject::connect(m_action, &QAction::triggered, m_scope.context, [this] {
        // Qt toggles a checkable item when it is chosen; the mark stays as the console set it.
        m_action->setChecked(m_checked);
        fire(*m_scope.core, m_onTriggered);
    });
}

void QtAction::setText(const QString& text) {
    m_action->setText(text);
}

QString QtAction::text() const {
    return m_action->text();
}

void QtAction::setChecked(bool checked) {
    m_checked = checked;
    // Checkable only while marked: an unmarked item looks like any other item.
    m_action->setCheckable(checked);
    m_action->setChecked(checked);
}

void QtAction::setEnabled(bool enabled) {
    m_action->setEnabled(enabled);
}

bool QtAction::isEnabled() const {
    return m_action->isEnabled();
}

// --- QtMenu ---

QtMenu::QtMenu(QtWindow& window, std::string name, QMenu* menu)
    : m_window(window), m_name(std::move(name)), m_menu(menu) {
    m_menu->setObjectName(QString::fromStdString(m_name));
}

QString QtMenu::title() const {
    return m_menu->title();
}

ui::Menu& QtMenu::addMenu(const std::string& name, const QString& title) {
    // Qt's parent menu owns the new QMenu; the window owns only its wrapper.
    return m_window.keep(std::make_unique<QtMenu>(m_window, name, m_menu->addMenu(title)));
}

ui::Action& QtMenu::addAction(const std::string& name, const QString& text) {
    return m_window.keep(
        std::make_unique<QtAction>(m_window.scope(), name, m_menu->addAction(text)));
}

void QtMenu::addSeparator() {
    m_menu->addSeparator();
}

void QtMenu::setEnabled(bool enabled) {
    // Disabling the menu's own action greys its title in the menu bar or parent menu and stops it
    // opening.
    m_menu->menuAction()->setEnabled(enabled);
}

bool QtMenu::isEnabled() const {
    return m_menu->menuAction()->isEnabled();
}

void QtMenu::popup() {
    // Returns at once; the chosen item's handler runs later through its triggered connection.
    m_menu->popup(QCursor::pos());
}

// --- QtWindow ---

QtWindow::QtWindow(std::shared_ptr<ToolkitCore> core, std::string name, ui::WindowKind kind,
                   QWidget* parent)
    : m_core(std::move(core)),
      m_context(std::make_unique<QObject>()),
      m_scope{m_core, m_context.get(), this},
      m_name(std::move(name)),
      m_kind(kind) {
    QWidget* root = nullptr;
    // A QMainWindow needs a central widget to hold the layout; a dialog or tool window carries the
    // layout on the QDialog itself.
    if (kind == ui::WindowKind::Main) {
        auto* window = new QMainWindow(nullptr, kMainFlags);
        root = new QWidget(window);
        window->setCentralWidget(root);
        m_widget = window;
    } else {
        // A Qt child of its parent's window, so Qt centres it there and keeps it on top.
        root = new QDialog(parent, kind == ui::WindowKind::Tool ? kToolFlags : kDialogFlags);
        m_widget = root;
    }
    m_widget->setObjectName(QString::fromStdString(m_name));
    // The root container is kept with the other parts; m_content only points at it.
    m_content = &keep(std::make_unique<QtContainer>(*this, root, ui::Direction::Column, false));
    if (kind == ui::WindowKind::Dialog) {
        // A dialog takes its layout's size and cannot be resized until setFixedSize lifts this.
        m_content->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    QWidget* topLevel = m_widget;
    new EventHook(
        topLevel,
        [this, topLevel](QObject* watched, QEvent* event) {
            // Only events for the top-level widget itself are judged; anything else passes on
            // untouched.
            return watched == topLevel && topLevelEvent(event);
        },
        m_context.get());
    // Registered with the shared core until the destructor takes it out again.
    m_core->windows.push_back(this);
}

QtWindow::~QtWindow() {
    // Taken out of the core's list first, so nothing reaching windows through the core finds one
    // half destroyed.
    std::erase(m_core->windows, this);
    // Destroying the context drops the connections and hooks tied to it before the widget goes.
    m_context.reset();
    // The QPointer reads null when Qt has already deleted the widget, for example with its parent.
    if (m_widget != nullptr) {
        // The console may destroy a window from inside one of its own handlers.
        m_widget->hide();
        // deleteLater defers the deletion to the event loop, so a Qt handler still on the stack
        // keeps a live widget.
        m_widget->deleteLater();
    }
}

void QtWindow::setCaption(const QString& caption) {
    m_widget->setWindowTitle(caption);
}

QString QtWindow::caption() const {
    return m_widget->windowTitle();
}

ui::Menu& QtWindow::addMenu(const std::string& name, const QString& title) {
    QMenuBar* bar = nullptr;
    // A main window has its own menu bar; other kinds share one bar made on the first call and set
    // into the root layout above the content.
    if (auto* window = qobject_cast<QMainWindow*>(m_widget.data())) {
        bar = window->menuBar();
    } else {
        if (m_dialogMenuBar == nullptr) {
            m_dialogMenuBar = new QMenuBar(m_widget);
            m_content->layout()->setMenuBar(m_dialogMenuBar);
        }
        bar = m_dialogMenuBar;
    }
    return keep(std::make_unique<QtMenu>(*this, name, bar->addMenu(title)));
}

void QtWindow::setDefaultButton(ui::Button& button) {
    // Only one default button at a time: the previous one loses its default look.
    if (m_defaultButton != nullptr) {
        m_defaultButton->setDefault(false);
    }
    // Throws std::bad_cast for a button not made by this backend.
    m_defaultButton = dynamic_cast<QtButton&>(button).button();
    m_defaultButton->setDefault(true);
}

void QtWindow::setCancelButton(ui::Button& button) {
    m_cancelButton = dynamic_cast<QtButton&>(button).button();
}

void QtWindow::setFixedSize(int width, int height) {
    if (m_kind == ui::WindowKind::Dialog) {
        // The dialog's fixed-size constraint would override the size asked for, so it goes first.
        m_content->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    // Never smaller than the controls need: their sizes depend on the fonts at hand.
    m_widget->setFixedSize(QSize(width, height).expandedTo(m_widget->minimumSizeHint()));
}

void QtWindow::show() {
    // Only a hidden window is made non-modal; calling show() on a window already shown modal
    // leaves it modal.
    if (!m_widget->isVisible()) {
        m_widget->setWindowModality(Qt::NonModal);
        m_modal = false;
    }
    // WA_Resized is set once anything has resized the widget, so this sizing happens at most on
    // the first show.
    if (m_kind == ui::WindowKind::Tool && !m_widget->testAttribute(Qt::WA_Resized)) {
        openAtItsOwnSize();
    }
    m_widget->show();
    raiseAndActivate();
}

void QtWindow::showModal() {
    if (m_widget->isVisible() && !m_modal) {
        // Qt takes a new modality only when the window is shown again.
        m_widget->hide();
    }
    m_widget->setWindowModality(Qt::ApplicationModal);
    m_modal = true;
    m_widget->show();
    raiseAndActivate();
}

// Qt's first size keeps a window within two thirds of the screen, which on a laptop's screen
// hides a log's last columns; a tool window opens as large as its contents ask, as far as the
// screen allows. Once the operator (or this) has sized it, it keeps its size.
void QtWindow::openAtItsOwnSize() {
    const QScreen* screen = m_widget->screen();
    QSize size = m_widget->sizeHint();
    if (screen != nullptr) {
        // Example: 1366 by 728 available at 0.9 gives 1229 by 655; a hint of 1500 by 400 becomes
        // 1229 by 400.
        size = size.boundedTo(screen->availableSize() * kToolScreenShare);
    }
    // The minimum hint wins over the screen bound, so controls are never squeezed below their
    // need.
    m_widget->resize(size.expandedTo(m_widget->minimumSizeHint()));
}

void QtWindow::raiseAndActivate() {
    m_widget->raise();
    m_widget->activateWindow();
}

void QtWindow::hide() {
    m_widget->hide();
    m_modal = false;
}

bool QtWindow::isShown() const {
    return m_widget->isVisible();
}

bool QtWindow::isModal() const {
    // m_modal survives a hide that bypasses hide(), such as a window-manager close, so visibility
    // is checked too.
    return m_modal && m_widget->isVisible();
}

void QtWindow::hideForQuit() {
    // The widget may already be gone by the time the program quits.
    if (m_widget != nullptr) {
        m_widget->hide();
    }
}

void QtWindow::cancel() {
    pressIfUsable(m_cancelButton);
}

bool QtWindow::pressDefaultButton() {
    QPushButton* button = m_defaultButton;
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
        return false;
    }
    button->click();
    return true;
}

void QtWindow::addBackground(QWidget* widget) {
    // Without tracking, Qt reports moves only while a button is held.
    widget->setMouseTracking(true);
    new EventHook(
        widget,
        [this, widget](QObject* watched, QEvent* event) {
            if (watched != widget || !isMouseMoveOrRightClick(*event)) {
                return false;
            }
            backgroundMouse(*event);
            // Consumed, so an enclosing container does not report the same move again.
            return true;
        },
        m_context.get());
}

void QtWindow::backgroundMouse(const QEvent& event) {
    // Any event that is not a move is taken as the right click.
    fire(*m_core,
         event.type() == QEvent::MouseMove ? m_onBackgroundMouseMove : m_onBackgroundRightClick);
}

bool QtWindow::topLevelEvent(QEvent* event) {
    if (event->type() == QEvent::Close) {
        // A dialog given its own close handler takes the general path below instead.
        if (m_kind == ui::WindowKind::Dialog && !m_onClose) {
            // A dialog has no close box, but a window manager closes it anyway (Alt+F4): that
            // is the operator's cancel. Without a usable cancel button the dialog stays, so the
            // console never loses the window that leads on.
            event->ignore();
            pressIfUsable(m_cancelButton);
            return true;
        }
        // The window manager's close: the console's handler runs, then the window hides.
        fire(*m_core, m_onClose);
        // Accepted, so Qt goes on to hide the window.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier but the keypad's leaves the key alone: Shift+Enter or Ctrl+Esc go their normal
    // way, while keypad Enter still counts.
    if (key->modifiers() & ~Qt::KeypadModifier) {
        return false;
    }
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pressIfUsable(m_defaultButton);
            // Consumed even when no button was pressed, so Enter never reaches Qt's own
            // default-button handling here.
            return true;
        case Qt::Key_Escape:
            // Never QDialog's own reject(): the console closes its dialogs itself.
            pressIfUsable(m_cancelButton);
            return true;
        default:
            return false;
    }
}

}  // namespace kcon::qtui
