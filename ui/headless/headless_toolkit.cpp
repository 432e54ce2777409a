/*
 * Runs a user interface with no screen on the virtual clock, for tests that act as the operator.
 * Windows and timers register with the toolkit, which keeps lists of them and a stack of the shown
 * modal windows. Each operator step (click, type, pick, trigger and the rest) first checks that a
 * user could reach the target, and any refusal goes through reportError, which records it and
 * calls the test's handler. Input boxes and file pickers take their answers from scripted queues
 * and record each request, while message boxes are recorded and handed to a hook. Timer ticks and
 * the callbacks waiting for no modal window run as events of the virtual clock, and quit() stops
 * every timer and halts that clock.
 */
#include "ui/headless/headless_toolkit.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>

#include <algorithm>

namespace kcon::headless {

namespace {

// The keyAscii codes that key filters receive for Backspace and Enter; typeKey and paste treat
// these two apart from every other character.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

// An empty handler does nothing, so controls without a handler can still be clicked or typed into.
void runHandler(const std::function<void()>& handler) {
    // A copy, so a handler that replaces itself or destroys its window runs to its end.
    if (auto copy = handler) {
        copy();
    }
}

// Erase-remove drops every occurrence of the pointer; a pointer not in the list leaves it
// unchanged.
template <class T>
void erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Names a control in error messages; for example window "main" and control "send" give
// "main.send".
std::string controlPath(const std::string& window, const std::string& control) {
    return window + "." + control;
}

}  // namespace

// --- timers ---

HeadlessTimer::HeadlessTimer(HeadlessToolkit& toolkit, std::string name)
    : m_toolkit(&toolkit), m_name(std::move(name)) {
    // Registering puts the timer in the toolkit's list, so timer(name) can find it and quit() and
    // the toolkit's destructor can reach it.
    m_toolkit->timerCreated(*this);
}

HeadlessTimer::~HeadlessTimer() {
    *m_alive = false;
    // m_alive is cleared before the pending tick is cancelled, so a tick whose own handler
    // destroys this timer sees the flag and returns without touching members. m_toolkit is null
    // once the toolkit has been destroyed first.
    disarm();
    if (m_toolkit != nullptr) {
        m_toolkit->timerDestroyed(*this);
    }
}

// Negative intervals clamp to zero. A running timer is re-armed from now, so the new period counts
// from this call: interval 100 set at 250 ms makes the next tick due at 350. A zero interval
// leaves a started timer unarmed but still started, so a later positive interval arms it.
void HeadlessTimer::setInterval(ui::Millis interval) {
    m_interval = std::max(interval, ui::Millis{0});
    if (m_started && m_toolkit != nullptr) {
        disarm();
        if (m_interval > ui::Millis{0}) {
            arm(m_toolkit->m_clock.now() + m_interval);
        }
    }
}

// Starting a running timer cancels its pending tick and counts a full interval from now. Nothing
// happens once the program quits or the toolkit is gone. With a zero interval the timer is marked
// started but stays unarmed.
void HeadlessTimer::start() {
    if (m_toolkit == nullptr || m_toolkit->isQuitting()) {
        return;
    }
    m_started = true;
    disarm();
    if (m_interval > ui::Millis{0}) {
        arm(m_toolkit->m_clock.now() + m_interval);
    }
}

void HeadlessTimer::stop() {
    m_started = false;
    disarm();
}

// m_nextTick records when the tick is due. The scheduled callback captures this, so the event must
// be cancelled before the timer dies, which disarm() in the destructor does.
void HeadlessTimer::arm(ui::Millis due) {
    m_nextTick = due;
    m_event = m_toolkit->m_clock.scheduleAt(due, [this] { tick(); });
}

void HeadlessTimer::disarm() {
    // Without a toolkit there is no clock to cancel on; the toolkit's destructor has already
    // disarmed every timer it held, so only the local state is cleared.
    if (m_event && m_toolkit != nullptr) {
        m_toolkit->m_clock.cancel(*m_event);
    }
    m_event.reset();
    m_nextTick.reset();
}

void HeadlessTimer::tick() {
    // The event is forgotten before the handler runs, so the handler sees an unarmed timer and any
    // start() or setInterval() it calls arms a fresh event that the check below respects.
    m_event.reset();
    m_nextTick.reset();
    if (m_toolkit == nullptr || m_toolkit->isQuitting()) {
        return;
    }
    // The next tick counts from this tick's time, not from when the handler ends: interval 100,
    // tick at 300, a handler that sleeps 40 ms leaves the next tick at 400, not 440.
    const ui::Millis tickTime = m_toolkit->m_clock.now();
    ++m_tickCount;
    // A copy of the shared flag outlives the timer, so it can still be read after a handler that
    // destroyed the timer.
    const auto alive = m_alive;
    runHandler(m_onTick);
    if (!*alive || m_toolkit == nullptr || m_toolkit->isQuitting()) {
        return;
    }
    // A handler that stopped, restarted or re-timed the timer has armed it as it wanted.
    if (m_started && !m_event && m_interval > ui::Millis{0}) {
        arm(tickTime + m_interval);
    }
}

// --- toolkit ---

HeadlessToolkit::HeadlessToolkit(VirtualClock& clock)
    : m_clock(clock), m_baseDateTime(QDate(2011, 9, 20), QTime(9, 5, 0)) {}

HeadlessToolkit::~HeadlessToolkit() {
    // The pending no-modal event captures this toolkit, so it has to be cancelled before the
    // toolkit goes.
    if (m_nothingModalEvent) {
        m_clock.cancel(*m_nothingModalEvent);
    }
    // Windows and timers that outlive the toolkit are detached, so their own destructors find a
    // null toolkit and no longer call back into it.
    for (HeadlessWindow* window : m_windows) {
        window->m_toolkit = nullptr;
    }
    for (HeadlessTimer* timer : m_timers) {
        timer->disarm();
        timer->m_toolkit = nullptr;
    }
}

std::unique_ptr<ui::Window> HeadlessToolkit::createWindow(const std::string& name,
                                                          ui::WindowKind kind, ui::Window* parent) {
    // Only the parent's name is kept; a null parent gives an empty name.
    return std::make_unique<HeadlessWindow>(*this, name, kind,
                                            parent != nullptr ? parent->name() : std::string{});
}

std::unique_ptr<ui::Timer> HeadlessToolkit::createTimer(const std::string& name) {
    return std::make_unique<HeadlessTimer>(*this, name);
}

void HeadlessToolkit::messageBox(const QString& text, const QString& title, ui::MessageIcon icon) {
    // The box is recorded before the hook runs, so the hook can already find it in the records.
    const MessageBoxRecord record{m_clock.now(), title, text, icon};
    m_messages.push_back(record);
    if (auto hook = m_messageBoxHook) {
        // While the hook runs the box counts as open, so isReachable refuses operator steps taken
        // from inside it. The Closer lowers the count again on every way out of the block,
        // including an exception from the hook.
        ++m_openMessageBoxes;
        struct Closer {
            int& open;
            ~Closer() { --open; }
        } closer{m_openMessageBoxes};
        hook(record);
    }
    // Closing the box may leave nothing modal open, which lets queued whenNothingModal callbacks
    // be scheduled.
    modalClosed();
}

std::optional<QString> HeadlessToolkit::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    PromptRecord record{m_clock.now(), prompt, title, defaultText, std::nullopt, false};
    // Answers are used first in, first out. With none left the prompt is still recorded,
    // unscripted, reported as an error and answered as a cancel (nullopt).
    if (m_answers.empty()) {
        m_prompts.push_back(record);
        reportError("unexpected prompt \"" + prompt.toStdString() + "\": no answer was scripted");
        return std::nullopt;
    }
    record.answer = m_answers.front();
    record.scripted = true;
    m_answers.pop_front();
    m_prompts.push_back(record);
    return record.answer;
}

