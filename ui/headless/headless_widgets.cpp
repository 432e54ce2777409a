/*
 * Holds each control's state in plain fields and runs its change handler only when a value really
 * changes. Containers own their controls and nested containers and register each named control
 * with their window, which looks controls up by name and moves focus between them. Menus nest
 * submenus and actions and are searched depth first. Windows report creation, showing, hiding and
 * destruction to the toolkit while it lives. A control counts as shown only when its widget and
 * every container above it are visible.
 */
#include "ui/headless/headless_widgets.h"

#include "ui/headless/headless_toolkit.h"

#include <algorithm>

namespace kcon::headless {

namespace {

// Every change handler in this file runs through here; an empty handler is simply skipped.
void runHandler(const std::function<void()>& handler) {
    // A copy, so a handler that replaces itself or destroys its control runs to its end.
    if (auto copy = handler) {
        copy();
    }
}

}  // namespace

// --- controls ---

bool HeadlessControl::isShown() const {
    // A hidden group hides all its controls, even those whose own widget is still marked visible.
    return widget().isVisible() && m_container.isShown();
}

void HeadlessOptionButton::setChecked(bool checked) {
    // Checking one option unchecks every other option button in the same container only, not those
    // in nested or sibling containers. Their flags are set directly, not through setChecked.
    // Unchecking touches only this button.
    m_checked = checked;
    if (!checked) {
        return;
    }
    for (HeadlessControl* sibling : m_container.controls()) {
        auto* option = dynamic_cast<HeadlessOptionButton*>(sibling);
        if (option != nullptr && option != this) {
            option->m_checked = false;
        }
    }
}

void HeadlessComboBox::clear() {
    m_items.clear();
    // A non-editable list loses its text with its items, running the handler if the text was not
    // already empty; an editable list keeps what was typed.
    if (!m_editable) {
        changeText(QString());
    }
}

void HeadlessComboBox::setText(const QString& text) {
    // A non-editable list ignores text that is not one of its items: with items "A" and "B",
    // setText("C") leaves the text as it was.
    if (m_items.contains(text) || m_editable) {
        changeText(text);
    }
}

void HeadlessComboBox::changeText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        runHandler(m_onChanged);
    }
}

void HeadlessListBox::setCurrentIndex(int index) {
    // Any index out of range becomes -1, no selection: 5 in a three-item list, or -2.
    if (index < -1 || index >= count()) {
        index = -1;
    }
    if (index != m_current) {
        m_current = index;
        runHandler(m_onChanged);
    }
}

void HeadlessTextBox::setText(const QString& text) {
    // setText leaves the caret flag cleared, appendText sets it; the text itself changes the same
    // way in both.
    m_caretAtEnd = false;
    changeText(text);
}

void HeadlessTextBox::appendText(const QString& text) {
    m_caretAtEnd = true;
    changeText(m_text + text);
}

void HeadlessButton::setFocus() {
    m_window.moveFocus(*this);
}

void HeadlessButton::focusChanged(bool focused) {
    // A copy, as in runHandler, so a handler that replaces itself still finishes.
    if (auto handler = m_onFocusChanged) {
        handler(focused);
    }
}

void HeadlessTextBox::setFocus() {
    m_window.moveFocus(*this);
}

void HeadlessTextBox::changeText(const QString& text) {
    // Any text change clears the all-selected flag, even one that leaves the text the same and so
    // runs no handler.
    m_allSelected = false;
    if (text != m_text) {
        m_text = text;
        runHandler(m_onChanged);
    }
}

void HeadlessScrollBar::setRange(int minimum, int maximum) {
    m_minimum = minimum;
    // A maximum below the minimum is raised to it: setRange(10, 5) gives 10..10. The current value
    // is then clamped again, which runs the handler if it moved.
    m_maximum = std::max(minimum, maximum);
    setValue(m_value);
}

