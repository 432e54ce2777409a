#pragma once

// Windows, controls and menus of the headless backend: plain objects that keep what the
// console's logic set on them, so a test can read it back. Nothing is drawn and layout is
// ignored; containers only own their children.
//
// Tests read state through these classes and act as the operator through HeadlessToolkit
// (click, type, pick, ...), which checks that the operator could reach the control at all.

#include "ui/toolkit.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kcon::headless {

class HeadlessToolkit;
class HeadlessWindow;
class HeadlessContainer;
class HeadlessMenu;

// What every control keeps, whatever its kind; ui::Widget's getters give the rest.
class HeadlessControl {
public:
    HeadlessControl(HeadlessWindow& window, HeadlessContainer& container, std::string name)
        : m_window(window), m_container(container), m_name(std::move(name)) {}
    virtual ~HeadlessControl() = default;
    HeadlessControl(const HeadlessControl&) = delete;
    HeadlessControl& operator=(const HeadlessControl&) = delete;

    virtual ui::Widget& widget() = 0;
    virtual const ui::Widget& widget() const = 0;
    // The window moved its focus to (true) or away from (false) this control.
    virtual void focusChanged(bool /*focused*/) {}

    HeadlessWindow& window() const { return m_window; }
    HeadlessContainer& container() const { return m_container; }
    // Visible itself and in every container around it: what the operator can see.
    bool isShown() const;
    // Unset until the logic sets one.
    const std::optional<ui::Color>& backgroundColor() const { return m_backgroundColor; }
    const ui::Font& font() const { return m_font; }
    int minimumWidth() const { return m_minimumWidth; }

protected:
    friend class HeadlessToolkit;

    HeadlessWindow& m_window;
    HeadlessContainer& m_container;
    std::string m_name;
    bool m_visible = true;
    bool m_enabled = true;
    QString m_toolTip;
    ui::Color m_textColor = ui::colors::black;
    std::optional<ui::Color> m_backgroundColor;
    ui::Font m_font;
    int m_minimumWidth = 0;
    std::function<void()> m_onMouseMove;
};

// ui::Widget on top of HeadlessControl's state, for each kind of control.
template <class Interface>
class ControlBase : public Interface, public HeadlessControl {
public:
    using HeadlessControl::HeadlessControl;

    ui::Widget& widget() override { return *this; }
    const ui::Widget& widget() const override { return *this; }

    const std::string& name() const override { return m_name; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() const override { return m_visible; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const override { return m_enabled; }
    void setToolTip(const QString& tip) override { m_toolTip = tip; }
    QString toolTip() const override { return m_toolTip; }
    void setTextColor(ui::Color color) override { m_textColor = color; }
    ui::Color textColor() const override { return m_textColor; }
    void setBackgroundColor(ui::Color color) override { m_backgroundColor = color; }
    void setFont(const ui::Font& font) override { m_font = font; }
    void setMinimumWidth(int pixels) override { m_minimumWidth = pixels; }
    void onMouseMove(std::function<void()> handler) override { m_onMouseMove = std::move(handler); }
};

class HeadlessLabel final : public ControlBase<ui::Label> {
public:
    HeadlessLabel(HeadlessWindow& window, HeadlessContainer& container, std::string name,
                  const QString& text)
        : ControlBase(window, container, std::move(name)), m_text(text) {}

    void setText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }
    void setBordered(bool bordered) override { m_bordered = bordered; }
    void setAlignment(ui::Align align) override { m_alignment = align; }
    void onClicked(std::function<void()> handler) override { m_onClicked = std::move(handler); }

    bool isBordered() const { return m_bordered; }
    ui::Align alignment() const { return m_alignment; }

private:
    friend class HeadlessToolkit;
    QString m_text;
    bool m_bordered = false;
    ui::Align m_alignment = ui::Align::Left;
    std::function<void()> m_onClicked;
};

class HeadlessButton final : public ControlBase<ui::Button> {
public:
    HeadlessButton(HeadlessWindow& window, HeadlessContainer& container, std::string name,
                   const QString& text)
        : ControlBase(window, container, std::move(name)), m_text(text) {}

