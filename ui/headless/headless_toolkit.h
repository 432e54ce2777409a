#pragma once

// The headless toolkit: the console's windows as plain objects (headless_widgets.h), timers on
// a VirtualClock, and a scripted operator.
//
// A test builds the console on it, then acts as the operator through the methods below and
// reads back what the console did:
//
//     VirtualClock clock;
//     HeadlessToolkit toolkit{clock};
//     FakeSerialPort port{clock};
//     VirtualSleeper sleeper{clock};
//     app::Console console{toolkit, port, sleeper};
//     console.start();
//     clock.advance(50ms);
//     EXPECT_TRUE(toolkit.click("canshuset", "Command1"));
//
// Operator actions return false, and report an error (errors(), onError()), when the operator
// could not have done them: the window is not shown or sits under another modal window, the
// control is hidden or disabled, the program has quit, a message box is open. Nothing runs then.
//
// Message boxes, the text-input prompt and the file picker return at once. A message box is
// recorded (and can run a hook "while it is open"); the prompt and the picker take the next
// scripted answer, and one that comes without a scripted answer is cancelled and reported as an
// error.

#include "ui/headless/headless_widgets.h"
#include "ui/headless/virtual_clock.h"
#include "ui/toolkit.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kcon::headless {

struct MessageBoxRecord {
    std::chrono::milliseconds time{0};
    QString title;
    QString text;
    ui::MessageIcon icon = ui::MessageIcon::None;
};

struct PromptRecord {
    std::chrono::milliseconds time;
    QString prompt;
    QString title;
    QString defaultText;
    std::optional<QString> answer;  // what inputBox returned; nullopt: cancelled
    bool scripted = false;          // false: no answer was waiting (reported as an error)
};

struct FilePickRecord {
    std::chrono::milliseconds time;
    QString title;
    QString directory;
    QString suggestedName;
    std::optional<QString> answer;     // what the picker returned; nullopt: cancelled
    bool scripted = false;             // false: no answer was waiting (reported as an error)
    bool opening = false;              // openFileName: a file to read
    std::optional<ui::FileType> type;  // the kind of file offered
    std::vector<ui::FileType> types;   // saveFileNameAs: the kinds offered by name
    std::size_t chosenType = 0;        // saveFileNameAs: the kind the answer chose
};

// An interval timer on the virtual clock. It ticks only while started with an interval above
// 0 (a 0 interval leaves it idle, and isActive() false, until a real interval is set). A tick
// re-arms it for tick time + interval, unless the handler stopped or restarted it; a handler
// that sleeps past that time makes the next tick overdue, not skipped. setInterval() on a
// started timer restarts the countdown.
class HeadlessTimer final : public ui::Timer {
public:
    HeadlessTimer(HeadlessToolkit& toolkit, std::string name);
    ~HeadlessTimer() override;
    HeadlessTimer(const HeadlessTimer&) = delete;
    HeadlessTimer& operator=(const HeadlessTimer&) = delete;

    const std::string& name() const override { return m_name; }
    void setInterval(ui::Millis interval) override;
    ui::Millis interval() const override { return m_interval; }
    void start() override;
    void stop() override;
    bool isActive() const override { return m_started && m_interval > ui::Millis{0}; }
    void onTick(std::function<void()> handler) override { m_onTick = std::move(handler); }

    int tickCount() const { return m_tickCount; }
    // Virtual time of the next tick; nullopt when not armed.
    std::optional<ui::Millis> nextTick() const { return m_nextTick; }

private:
    friend class HeadlessToolkit;
    void arm(ui::Millis due);
    void disarm();
    void tick();

    HeadlessToolkit* m_toolkit;  // null once the toolkit is gone
    std::string m_name;
    ui::Millis m_interval{0};
    bool m_started = false;
    std::optional<VirtualClock::EventId> m_event;
    std::optional<ui::Millis> m_nextTick;
    int m_tickCount = 0;
    std::function<void()> m_onTick;
    // Lets a tick tell whether its handler destroyed the timer.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class HeadlessToolkit final : public ui::Toolkit {
public:
    explicit HeadlessToolkit(VirtualClock& clock);
    ~HeadlessToolkit() override;
    HeadlessToolkit(const HeadlessToolkit&) = delete;
    HeadlessToolkit& operator=(const HeadlessToolkit&) = delete;