void HeadlessScrollBar::setValue(int value) {
    // With a range of 0..100, setValue(150) stores 100 and runs the handler only if the value was
    // not already 100.
    value = std::clamp(value, m_minimum, m_maximum);
    if (value != m_value) {
        m_value = value;
        runHandler(m_onChanged);
    }
}

// --- containers ---

HeadlessContainer::HeadlessContainer(HeadlessWindow& window, HeadlessContainer* parent,
                                     ui::Direction direction, ui::Cell cell,
                                     std::optional<QString> caption)
    : m_window(window),
      m_parent(parent),
      m_direction(direction),
      m_cell(cell),
      m_caption(std::move(caption)) {}

bool HeadlessContainer::isShown() const {
    // Walks up the parents, so hiding any container above hides this one.
    return m_visible && (m_parent == nullptr || m_parent->isShown());
}

ui::Container& HeadlessContainer::addContainer(ui::Direction direction, ui::Cell cell) {
    // The container owns the child through a unique pointer, so the returned reference stays valid
    // as more are added.
    return *m_containers.emplace_back(
        std::make_unique<HeadlessContainer>(m_window, this, direction, cell, std::nullopt));
}

ui::Container& HeadlessContainer::addGroup(const QString& caption, ui::Direction direction,
                                           ui::Cell cell) {
    return *m_containers.emplace_back(
        std::make_unique<HeadlessContainer>(m_window, this, direction, cell, caption));
}

template <class Control, class... Args>
Control& HeadlessContainer::add(const std::string& name, Args&&... args) {
    // The control is stored before it is registered, so a duplicate name reported by the window
    // still leaves the control owned here.
    auto control = std::make_unique<Control>(m_window, *this, name, std::forward<Args>(args)...);
    Control& added = *control;
    m_controls.push_back(std::move(control));
    m_window.registerControl(added);
    return added;
}

// The layout cell is not used by these adders; only the name and text are kept.
ui::Label& HeadlessContainer::addLabel(const std::string& name, const QString& text, ui::Cell) {
    return add<HeadlessLabel>(name, text);
}

ui::Button& HeadlessContainer::addButton(const std::string& name, const QString& text, ui::Cell) {
    return add<HeadlessButton>(name, text);
}

ui::OptionButton& HeadlessContainer::addOptionButton(const std::string& name, const QString& text,
                                                     ui::Cell) {
    return add<HeadlessOptionButton>(name, text);
}

ui::ComboBox& HeadlessContainer::addComboBox(const std::string& name, ui::Cell) {
    return add<HeadlessComboBox>(name);
}

ui::ListBox& HeadlessContainer::addListBox(const std::string& name, ui::Cell) {
    return add<HeadlessListBox>(name);
}

ui::TextBox& HeadlessContainer::addTextBox(const std::string& name, bool multiLine, ui::Cell) {
    return add<HeadlessTextBox>(name, multiLine);
}

ui::ScrollBar& HeadlessContainer::addScrollBar(const std::string& name, ui::Cell) {
    return add<HeadlessScrollBar>(name);
}

ui::Picture& HeadlessContainer::addPicture(const std::string& name, const QString& resource,
                                           ui::Cell) {
    return add<HeadlessPicture>(name, resource);
}

ui::Chart& HeadlessContainer::addChart(const std::string& name, ui::Cell) {
    return add<HeadlessChart>(name);
}

// Non-owning pointers; they are valid only while this container lives.
std::vector<HeadlessControl*> HeadlessContainer::controls() const {
    std::vector<HeadlessControl*> controls;
    controls.reserve(m_controls.size());
    for (const auto& control : m_controls) {
        controls.push_back(control.get());
    }
    return controls;
}

