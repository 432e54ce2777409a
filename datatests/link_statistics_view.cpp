/*
 * Turns link statistics into text and charts and puts them on screen. formatFigures writes the
 * figures as CRLF lines, and chartLines folds history stretches into points, producing a loss
 * series and a logarithmic bit error series with axis labels. runChart cuts the stretches to a
 * span and adds time ticks and markers on top. LinkStatisticsView holds a progress label, a
 * figures box, a chart and buttons; show stores a RunChart so that drawRun can redraw it when the
 * span changes. LinkReport is a dialog that goes on feeding received bytes into the shared
 * statistics and refreshing them on a timer until no returns are awaited, and it can save the
 * report and a per-block CSV.
 */
#include "datatests/link_statistics_view.h"

#include "core/serial_link.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "datatests/block_series.h"
#include "datatests/continuous_send_texts.h"
#include "ui/toolkit.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace kcon::datatests {

namespace {

namespace t = continuous_texts;

constexpr int kFiguresWidth = 380;
// How often the report's timer advances the statistics and redraws while returns are still
// awaited.
constexpr ui::Millis kReportRefresh{250};
// A point of the chart stands for at least this many blocks, where the run has them.
constexpr std::int64_t kBlocksPerPoint = 5;
// Up to two minutes the axis counts seconds, beyond it minutes.
constexpr std::int64_t kChartSecondsUpTo = 120;
// The loss axis ends at the first of these at or above the largest loss drawn.
constexpr std::array<double, 7> kLossTops = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0};
// The bit error rate axis: at least this many decades, none above 1, none below 1e-12.
constexpr int kBerDecades = 3;
constexpr int kLowestBerDecade = -12;
// Beyond this many decades only every other one is written.
constexpr int kBerDecadesWritten = 6;
// The time axis's values: at most this many, a step from the list.
constexpr int kTimeTicks = 6;
constexpr std::array<std::int64_t, 14> kTimeSteps = {1,   2,   5,   10,   15,   30,  60, 120,
                                                     300, 600, 900, 1800, 3600, 7200};  // seconds
// The chart's spans after the whole run: its last minutes.
constexpr std::array<int, 3> kSpanMinutes = {1, 5, 15};

// An absent figure reads as the no-figure text, not as zero.
QString millis(const std::optional<Millis>& value) {
    return value ? t::kMilliseconds.arg(value->count()) : t::kNoFigure;
}

// Given as a percentage with two decimals, so a share of 0.0123 becomes "1.23%".
QString percent(std::optional<double> share) {
    return share ? QStringLiteral("%1%").arg(*share * 100, 0, 'f', 2) : t::kNoFigure;
}

// Maps each decimal digit of the absolute value through the digits string by its digit value,
// after a superscript minus for negatives; -12 becomes "⁻¹²".
QString superscript(int number) {
    static const QString digits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString text = number < 0 ? QStringLiteral("⁻") : QString();
    for (const QChar c : QString::number(std::abs(number))) {
        text += digits[c.digitValue()];
    }
    return text;
}

// No figure, rather than zero, when nothing in the point was resolved, so the chart leaves a gap
// there.
std::optional<double> lossOf(const LinkInterval& point) {
    if (point.resolved == 0) {
        return std::nullopt;
    }
    return double(point.lost) / double(point.resolved);
}

// No figure when no bits were compared, which is different from a rate of zero.
std::optional<double> berOf(const LinkInterval& point) {
    if (point.bitsCompared == 0) {
        return std::nullopt;
    }
    return double(point.bitErrors) / double(point.bitsCompared);
}

// "M3" on its own, or "M3 " followed by the note when there is one.
QString markerText(const LinkMarker& marker) {
    const QString name = QStringLiteral("M%1").arg(marker.number);
    return marker.note.isEmpty() ? name : name + QLatin1Char(' ') + marker.note;
}

}  // namespace