FilePickRecord HeadlessToolkit::newPick(const QString& title, const QString& directory,
                                        const QString& suggestedName) const {
    // Fields shared by every kind of picker; the callers fill in the type or types and whether it
    // opens a file.
    FilePickRecord record;
    record.time = m_clock.now();
    record.title = title;
    record.directory = directory;
    record.suggestedName = suggestedName;
    return record;
}

std::optional<QString> HeadlessToolkit::saveFileName(const QString& title, const QString& directory,
                                                     const QString& suggestedName,
                                                     const std::optional<ui::FileType>& type) {
    FilePickRecord record = newPick(title, directory, suggestedName);
    record.type = type;
    return pickFile(record);
}

std::optional<ui::SaveChoice> HeadlessToolkit::saveFileNameAs(
    const QString& title, const QString& directory, const QString& suggestedName,
    const std::vector<ui::FileType>& types) {
    FilePickRecord record = newPick(title, directory, suggestedName);
    record.types = types;
    // pickFile may set record.chosenType from the answer. An answer of "out" with chosenType 1 and
    // types[1].suffix "csv" returns "out.csv"; an index outside types, or a name that already has
    // a suffix, leaves the path as answered.
    std::optional<QString> path = pickFile(record);
    if (!path) {
        return std::nullopt;
    }
    // As Qt's picker: a name without a suffix gets the chosen kind's.
    if (record.chosenType < types.size() && QFileInfo(*path).suffix().isEmpty()) {
        *path += QLatin1Char('.') + types[record.chosenType].suffix;
    }
    return ui::SaveChoice{*path, record.chosenType};
}