namespace {

QStringList controlTexts(const HeadlessControl& control) {
    // The tool tip comes first, then the texts of that kind of control; any other kind gives only
    // its tool tip.
    QStringList texts{control.widget().toolTip()};
    if (const auto* label = dynamic_cast<const HeadlessLabel*>(&control)) {
        texts << label->text();
    } else if (const auto* button = dynamic_cast<const HeadlessButton*>(&control)) {
        texts << button->text();
    } else if (const auto* option = dynamic_cast<const HeadlessOptionButton*>(&control)) {
        texts << option->text();
    } else if (const auto* combo = dynamic_cast<const HeadlessComboBox*>(&control)) {
        texts << combo->items() << combo->text();
    } else if (const auto* list = dynamic_cast<const HeadlessListBox*>(&control)) {
        texts << list->items();
    } else if (const auto* box = dynamic_cast<const HeadlessTextBox*>(&control)) {
        texts << box->text();
    } else if (const auto* chart = dynamic_cast<const HeadlessChart*>(&control)) {
        texts << chart->axisTexts();
        for (const ui::ChartSeries& series : chart->series()) {
            texts << series.name;
        }
    }
    return texts;
}

}  // namespace

// The caption first, then each control's texts, then the nested containers, depth first.
QStringList HeadlessContainer::allTexts() const {
    QStringList texts;
    if (m_caption) {
        texts << *m_caption;
    }
    for (const auto& control : m_controls) {
        texts << controlTexts(*control);
    }
    for (const auto& container : m_containers) {
        texts << container->allTexts();
    }
    return texts;
}

// --- menus ---

ui::Menu& HeadlessMenu::addMenu(const std::string& name, const QString& title) {
    // Each entry holds a submenu, an action, or neither; an entry with neither is shown as "-" by
    // itemTexts.
    Entry& entry = m_entries.emplace_back();
    entry.menu = std::make_unique<HeadlessMenu>(m_window, this, name, title);
    return *entry.menu;
}

ui::Action& HeadlessMenu::addAction(const std::string& name, const QString& text) {
    Entry& entry = m_entries.emplace_back();
    entry.action = std::make_unique<HeadlessAction>(*this, name, text);
    return *entry.action;
}

void HeadlessMenu::popup() {
    ++m_popupCount;
    // The popup is counted even without a toolkit, but added to the toolkit's popup list only
    // while the toolkit lives.
    if (m_window.m_toolkit != nullptr) {
        m_window.m_toolkit->menuPoppedUp(*this);
    }
}

QStringList HeadlessMenu::itemTexts() const {
    QStringList texts;
    for (const Entry& entry : m_entries) {
        if (entry.menu) {
            texts.append(entry.menu->title());
        } else if (entry.action) {
            texts.append(entry.action->text());
        } else {
            texts.append(QStringLiteral("-"));
        }
    }
    return texts;
}

QStringList HeadlessMenu::allTexts() const {
    // Unlike itemTexts, this starts with the menu's own title, descends into submenus and leaves
    // out separators.
    QStringList texts{m_title};
    for (const Entry& entry : m_entries) {
        if (entry.menu) {
            texts << entry.menu->allTexts();
        } else if (entry.action) {
            texts << entry.action->text();
        }
    }
    return texts;
}

