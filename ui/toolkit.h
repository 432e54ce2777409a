#pragma once

// The window toolkit every console window is built on. The windows' logic sees only these
// interfaces; the Qt backend (ui/qt) makes real widgets, the headless backend (ui/headless)
// keeps plain state on a virtual clock so tests can drive the same logic.
//
// Object names are the names the console's windows give their controls ("Label31",
// "Command1"); tests and the hint line find controls by them.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDateTime;

namespace kcon::ui {

using Millis = std::chrono::milliseconds;

struct Color {
    unsigned char r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace colors {
inline constexpr Color black{0, 0, 0};
inline constexpr Color white{255, 255, 255};
inline constexpr Color yellow{255, 255, 0};
inline constexpr Color red{255, 0, 0};
inline constexpr Color grey{192, 192, 192};
inline constexpr Color darkBlue{0, 0, 128};
inline constexpr Color darkRedBrown{128, 0, 0};
}  // namespace colors

struct Font {
    QString family;        // empty: the toolkit's default family
    double pointSize = 0;  // 0: the toolkit's default size
    bool bold = false;
    bool italic = false;
};

enum class Align { Left, Center, Right };

// Where a widget goes inside a Grid container; ignored by row and column containers.
struct Cell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

class Widget {
public:
    virtual ~Widget() = default;
    virtual const std::string& name() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setToolTip(const QString& tip) = 0;
    virtual QString toolTip() const = 0;
    virtual void setTextColor(Color color) = 0;
    virtual Color textColor() const = 0;
    virtual void setBackgroundColor(Color color) = 0;
    virtual void setFont(const Font& font) = 0;
    virtual void setMinimumWidth(int pixels) = 0;
    // Called whenever the mouse moves over the widget.
    virtual void onMouseMove(std::function<void()> handler) = 0;
};

class Label : public Widget {
public:
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
    virtual void setBordered(bool bordered) = 0;
    virtual void setAlignment(Align align) = 0;
    virtual void onClicked(std::function<void()> handler) = 0;
};

class Button : public Widget {
public:
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
    virtual void onClicked(std::function<void()> handler) = 0;
    virtual void setFocus() = 0;
    // Runs with true when the button takes the focus and false when it loses it, whatever
    // moved it (the logic, a click, Tab).
    virtual void onFocusChanged(std::function<void(bool focused)> handler) = 0;
    // The width as a multiple of the width the layout gives the button while nothing beside it
    // is widened; 1 gives it back. The layout needs room to give back, such as a stretching
    // area beside it in a window of fixed size.
    virtual void setWidthFactor(double factor) = 0;
};

class OptionButton : public Widget {
public:
    virtual void setText(const QString& text) = 0;
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
    virtual void onClicked(std::function<void()> handler) = 0;
};

// A drop-down list. With editable false, typed characters are discarded: the operator can only
// pick items.
class ComboBox : public Widget {
public:
    virtual void addItem(const QString& text) = 0;
    // Removes every item; a list that is not editable is then left without a choice.
    virtual void clear() = 0;
    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    virtual void setEditable(bool editable) = 0;
    virtual void setText(const QString& text) = 0;  // selects the item with that text, if any
    virtual QString text() const = 0;
    virtual void onChanged(std::function<void()> handler) = 0;
};

// A list box: its items always in view, one of them selected. The operator picks an item;
// nothing can be typed into it.
class ListBox : public Widget {
public:
    virtual void addItem(const QString& text) = 0;
    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    // Selects the item at index; -1 selects none.
    virtual void setCurrentIndex(int index) = 0;
    virtual int currentIndex() const = 0;
    // The selected item's text; empty when none is selected.
    virtual QString text() const = 0;
    // Tall enough for this many items without scrolling.
    virtual void setVisibleRows(int rows) = 0;
    virtual void onChanged(std::function<void()> handler) = 0;
};

// Key filter: receives the character code of a typed key (13 Enter, 8 Backspace, otherwise the
// Unicode code of the character). Setting it to 0 discards the key; another value replaces it.
//
// Text pasted or dropped into a multi-line box with a key filter is typing too: each character
// goes through the filter as if typed, and only what the filter lets through is inserted. Line
// breaks in pasted text are dropped before the filter, so a paste never acts as Enter.
using KeyFilter = std::function<void(int& keyAscii)>;

class TextBox : public Widget {
public:
    virtual void setText(const QString& text) = 0;
    // Line breaks read as CR LF.
    virtual QString text() const = 0;
    // Inserts at the end and leaves the caret after the inserted text, without rebuilding the
    // whole text (the receive area relies on this to stay cheap under a byte stream).
    virtual void appendText(const QString& text) = 0;
    virtual void moveCaretToEnd() = 0;
    virtual void setLocked(bool locked) = 0;  // typing changes nothing
    virtual bool isLocked() const = 0;
    virtual void setMaxLength(int characters) = 0;
    virtual void setAlignment(Align align) = 0;
    virtual void setFocus() = 0;
    // Selects the whole text, so that the operator's next key replaces it.
    virtual void selectAll() = 0;
    virtual void setKeyFilter(KeyFilter filter) = 0;
    virtual void onDoubleClick(std::function<void()> handler) = 0;
    virtual void onChanged(std::function<void()> handler) = 0;
};

class ScrollBar : public Widget {
public:
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    virtual void onChanged(std::function<void()> handler) = 0;
};

class Picture : public Widget {};

// One line of a chart. Its points share the time axis evenly, left (oldest) to right: point i
// of n stands at the middle of its share, (i + 0.5) / n of the axis; a single point is drawn
// across the whole axis.
struct ChartSeries {
    QString name;  // in the legend
    Color color;
    // Each a share of the plot's height, 0 at the bottom and 1 at the top (clamped); nullopt
    // leaves a gap in the line.
    std::vector<std::optional<double>> points;
};

// A value written beside an axis: where it stands (a share of the axis, 0 at the left or the
// bottom) and its text.
struct ChartTick {
    double at = 0;
    QString text;
    friend bool operator==(const ChartTick&, const ChartTick&) = default;
};

// The values along the axes: the time axis under the plot, the first series' values at the
// left, the second's at the right. An empty list writes none.
struct ChartAxes {
    std::vector<ChartTick> time;
    std::vector<ChartTick> left;
    std::vector<ChartTick> right;
};

// A place on the time axis the operator marked: a line across the plot with its text above.
struct ChartMarker {
    double at = 0;  // a share of the time axis
    QString text;
};

// A small line chart that repaints whenever it gets new series.
class Chart : public Widget {
public:
    virtual void setSeries(std::vector<ChartSeries> series) = 0;
    // Texts under the left and the right end of the time axis.
    virtual void setAxisTexts(const QString& left, const QString& right) = 0;
    virtual void setAxes(ChartAxes axes) = 0;
    virtual void setMarkers(std::vector<ChartMarker> markers) = 0;
};

// A table for a long log: the owner keeps the rows and the table asks for the texts of those in
// view, so a hundred thousand rows cost what a screenful does. The operator selects any rows.
// While the last row is in view the table follows the end as rows come.
class Table : public Widget {
public:
    using CellText = std::function<QString(int row, int column)>;
    using RowTip = std::function<QString(int row)>;
    virtual void setColumns(const std::vector<QString>& headers) = 0;
    virtual void setColumnWidth(int column, int pixels) = 0;
    virtual void setSource(CellText cell, RowTip tip) = 0;
    // The owner's rows now number `rows`: `droppedAtFront` of the old ones left the front, the
    // rest of the old ones are unchanged and any others were added at the end.
    virtual void rowsChanged(int rows, int droppedAtFront) = 0;
    // Every row may have changed (a new filter): selection and position start afresh.
    virtual void resetRows(int rows) = 0;
    virtual int rowCount() const = 0;
    // The selected rows, top to bottom.
    virtual std::vector<int> selectedRows() const = 0;
};

class Action {
public:
    virtual ~Action() = default;
    virtual const std::string& name() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
    virtual void setChecked(bool checked) = 0;  // a check mark beside the item
    virtual bool isChecked() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void onTriggered(std::function<void()> handler) = 0;
};

class Menu {
public:
    virtual ~Menu() = default;
    virtual const std::string& name() const = 0;
    virtual QString title() const = 0;
    virtual Menu& addMenu(const std::string& name, const QString& title) = 0;
    virtual Action& addAction(const std::string& name, const QString& text) = 0;
    virtual void addSeparator() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Pops the menu up at the mouse position.
    virtual void popup() = 0;
};

enum class Direction { Row, Column, Grid };

// A layout container. Widgets are owned by their window and live as long as it does.
class Container {
public:
    virtual ~Container() = default;
    virtual Container& addContainer(Direction direction, Cell cell = {}) = 0;
    // A bordered group with a caption; an empty caption draws a plain frame.
    virtual Container& addGroup(const QString& caption, Direction direction, Cell cell = {}) = 0;
    virtual Label& addLabel(const std::string& name, const QString& text, Cell cell = {}) = 0;
    virtual Button& addButton(const std::string& name, const QString& text, Cell cell = {}) = 0;
    virtual OptionButton& addOptionButton(const std::string& name, const QString& text,
                                          Cell cell = {}) = 0;
    virtual ComboBox& addComboBox(const std::string& name, Cell cell = {}) = 0;
    virtual ListBox& addListBox(const std::string& name, Cell cell = {}) = 0;
    virtual TextBox& addTextBox(const std::string& name, bool multiLine, Cell cell = {}) = 0;
    virtual ScrollBar& addScrollBar(const std::string& name, Cell cell = {}) = 0;
    // resource: a path in the program's resources (":/kcon/...").
    virtual Picture& addPicture(const std::string& name, const QString& resource,
                                Cell cell = {}) = 0;
    virtual Chart& addChart(const std::string& name, Cell cell = {}) = 0;
    virtual Table& addTable(const std::string& name, Cell cell = {}) = 0;
    virtual void addStretch() = 0;
    virtual void setSpacing(int pixels) = 0;
    // Hides or shows the container with everything in it (a window with two faces shows one
    // panel at a time). Its controls keep their own visible settings.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
};

enum class WindowKind {
    Main,    // the console's main window: menu bar, no maximise button
    Dialog,  // fixed border, no window buttons
    Tool,    // a window beside the main one that the operator sizes and closes; never modal
};

class Window {
public:
    virtual ~Window() = default;
    virtual const std::string& name() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QString caption() const = 0;
    virtual Container& content() = 0;
    virtual Menu& addMenu(const std::string& name, const QString& title) = 0;  // menu bar
    virtual void setDefaultButton(Button& button) = 0;                         // Enter
    virtual void setCancelButton(Button& button) = 0;                          // Esc
    virtual void setFixedSize(int width, int height) = 0;
    virtual void show() = 0;
    // Shows the window modal to the rest of the console and returns at once: the window's own
    // handlers do the rest. Callers do nothing after this call.
    virtual void showModal() = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
    virtual bool isModal() const = 0;
    // Called when the operator closes the window with the window manager.
    virtual void onClose(std::function<void()> handler) = 0;
    // Mouse over, and right click on, the window's own background.
    virtual void onBackgroundMouseMove(std::function<void()> handler) = 0;
    virtual void onBackgroundRightClick(std::function<void()> handler) = 0;
};

// An interval timer ticking on the user-interface thread. An interval of 0 means disabled: the
// timer does not tick until it gets a real interval. A tick re-arms it for another interval
// unless the handler stopped or restarted it; setInterval() on a running timer restarts the
// countdown.
class Timer {
public:
    virtual ~Timer() = default;
    virtual const std::string& name() const = 0;
    virtual void setInterval(Millis interval) = 0;
    virtual Millis interval() const = 0;
    // (Re)starts the countdown with the current interval.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void onTick(std::function<void()> handler) = 0;
};

// A kind of file a file picker offers: what the operator reads ("模块配置文件") and the suffix
// without its dot ("json"). The picker lists those files first (all files are a choice too),
// and a name chosen without a suffix gets this one.
struct FileType {
    QString description;
    QString suffix;
    friend bool operator==(const FileType&, const FileType&) = default;
};

// A file to write and the kind the operator chose for it in the picker's list.
struct SaveChoice {
    QString path;
    std::size_t type = 0;  // an index into the types offered
};

// The picture beside a message box's text: what kind of news the box brings.
enum class MessageIcon {
    None,
    Information,  // a notice: something went as asked, or is about to happen
    Warning,      // a refusal or a failure the operator can put right
    Question,
    Critical,  // something the console relied on has ended
};

class Toolkit {
public:
    virtual ~Toolkit() = default;
    // parent: the window a dialog is centred on, or null.
    virtual std::unique_ptr<Window> createWindow(const std::string& name, WindowKind kind,
                                                 Window* parent) = 0;
    virtual std::unique_ptr<Timer> createTimer(const std::string& name) = 0;
    // A modal message box with an OK button; returns when the operator has pressed it. CR, LF
    // and CR LF in the text all break the line.
    virtual void messageBox(const QString& text, const QString& title,
                            MessageIcon icon = MessageIcon::None) = 0;
    // The text-input prompt; nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // The file picker for a file to write: opens in `directory` with `suggestedName` filled in
    // and returns the chosen path, or nullopt when cancelled. It never asks whether an existing
    // file may be replaced: what happens to one is the caller's to decide and to say in `title`.
    // With a type, it offers that kind of file.
    virtual std::optional<QString> saveFileName(const QString& title, const QString& directory,
                                                const QString& suggestedName,
                                                const std::optional<FileType>& type = {}) = 0;
    // The file picker for a file to write as one of several kinds, each offered by name in the
    // picker's list (the first chosen at the start): the kind chosen there is the file's,
    // whatever the name's ending, and a name without a suffix gets that kind's.
    virtual std::optional<SaveChoice> saveFileNameAs(const QString& title, const QString& directory,
                                                     const QString& suggestedName,
                                                     const std::vector<FileType>& types) = 0;
    // The file picker for a file to read: opens in `directory`, offers files of `type` and
    // returns an existing file the operator chose, or nullopt when cancelled.
    virtual std::optional<QString> openFileName(const QString& title, const QString& directory,
                                                const FileType& type) = 0;
    virtual void beep() = 0;
    // Puts plain text on the system clipboard, for the operator to paste elsewhere.
    virtual void setClipboardText(const QString& text) = 0;
    // Services pending events once from inside a handler.
    virtual void processEvents() = 0;
    // Around a blocking pause: busy brings the screen up to date with what the handler has
    // changed so far (a dialog it hid is gone) without handling any input or received bytes,
    // then shows the busy cursor over the console's windows; not busy takes the cursor back.
    virtual void setBusy(bool busy) = 0;
    // Closes every modal window as its cancel button (Esc) would, the topmost first; a window
    // without a usable one stays. Message boxes, the prompt and the file picker stay for the
    // operator to answer.
    virtual void cancelModalWindows() = 0;
    // Runs `then` from the event loop once no message box, prompt, file picker or modal window
    // is open: at its next turn when none is. Nothing runs once the program is ending.
    virtual void whenNothingModal(std::function<void()> then) = 0;
    // Ends the program: the current handler returns and nothing else runs.
    virtual void quit(int exitCode) = 0;
    virtual bool isQuitting() const = 0;
    virtual QDateTime currentDateTime() const = 0;
    // Time since a fixed point, never set back: for schedules that must not drift.
    virtual Millis monotonicTime() const = 0;
};

}  // namespace kcon::ui