// Three stages: nothing sent, sent but no byte back (which names the timeout), then the full set
// of lines.
QString formatFigures(const LinkFigures& f, Millis timeout) {
    if (f.sent == 0) {
        return t::kNothingSentYet;
    }
    if (f.bytesBack == 0) {
        return t::kNothingBack.arg(f.sent).arg(timeout.count());
    }
    const auto ber = f.bitErrorRate();
    QString lost = t::kLostLine.arg(f.lost).arg(percent(f.lossRate()));
    // The recent loss is only added once some blocks in the recent window have been resolved.
    if (f.recentResolved > 0) {
        lost += t::kRecentLoss.arg(f.recentResolved).arg(percent(f.recentLossRate()));
    }
    // While the round trip is unknown its line shows the count in flight instead of the three
    // times.
    QStringList lines = {
        t::kSentLine.arg(f.sent),
        t::kIntactLine.arg(f.intact),
        lost,
        t::kDamagedLine.arg(f.damaged),
        t::kOutstandingLine.arg(f.outstanding),
        t::kBitErrorLine.arg(f.bitErrors)
            .arg(f.bitsCompared)
            .arg(ber ? QString::number(*ber, 'e', 2) : t::kNoFigure),
        f.rttUnknown() ? t::kRttUnknownLine.arg(f.inFlight)
                       : t::kRttLine.arg(millis(f.rttLast), millis(f.rttMedian), millis(f.rttP99)),
        t::kUnmatchedLine.arg(f.unmatched),
        t::kTimeoutLine.arg(timeout.count()),
    };
    // Joined with CRLF; the copy button and the saved file turn these into LF.
    return lines.join(QStringLiteral("\r\n"));
}

// Negative times count as zero and are cut to whole seconds: 65000 ms gives "1:05" and 3725000 ms
// gives "1:02:05".
QString runTime(Millis time) {
    const std::int64_t seconds = std::max<std::int64_t>(time.count(), 0) / 1000;
    const QChar zero(u'0');
    if (seconds >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, zero)
            .arg(seconds % 60, 2, 10, zero);
    }
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}

// No remaining time means the run has ended. A planned count picks the counted wording over the
// endless one.
QString progressLine(std::int64_t sent, std::optional<std::int64_t> planned, Millis elapsed,
                     std::optional<Millis> remaining) {
    if (!remaining) {
        return planned ? t::kProgressCountedEnded.arg(sent).arg(*planned).arg(runTime(elapsed))
                       : t::kProgressEndlessEnded.arg(sent).arg(runTime(elapsed));
    }
    if (!planned) {
        return t::kProgressEndless.arg(sent).arg(runTime(elapsed));
    }
    // Rounded up: a run with half a second left has not ended.
    const Millis left{(std::max<std::int64_t>(remaining->count(), 0) + 999) / 1000 * 1000};
    // For example, 1500 ms remaining is rounded to 2000 ms and shown as "0:02".
    return t::kProgressCounted.arg(sent).arg(*planned).arg(runTime(elapsed), runTime(left));
}