HeadlessMenu* HeadlessMenu::findMenu(const std::string& name) {
    // A menu matches its own name first, then searches its submenus depth first in entry order;
    // the first match wins.
    if (m_name == name) {
        return this;
    }
    for (const Entry& entry : m_entries) {
        if (entry.menu) {
            if (HeadlessMenu* found = entry.menu->findMenu(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

HeadlessAction* HeadlessMenu::findAction(const std::string& name) {
    // Only action names are compared here, depth first in entry order; a submenu's own name never
    // matches an action.
    for (const Entry& entry : m_entries) {
        if (entry.action && entry.action->name() == name) {
            return entry.action.get();
        }
        if (entry.menu) {
            if (HeadlessAction* found = entry.menu->findAction(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// --- windows ---

HeadlessWindow::HeadlessWindow(HeadlessToolkit& toolkit, std::string name, ui::WindowKind kind,
                               std::string parentName)
    : m_toolkit(&toolkit),
      m_name(std::move(name)),
      m_kind(kind),
      m_parentName(std::move(parentName)),
      m_content(*this, nullptr, ui::Direction::Column, {}, std::nullopt) {
    // Registered on construction, so the toolkit lists windows in creation order.
    m_toolkit->windowCreated(*this);
}

HeadlessWindow::~HeadlessWindow() {
    *m_alive = false;
    if (m_toolkit != nullptr) {
        m_toolkit->windowDestroyed(*this);
    }
}

ui::Menu& HeadlessWindow::addMenu(const std::string& name, const QString& title) {
    return *m_menus.emplace_back(std::make_unique<HeadlessMenu>(*this, nullptr, name, title));
}

void HeadlessWindow::setDefaultButton(ui::Button& button) {
    // A reference dynamic_cast throws std::bad_cast when the button is not a HeadlessButton.
    m_defaultButton = &dynamic_cast<HeadlessButton&>(button);
}

void HeadlessWindow::setCancelButton(ui::Button& button) {
    m_cancelButton = &dynamic_cast<HeadlessButton&>(button);
}

void HeadlessWindow::show() {
    appear(false);
}

void HeadlessWindow::showModal() {
    appear(true);
}

void HeadlessWindow::hide() {
    // Hiding a hidden window does nothing, so the toolkit hears of each hide once.
    if (!m_shown) {
        return;
    }
    m_shown = false;
    m_modal = false;
    if (m_toolkit != nullptr) {
        m_toolkit->windowHidden(*this);
    }
}

QStringList HeadlessWindow::allTexts() const {
    QStringList texts{m_caption};
    for (const auto& menu : m_menus) {
        texts << menu->allTexts();
    }
    return texts << m_content.allTexts();
}

// Unnamed controls are never registered, so they are never found here.
HeadlessControl* HeadlessWindow::control(const std::string& name) const {
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : found->second;
}

HeadlessMenu* HeadlessWindow::menu(const std::string& name) const {
    for (const auto& menu : m_menus) {
        if (HeadlessMenu* found = menu->findMenu(name)) {
            return found;
        }
    }
    return nullptr;
}

HeadlessAction* HeadlessWindow::action(const std::string& name) const {
    for (const auto& menu : m_menus) {
        if (HeadlessAction* found = menu->findAction(name)) {
            return found;
        }
    }
    return nullptr;
}

void HeadlessWindow::moveFocus(HeadlessControl& control) {
    // Focusing the control that already has focus runs no handlers.
    if (m_focusedControl == control.widget().name()) {
        return;
    }
    // Looked up by name; null when nothing had focus or that name is not registered.
    HeadlessControl* previous = this->control(m_focusedControl);
    m_focusedControl = control.widget().name();
    // The losing control's handler may destroy this window or move the focus again. The gaining
    // control is told only if the window still lives and still focuses it.
    const auto alive = m_alive;
    if (previous != nullptr) {
        previous->focusChanged(false);
    }
    if (*alive && m_focusedControl == control.widget().name()) {
        control.focusChanged(true);
    }
}

void HeadlessWindow::registerControl(HeadlessControl& control) {
    const std::string& name = control.widget().name();
    // Unnamed controls stay unregistered and cannot be found by name.
    if (name.empty()) {
        return;
    }
    // Tests and the hint line find controls by name: a second control of the same name would
    // be unreachable.
    if (!m_controls.emplace(name, &control).second && m_toolkit != nullptr) {
        // The first control keeps the name; the later one stays owned by its container but cannot
        // be looked up.
        m_toolkit->reportError("window " + m_name + " has two controls named " + name);
    }
}

void HeadlessWindow::appear(bool modal) {
    // Counts only a change from hidden to shown. Showing an already shown window still notifies
    // the toolkit and may switch it between modal and modeless.
    if (!m_shown) {
        ++m_timesShown;
    }
    m_shown = true;
    m_modal = modal;
    if (m_toolkit != nullptr) {
        m_toolkit->windowAppeared(*this, modal);
    }
}

}  // namespace kcon::headless
