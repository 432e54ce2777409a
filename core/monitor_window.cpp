/*
 * Shows the link monitor's recorded rows in a tool window as a filtered, pausable table, and
 * copies or saves them. The constructor attaches the monitor to the link and hooks the menu item,
 * so recording goes on whether or not the window exists. open builds the window when there is none
 * and starts a timer whose ticks call refresh. The table holds no rows itself: m_shown keeps the
 * numbers of the rows that pass the filter, and the table asks cell and tip for text, which map a
 * shown index back into the monitor's ring through rowAt. m_lastSeen marks how far refresh has
 * looked, so each tick filters only rows made since then, and close drops the window and resets
 * this state while the monitor keeps recording.
 */
#include "core/monitor_window.h"

#include "core/main_window.h"
#include "core/monitor_files.h"
#include "core/monitor_texts.h"
#include "core/serial_link.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "ui/toolkit.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

namespace kcon::core {

namespace {

namespace mt = monitor_texts;

// The table is brought up to date this often, never per byte.
constexpr ui::Millis kRefresh{100};
// A cell shows this many bytes of a long read; copies and files hold them all.
constexpr qsizetype kCellBytes = 48;
// The wall-clock form of a row's epoch time, used only in the row's tooltip; the time column shows
// the row's millisecond count instead.
const QString kTimeOfDayFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// cell switches on these values as column indices, so their order must follow the headers set from
// mt::kColumns.
enum Column { kTime, kGap, kDirection, kDtr, kRts, kHex, kPrintable, kMeaning };
// The meaning takes the rest: a set frame's meaning in English fits beside these at the width
// the window opens with.
constexpr std::array<int, 7> kColumnWidths = {70, 60, 80, 40, 40, 300, 130};

// The kind list's items, in order.
enum KindItem {
    // These values are the combo's item indices: build adds the kind items in exactly this order,
    // and filter compares indexOf's answer against them.
    kAllKindsItem,
    kCommandsAndRepliesItem,
    kCommandsItem,
    kRepliesItem,
    kDataItem,
    kLineItem
};
// The direction list's items, in order.
enum DirectionItem { kBothItem, kToModuleItem, kFromModuleItem };

// Finds the selected item by comparing texts. With no match or no items it answers 0, which is the
// "all" item of either list, so the filter then lets everything through.
int indexOf(const ui::ComboBox& combo) {
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i) == combo.text()) {
            return i;
        }
    }
    return 0;
}