    // --- ui::Toolkit ---
    std::unique_ptr<ui::Window> createWindow(const std::string& name, ui::WindowKind kind,
                                             ui::Window* parent) override;
    std::unique_ptr<ui::Timer> createTimer(const std::string& name) override;
    void messageBox(const QString& text, const QString& title,
                    ui::MessageIcon icon = ui::MessageIcon::None) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> saveFileName(const QString& title, const QString& directory,
                                        const QString& suggestedName,
                                        const std::optional<ui::FileType>& type = {}) override;
    std::optional<ui::SaveChoice> saveFileNameAs(const QString& title, const QString& directory,
                                                 const QString& suggestedName,
                                                 const std::vector<ui::FileType>& types) override;
    // Takes its answer from the same queue as saveFileName.
    std::optional<QString> openFileName(const QString& title, const QString& directory,
                                        const ui::FileType& type) override;
    void beep() override { ++m_beeps; }
    void setClipboardText(const QString& text) override { m_clipboard = text; }
    void processEvents() override { m_clock.runDue(); }
    void cancelModalWindows() override;
    void whenNothingModal(std::function<void()> then) override;
    void setBusy(bool busy) override;
    // Records the code, stops every timer and halts the clock: nothing runs any more.
    void quit(int exitCode) override;
    bool isQuitting() const override { return m_exitCode.has_value(); }
    // The base date and time plus the virtual time.
    QDateTime currentDateTime() const override;
    // The virtual time.
    ui::Millis monotonicTime() const override { return m_clock.now(); }

    VirtualClock& clock() { return m_clock; }

    // --- Finding things: the newest live window of that name; null when missing ---
    HeadlessWindow* window(const std::string& name) const;
    HeadlessControl* control(const std::string& window, const std::string& name) const;
    HeadlessLabel* label(const std::string& window, const std::string& name) const;
    HeadlessButton* button(const std::string& window, const std::string& name) const;
    HeadlessOptionButton* optionButton(const std::string& window, const std::string& name) const;
    HeadlessComboBox* comboBox(const std::string& window, const std::string& name) const;
    HeadlessListBox* listBox(const std::string& window, const std::string& name) const;
    HeadlessTextBox* textBox(const std::string& window, const std::string& name) const;
    HeadlessScrollBar* scrollBar(const std::string& window, const std::string& name) const;
    HeadlessPicture* picture(const std::string& window, const std::string& name) const;
    HeadlessChart* chart(const std::string& window, const std::string& name) const;
    HeadlessTable* table(const std::string& window, const std::string& name) const;
    // Menus and actions of any live window, submenus included.
    HeadlessMenu* menu(const std::string& name) const;
    HeadlessAction* action(const std::string& name) const;
    HeadlessTimer* timer(const std::string& name) const;

    // --- The operator; false (and an error) when the action was not possible ---
    // A button, an option button (checks it first) or a label.
    bool click(const std::string& window, const std::string& control);
    bool doubleClick(const std::string& window, const std::string& textBox);
    // Selects an item of a drop-down list or a list box by its text (the first item of that
    // text), or by its position.
    bool pick(const std::string& window, const std::string& comboBox, const QString& itemText);
    bool pickRow(const std::string& window, const std::string& listBox, int index);
    // Types each character into a text box (key filter first: 0 drops it, another code replaces
    // it; then appended unless locked or full) or an editable drop-down list (a list that is not
    // editable discards typing). The control takes the focus. "\b" and "\r" in the text are
    // Backspace and Enter, as in pressKey().
    bool type(const std::string& window, const std::string& control, const QString& text);
    // One key into a text box, through its key filter. Enter (13) in a single-line box presses
    // its window's default button before the filter sees it, as a real dialog's default button
    // takes Enter. Unconsumed and unlocked: Backspace (8) deletes the last character; Enter adds
    // a line break to a multi-line box.
    bool pressKey(const std::string& window, const std::string& textBox, int keyAscii);
    // Pastes (or drops) text into a text box: in a multi-line box with a key filter each
    // character but a line break goes through the filter as typed; what it lets through is
    // inserted unless the box is locked.
    bool paste(const std::string& window, const std::string& textBox, const QString& text);
    // Enter and Esc on the window: the default or cancel button, if it is visible and enabled.
    bool pressEnter(const std::string& window);
    bool pressEscape(const std::string& window);
    bool scrollTo(const std::string& window, const std::string& scrollBar, int value);
    // A menu item, if it and every menu above it are enabled.
    bool trigger(const std::string& action);
    // The mouse over a visible control: its mouse-move handler, or, for a disabled control, the
    // window's background handler (disabled controls pass mouse moves on to what lies behind).
    bool mouseMove(const std::string& window, const std::string& control);
    bool mouseMoveBackground(const std::string& window);
    bool rightClickBackground(const std::string& window);
    // The window manager's close: runs onClose, then hides the window. Dialogs have no close box.
    bool closeWindow(const std::string& window);