    void setText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }
    void onClicked(std::function<void()> handler) override { m_onClicked = std::move(handler); }
    void setFocus() override;
    void onFocusChanged(std::function<void(bool)> handler) override {
        m_onFocusChanged = std::move(handler);
    }
    void setWidthFactor(double factor) override { m_widthFactor = factor; }
    void focusChanged(bool focused) override;

    double widthFactor() const { return m_widthFactor; }

private:
    friend class HeadlessToolkit;
    QString m_text;
    double m_widthFactor = 1.0;
    std::function<void()> m_onClicked;
    std::function<void(bool)> m_onFocusChanged;
};

// Option buttons in one container form one group: checking one unchecks the others.
class HeadlessOptionButton final : public ControlBase<ui::OptionButton> {
public:
    HeadlessOptionButton(HeadlessWindow& window, HeadlessContainer& container, std::string name,
                         const QString& text)
        : ControlBase(window, container, std::move(name)), m_text(text) {}

    void setText(const QString& text) override { m_text = text; }
    void setChecked(bool checked) override;
    bool isChecked() const override { return m_checked; }
    void onClicked(std::function<void()> handler) override { m_onClicked = std::move(handler); }

    QString text() const { return m_text; }

private:
    friend class HeadlessToolkit;
    QString m_text;
    bool m_checked = false;
    std::function<void()> m_onClicked;
};

// onChanged runs whenever the text changes: picked, typed or set by the logic.
class HeadlessComboBox final : public ControlBase<ui::ComboBox> {
public:
    using ControlBase::ControlBase;

    void addItem(const QString& text) override { m_items.append(text); }
    void clear() override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QString itemText(int index) const override { return m_items.value(index); }
    void setEditable(bool editable) override { m_editable = editable; }
    // An item's text selects it; another text is taken only by an editable box.
    void setText(const QString& text) override;
    QString text() const override { return m_text; }
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }

    const QStringList& items() const { return m_items; }
    bool isEditable() const { return m_editable; }
    int currentIndex() const { return static_cast<int>(m_items.indexOf(m_text)); }

private:
    friend class HeadlessToolkit;
    void changeText(const QString& text);

    QStringList m_items;
    bool m_editable = false;
    QString m_text;
    std::function<void()> m_onChanged;
};

// onChanged runs whenever the selection changes, picked or set by the logic.
class HeadlessListBox final : public ControlBase<ui::ListBox> {
public:
    using ControlBase::ControlBase;

    void addItem(const QString& text) override { m_items.append(text); }
    int count() const override { return static_cast<int>(m_items.size()); }
    QString itemText(int index) const override { return m_items.value(index); }
    void setCurrentIndex(int index) override;
    int currentIndex() const override { return m_current; }
    QString text() const override { return m_items.value(m_current); }
    void setVisibleRows(int rows) override { m_visibleRows = rows; }
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }

    const QStringList& items() const { return m_items; }
    int visibleRows() const { return m_visibleRows; }

private:
    QStringList m_items;
    int m_current = -1;
    int m_visibleRows = 0;
    std::function<void()> m_onChanged;
};

// onChanged runs whenever the text changes, typed or set by the logic. Typing goes through
// HeadlessToolkit::type() and pressKey(): the key filter first, then the lock.
class HeadlessTextBox final : public ControlBase<ui::TextBox> {
public:
    HeadlessTextBox(HeadlessWindow& window, HeadlessContainer& container, std::string name,
                    bool multiLine)
        : ControlBase(window, container, std::move(name)), m_multiLine(multiLine) {}