std::optional<QString> HeadlessToolkit::openFileName(const QString& title, const QString& directory,
                                                     const ui::FileType& type) {
    // An open picker has no suggested name.
    FilePickRecord record = newPick(title, directory, {});
    record.opening = true;
    record.type = type;
    return pickFile(record);
}

std::optional<QString> HeadlessToolkit::pickFile(FilePickRecord& record) {
    // The hook sees the request before any answer is taken. While it runs the picker counts as
    // open, so operator steps from inside the hook are refused, and modalClosed afterwards lets
    // waiting callbacks run.
    if (auto hook = m_filePickHook) {
        ++m_openFilePickers;
        hook(record);
        --m_openFilePickers;
        modalClosed();
    }
    // With no scripted answer the request is recorded as unscripted and reported, and the caller
    // sees a cancel.
    if (m_filePicks.empty()) {
        m_filePickRecords.push_back(record);
        reportError("unexpected file picker \"" + record.title.toStdString() +
                    "\": no answer was scripted");
        return std::nullopt;
    }
    const FilePickAnswer answer = m_filePicks.front();
    m_filePicks.pop_front();
    // A scripted answer without a path stands for a cancelled picker: it is recorded as scripted
    // and the caller gets nullopt.
    record.answer = answer.path;
    record.scripted = true;
    // An explicit type in the answer wins. Otherwise the first type whose suffix ends the path,
    // ignoring case, is taken: "Data.CSV" selects the type with suffix "csv". With neither,
    // chosenType keeps the value newPick gave it.
    if (answer.type) {
        record.chosenType = *answer.type;
    } else if (answer.path) {
        for (std::size_t i = 0; i < record.types.size(); ++i) {
            if (answer.path->endsWith(QLatin1Char('.') + record.types[i].suffix,
                                      Qt::CaseInsensitive)) {
                record.chosenType = i;
                break;
            }
        }
    }
    m_filePickRecords.push_back(record);
    return record.answer;
}

void HeadlessToolkit::quit(int exitCode) {
    // Only the first quit's exit code is kept; later calls still stop the timers and halt the
    // clock.
    if (!m_exitCode) {
        m_exitCode = exitCode;
    }
    // Stopping every timer leaves no tick scheduled, and start() refuses new ones while quitting.
    for (HeadlessTimer* timer : m_timers) {
        timer->stop();
    }
    m_clock.halt();
}

QDateTime HeadlessToolkit::currentDateTime() const {
    // A fixed base moved on by the virtual time, so dates in output do not depend on the real
    // clock: at 90,000 ms virtual time the result is the base plus 1 minute 30 seconds.
    return m_baseDateTime.addMSecs(m_clock.now().count());
}

// --- finding things ---

HeadlessWindow* HeadlessToolkit::window(const std::string& name) const {
    // Searched from the end of the list, so of windows sharing a name the one latest in m_windows
    // is found.
    const auto found = std::find_if(m_windows.rbegin(), m_windows.rend(),
                                    [&](HeadlessWindow* window) { return window->name() == name; });
    return found == m_windows.rend() ? nullptr : *found;
}

HeadlessControl* HeadlessToolkit::control(const std::string& window,
                                          const std::string& name) const {
    HeadlessWindow* found = this->window(window);
    // A missing window gives null rather than an error; reporting is left to the operator steps.
    return found != nullptr ? found->control(name) : nullptr;
}

template <class Control>
Control* HeadlessToolkit::find(const std::string& window, const std::string& name) const {
    // dynamic_cast yields null when the control exists but is of another kind, so label() on a
    // button's name returns null.
    return dynamic_cast<Control*>(control(window, name));
}

HeadlessLabel* HeadlessToolkit::label(const std::string& window, const std::string& name) const {
    return find<HeadlessLabel>(window, name);
}

HeadlessButton* HeadlessToolkit::button(const std::string& window, const std::string& name) const {
    return find<HeadlessButton>(window, name);
}

HeadlessOptionButton* HeadlessToolkit::optionButton(const std::string& window,
                                                    const std::string& name) const {
    return find<HeadlessOptionButton>(window, name);
}

HeadlessListBox* HeadlessToolkit::listBox(const std::string& window,
                                          const std::string& name) const {
    return find<HeadlessListBox>(window, name);
}

