/*
 * Declares the Qt classes behind the toolkit's windows, layout containers, menus and menu items. A
 * QtWindow owns everything its containers and menus make through keep(), and the others refer back
 * to it or to its scope. The default and cancel buttons are held as QPointers, so a button Qt has
 * deleted reads as null.
 */
#pragma once

// Windows, layout containers and menus of the Qt backend.

#include "ui/qt/qt_support.h"
#include "ui/qt/qt_widgets.h"
#include "ui/toolkit.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QBoxLayout;
class QGridLayout;
class QMenu;
class QMenuBar;
class QPushButton;

namespace kcon::qtui {

class QtWindow;

// Maps ui::Container onto one Qt box or grid layout on its widget; the window owns it.
class QtContainer final : public ui::Container {
public:
    QtContainer(QtWindow& window, QWidget* widget, ui::Direction direction, bool nested);

    ui::Container& addContainer(ui::Direction direction, ui::Cell cell) override;
    ui::Container& addGroup(const QString& caption, ui::Direction direction,
                            ui::Cell cell) override;
    ui::Label& addLabel(const std::string& name, const QString& text, ui::Cell cell) override;
    ui::Button& addButton(const std::string& name, const QString& text, ui::Cell cell) override;
    ui::OptionButton& addOptionButton(const std::string& name, const QString& text,
                                      ui::Cell cell) override;
    ui::ComboBox& addComboBox(const std::string& name, ui::Cell cell) override;
    ui::ListBox& addListBox(const std::string& name, ui::Cell cell) override;
    ui::TextBox& addTextBox(const std::string& name, bool multiLine, ui::Cell cell) override;
    ui::ScrollBar& addScrollBar(const std::string& name, ui::Cell cell) override;
    ui::Picture& addPicture(const std::string& name, const QString& resource,
                            ui::Cell cell) override;
    ui::Chart& addChart(const std::string& name, ui::Cell cell) override;
    ui::Table& addTable(const std::string& name, ui::Cell cell) override;
    void addStretch() override;
    void setSpacing(int pixels) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;

    QWidget* widget() const { return m_widget; }
    QLayout* layout() const;

private:
    // Creates a control of type Control in this container, places it in the cell and hands it to
    // the window.
    template <class Control, class... Args>
    Control& add(ui::Cell cell, const std::string& name, Args&&... args);
    QtContainer& addChild(QWidget* widget, ui::Direction direction, ui::Cell cell);
    void place(QWidget* widget, ui::Cell cell);

    // A reference back to the owning window, which outlives the container because it keeps it
    // among its parts.
    QtWindow& m_window;
    QWidget* m_widget;
    // Exactly one of m_box and m_grid is non-null, chosen by the direction given to the
    // constructor.
    QBoxLayout* m_box = nullptr;
    QGridLayout* m_grid = nullptr;
};

// Wraps a Qt menu item and runs the console's handler when the item is chosen.
class QtAction final : public ui::Action {
public:
    QtAction(const Scope& scope, std::string name, QAction* action);
    const std::string& name() const override { return m_name; }
    void setText(const QString& text) override;
    QString text() const override;
    void setChecked(bool checked) override;
    bool isChecked() const override { return m_checked; }
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void onTriggered(std::function<void()> handler) override { m_onTriggered = std::move(handler); }

private:
    // The scope supplies the core the handler fires through and the context object that ends the
    // connection.
    Scope m_scope;
    std::string m_name;
    // Owned by the Qt menu it was added to, not by this object.
    QAction* m_action;
    // The check mark is the console's to set; choosing the item does not toggle it.
    bool m_checked = false;
    std::function<void()> m_onTriggered;
};

// Wraps a QMenu; its submenus and items are kept by the window.
class QtMenu final : public ui::Menu {
public:
    QtMenu(QtWindow& window, std::string name, QMenu* menu);
    const std::string& name() const override { return m_name; }
    QString title() const override;
    ui::Menu& addMenu(const std::string& name, const QString& title) override;
    ui::Action& addAction(const std::string& name, const QString& text) override;
    void addSeparator() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void popup() override;

private:
    QtWindow& m_window;
    std::string m_name;
    // Owned by Qt through its parent menu or menu bar.
    QMenu* m_menu;
};

// A window and everything in it. The Qt widget is a QMainWindow (WindowKind::Main) or a QDialog
// of fixed size without window buttons (WindowKind::Dialog), centred on its parent's window.
class QtWindow final : public ui::Window {
public:
    QtWindow(std::shared_ptr<ToolkitCore> core, std::string name, ui::WindowKind kind,
             QWidget* parent);
    ~QtWindow() override;
    QtWindow(const QtWindow&) = delete;
    QtWindow& operator=(const QtWindow&) = delete;