    void setText(const QString& text) override;
    QString text() const override { return m_text; }
    void appendText(const QString& text) override;
    void moveCaretToEnd() override { m_caretAtEnd = true; }
    void setLocked(bool locked) override { m_locked = locked; }
    bool isLocked() const override { return m_locked; }
    void setMaxLength(int characters) override { m_maxLength = characters; }
    void setAlignment(ui::Align align) override { m_alignment = align; }
    void setFocus() override;
    void selectAll() override { m_allSelected = true; }
    void setKeyFilter(ui::KeyFilter filter) override { m_keyFilter = std::move(filter); }
    void onDoubleClick(std::function<void()> handler) override {
        m_onDoubleClick = std::move(handler);
    }
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }

    bool isMultiLine() const { return m_multiLine; }
    int maxLength() const { return m_maxLength; }  // 0: no limit
    ui::Align alignment() const { return m_alignment; }
    bool hasKeyFilter() const { return static_cast<bool>(m_keyFilter); }
    // Whether the caret was last left after the text (appendText, moveCaretToEnd, typing)
    // rather than at its start (setText).
    bool isCaretAtEnd() const { return m_caretAtEnd; }
    // Whether the whole text is selected: since selectAll(), with no change of text.
    bool isAllSelected() const { return m_allSelected; }

private:
    friend class HeadlessToolkit;
    void changeText(const QString& text);

    bool m_multiLine;
    QString m_text;
    bool m_allSelected = false;
    bool m_locked = false;
    int m_maxLength = 0;
    ui::Align m_alignment = ui::Align::Left;
    bool m_caretAtEnd = false;
    ui::KeyFilter m_keyFilter;
    std::function<void()> m_onDoubleClick;
    std::function<void()> m_onChanged;
};

// The value stays within the range; onChanged runs whenever it changes.
class HeadlessScrollBar final : public ControlBase<ui::ScrollBar> {
public:
    using ControlBase::ControlBase;

    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    int value() const override { return m_value; }
    void onChanged(std::function<void()> handler) override { m_onChanged = std::move(handler); }

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

private:
    friend class HeadlessToolkit;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    std::function<void()> m_onChanged;
};

class HeadlessPicture final : public ControlBase<ui::Picture> {
public:
    HeadlessPicture(HeadlessWindow& window, HeadlessContainer& container, std::string name,
                    const QString& resource)
        : ControlBase(window, container, std::move(name)), m_resource(resource) {}

    const QString& resource() const { return m_resource; }

private:
    QString m_resource;
};

// Keeps the series it was given, so a test can read what the chart would draw.
class HeadlessChart final : public ControlBase<ui::Chart> {
public:
    using ControlBase::ControlBase;

    void setSeries(std::vector<ui::ChartSeries> series) override {
        m_series = std::move(series);
        ++m_updates;
    }
    void setAxisTexts(const QString& left, const QString& right) override {
        m_axisTexts = {left, right};
    }
    void setAxes(ui::ChartAxes axes) override { m_axes = std::move(axes); }
    void setMarkers(std::vector<ui::ChartMarker> markers) override {
        m_markers = std::move(markers);
    }

    const std::vector<ui::ChartSeries>& series() const { return m_series; }
    const QStringList& axisTexts() const { return m_axisTexts; }
    const ui::ChartAxes& axes() const { return m_axes; }
    const std::vector<ui::ChartMarker>& markers() const { return m_markers; }
    int updates() const { return m_updates; }

private:
    std::vector<ui::ChartSeries> m_series;
    QStringList m_axisTexts;
    ui::ChartAxes m_axes;
    std::vector<ui::ChartMarker> m_markers;
    int m_updates = 0;
};

// Keeps its source and row count, so a test reads the cells the table would show and selects
// rows as the operator would.
class HeadlessTable final : public ControlBase<ui::Table> {
public:
    using ControlBase::ControlBase;

    void setColumns(const std::vector<QString>& headers) override { m_headers = headers; }
    void setColumnWidth(int, int) override {}
    void setSource(CellText cell, RowTip tip) override {
        m_cell = std::move(cell);
        m_tip = std::move(tip);
    }
    void rowsChanged(int rows, int droppedAtFront) override;
    void resetRows(int rows) override;
    int rowCount() const override { return m_rows; }
    std::vector<int> selectedRows() const override { return m_selected; }