HeadlessComboBox* HeadlessToolkit::comboBox(const std::string& window,
                                            const std::string& name) const {
    return find<HeadlessComboBox>(window, name);
}

HeadlessTextBox* HeadlessToolkit::textBox(const std::string& window,
                                          const std::string& name) const {
    return find<HeadlessTextBox>(window, name);
}

HeadlessScrollBar* HeadlessToolkit::scrollBar(const std::string& window,
                                              const std::string& name) const {
    return find<HeadlessScrollBar>(window, name);
}

HeadlessPicture* HeadlessToolkit::picture(const std::string& window,
                                          const std::string& name) const {
    return find<HeadlessPicture>(window, name);
}

HeadlessChart* HeadlessToolkit::chart(const std::string& window, const std::string& name) const {
    return find<HeadlessChart>(window, name);
}

HeadlessTable* HeadlessToolkit::table(const std::string& window, const std::string& name) const {
    return find<HeadlessTable>(window, name);
}

HeadlessMenu* HeadlessToolkit::menu(const std::string& name) const {
    // Windows are searched from the newest, so a menu name repeated in several windows finds the
    // newest window's menu.
    for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window) {
        if (HeadlessMenu* found = (*window)->menu(name)) {
            return found;
        }
    }
    return nullptr;
}

HeadlessAction* HeadlessToolkit::action(const std::string& name) const {
    // Same search order as menu(): the newest window holding an action of that name wins.
    for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window) {
        if (HeadlessAction* found = (*window)->action(name)) {
            return found;
        }
    }
    return nullptr;
}

HeadlessTimer* HeadlessToolkit::timer(const std::string& name) const {
    // Of timers sharing a name, the one latest in m_timers is found.
    const auto found = std::find_if(m_timers.rbegin(), m_timers.rend(),
                                    [&](HeadlessTimer* timer) { return timer->name() == name; });
    return found == m_timers.rend() ? nullptr : *found;
}

// --- the operator ---

bool HeadlessToolkit::click(const std::string& window, const std::string& control) {
    // usableControl has already reported a missing, hidden, disabled or unreachable control, so
    // only a wrong kind adds its own error.
    HeadlessControl* target = usableControl("click", window, control);
    if (target == nullptr) {
        return false;
    }
    if (auto* button = dynamic_cast<HeadlessButton*>(target)) {
        runHandler(button->m_onClicked);
    } else if (auto* option = dynamic_cast<HeadlessOptionButton*>(target)) {
        // The option is checked before its handler runs, so the handler sees the new state.
        option->setChecked(true);
        runHandler(option->m_onClicked);
    } else if (auto* label = dynamic_cast<HeadlessLabel*>(target)) {
        runHandler(label->m_onClicked);
    } else {
        reportError("click: " + controlPath(window, control) + " is not a button, option or label");
        return false;
    }
    return true;
}

bool HeadlessToolkit::doubleClick(const std::string& window, const std::string& textBox) {
    auto* box = dynamic_cast<HeadlessTextBox*>(usableControl("double-click", window, textBox));
    if (box == nullptr) {
        return false;
    }
    // Only a text box takes a double-click; any other kind gives null from the cast and false.
    runHandler(box->m_onDoubleClick);
    return true;
}

bool HeadlessToolkit::pick(const std::string& window, const std::string& comboBox,
                           const QString& itemText) {
    HeadlessControl* target = usableControl("pick", window, comboBox);
    // A list box is picked by its first item whose text matches exactly, through setCurrentIndex.
    if (auto* list = dynamic_cast<HeadlessListBox*>(target)) {
        const auto index = list->items().indexOf(itemText);
        if (index < 0) {
            reportError("pick: " + controlPath(window, comboBox) + " has no item \"" +
                        itemText.toStdString() + "\"");
            return false;
        }
        list->setCurrentIndex(static_cast<int>(index));
        return true;
    }
    auto* combo = dynamic_cast<HeadlessComboBox*>(target);
    if (combo == nullptr) {
        // A null target was already reported by usableControl, so only a wrong kind is reported
        // here.
        if (target != nullptr) {
            reportError("pick: " + controlPath(window, comboBox) + " is not a drop-down list");
        }
        return false;
    }
    if (!combo->m_items.contains(itemText)) {
        reportError("pick: " + controlPath(window, comboBox) + " has no item \"" +
                    itemText.toStdString() + "\"");
        return false;
    }
    // A drop-down list takes the item's text through changeText, the same path typing uses.
    combo->changeText(itemText);
    return true;
}