    // --- Modal boxes ---
    // Queues the answer of the next text-input prompt; nullopt cancels it.
    void answerNextInput(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }
    std::size_t pendingAnswers() const { return m_answers.size(); }
    // Queues the path the next file picker returns; nullopt cancels it.
    void answerNextFilePick(std::optional<QString> path) {
        m_filePicks.push_back({std::move(path), std::nullopt});
    }
    // The same, for saveFileNameAs: the path and the kind chosen in the list (an index into
    // the types offered). Without a kind, the answer chooses the one its name ends with, else
    // the first.
    void answerNextFilePick(std::optional<QString> path, std::size_t type) {
        m_filePicks.push_back({std::move(path), type});
    }
    // Runs while each message box is open, after it is recorded: inject bytes or advance the
    // clock "before the operator presses OK". Operator actions are refused meanwhile.
    void setMessageBoxHook(std::function<void(const MessageBoxRecord&)> hook) {
        m_messageBoxHook = std::move(hook);
    }
    // Runs while each file picker is open, before it takes its scripted answer. Operator
    // actions are refused meanwhile.
    void setFilePickHook(std::function<void(const FilePickRecord&)> hook) {
        m_filePickHook = std::move(hook);
    }
    // Whether a message box or file picker (inside its hook) or a modal window is open.
    bool isAnythingModalOpen() const;
    // Every window the toolkit holds, shown or not, in the order they were created.
    const std::vector<HeadlessWindow*>& windows() const { return m_windows; }
    // The modal windows shown, the topmost last.
    std::vector<std::string> modalWindows() const;
    const std::vector<MessageBoxRecord>& messages() const { return m_messages; }
    const std::vector<PromptRecord>& prompts() const { return m_prompts; }
    const std::vector<FilePickRecord>& filePicks() const { return m_filePickRecords; }
    void clearMessages() { m_messages.clear(); }

    // --- Other records ---
    int beeps() const { return m_beeps; }
    // What the console last put on the clipboard.
    const QString& clipboardText() const { return m_clipboard; }
    // The spans of virtual time the busy cursor was shown, in order; an open one ends at -1.
    struct BusySpan {
        std::chrono::milliseconds from;
        std::chrono::milliseconds to{-1};
    };
    const std::vector<BusySpan>& busySpans() const { return m_busySpans; }
    // Names of the menus popped up, in order.
    const std::vector<std::string>& popups() const { return m_popups; }
    bool quitRequested() const { return m_exitCode.has_value(); }
    std::optional<int> exitCode() const { return m_exitCode; }
    // Default: 2011-09-20 09:05:00 local time.
    void setBaseDateTime(const QDateTime& base) { m_baseDateTime = base; }

    // --- Misuse: failed operator actions, unexpected prompts, duplicate control names ---
    const std::vector<std::string>& errors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }
    // Also called for each error as it happens; a fixture can make it ADD_FAILURE().
    void onError(std::function<void(const std::string&)> handler) {
        m_onError = std::move(handler);
    }

private:
    friend class HeadlessWindow;
    friend class HeadlessMenu;
    friend class HeadlessTimer;

    template <class Control>
    Control* find(const std::string& window, const std::string& name) const;
    FilePickRecord newPick(const QString& title, const QString& directory,
                           const QString& suggestedName) const;
    std::optional<QString> pickFile(FilePickRecord& record);
    // The window and control an operator action names, if the operator can reach them; reports
    // why not otherwise.
    HeadlessWindow* reachableWindow(const std::string& action, const std::string& window);
    bool isReachable(const std::string& action, HeadlessWindow& window);
    HeadlessControl* usableControl(const std::string& action, const std::string& window,
                                   const std::string& name);
    bool typeKey(HeadlessTextBox& box, int keyAscii);
    bool pressRoleButton(const std::string& action, const std::string& window,
                         HeadlessButton* (HeadlessWindow::*role)() const);
    void reportError(const std::string& error);

    void windowCreated(HeadlessWindow& window) { m_windows.push_back(&window); }
    void windowAppeared(HeadlessWindow& window, bool modal);
    void windowHidden(HeadlessWindow& window);
    void windowDestroyed(HeadlessWindow& window);
    void timerCreated(HeadlessTimer& timer) { m_timers.push_back(&timer); }
    void timerDestroyed(HeadlessTimer& timer);
    // A box, picker or window closed: what waits for nothing modal may run.
    void modalClosed();
    void menuPoppedUp(HeadlessMenu& menu) { m_popups.push_back(menu.name()); }

    VirtualClock& m_clock;
    std::vector<HeadlessWindow*> m_windows;  // in creation order
    std::vector<HeadlessWindow*> m_modalStack;
    std::vector<HeadlessTimer*> m_timers;
    std::deque<std::optional<QString>> m_answers;
    std::function<void(const MessageBoxRecord&)> m_messageBoxHook;
    int m_openMessageBoxes = 0;
    std::function<void(const FilePickRecord&)> m_filePickHook;
    int m_openFilePickers = 0;
    std::vector<std::function<void()>> m_waitingForNothingModal;
    std::optional<VirtualClock::EventId> m_nothingModalEvent;
    std::vector<MessageBoxRecord> m_messages;
    std::vector<PromptRecord> m_prompts;
    struct FilePickAnswer {
        std::optional<QString> path;
        std::optional<std::size_t> type;
    };
    std::deque<FilePickAnswer> m_filePicks;
    std::vector<FilePickRecord> m_filePickRecords;
    int m_beeps = 0;
    QString m_clipboard;
    std::vector<BusySpan> m_busySpans;
    std::vector<std::string> m_popups;
    std::optional<int> m_exitCode;
    QDateTime m_baseDateTime;
    std::vector<std::string> m_errors;
    std::function<void(const std::string&)> m_onError;
};

}  // namespace kcon::headless