    const std::vector<QString>& headers() const { return m_headers; }
    QString cellText(int row, int column) const { return m_cell ? m_cell(row, column) : QString(); }
    QString rowTip(int row) const { return m_tip ? m_tip(row) : QString(); }
    // The operator's selection; rows that leave the front leave it too.
    void select(std::vector<int> rows) { m_selected = std::move(rows); }

private:
    std::vector<QString> m_headers;
    CellText m_cell;
    RowTip m_tip;
    int m_rows = 0;
    std::vector<int> m_selected;
};

class HeadlessContainer final : public ui::Container {
public:
    // caption: set for a group (possibly empty: a plain frame), unset for a bare container.
    // parent: the container this one is in, null for a window's content.
    HeadlessContainer(HeadlessWindow& window, HeadlessContainer* parent, ui::Direction direction,
                      ui::Cell cell, std::optional<QString> caption);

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
    void addStretch() override {}
    void setSpacing(int) override {}
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() const override { return m_visible; }

    // Visible itself and in every container around it.
    bool isShown() const;
    ui::Direction direction() const { return m_direction; }
    const ui::Cell& cell() const { return m_cell; }
    const std::optional<QString>& caption() const { return m_caption; }
    // The controls directly in this container, in the order they were added.
    std::vector<HeadlessControl*> controls() const;
    // Every text in this container and the ones inside it: group captions, the controls'
    // texts, items, tool tips and chart texts, shown or not.
    QStringList allTexts() const;

private:
    template <class Control, class... Args>
    Control& add(const std::string& name, Args&&... args);

    HeadlessWindow& m_window;
    HeadlessContainer* m_parent;
    bool m_visible = true;
    ui::Direction m_direction;
    ui::Cell m_cell;
    std::optional<QString> m_caption;
    std::vector<std::unique_ptr<HeadlessControl>> m_controls;
    std::vector<std::unique_ptr<HeadlessContainer>> m_containers;
};

class HeadlessAction final : public ui::Action {
public:
    HeadlessAction(HeadlessMenu& menu, std::string name, const QString& text)
        : m_menu(menu), m_name(std::move(name)), m_text(text) {}

    const std::string& name() const override { return m_name; }
    void setText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }
    void setChecked(bool checked) override { m_checked = checked; }
    bool isChecked() const override { return m_checked; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const override { return m_enabled; }
    void onTriggered(std::function<void()> handler) override { m_onTriggered = std::move(handler); }

    HeadlessMenu& menu() const { return m_menu; }

private:
    friend class HeadlessToolkit;
    HeadlessMenu& m_menu;
    std::string m_name;
    QString m_text;
    bool m_checked = false;
    bool m_enabled = true;
    std::function<void()> m_onTriggered;
};

class HeadlessMenu final : public ui::Menu {
public:
    // parent: the menu this one is a submenu of, or null for a menu of the menu bar.
    HeadlessMenu(HeadlessWindow& window, HeadlessMenu* parent, std::string name,
                 const QString& title)
        : m_window(window), m_parent(parent), m_name(std::move(name)), m_title(title) {}

    const std::string& name() const override { return m_name; }
    QString title() const override { return m_title; }
    ui::Menu& addMenu(const std::string& name, const QString& title) override;
    ui::Action& addAction(const std::string& name, const QString& text) override;
    void addSeparator() override { m_entries.emplace_back(); }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const override { return m_enabled; }
    // Recorded: HeadlessToolkit::popups() and popupCount().
    void popup() override;

    HeadlessWindow& window() const { return m_window; }
    HeadlessMenu* parentMenu() const { return m_parent; }
    int popupCount() const { return m_popupCount; }
    // The titles of submenus and texts of actions in order, a separator as "-".
    QStringList itemTexts() const;
    // The title and every item's text, submenus' at any depth included.
    QStringList allTexts() const;
    // This menu or a submenu at any depth; null when missing.
    HeadlessMenu* findMenu(const std::string& name);
    HeadlessAction* findAction(const std::string& name);

private:
    // A separator has neither.
    struct Entry {
        std::unique_ptr<HeadlessMenu> menu;
        std::unique_ptr<HeadlessAction> action;
    };