bool HeadlessToolkit::pickRow(const std::string& window, const std::string& listBox, int index) {
    HeadlessControl* target = usableControl("pick a row of", window, listBox);
    // A drop-down list is picked by row as well, through that row's text; rows outside 0..count-1
    // are refused.
    if (auto* combo = dynamic_cast<HeadlessComboBox*>(target)) {
        if (index < 0 || index >= combo->count()) {
            reportError("pick a row of: " + controlPath(window, listBox) + " has no row " +
                        std::to_string(index));
            return false;
        }
        combo->changeText(combo->itemText(index));
        return true;
    }
    auto* list = dynamic_cast<HeadlessListBox*>(target);
    if (list == nullptr) {
        if (target != nullptr) {
            reportError("pick a row of: " + controlPath(window, listBox) +
                        " is not a list box or a drop-down list");
        }
        return false;
    }
    // Rows outside 0..count-1 are reported and leave the selection as it was.
    if (index < 0 || index >= list->count()) {
        reportError("pick a row of: " + controlPath(window, listBox) + " has no row " +
                    std::to_string(index));
        return false;
    }
    list->setCurrentIndex(index);
    return true;
}

bool HeadlessToolkit::type(const std::string& window, const std::string& control,
                           const QString& text) {
    HeadlessControl* target = usableControl("type", window, control);
    if (target == nullptr) {
        return false;
    }
    if (auto* combo = dynamic_cast<HeadlessComboBox*>(target)) {
        // An editable drop-down takes one changeText per character, so its change handler sees
        // each step: typing "ab", Backspace, "c" into "x" gives "xa", "xab", "xa", "xac". A
        // non-editable one ignores the typing and still returns true.
        if (combo->isEditable()) {
            for (const QChar character : text) {
                combo->changeText(character == u'\b' ? combo->text().chopped(std::min<qsizetype>(
                                                           1, combo->text().size()))
                                                     : combo->text() + character);
            }
        }
        return true;
    }
    auto* box = dynamic_cast<HeadlessTextBox*>(target);
    if (box == nullptr) {
        reportError("type: " + controlPath(window, control) + " takes no typing");
        return false;
    }
    // Each code point goes through typeKey, as a key press with its own filter call; typing stops
    // when typeKey reports that the window was destroyed.
    box->setFocus();
    for (const char32_t code : text.toUcs4()) {
        if (!typeKey(*box, static_cast<int>(code))) {
            break;  // the window went away under the typing
        }
    }
    return true;
}

bool HeadlessToolkit::pressKey(const std::string& window, const std::string& textBox,
                               int keyAscii) {
    HeadlessControl* target = usableControl("press a key in", window, textBox);
    auto* box = dynamic_cast<HeadlessTextBox*>(target);
    if (box == nullptr) {
        if (target != nullptr) {
            reportError("press a key in: " + controlPath(window, textBox) + " is not a text box");
        }
        return false;
    }
    box->setFocus();
    typeKey(*box, keyAscii);
    return true;
}

bool HeadlessToolkit::paste(const std::string& window, const std::string& textBox,
                            const QString& text) {
    HeadlessControl* target = usableControl("paste into", window, textBox);
    auto* box = dynamic_cast<HeadlessTextBox*>(target);
    if (box == nullptr) {
        if (target != nullptr) {
            reportError("paste into: " + controlPath(window, textBox) + " is not a text box");
        }
        return false;
    }
    box->setFocus();
    QString accepted;
    // A multi-line box with a key filter runs the filter on each pasted character, with line
    // breaks skipped. The filter may change or swallow a key; a result of 0, Enter or Backspace is
    // left out of the pasted text. Every other box takes the text unfiltered.
    if (box->isMultiLine() && box->m_keyFilter) {
        const auto alive = box->m_window.m_alive;
        for (const char32_t code : text.toUcs4()) {
            if (code == U'\r' || code == U'\n') {
                continue;
            }
            int keyAscii = static_cast<int>(code);
            box->m_keyFilter(keyAscii);
            if (!*alive) {
                return true;
            }
            if (keyAscii > 0 && keyAscii != kEnter && keyAscii != kBackspace) {
                const auto kept = static_cast<char32_t>(keyAscii);
                accepted += QString::fromUcs4(&kept, 1);
            }
        }
    } else {
        accepted = text;
    }
    // A locked box, or a paste that the filter reduced to nothing, leaves the text unchanged.
    if (box->isLocked() || accepted.isEmpty()) {
        return true;
    }
    QString joined = box->text() + accepted;
    // The cap never shortens what the box already held: with maxLength 5, "abc" plus "defg" gives
    // "abcde", while a box already holding 7 characters keeps those 7 and gains nothing.
    if (box->maxLength() > 0) {
        joined.truncate(std::max<qsizetype>(box->maxLength(), box->text().size()));
    }
    box->m_caretAtEnd = true;
    box->changeText(joined);
    return true;
}

