#pragma once

// The link statistics as the operator sees them: the progress of the run, the figures as
// copyable text, and a chart of loss and bit error rate over the run. The continuous-send
// window shows them while it sends; the report window keeps the final ones after it has
// closed, and saves them.

#include "datatests/link_statistics.h"
#include "ui/toolkit.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kcon::core {
class SerialLink;
}

namespace kcon::ui {
class Timer;
class Toolkit;
class Window;
class Container;
class TextBox;
class Button;
class Label;
class Chart;
class ComboBox;
struct ChartSeries;
struct ChartAxes;
struct ChartMarker;
}  // namespace kcon::ui

namespace kcon::datatests {

// The figures as lines of text (CR LF between them), the same in the view and on the
// clipboard. Until something has come back the text says so instead of giving 100 % loss; where
// no round trip is certain it says how many blocks were in flight instead of a guess. The loss
// of the last blocks stands beside the whole run's.
QString formatFigures(const LinkFigures& figures, Millis timeout);

// A span of a run: "m:ss", "h:mm:ss" from an hour.
QString runTime(Millis time);
// The progress of a run: blocks sent of those asked for (`planned`; nullopt until stopped),
// the time since 确定 and, while a counted run goes on, the time it has left. `remaining` is
// given while the run goes on (any value for a run until stopped), nullopt once it has ended.
QString progressLine(std::int64_t sent, std::optional<std::int64_t> planned, Millis elapsed,
                     std::optional<Millis> remaining);

// What a chart shows of stretches of a history: the loss line on an axis scaled to the
// largest loss drawn (a few percent fill it), the bit error rate on a log axis over the
// decades drawn with "0" at the bottom for no error at all, each axis with its values. At
// most `maxPoints` points: neighbouring stretches taken together when there are more, or when
// a point would hold only a block or two.
struct LinkChart {
    std::vector<ui::ChartSeries> series;
    ui::ChartAxes axes;
    std::vector<ui::ChartMarker> markers;
    QString leftText;  // under the ends of the time axis
    QString rightText;
};
LinkChart chartLines(const std::vector<LinkInterval>& stretches, std::size_t maxPoints);

// The run's chart. While it goes on (`ended` false) the time axis ends now and its values say
// how long ago; once it has ended the axis ends with the run and its values are times from
// its first block. `span` zooms to the last part of the run (zero: the whole run); markers
// within it are drawn where they were made.
struct RunChart {
    std::deque<LinkInterval> history;
    Millis stretch{1000};
    Millis first{0};  // the first block
    Millis end{0};    // now, or the run's end
    bool ended = false;
    std::vector<LinkMarker> markers;
};
LinkChart runChart(const RunChart& run, Millis span, std::size_t maxPoints);
// The text under the left end of the time axis of a history that ends now: how long ago it
// begins.
QString chartStartText(Millis span);

// What a run of the continuous send was, for its progress line, the copy's header and the
// saved results.
struct LinkRun {
    QString header;                       // lines, CR LF between them
    std::optional<std::int64_t> planned;  // 发射次数; nullopt: until stopped
    Millis start{0};                      // 确定, on the monotonic clock
    QDateTime startedAt;                  // 确定, the time of day
    std::optional<Millis> end;            // when the sending ended
    QString directory;                    // where the saved results are offered
};

class LinkStatisticsView {
public:
    // Adds a group with the progress line, the figures box, the chart and the copy button to
    // `container`; `runs` adds the chart's span choice (a run's chart; not the receive
    // statistics, whose chart is always the run so far).
    LinkStatisticsView(ui::Toolkit& toolkit, ui::Container& container,
                       const QString& caption = QString(), bool runs = false);

    // A run's figures and chart, `now` on the monotonic clock.
    void show(const LinkStatistics& statistics, Millis now, bool ended);
    // Figures of any kind, and the history of stretches `stretch` long behind the chart, which
    // ends now.
    void show(const QString& figures, const std::deque<LinkInterval>& history, Millis stretch);
    // The line above the figures; hidden while empty.
    void setProgress(const QString& line);
    // Lines put before the figures on the clipboard, so that a pasted result says what it
    // measured.
    void setCopyHeader(std::function<QString()> header) { m_header = std::move(header); }
    // What 复制统计 copies: the header, the progress line and the figures, CR LF between lines.
    QString copyText() const;

    ui::Label* Label12 = nullptr;      // the progress line
    ui::TextBox* Text4 = nullptr;      // the figures, read-only, selectable
    ui::Button* Command4 = nullptr;    // 复制统计: the figures to the clipboard
    ui::Chart* Chart1 = nullptr;       // loss and bit error rate over the run
    ui::ComboBox* Combo3 = nullptr;    // the chart's span: the whole run or its last minutes
    ui::Container* buttons = nullptr;  // the row of Command4, for the owner's buttons

    // The chart's points at most: a few pixels each at the chart's width.
    static constexpr std::size_t kChartPoints = 60;

private:
    void drawRun();

    ui::Toolkit& m_toolkit;
    std::function<QString()> m_header;
    std::optional<RunChart> m_run;  // the last run shown, drawn again at a new span
};

// How a run's sending ended before its count, for the report.
struct StoppedEarly {
    std::int64_t sent = 0;
    std::int64_t planned = 0;
};

// The final figures of a run whose blocks came back, in a window of their own that stays
// until the operator closes it: the continuous-send window closes itself when it has sent.
// Blocks still on their way when the sending ended are waited for, up to their time-out; the
// window shows itself once anything has come back, so a run whose echoes are all still on
// their way at its end gets its report, and a run without a loopback none.
class LinkReport {
public:
    LinkReport(ui::Toolkit& toolkit, core::SerialLink& link, ui::Window* parent,
               std::shared_ptr<LinkStatistics> statistics, LinkRun run = {},
               std::optional<StoppedEarly> stoppedEarly = std::nullopt);
    ~LinkReport();
    LinkReport(const LinkReport&) = delete;
    LinkReport& operator=(const LinkReport&) = delete;

    ui::Window& window() { return *m_window; }
    // The window shows itself from now on, at once if anything came back already.
    void open();
    const LinkStatistics& statistics() const { return *m_statistics; }
    const std::optional<StoppedEarly>& stoppedEarly() const { return m_stoppedEarly; }
    LinkStatisticsView& view() { return *m_view; }
    // The saved report: the copy's text, the markers and the line on a run stopped early.
    QString reportText() const;

    ui::Label* Label1 = nullptr;        // says the sending was stopped before its count
    ui::Button* Command6 = nullptr;     // 保存结果……: the report and the per-block series
    std::unique_ptr<ui::Timer> Timer1;  // the figures brought up to date until all are known

private:
    void Timer1_Timer();
    void stopWatching();
    void showOnceAnythingBack();
    void Command6_Click();

    ui::Toolkit& m_toolkit;
    core::SerialLink& m_link;
    std::shared_ptr<LinkStatistics> m_statistics;
    LinkRun m_run;
    std::optional<StoppedEarly> m_stoppedEarly;
    std::unique_ptr<ui::Window> m_window;
    std::unique_ptr<LinkStatisticsView> m_view;
    int m_tapId = 0;
    bool m_opened = false;
    bool m_shown = false;
};

}  // namespace kcon::datatests