    HeadlessWindow& m_window;
    HeadlessMenu* m_parent;
    std::string m_name;
    QString m_title;
    bool m_enabled = true;
    int m_popupCount = 0;
    std::vector<Entry> m_entries;
};

class HeadlessWindow final : public ui::Window {
public:
    // Made by HeadlessToolkit::createWindow, which it registers with until destroyed.
    HeadlessWindow(HeadlessToolkit& toolkit, std::string name, ui::WindowKind kind,
                   std::string parentName);
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    const std::string& name() const override { return m_name; }
    void setCaption(const QString& caption) override { m_caption = caption; }
    QString caption() const override { return m_caption; }
    ui::Container& content() override { return m_content; }
    ui::Menu& addMenu(const std::string& name, const QString& title) override;
    void setDefaultButton(ui::Button& button) override;
    void setCancelButton(ui::Button& button) override;
    void setFixedSize(int width, int height) override { m_fixedSize = QSize(width, height); }
    void show() override;
    void showModal() override;
    void hide() override;
    bool isShown() const override { return m_shown; }
    bool isModal() const override { return m_shown && m_modal; }
    void onClose(std::function<void()> handler) override { m_onClose = std::move(handler); }
    void onBackgroundMouseMove(std::function<void()> handler) override {
        m_onBackgroundMouseMove = std::move(handler);
    }
    void onBackgroundRightClick(std::function<void()> handler) override {
        m_onBackgroundRightClick = std::move(handler);
    }

    ui::WindowKind kind() const { return m_kind; }
    // The window it was created over; empty for none.
    const std::string& parentName() const { return m_parentName; }
    HeadlessContainer& contentArea() { return m_content; }
    // Every text the window has, shown or not: caption, menus, controls.
    QStringList allTexts() const;
    // Any control of the window, whatever container holds it; null when missing.
    HeadlessControl* control(const std::string& name) const;
    // Menu-bar menus, submenus and their actions; null when missing.
    HeadlessMenu* menu(const std::string& name) const;
    HeadlessAction* action(const std::string& name) const;
    const std::vector<std::unique_ptr<HeadlessMenu>>& menus() const { return m_menus; }
    HeadlessButton* defaultButton() const { return m_defaultButton; }
    HeadlessButton* cancelButton() const { return m_cancelButton; }
    const std::optional<QSize>& fixedSize() const { return m_fixedSize; }
    // The control that last took the focus (setFocus, typing); empty for none.
    const std::string& focusedControl() const { return m_focusedControl; }
    // Gives the focus to one of the window's controls; the one that had it hears that first.
    void moveFocus(HeadlessControl& control);
    // How many times show() or showModal() made the window appear.
    int timesShown() const { return m_timesShown; }

private:
    friend class HeadlessToolkit;
    friend class HeadlessContainer;
    friend class HeadlessTextBox;
    friend class HeadlessButton;
    friend class HeadlessMenu;

    void registerControl(HeadlessControl& control);
    void appear(bool modal);

    HeadlessToolkit* m_toolkit;  // null once the toolkit is gone
    std::string m_name;
    ui::WindowKind m_kind;
    std::string m_parentName;
    QString m_caption;
    HeadlessContainer m_content;
    std::vector<std::unique_ptr<HeadlessMenu>> m_menus;
    std::map<std::string, HeadlessControl*> m_controls;
    HeadlessButton* m_defaultButton = nullptr;
    HeadlessButton* m_cancelButton = nullptr;
    std::optional<QSize> m_fixedSize;
    bool m_shown = false;
    bool m_modal = false;
    int m_timesShown = 0;
    std::string m_focusedControl;
    std::function<void()> m_onClose;
    std::function<void()> m_onBackgroundMouseMove;
    std::function<void()> m_onBackgroundRightClick;
    // Lets the toolkit tell whether a handler destroyed the window it belonged to.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kcon::headless