// Returns false only when the key's handlers destroyed the window, which ends a typing loop.
// Order: Enter in a single-line box goes to a usable default button before the filter; then the
// filter, which may swallow the key by setting 0; then Enter produced by the filter; then editing
// unless the box is locked.
bool HeadlessToolkit::typeKey(HeadlessTextBox& box, int keyAscii) {
    const auto alive = box.m_window.m_alive;
    if (keyAscii == kEnter && !box.isMultiLine()) {
        // A single-line box leaves Enter to the window's default button, before its key filter
        // sees it: the filter may discard 13 as a character, never the button's key.
        HeadlessButton* button = box.m_window.defaultButton();
        if (button != nullptr && button->isShown() && button->isEnabled()) {
            runHandler(button->m_onClicked);
            return *alive;
        }
    }
    if (auto filter = box.m_keyFilter) {
        filter(keyAscii);
        if (!*alive) {
            return false;
        }
    }
    if (keyAscii == 0) {
        return true;
    }
    if (keyAscii == kEnter && !box.isMultiLine()) {
        // A key the filter turned into Enter.
        HeadlessButton* button = box.m_window.defaultButton();
        if (button != nullptr && button->isShown() && button->isEnabled()) {
            runHandler(button->m_onClicked);
        }
        return *alive;
    }
    // A locked box still runs its filter and default button, but its text never changes.
    if (box.isLocked()) {
        return true;
    }
    QString text = box.text();
    if (box.m_allSelected) {
        // The typed key replaces the selection; Backspace just deletes it.
        box.m_allSelected = false;
        text.clear();
        if (keyAscii == kBackspace) {
            box.m_caretAtEnd = true;
            box.changeText(text);
            return *alive;
        }
    }
    // Enter only gets here in a multi-line box, since a single-line box returned above.
    if (keyAscii == kBackspace) {
        text.chop(1);
    } else if (keyAscii == kEnter) {
        text.append(QLatin1Char('\n'));
    } else if (box.maxLength() <= 0 || text.size() < box.maxLength()) {
        const auto code = static_cast<char32_t>(keyAscii);
        text.append(QString::fromUcs4(&code, 1));
    }
    box.m_caretAtEnd = true;
    box.changeText(text);
    return *alive;
}

bool HeadlessToolkit::pressEnter(const std::string& window) {
    // Enter and Esc share one path, differing only in which button of the window they look up.
    return pressRoleButton("press Enter", window, &HeadlessWindow::defaultButton);
}

bool HeadlessToolkit::pressEscape(const std::string& window) {
    return pressRoleButton("press Esc", window, &HeadlessWindow::cancelButton);
}

bool HeadlessToolkit::pressRoleButton(const std::string& action, const std::string& window,
                                      HeadlessButton* (HeadlessWindow::*role)() const) {
    HeadlessWindow* target = reachableWindow(action, window);
    if (target == nullptr) {
        return false;
    }
    HeadlessButton* button = (target->*role)();
    if (button == nullptr) {
        reportError(action + ": window " + window + " has no button for that key");
        return false;
    }
    if (!button->isShown() || !button->isEnabled()) {
        reportError(action + ": " + controlPath(window, button->name()) + " is hidden or disabled");
        return false;
    }
    runHandler(button->m_onClicked);
    return true;
}

bool HeadlessToolkit::scrollTo(const std::string& window, const std::string& scrollBar, int value) {
    // Out-of-range values are left to setValue.
    HeadlessControl* target = usableControl("scroll", window, scrollBar);
    auto* bar = dynamic_cast<HeadlessScrollBar*>(target);
    if (bar == nullptr) {
        if (target != nullptr) {
            reportError("scroll: " + controlPath(window, scrollBar) + " is not a scroll bar");
        }
        return false;
    }
    bar->setValue(value);
    return true;
}