LinkChart chartLines(const std::vector<LinkInterval>& history, std::size_t maxPoints) {
    // Enough stretches to a point that it holds a few blocks: a share of one or two blocks
    // would only jump between 0 and 100 %.
    std::int64_t resolved = 0;
    for (const LinkInterval& stretch : history) {
        resolved += stretch.resolved;
    }
    const auto stretches = std::int64_t(history.size());
    // The stretches a point needs to hold about kBlocksPerPoint blocks on average: 100 stretches
    // with 50 resolved give (500 + 49) / 50 = 10.
    const std::int64_t forBlocks =
        resolved == 0 ? 1 : (kBlocksPerPoint * stretches + resolved - 1) / resolved;
    // The stretches a point needs so that no more than maxPoints points are made, rounded up; a
    // maxPoints of 0 is treated as 1.
    const std::int64_t forWidth = (stretches + std::int64_t(maxPoints) - 1) /
                                  std::max<std::int64_t>(std::int64_t(maxPoints), 1);
    // The larger of the two wins, kept between 1 and the number of stretches, so there is always
    // at least one point.
    const auto perPoint = std::size_t(std::clamp<std::int64_t>(
        std::max(forBlocks, forWidth), 1, std::max<std::int64_t>(stretches, 1)));
    std::vector<LinkInterval> points;
    // The last point may hold fewer stretches than the others.
    for (std::size_t first = 0; first < history.size(); first += perPoint) {
        LinkInterval point;
        for (std::size_t i = first; i < std::min(first + perPoint, history.size()); ++i) {
            point.resolved += history[i].resolved;
            point.lost += history[i].lost;
            point.bitErrors += history[i].bitErrors;
            point.bitsCompared += history[i].bitsCompared;
        }
        points.push_back(point);
    }

    // The scales, from what is drawn.
    double lossTop = kLossTops.front();
    std::optional<double> lowestBer;
    std::optional<double> highestBer;
    // The loss top climbs the list until it covers the largest loss: a loss of 0.07 steps from
    // 0.01 through 0.02 and 0.05 to 0.1. It never goes above 1.0.
    for (const LinkInterval& point : points) {
        if (const auto loss = lossOf(point)) {
            while (lossTop < *loss && lossTop < kLossTops.back()) {
                lossTop = *std::upper_bound(kLossTops.begin(), kLossTops.end(), lossTop);
            }
        }
        // Only nonzero rates set the decade range; a zero rate is drawn in its own row below.
        if (const auto ber = berOf(point); ber && *ber > 0) {
            lowestBer = std::min(lowestBer.value_or(*ber), *ber);
            highestBer = std::max(highestBer.value_or(*ber), *ber);
        }
    }
    // The decade at or above the highest rate, capped at 10⁰. The small epsilon keeps an exact
    // power such as 1e-3 at -3 instead of letting rounding push it up. With no errors at all it
    // defaults to -3.
    const int top = highestBer ? std::min(0, int(std::ceil(std::log10(*highestBer) - 1e-9))) : -3;
    int bottom = lowestBer ? int(std::floor(std::log10(*lowestBer) + 1e-9)) : top - kBerDecades;
    // At least kBerDecades decades below top, and no lower than -12 unless top itself needs that.
    // For example, highest 2e-4 gives top -3, lowest 5e-7 gives bottom -7, and there are 5 rows.
    bottom = std::max(std::min(bottom, top - kBerDecades),
                      std::min(kLowestBerDecade, top - kBerDecades));
    // Decades from `bottom` to `top` above a row of their own at the bottom for no error.
    const double rows = double(top - bottom + 1);
    // 10^bottom maps to 1/rows and 10^top to 1. With bottom -7 and 5 rows, a rate of 1e-5 sits at
    // (−5 + 7 + 1) / 5 = 0.6.
    const auto berShare = [&](double rate) {
        return std::clamp((std::log10(rate) - bottom + 1) / rows, 1 / rows, 1.0);
    };

    LinkChart chart;
    ui::ChartSeries loss{t::kLossSeries, ui::colors::red, {}};
    ui::ChartSeries ber{t::kBitErrorSeries, ui::colors::darkBlue, {}};
    for (const LinkInterval& point : points) {
        const auto lossShare = lossOf(point);
        // Losses are divided by the loss top, so the top of the axis is 1.
        loss.points.push_back(lossShare ? std::optional(*lossShare / lossTop) : std::nullopt);
        const auto rate = berOf(point);
        // Zero errors are drawn on the zero row at 0; a point with no bits compared is a gap.
        ber.points.push_back(!rate ? std::nullopt
                                   : std::optional(*rate > 0 ? berShare(*rate) : 0.0));
    }
    chart.series = {loss, ber};
    // The labels 0, half and the top as percentages; with a loss top of 0.05 they read "0%",
    // "2.5%" and "5%".
    for (const double share : {0.0, 0.5, 1.0}) {
        chart.axes.left.push_back(
            {share, QString::number(share * lossTop * 100, 'g', 3) + QLatin1Char('%')});
    }
    chart.axes.right.push_back({0.0, QStringLiteral("0")});
    // With more than kBerDecadesWritten rows, every other decade is labelled, counting down from
    // top.
    const int every = top - bottom + 1 > kBerDecadesWritten ? 2 : 1;
    for (int decade = top; decade >= bottom; decade -= every) {
        chart.axes.right.push_back(
            {(decade - bottom + 1) / rows, QStringLiteral("10") + superscript(decade)});
    }
    return chart;
}

