#include "datatests/link_statistics_view.h"

#include "core/serial_link.h"
#include "datatests/continuous_send_texts.h"
#include "ui/toolkit.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kcon::datatests {

namespace {

namespace t = continuous_texts;

constexpr int kFiguresWidth = 380;
constexpr ui::Millis kReportRefresh{250};
// The bit error rate axis: 1e-6 at the bottom, 1 at the top.
constexpr double kLowestBerDecade = -6;
// A point of the chart stands for at least this many blocks, where the run has them.
constexpr std::int64_t kBlocksPerPoint = 5;
// Up to two minutes the axis counts seconds, beyond it minutes.
constexpr std::int64_t kChartSecondsUpTo = 120;

QString millis(const std::optional<Millis>& value) {
    return value ? t::kMilliseconds.arg(value->count()) : t::kNoFigure;
}

QString percent(std::optional<double> share) {
    return share ? QStringLiteral("%1%").arg(*share * 100, 0, 'f', 2) : t::kNoFigure;
}

}  // namespace

QString formatFigures(const LinkFigures& f, Millis timeout) {
    if (f.sent == 0) {
        return t::kNothingSentYet;
    }
    if (f.bytesBack == 0) {
        return t::kNothingBack.arg(f.sent).arg(timeout.count());
    }
    const auto ber = f.bitErrorRate();
    QStringList lines = {
        t::kSentLine.arg(f.sent),
        t::kIntactLine.arg(f.intact),
        t::kLostLine.arg(f.lost).arg(percent(f.lossRate())),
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
    return lines.join(QStringLiteral("\r\n"));
}

std::vector<ui::ChartSeries> chartSeries(const std::deque<LinkInterval>& history,
                                         std::size_t maxPoints) {
    ui::ChartSeries loss{t::kLossSeries, ui::colors::red, {}};
    ui::ChartSeries ber{t::kBitErrorSeries, ui::colors::darkBlue, {}};
    // Enough stretches to a point that it holds a few blocks: a share of one or two blocks
    // would only jump between 0 and 100 %.
    std::int64_t resolved = 0;
    for (const LinkInterval& stretch : history) {
        resolved += stretch.resolved;
    }
    const auto stretches = std::int64_t(history.size());
    const std::int64_t forBlocks =
        resolved == 0 ? 1 : (kBlocksPerPoint * stretches + resolved - 1) / resolved;
    const std::int64_t forWidth = (stretches + std::int64_t(maxPoints) - 1) /
                                  std::max<std::int64_t>(std::int64_t(maxPoints), 1);
    const auto perPoint = std::size_t(std::clamp<std::int64_t>(
        std::max(forBlocks, forWidth), 1, std::max<std::int64_t>(stretches, 1)));
    for (std::size_t first = 0; first < history.size(); first += perPoint) {
        LinkInterval point;
        for (std::size_t i = first; i < std::min(first + perPoint, history.size()); ++i) {
            point.resolved += history[i].resolved;
            point.lost += history[i].lost;
            point.bitErrors += history[i].bitErrors;
            point.bitsCompared += history[i].bitsCompared;
        }
        if (point.resolved == 0) {
            loss.points.push_back(std::nullopt);
        } else {
            loss.points.push_back(double(point.lost) / double(point.resolved));
        }
        if (point.bitsCompared == 0) {
            ber.points.push_back(std::nullopt);
        } else if (point.bitErrors == 0) {
            ber.points.push_back(0.0);
        } else {
            const double rate = double(point.bitErrors) / double(point.bitsCompared);
            ber.points.push_back(
                std::clamp((std::log10(rate) - kLowestBerDecade) / -kLowestBerDecade, 0.0, 1.0));
        }
    }
    return {loss, ber};
}

QString chartStartText(Millis span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    if (seconds < kChartSecondsUpTo) {
        return t::kChartStartSeconds.arg(seconds);
    }
    return t::kChartStart.arg(
        QString::number(double(seconds) / 60, 'f', seconds % 60 == 0 ? 0 : 1));
}

LinkStatisticsView::LinkStatisticsView(ui::Toolkit& toolkit, ui::Container& container,
                                       const QString& caption)
    : m_toolkit(toolkit) {
    ui::Container& group = container.addGroup(caption.isEmpty() ? t::kStatisticsGroup : caption,
                                              ui::Direction::Column);
    Text4 = &group.addTextBox("Text4", true);
    Text4->setLocked(true);
    Text4->setMinimumWidth(kFiguresWidth);
    Chart1 = &group.addChart("Chart1");
    ui::Container& buttons = group.addContainer(ui::Direction::Row);
    buttons.addStretch();
    Command4 = &buttons.addButton("Command4", t::kCopyStatistics);
    // Line feeds on the clipboard: what the programs it is pasted into on this system expect.
    Command4->onClicked([this] {
        QString text = Text4->text();
        if (m_header) {
            text.prepend(m_header() + QStringLiteral("\r\n"));
        }
        m_toolkit.setClipboardText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
}

void LinkStatisticsView::show(const LinkStatistics& statistics) {
    show(formatFigures(statistics.figures(), statistics.timeout()), statistics.history(),
         statistics.historyInterval());
}

void LinkStatisticsView::show(const QString& figures, const std::deque<LinkInterval>& history,
                              Millis stretch) {
    // Rewritten only when it changed, so a selection the operator is making survives.
    if (Text4->text() != figures) {
        Text4->setText(figures);
    }
    Chart1->setSeries(chartSeries(history, kChartPoints));
    Chart1->setAxisTexts(chartStartText(stretch * qsizetype(history.size())), t::kChartEnd);
}

LinkReport::LinkReport(ui::Toolkit& toolkit, core::SerialLink& link, ui::Window* parent,
                       std::unique_ptr<LinkStatistics> statistics,
                       std::optional<StoppedEarly> stoppedEarly)
    : m_toolkit(toolkit),
      m_link(link),
      m_statistics(std::move(statistics)),
      m_stoppedEarly(stoppedEarly),
      m_window(toolkit.createWindow("linkreport", ui::WindowKind::Dialog, parent)) {
    m_window->setCaption(t::kReportCaption);
    if (m_stoppedEarly) {
        Label1 = &m_window->content().addLabel(
            "Label1", t::kStoppedEarly.arg(m_stoppedEarly->sent).arg(m_stoppedEarly->planned));
    }
    m_view = std::make_unique<LinkStatisticsView>(toolkit, m_window->content());
    ui::Container& buttons = m_window->content().addContainer(ui::Direction::Row);
    buttons.addStretch();
    ui::Button& close = buttons.addButton("Command1", t::kCloseReport);
    buttons.addStretch();
    close.onClicked([this] { m_window->hide(); });
    m_window->setDefaultButton(close);
    m_window->setCancelButton(close);
    Timer1 = toolkit.createTimer("linkreport.Timer1");
    Timer1->setInterval(kReportRefresh);
    Timer1->onTick([this] { Timer1_Timer(); });
    Timer1_Timer();
    if (m_statistics->awaitingReturns()) {
        m_tapId = m_link.addReceiveTap([this](const QByteArray& bytes) {
            m_statistics->bytesReceived(bytes, m_toolkit.monotonicTime());
        });
        Timer1->start();
    }
}

LinkReport::~LinkReport() {
    stopWatching();
}

void LinkReport::Timer1_Timer() {
    m_statistics->advance(m_toolkit.monotonicTime());
    m_view->show(*m_statistics);
    showOnceAnythingBack();
    if (!m_statistics->awaitingReturns()) {
        stopWatching();
    }
}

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

void LinkReport::stopWatching() {
    Timer1->stop();
    if (m_tapId != 0) {
        m_link.removeReceiveTap(m_tapId);
        m_tapId = 0;
    }
}

}  // namespace kcon::datatests