bool HeadlessToolkit::trigger(const std::string& actionName) {
    // Actions are looked up across all windows, newest first, and the window of the action's menu
    // must be reachable.
    HeadlessAction* item = action(actionName);
    if (item == nullptr) {
        reportError("trigger: no menu item named " + actionName);
        return false;
    }
    if (!isReachable("trigger " + actionName, item->menu().window())) {
        return false;
    }
    bool enabled = item->isEnabled();
    // The item is usable only if it and every menu up the parent chain are enabled: an enabled
    // item under a disabled top menu is refused.
    for (const HeadlessMenu* menu = &item->menu(); menu != nullptr; menu = menu->parentMenu()) {
        enabled = enabled && menu->isEnabled();
    }
    if (!enabled) {
        reportError("trigger: menu item " + actionName + " or a menu above it is disabled");
        return false;
    }
    runHandler(item->m_onTriggered);
    return true;
}

bool HeadlessToolkit::mouseMove(const std::string& window, const std::string& control) {
    // Unlike usableControl, a disabled control is accepted here; the mouse over it goes to the
    // window's background handler instead of the control's.
    HeadlessWindow* target = reachableWindow("move the mouse over", window);
    if (target == nullptr) {
        return false;
    }
    HeadlessControl* over = target->control(control);
    if (over == nullptr || !over->isShown()) {
        reportError("move the mouse over: " + controlPath(window, control) +
                    (over == nullptr ? " does not exist" : " is hidden"));
        return false;
    }
    runHandler(over->widget().isEnabled() ? over->m_onMouseMove : target->m_onBackgroundMouseMove);
    return true;
}

bool HeadlessToolkit::mouseMoveBackground(const std::string& window) {
    HeadlessWindow* target = reachableWindow("move the mouse over", window);
    if (target == nullptr) {
        return false;
    }
    runHandler(target->m_onBackgroundMouseMove);
    return true;
}

bool HeadlessToolkit::rightClickBackground(const std::string& window) {
    HeadlessWindow* target = reachableWindow("right-click", window);
    if (target == nullptr) {
        return false;
    }
    runHandler(target->m_onBackgroundRightClick);
    return true;
}

bool HeadlessToolkit::closeWindow(const std::string& window) {
    HeadlessWindow* target = reachableWindow("close", window);
    if (target == nullptr) {
        return false;
    }
    // A dialog with no close handler runs its cancel button's handler when that button is usable
    // and otherwise stays open; either way the step counts as done.
    if (target->kind() == ui::WindowKind::Dialog && !target->m_onClose) {
        // As a window manager's Alt+F4 on a dialog without a close box: its cancel button,
        // if usable; otherwise the dialog stays.
        HeadlessButton* cancel = target->cancelButton();
        if (cancel != nullptr && cancel->isVisible() && cancel->isEnabled()) {
            runHandler(cancel->m_onClicked);
        }
        return true;
    }
    // The close handler may destroy the window, so the flag is kept to avoid hiding a destroyed
    // window.
    const auto alive = target->m_alive;
    runHandler(target->m_onClose);
    if (*alive) {
        target->hide();
    }
    return true;
}

// --- helpers ---

HeadlessWindow* HeadlessToolkit::reachableWindow(const std::string& action,
                                                 const std::string& window) {
    // Missing windows are reported here; unreachable ones by isReachable.
    HeadlessWindow* target = this->window(window);
    if (target == nullptr) {
        reportError(action + ": no window named " + window);
        return nullptr;
    }
    return isReachable(action, *target) ? target : nullptr;
}

// Only the first reason that applies is reported, checked in this order. With modal windows open
// only the topmost is reachable: with the stack [options, confirm], acting on options is refused
// naming confirm.
bool HeadlessToolkit::isReachable(const std::string& action, HeadlessWindow& window) {
    std::string why;
    if (isQuitting()) {
        why = "the program has quit";
    } else if (m_openMessageBoxes > 0) {
        why = "a message box is open";
    } else if (m_openFilePickers > 0) {
        why = "a file picker is open";
    } else if (!window.isShown()) {
        why = "window " + window.name() + " is not shown";
    } else if (!m_modalStack.empty() && m_modalStack.back() != &window) {
        why =
            "window " + window.name() + " is under the modal window " + m_modalStack.back()->name();
    }
    if (!why.empty()) {
        reportError(action + ": " + why);
        return false;
    }
    return true;
}

// Resolves a control through a reachable window and requires it to exist, be shown and be enabled.
// Every failure is reported here, so callers add an error only when a non-null control is of the
// wrong kind.
HeadlessControl* HeadlessToolkit::usableControl(const std::string& action,
                                                const std::string& window,
                                                const std::string& name) {
    HeadlessWindow* target = reachableWindow(action, window);
    if (target == nullptr) {
        return nullptr;
    }
    HeadlessControl* control = target->control(name);
    std::string why;
    if (control == nullptr) {
        why = " does not exist";
    } else if (!control->isShown()) {
        why = " is hidden";
    } else if (!control->widget().isEnabled()) {
        why = " is disabled";
    }
    if (!why.empty()) {
        reportError(action + ": " + controlPath(window, name) + why);
        return nullptr;
    }
    return control;
}