LinkChart runChart(const RunChart& run, Millis span, std::size_t maxPoints) {
    const Millis stretch = std::max(run.stretch, Millis{1});
    // A span of zero means the whole run; otherwise the chart shows the last span before its end,
    // but never from before the first block.
    const Millis from = span > Millis{0} ? std::max(run.first, run.end - span) : run.first;
    // The stretches that overlap [from, end): an ended run's history goes on while the last
    // returns are waited for, but its chart ends with the sending.
    std::vector<LinkInterval> shown;
    for (const LinkInterval& interval : run.history) {
        // When no stretch starts before the end, the first overlapping one is still kept, so the
        // chart is not left empty.
        if (interval.start + stretch > from && (interval.start < run.end || shown.empty())) {
            shown.push_back(interval);
        }
    }
    LinkChart chart = chartLines(shown, maxPoints);
    // With nothing to show, the chart has no time axis or markers.
    if (shown.empty()) {
        return chart;
    }
    // The points share the axis evenly: it runs from the first stretch's start to the last
    // one's end.
    const Millis axisStart = shown.front().start;
    const Millis axisEnd = shown.back().start + stretch;
    const double length = double((axisEnd - axisStart).count());
    const auto shareOf = [&](Millis at) { return double((at - axisStart).count()) / length; };
    // Values from the first block once the run has ended, back from now while it goes on.
    const Millis origin = run.ended ? run.first : run.end;
    // The step is the smallest in the list that fits fewer than kTimeTicks whole steps across the
    // axis: a 300 s axis gives 300/30 = 10 and then 300/60 = 5, so the step is 60 s.
    const std::int64_t seconds = (axisEnd - axisStart).count() / 1000;
    std::int64_t step = kTimeSteps.back();
    for (const std::int64_t candidate : kTimeSteps) {
        if (seconds / candidate < kTimeTicks) {
            step = candidate;
            break;
        }
    }
    const Millis stepTime = std::chrono::seconds(step);
    // For a negative offset, the truncating division already rounds toward the axis start's right.
    // An offset of -130 s with a 60 s step gives n = -2, a tick at -2:00, which is inside the
    // axis.
    const auto firstTick = [&] {
        const Millis offset = axisStart - origin;
        // The first multiple of the step at or after the axis's start.
        const std::int64_t n = offset.count() >= 0
                                   ? (offset.count() + stepTime.count() - 1) / stepTime.count()
                                   : -((-offset.count()) / stepTime.count());
        return origin + n * stepTime;
    }();
    for (Millis at = firstTick; at <= axisEnd; at += stepTime) {
        const Millis value = at - origin;
        // While the run goes on, only the ticks before now are written, each with a leading '-'.
        if (!run.ended && value >= Millis{0}) {
            break;  // now is the right end's text
        }
        chart.axes.time.push_back(
            {shareOf(at), value < Millis{0} ? QLatin1Char('-') + runTime(-value) : runTime(value)});
    }
    if (!run.ended) {
        chart.rightText = t::kChartEnd;
    }
    // Markers outside the shown axis are left out.
    for (const LinkMarker& marker : run.markers) {
        if (marker.at >= axisStart && marker.at <= axisEnd) {
            chart.markers.push_back({shareOf(marker.at), markerText(marker)});
        }
    }
    return chart;
}

// Under two minutes the span is given in seconds; beyond that in minutes, with one decimal unless
// whole: 150 s gives "2.5" and 300 s gives "5".
QString chartStartText(Millis span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    if (seconds < kChartSecondsUpTo) {
        return t::kChartStartSeconds.arg(seconds);
    }
    return t::kChartStart.arg(
        QString::number(double(seconds) / 60, 'f', seconds % 60 == 0 ? 0 : 1));
}