QString bit(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// Runs once; the menu action and the timer are made here, not in build, so reopening the window
// reuses them.
MonitorWindow::MonitorWindow(MainWindow& main, SerialLink& link, ui::Toolkit& toolkit,
                             const WorkFiles& files)
    : m_main(main), m_link(link), m_toolkit(toolkit), m_files(files), m_monitor(toolkit) {
    main.dataMenu->addAction("linkMonitor", mt::kMenuItem).onTriggered([this] { open(); });
    Timer1 = toolkit.createTimer("monitor.Timer1");
    Timer1->setInterval(kRefresh);
    Timer1->onTick([this] { refresh(); });
    // Before the first port opens: the window, whenever it is opened, has the whole
    // connection, the status pass that follows the opening first.
    m_monitor.attach(link);
}

// The monitor is detached from the link before the members are destroyed.
MonitorWindow::~MonitorWindow() {
    m_monitor.detach();
}

// False whenever no window exists, which is the whole time from close to the next open.
bool MonitorWindow::isShown() const {
    return m_window && m_window->isShown();
}

// Called again while open, it only restarts the timer, shows the window and refreshes; build runs
// only after close has dropped the window.
void MonitorWindow::open() {
    if (!m_window) {
        build();
    }
    Timer1->start();
    m_window->show();
    // Fills the table at once instead of waiting for the first tick.
    refresh();
}

// The monitor goes on recording; the window and everything it held for the table go, so the
// memory of a long table comes back. The table is emptied in one reset first: an assistive
// technology's view of it (one object per cell it has been asked about) is then dropped at
// once, not row by row as the widgets go.
void MonitorWindow::close() {
    // Stopped before the early return, so a close with no window still halts the ticks.
    Timer1->stop();
    if (!m_window) {
        return;
    }
    // Resetting m_lastSeen to 0 makes the next window's first refresh filter every row still in
    // the ring.
    m_shown = {};
    m_lastSeen = 0;
    m_paused = false;
    Table1->resetRows(0);
    m_window->hide();
    // These point into the window's content, so they are nulled before the window is reset.
    Combo1 = Combo2 = nullptr;
    Text1 = nullptr;
    Table1 = nullptr;
    Label1 = nullptr;
    Command1 = Command2 = Command3 = Command4 = Command5 = nullptr;
    m_window.reset();
}

void MonitorWindow::build() {
    m_window = m_toolkit.createWindow("monitor", ui::WindowKind::Tool, &m_main.window());
    m_window->setCaption(mt::kCaption);
    ui::Container& content = m_window->content();

    ui::Container& choices = content.addContainer(ui::Direction::Row);
    choices.addLabel("Label2", mt::kDirectionCaption);
    Combo1 = &choices.addComboBox("Combo1");
    // Items go in DirectionItem order, because filter reads the choice by index.
    for (const Text& item : {mt::kAllDirections, mt::kToModule, mt::kFromModule}) {
        Combo1->addItem(item);
    }
    // With no editing, the text can only be one of the items, which is what indexOf relies on.
    Combo1->setEditable(false);
    Combo1->setText(mt::kAllDirections);
    choices.addLabel("Label3", mt::kKindCaption);
    Combo2 = &choices.addComboBox("Combo2");
    for (const Text& item : {mt::kAllKinds, mt::kCommandsAndReplies, mt::kKindCommand,
                             mt::kKindReply, mt::kKindData, mt::kLineEvents}) {
        Combo2->addItem(item);
    }
    Combo2->setEditable(false);
    Combo2->setText(mt::kAllKinds);
    choices.addLabel("Label4", mt::kSearch);
    Text1 = &choices.addTextBox("Text1", false);
    Text1->setMinimumWidth(220);
    choices.addStretch();
    // The byte limit is shown in whole mebibytes by integer division; e.g. 8388608 bytes shows as
    // 8.
    content.addLabel("Label5", mt::kRecordingNote.arg(m_monitor.limits().rows)
                                   .arg(m_monitor.limits().bytes / (1024 * 1024)));
    // Any change of direction, kind or search rebuilds the shown list at once, not on the next
    // tick.
    Combo1->onChanged([this] { refilter(); });
    Combo2->onChanged([this] { refilter(); });
    Text1->onChanged([this] { refilter(); });

    Table1 = &content.addTable("Table1");
    Table1->setColumns({mt::kColumns.begin(), mt::kColumns.end()});
    // There are seven widths for eight columns; the meaning column keeps the table's own width.
    for (std::size_t column = 0; column < kColumnWidths.size(); ++column) {
        Table1->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
    }
    // A monospace font keeps the hex bytes of successive rows lined up.
    Table1->setFont({QStringLiteral("monospace"), 0, false, false});
    // The table pulls text on demand: cell for each cell it asks about and tip for a row's
    // tooltip, so no text is stored per row.
    Table1->setSource([this](int row, int column) { return cell(row, column); },
                      [this](int row) { return tip(row); });

    ui::Container& buttons = content.addContainer(ui::Direction::Row);
    Label1 = &buttons.addLabel("Label1", QString());
    buttons.addStretch();
    Command1 = &buttons.addButton("Command1", mt::kPause);
    Command2 = &buttons.addButton("Command2", mt::kClear);
    Command3 = &buttons.addButton("Command3", mt::kCopy);
    Command4 = &buttons.addButton("Command4", mt::kSave);
    Command5 = &buttons.addButton("Command5", mt::kClose);
    Command1->onClicked([this] { togglePause(); });
    Command2->onClicked([this] { clear(); });
    Command3->onClicked([this] { copySelection(); });
    Command4->onClicked([this] { save(); });
    Command5->onClicked([this] { close(); });
    // The close button is also the window's cancel button, and closing from the window frame goes
    // through close() as well.
    m_window->setCancelButton(*Command5);
    m_window->onClose([this] { close(); });
}

// Worked example: direction item 1 (to module) gives toModule true and fromModule false; kind item
// 1 gives commands and replies but neither data nor line events.
RowFilter MonitorWindow::filter() const {
    RowFilter filter;
    const int direction = indexOf(*Combo1);
    filter.toModule = direction != kFromModuleItem;
    filter.fromModule = direction != kToModuleItem;
    const int kind = indexOf(*Combo2);
    filter.commands =
        kind == kAllKindsItem || kind == kCommandsAndRepliesItem || kind == kCommandsItem;
    filter.replies =
        kind == kAllKindsItem || kind == kCommandsAndRepliesItem || kind == kRepliesItem;
    filter.data = kind == kAllKindsItem || kind == kDataItem;
    filter.lineEvents = kind == kAllKindsItem || kind == kLineItem;
    filter.search = Text1->text();
    return filter;
}

void MonitorWindow::refresh() {
    // Flushed first, so the ring holds the rows up to this tick before the table looks at it.
    m_monitor.flush();
    if (!m_window) {
        return;
    }
    // While paused, m_lastSeen stands still, so the rows recorded meanwhile are filtered at the
    // first refresh after the resume.
    if (!m_paused) {
        const auto& rows = m_monitor.rows();
        // Rows pushed out of the ring leave the table's front.
        int dropped = 0;
        // With an empty ring, oldest is one past the last row made, so every shown number counts
        // as pushed out; e.g. 500 rows made and none left gives 501.
        const std::uint64_t oldest = rows.empty() ? m_monitor.rowsMade() + 1 : rows.front().number;
        // Shown numbers ascend, so trimming from the front until a number reaches oldest removes
        // exactly the rows the ring has dropped.
        while (!m_shown.empty() && m_shown.front() < oldest) {
            m_shown.pop_front();
            ++dropped;
        }
        const RowFilter current = filter();
        const std::uint64_t newest = m_monitor.rowsMade();
        if (newest > m_lastSeen && !rows.empty()) {
            // Starts after the last row looked at, or at the ring's oldest if rows made since then
            // were already pushed out; e.g. m_lastSeen 90, oldest 120 and newest 150 filter rows
            // 120 to 150.
            const std::uint64_t first = std::max(m_lastSeen + 1, oldest);
            for (std::uint64_t number = first; number <= newest; ++number) {
                // Ring numbers run without a gap, so number - oldest is the row's index in the
                // ring.
                if (rowMatches(rows[number - oldest], current)) {
                    m_shown.push_back(number);
                }
            }
        }
        // Advanced even when no row matched, so each row is filtered once here; only refilter
        // looks at it again.
        m_lastSeen = newest;
        // The table is told the new count and how many rows left its front; a tick that changed
        // neither skips the call.
        if (dropped > 0 || static_cast<int>(m_shown.size()) != Table1->rowCount()) {
            Table1->rowsChanged(static_cast<int>(m_shown.size()), dropped);
        }
    }
    showCounts();
}

// Takes only rows up to m_lastSeen, so while paused a new filter shows none of the rows the pause
// holds back; the first refresh after the resume adds them.
void MonitorWindow::refilter() {
    m_shown.clear();
    const RowFilter current = filter();
    for (const MonitorRow& row : m_monitor.rows()) {
        if (row.number <= m_lastSeen && rowMatches(row, current)) {
            m_shown.push_back(row.number);
        }
    }
    // A full reset, since a new filter can change the shown set anywhere, not just at its ends.
    Table1->resetRows(static_cast<int>(m_shown.size()));
    showCounts();
}

void MonitorWindow::showCounts() {
    // Three counts: rows in the ring, rows shown and rows the monitor has dropped.
    QString text =
        mt::kRowCount.arg(m_monitor.rows().size()).arg(m_shown.size()).arg(m_monitor.droppedRows());
    if (m_paused) {
        text += mt::kPaused;
    }
    Label1->setText(text);
}

// Maps a shown index to the ring by row number; e.g. ring front 1000 and shown number 1003 give
// rows[3]. The answer is null for an index out of range, which the table may ask about between
// ticks.
const MonitorRow* MonitorWindow::rowAt(int shownIndex) const {
    const auto& rows = m_monitor.rows();
    if (shownIndex < 0 || static_cast<std::size_t>(shownIndex) >= m_shown.size() || rows.empty()) {
        return nullptr;
    }
    const std::uint64_t number = m_shown[static_cast<std::size_t>(shownIndex)];
    if (number < rows.front().number || number > rows.back().number) {
        return nullptr;  // pushed out since the table last looked
    }
    return &rows[number - rows.front().number];
}

QString MonitorWindow::cell(int shownIndex, int column) const {
    const MonitorRow* row = rowAt(shownIndex);
    // An empty cell for a row that has left the ring.
    if (row == nullptr) {
        return {};
    }
    switch (column) {
        case kTime:
            return QString::number(row->millis);
        case kGap:
            // Measured from the previous shown row, so the same row can show a different gap under
            // another filter.
            return QStringLiteral("+%1").arg(shownGap(shownIndex));
        case kDirection:
            return directionText(row->direction);
        case kDtr:
            return bit(row->dtr);
        case kRts:
            return bit(row->rts);
        case kHex:
            return hexText(row->bytes, kCellBytes);
        case kPrintable:
            return printableText(row->bytes, kCellBytes);
        case kMeaning:
            return row->meaning;
        default:
            return {};
    }
}

// e.g. shown rows at 1200 and 1450 ms give +250 for the second. The first shown row, or a row
// whose shown predecessor has left the ring, falls back to its recorded gapMillis.
qint64 MonitorWindow::shownGap(int shownIndex) const {
    const MonitorRow* row = rowAt(shownIndex);
    if (row == nullptr) {
        return 0;
    }
    const MonitorRow* before = rowAt(shownIndex - 1);
    return before != nullptr ? row->millis - before->millis : row->gapMillis;
}

QString MonitorWindow::tip(int shownIndex) const {
    const MonitorRow* row = rowAt(shownIndex);
    if (row == nullptr) {
        return {};
    }
    return mt::kTimeOfDayTip.arg(
        QDateTime::fromMSecsSinceEpoch(row->epochMillis).toString(kTimeOfDayFormat));
}

// Rows already pushed out are skipped, so the result can be shorter than m_shown.
std::vector<const MonitorRow*> MonitorWindow::shownRows() const {
    std::vector<const MonitorRow*> rows;
    rows.reserve(m_shown.size());
    for (int i = 0; i < static_cast<int>(m_shown.size()); ++i) {
        if (const MonitorRow* row = rowAt(i)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Paused, the table stands still; the monitor goes on recording, so nothing is lost and the
// rows of the pause come in at the resume.
void MonitorWindow::togglePause() {
    // Refreshes on both changes: on resume it brings in the held rows at once, and on pause it
    // only rewrites the counts with the paused note.
    m_paused = !m_paused;
    Command1->setText(m_paused ? mt::kResume : mt::kPause);
    refresh();
}

void MonitorWindow::clear() {
    m_monitor.clear();
    m_shown.clear();
    // Read after the monitor is cleared, so the next refresh starts with the rows made after the
    // clear.
    m_lastSeen = m_monitor.rowsMade();
    Table1->resetRows(0);
    showCounts();
}

void MonitorWindow::copySelection() {
    QStringList lines;
    // Selected indices are shown indices, resolved through rowAt, so rows gone from the ring are
    // left out.
    for (const int index : Table1->selectedRows()) {
        if (const MonitorRow* row = rowAt(index)) {
            lines << rowText(*row);
        }
    }
    if (!lines.isEmpty()) {
        // Each line ends in CR LF, the last one included; the clipboard is left alone when no
        // selected row is still in the ring.
        m_toolkit.setClipboardText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

void MonitorWindow::save() {
    m_monitor.flush();
    // The kinds in MonitorFileFormat's order.
    const std::vector<ui::FileType> types = {{mt::kPcapngFiles, QStringLiteral("pcapng")},
                                             {mt::kCsvFiles, QStringLiteral("csv")},
                                             {mt::kTextFiles, QStringLiteral("txt")}};
    const auto choice =
        m_toolkit.saveFileNameAs(mt::kSaveTitle, m_files.directory(), mt::kSuggestedName, types);
    // Returns as well when the window has gone meanwhile, since m_shown was emptied with it.
    if (!choice || choice->path.isEmpty() || !m_window) {
        return;
    }
    // The type index follows the order of types; an index past the last is taken as text, e.g. 5
    // becomes 2.
    const auto format = static_cast<MonitorFileFormat>(std::min<std::size_t>(choice->type, 2));
    // The file's gaps are the table's: between the rows saved.
    std::vector<MonitorRow> saved;
    saved.reserve(m_shown.size());
    for (int i = 0; i < static_cast<int>(m_shown.size()); ++i) {
        if (const MonitorRow* row = rowAt(i)) {
            saved.push_back(*row);
            saved.back().gapMillis = shownGap(i);
        }
    }
    // These pointers point into saved, which lives until the end of save, past the write.
    std::vector<const MonitorRow*> rows;
    rows.reserve(saved.size());
    for (const MonitorRow& row : saved) {
        rows.push_back(&row);
    }
    const QString path = choice->path;
    const QString reason = saveMonitorRows(path, format, rows, m_link.deviceFor(m_link.commPort()));
    // A non-empty reason means the write failed; the path is shown with the platform's separators.
    if (!reason.isEmpty()) {
        m_toolkit.messageBox(mt::kSaveFailed.arg(QDir::toNativeSeparators(path), reason),
                             texts::kTitleWarning, ui::MessageIcon::Warning);
        return;
    }
    if (Label1 != nullptr) {
        // This stays only until the next tick, when refresh puts the counts back in the label.
        Label1->setText(mt::kSaved.arg(rows.size()).arg(QDir::toNativeSeparators(path)));
    }
}

}  // namespace kcon::core