void HeadlessToolkit::reportError(const std::string& error) {
    // Errors are recorded whether or not a handler is set; the handler is a copy, so it may
    // replace itself.
    m_errors.push_back(error);
    if (auto handler = m_onError) {
        handler(error);
    }
}

void HeadlessToolkit::windowAppeared(HeadlessWindow& window, bool modal) {
    // Erasing first keeps each window in the stack once: a modal window shown again moves to the
    // top, and one shown modeless leaves the stack.
    erase(m_modalStack, &window);
    if (modal) {
        m_modalStack.push_back(&window);
    }
}

void HeadlessToolkit::windowHidden(HeadlessWindow& window) {
    erase(m_modalStack, &window);
    // Hiding may close the last modal window, so waiting callbacks get their chance.
    modalClosed();
}

void HeadlessToolkit::windowDestroyed(HeadlessWindow& window) {
    // A destroyed window leaves both lists, so no lookup or modal check reaches its pointer.
    erase(m_windows, &window);
    erase(m_modalStack, &window);
    modalClosed();
}

void HeadlessToolkit::cancelModalWindows() {
    // Works on a copy, topmost first, as each cancel handler can change the stack. A window
    // without a usable cancel button stays open.
    const std::vector<HeadlessWindow*> modal = m_modalStack;
    for (auto window = modal.rbegin(); window != modal.rend(); ++window) {
        // A cancel before may have closed or destroyed this one too.
        if (std::find(m_modalStack.begin(), m_modalStack.end(), *window) == m_modalStack.end()) {
            continue;
        }
        HeadlessButton* cancel = (*window)->cancelButton();
        if (cancel != nullptr && cancel->isShown() && cancel->isEnabled()) {
            runHandler(cancel->m_onClicked);
        }
    }
}

bool HeadlessToolkit::isAnythingModalOpen() const {
    // Message boxes and pickers count only while their hooks run; modal windows count while they
    // are in the stack.
    return m_openMessageBoxes > 0 || m_openFilePickers > 0 || !m_modalStack.empty();
}

std::vector<std::string> HeadlessToolkit::modalWindows() const {
    std::vector<std::string> names;
    for (const HeadlessWindow* window : m_modalStack) {
        names.push_back(window->name());
    }
    return names;
}

// The callback never runs inside this call; at the earliest it runs from the event loop at the
// current virtual time.
void HeadlessToolkit::whenNothingModal(std::function<void()> then) {
    m_waitingForNothingModal.push_back(std::move(then));
    modalClosed();
}

void HeadlessToolkit::modalClosed() {
    // At most one event is pending at a time, and none is scheduled while anything modal is open
    // or nothing waits.
    if (m_waitingForNothingModal.empty() || m_nothingModalEvent || isAnythingModalOpen()) {
        return;
    }
    // From the event loop, as the Qt backend does: the handler that closed the last window
    // runs to its end first.
    m_nothingModalEvent = m_clock.scheduleAt(m_clock.now(), [this] {
        // Forgotten first, so callbacks that queue more waits can schedule a new event.
        m_nothingModalEvent.reset();
        if (isQuitting() || isAnythingModalOpen()) {
            return;  // the next close looks again
        }
        // The queue is moved out before running, so callbacks added during the run wait for the
        // next event; clear() leaves the moved-from member empty. For example, two callbacks
        // queued while a dialog is open both run, in order, once the dialog is hidden and the loop
        // runs.
        const auto waiting = std::move(m_waitingForNothingModal);
        m_waitingForNothingModal.clear();
        for (const auto& then : waiting) {
            runHandler(then);
        }
    });
}

void HeadlessToolkit::timerDestroyed(HeadlessTimer& timer) {
    // Called from the timer's destructor, so quit() and the toolkit's destructor never reach a
    // destroyed timer.
    erase(m_timers, &timer);
}

void HeadlessToolkit::setBusy(bool busy) {
    // The last span is open while its `to` is negative. Repeated calls with the same state change
    // nothing: busy at 100, busy again at 150 and idle at 300 record a single span from 100 to
    // 300.
    const bool isBusy = !m_busySpans.empty() && m_busySpans.back().to.count() < 0;
    if (busy && !isBusy) {
        m_busySpans.push_back({m_clock.now()});
    } else if (!busy && isBusy) {
        m_busySpans.back().to = m_clock.now();
    }
}

}  // namespace kcon::headless