// With runs set, a span combo is added whose first item is the whole run and whose others follow
// kSpanMinutes. The progress label stays hidden until setProgress is given a line.
LinkStatisticsView::LinkStatisticsView(ui::Toolkit& toolkit, ui::Container& container,
                                       const QString& caption, bool runs)
    : m_toolkit(toolkit) {
    ui::Container& group = container.addGroup(caption.isEmpty() ? t::kStatisticsGroup : caption,
                                              ui::Direction::Column);
    Label12 = &group.addLabel("Label12", QString());
    Label12->setVisible(false);
    Text4 = &group.addTextBox("Text4", true);
    Text4->setLocked(true);
    Text4->setMinimumWidth(kFiguresWidth);
    Chart1 = &group.addChart("Chart1");
    buttons = &group.addContainer(ui::Direction::Row);
    if (runs) {
        Combo3 = &buttons->addComboBox("Combo3");
        Combo3->addItem(t::kSpanWhole);
        for (const int minutes : kSpanMinutes) {
            Combo3->addItem(t::kSpanLast.arg(minutes));
        }
        Combo3->setText(t::kSpanWhole);
        // A span change redraws from the stored run, without asking the statistics again.
        Combo3->onChanged([this] { drawRun(); });
    }
    buttons->addStretch();
    Command4 = &buttons->addButton("Command4", t::kCopyStatistics);
    // Line feeds on the clipboard: what the programs it is pasted into on this system expect.
    Command4->onClicked([this] {
        m_toolkit.setClipboardText(
            copyText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
}

// The header, if set, then the progress line if there is one, then the figures, joined with CRLF.
QString LinkStatisticsView::copyText() const {
    QStringList parts;
    if (m_header) {
        parts << m_header();
    }
    if (!Label12->text().isEmpty()) {
        parts << Label12->text();
    }
    parts << Text4->text();
    return parts.join(QStringLiteral("\r\n"));
}

// An empty line hides the label; the text is only set when it changed.
void LinkStatisticsView::setProgress(const QString& line) {
    if (Label12->text() != line) {
        Label12->setText(line);
    }
    Label12->setVisible(!line.isEmpty());
}

// Copies everything the chart needs into m_run, so that drawRun can redraw for another span
// without the statistics.
void LinkStatisticsView::show(const LinkStatistics& statistics, Millis now, bool ended) {
    const QString figures = formatFigures(statistics.figures(), statistics.timeout());
    if (Text4->text() != figures) {
        Text4->setText(figures);
    }
    RunChart run;
    run.history = statistics.history();
    run.stretch = statistics.historyInterval();
    // Until a block has gone out, the run starts at now.
    run.first = statistics.firstSent().value_or(now);
    run.end = now;
    if (ended) {
        // The run ends an interval after its last block, the slot that block had.
        run.end =
            statistics.lastSent() + statistics.sendSpacing().value_or(statistics.historyInterval());
    }
    run.ended = ended;
    run.markers = statistics.markers();
    m_run = std::move(run);
    drawRun();
}

// Finds the span from the combo's text. Index 0, an unmatched text or no combo means the whole
// run; indices 1 to 3 pick from kSpanMinutes.
void LinkStatisticsView::drawRun() {
    if (!m_run) {
        return;
    }
    int index = 0;
    for (int i = 0; Combo3 != nullptr && i < Combo3->count(); ++i) {
        if (Combo3->itemText(i) == Combo3->text()) {
            index = i;
        }
    }
    const Millis span = index > 0 && index <= int(kSpanMinutes.size())
                            ? Millis(std::chrono::minutes(kSpanMinutes[std::size_t(index - 1)]))
                            : Millis{0};
    LinkChart chart = runChart(*m_run, span, kChartPoints);
    Chart1->setSeries(std::move(chart.series));
    Chart1->setAxisTexts(chart.leftText, chart.rightText);
    Chart1->setAxes(std::move(chart.axes));
    Chart1->setMarkers(std::move(chart.markers));
}

// Draws the whole history without time ticks or markers; the axis start is named from the stretch
// length times the stretch count.
void LinkStatisticsView::show(const QString& figures, const std::deque<LinkInterval>& history,
                              Millis stretch) {
    // Rewritten only when it changed, so a selection the operator is making survives.
    if (Text4->text() != figures) {
        Text4->setText(figures);
    }
    LinkChart chart =
        chartLines(std::vector<LinkInterval>(history.begin(), history.end()), kChartPoints);
    Chart1->setSeries(std::move(chart.series));
    // For example, 60 stretches of 2 s make 120 s, which reads as two minutes.
    Chart1->setAxisTexts(chartStartText(stretch * qsizetype(history.size())), t::kChartEnd);
    Chart1->setAxes(std::move(chart.axes));
}

// The statistics are shared with whoever made the report. The view is filled once straight away,
// and only if returns are still awaited is a receive tap added and the timer started.
LinkReport::LinkReport(ui::Toolkit& toolkit, core::SerialLink& link, ui::Window* parent,
                       std::shared_ptr<LinkStatistics> statistics, LinkRun run,
                       std::optional<StoppedEarly> stoppedEarly)
    : m_toolkit(toolkit),
      m_link(link),
      m_statistics(std::move(statistics)),
      m_run(std::move(run)),
      m_stoppedEarly(stoppedEarly),
      m_window(toolkit.createWindow("linkreport", ui::WindowKind::Dialog, parent)) {
    m_window->setCaption(t::kReportCaption);
    if (m_stoppedEarly) {
        Label1 = &m_window->content().addLabel(
            "Label1", t::kStoppedEarly.arg(m_stoppedEarly->sent).arg(m_stoppedEarly->planned));
    }
    // runs is true, so the report's view gets the span combo, and the Save button joins its button
    // row.
    m_view = std::make_unique<LinkStatisticsView>(toolkit, m_window->content(), QString(), true);
    m_view->setCopyHeader([this] { return m_run.header; });
    Command6 = &m_view->buttons->addButton("Command6", t::kSaveResults);
    Command6->onClicked([this] { Command6_Click(); });
    ui::Container& buttons = m_window->content().addContainer(ui::Direction::Row);
    buttons.addStretch();
    ui::Button& close = buttons.addButton("Command1", t::kCloseReport);
    buttons.addStretch();
    // Close, Escape and Enter all just hide the window; the object and its tap stay alive.
    close.onClicked([this] { m_window->hide(); });
    m_window->setDefaultButton(close);
    m_window->setCancelButton(close);
    Timer1 = toolkit.createTimer("linkreport.Timer1");
    Timer1->setInterval(kReportRefresh);
    Timer1->onTick([this] { Timer1_Timer(); });
    Timer1_Timer();
    if (m_statistics->awaitingReturns()) {
        // Each received chunk goes into the statistics stamped with the monotonic clock;
        // stopWatching removes the tap again.
        m_tapId = m_link.addReceiveTap([this](const QByteArray& bytes) {
            m_statistics->bytesReceived(bytes, m_toolkit.monotonicTime());
        });
        Timer1->start();
    }
}

// Stops the timer and removes the tap, whose callback holds this.
LinkReport::~LinkReport() {
    stopWatching();
}

// The run is always shown as ended here. Once the statistics no longer await returns, the timer
// and the tap are dropped, and the last refresh stays on screen.
void LinkReport::Timer1_Timer() {
    const Millis now = m_toolkit.monotonicTime();
    m_statistics->advance(now);
    if (m_run.end) {
        m_view->setProgress(progressLine(m_statistics->figures().sent, m_run.planned,
                                         *m_run.end - m_run.start, std::nullopt));
    }
    m_view->show(*m_statistics, now, true);
    showOnceAnythingBack();
    if (!m_statistics->awaitingReturns()) {
        stopWatching();
    }
}

// The window appears only once open has been called and some byte has come back, whichever of the
// two happens first; m_shown makes that happen once.
void LinkReport::open() {
    m_opened = true;
    showOnceAnythingBack();
}

void LinkReport::showOnceAnythingBack() {
    if (m_opened && !m_shown && m_statistics->figures().bytesBack > 0) {
        m_shown = true;
        m_window->show();
    }
}

// Can be called more than once: a tap id of 0 means there is no tap to remove.
void LinkReport::stopWatching() {
    Timer1->stop();
    if (m_tapId != 0) {
        m_link.removeReceiveTap(m_tapId);
        m_tapId = 0;
    }
}

// The stop note if any, the copied text, then one line per marker with its block, its time since
// the first block and its note, trimmed of surrounding whitespace.
QString LinkReport::reportText() const {
    QStringList lines;
    if (Label1 != nullptr) {
        lines << Label1->text();
    }
    lines << m_view->copyText();
    const Millis first = m_statistics->firstSent().value_or(m_run.start);
    if (!m_statistics->markers().empty()) {
        lines << t::kMarkersCaption;
        for (const LinkMarker& marker : m_statistics->markers()) {
            lines << t::kMarkerLine.arg(marker.number)
                         .arg(marker.block)
                         .arg(runTime(marker.at - first), marker.note)
                         .trimmed();
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The report as the copy gives it, with the markers, and beside it the per-block series in the
// columns kcon-cli's linktest --blocks writes. Both through QSaveFile: an existing file is
// replaced whole or left as it was.
void LinkReport::Command6_Click() {
    // The name suggested is built from the run's start time.
    const QString suggested = QStringLiteral("linktest-%1.txt")
                                  .arg(m_run.startedAt.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const std::optional<QString> chosen =
        m_toolkit.saveFileName(t::kSaveTitle, m_run.directory, suggested,
                               ui::FileType{t::kResultsType, QStringLiteral("txt")});
    // A cancelled or empty choice saves nothing.
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // NAME.txt and NAME.csv; a name chosen as .csv is the series', the report beside it.
    QString base = *chosen;
    // At most one suffix is stripped: "run.CSV" gives report "run.txt" and series "run.csv",
    // "run.txt" keeps its name beside "run.csv", and "run" is saved as "run" beside "run.csv".
    for (const QString& suffix : {QStringLiteral(".txt"), QStringLiteral(".csv")}) {
        if (base.endsWith(suffix, Qt::CaseInsensitive)) {
            base.chop(suffix.size());
            break;
        }
    }
    const QString reportPath = chosen->endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                                   ? base + QStringLiteral(".txt")
                                   : *chosen;
    const QString seriesPath = base + QStringLiteral(".csv");
    // LF line endings and a final newline in the saved file.
    const QString text =
        reportText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + QLatin1Char('\n');
    const Millis first = m_statistics->firstSent().value_or(m_run.start);
    // The wall-clock time of the first block: the start's wall time moved on by the monotonic gap
    // between the run's start and its first send.
    const QDateTime firstSentAt =
        (m_run.startedAt.isValid() ? m_run.startedAt : m_toolkit.currentDateTime())
            .addMSecs((first - m_run.start).count());
    const QByteArray series =
        blockSeriesCsv(m_statistics->blocks(), firstSentAt, m_statistics->markers());
    // The report is written first; on the first failure a warning is shown and nothing after it is
    // written, so a failed report leaves the series unsaved.
    for (const auto& [path, bytes] :
         {std::pair{reportPath, text.toUtf8()}, std::pair{seriesPath, series}}) {
        const QString failed = core::saveFileContents(path, bytes);
        if (!failed.isEmpty()) {
            m_toolkit.messageBox(t::kSaveFailed.arg(path, failed), core::texts::kTitleWarning,
                                 ui::MessageIcon::Warning);
            return;
        }
    }
    m_toolkit.messageBox(t::kSaved.arg(reportPath, seriesPath), core::texts::kTitleHint,
                         ui::MessageIcon::Information);
}

}  // namespace kcon::datatests
