#pragma once

// The link statistics as the operator sees them: the figures as copyable text, and a chart of
// loss and bit error rate over the last minutes. The continuous-send window shows them while it
// sends; the report window keeps the final ones after it has closed.

#include "datatests/link_statistics.h"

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
struct ChartSeries;
}  // namespace kcon::ui

namespace kcon::datatests {

// The figures as lines of text (CR LF between them), the same in the view and on the
// clipboard. Until something has come back the text says so instead of giving 100 % loss; where
// no round trip is certain it says how many blocks were in flight instead of a guess.
QString formatFigures(const LinkFigures& figures, Millis timeout);

// The chart's lines from the history: the loss share, and the bit error rate on a log scale
// from 1e-6 (bottom) to 1 (top); a stretch with no block resolved leaves a gap. The time axis
// is the run so far, oldest at the left: at most `maxPoints` points, neighbouring stretches
// taken together when there are more.
std::vector<ui::ChartSeries> chartSeries(const std::deque<LinkInterval>& history,
                                         std::size_t maxPoints);
// The text under the left end of the time axis: how long ago the history begins.
QString chartStartText(Millis span);

class LinkStatisticsView {
public:
    // Adds a group with the figures box, the copy button and the chart to `container`.
    LinkStatisticsView(ui::Toolkit& toolkit, ui::Container& container,
                       const QString& caption = QString());

    void show(const LinkStatistics& statistics);
    // Figures of any kind, and the history of stretches `stretch` long behind the chart.
    void show(const QString& figures, const std::deque<LinkInterval>& history, Millis stretch);
    // Lines put before the figures on the clipboard, so that a pasted result says what it
    // measured.
    void setCopyHeader(std::function<QString()> header) { m_header = std::move(header); }

    ui::TextBox* Text4 = nullptr;    // the figures, read-only, selectable
    ui::Button* Command4 = nullptr;  // 复制统计: the figures to the clipboard
    ui::Chart* Chart1 = nullptr;     // loss and bit error rate over the last minutes

    // The chart's points at most: a few pixels each at the chart's width.
    static constexpr std::size_t kChartPoints = 60;

private:
    ui::Toolkit& m_toolkit;
    std::function<QString()> m_header;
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
               std::unique_ptr<LinkStatistics> statistics,
               std::optional<StoppedEarly> stoppedEarly = std::nullopt);
    ~LinkReport();
    LinkReport(const LinkReport&) = delete;
    LinkReport& operator=(const LinkReport&) = delete;

    ui::Window& window() { return *m_window; }
    // The window shows itself from now on, at once if anything came back already.
    void open();
    const LinkStatistics& statistics() const { return *m_statistics; }
    const std::optional<StoppedEarly>& stoppedEarly() const { return m_stoppedEarly; }

    ui::Label* Label1 = nullptr;        // says the sending was stopped before its count
    std::unique_ptr<ui::Timer> Timer1;  // the figures brought up to date until all are known

private:
    void Timer1_Timer();
    void stopWatching();
    void showOnceAnythingBack();

    ui::Toolkit& m_toolkit;
    core::SerialLink& m_link;
    std::unique_ptr<LinkStatistics> m_statistics;
    std::optional<StoppedEarly> m_stoppedEarly;
    std::unique_ptr<ui::Window> m_window;
    std::unique_ptr<LinkStatisticsView> m_view;
    int m_tapId = 0;
    bool m_opened = false;
    bool m_shown = false;
};

}  // namespace kcon::datatests