    const std::string& name() const override { return m_name; }
    void setCaption(const QString& caption) override;
    QString caption() const override;
    ui::Container& content() override { return *m_content; }
    ui::Menu& addMenu(const std::string& name, const QString& title) override;
    void setDefaultButton(ui::Button& button) override;
    void setCancelButton(ui::Button& button) override;
    void setFixedSize(int width, int height) override;
    void show() override;
    void showModal() override;
    void hide() override;
    bool isShown() const override;
    bool isModal() const override;
    void onClose(std::function<void()> handler) override { m_onClose = std::move(handler); }
    void onBackgroundMouseMove(std::function<void()> handler) override {
        m_onBackgroundMouseMove = std::move(handler);
    }
    void onBackgroundRightClick(std::function<void()> handler) override {
        m_onBackgroundRightClick = std::move(handler);
    }

    QWidget* widget() const { return m_widget; }
    const Scope& scope() const { return m_scope; }

    // The window owns the parts its containers and menus make.
    template <class Part>
    Part& keep(std::unique_ptr<Part> part) {
        // Takes the reference before the pointer moves; the object itself never moves, so the
        // reference holds as long as the window.
        Part& kept = *part;
        // shared_ptr<void> keeps the deleter of the real type, so each part is destroyed as what
        // it is.
        m_parts.push_back(std::shared_ptr<void>(std::move(part)));
        return kept;
    }
    // A container's widget: mouse events that reach it are the window background's.
    void addBackground(QWidget* widget);
    // Fires the move handler for a mouse move and the right-click handler for anything else.
    void backgroundMouse(const QEvent& event);
    // The end of the program: hidden without asking anyone.
    void hideForQuit();
    // Presses the cancel button (Esc) if it is there, shown and enabled.
    void cancel();
    // Enter: clicks the default button if it is visible and enabled; false when there is none.
    bool pressDefaultButton();

private:
    bool topLevelEvent(QEvent* event);
    void raiseAndActivate();
    void openAtItsOwnSize();

    std::shared_ptr<ToolkitCore> m_core;
    // Declared before m_scope, which is initialised from m_context.get(); members initialise in
    // declaration order.
    std::unique_ptr<QObject> m_context;
    Scope m_scope;
    std::string m_name;
    ui::WindowKind m_kind;
    // Null once Qt deletes the widget, which the destructor and hideForQuit check.
    QPointer<QWidget> m_widget;
    // Made on the first addMenu of a dialog or tool window; a main window uses its own bar.
    QMenuBar* m_dialogMenuBar = nullptr;
    // Points into m_parts; set in the constructor and never null afterwards.
    QtContainer* m_content = nullptr;
    // Weak, so a deleted button is never clicked by Enter or Esc.
    QPointer<QPushButton> m_defaultButton;
    QPointer<QPushButton> m_cancelButton;
    bool m_modal = false;  // shown by showModal()
    // Every container, control, menu and item made in this window, destroyed with it.
    std::vector<std::shared_ptr<void>> m_parts;
    std::function<void()> m_onClose;
    std::function<void()> m_onBackgroundMouseMove;
    std::function<void()> m_onBackgroundRightClick;
};

}  // namespace kcon::qtui
