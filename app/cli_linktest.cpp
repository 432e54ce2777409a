#include "app/cli_commands.h"
#include "app/cli_console.h"
#include "app/cli_progress.h"
#include "app/cli_session.h"
#include "app/cli_texts.h"
#include "app/event_pump.h"
#include "core/work_files.h"
#include "datatests/block_series.h"
#include "datatests/continuous_send.h"
#include "datatests/link_statistics.h"
#include "datatests/link_statistics_view.h"
#include "ui/headless/headless_toolkit.h"

#include <QDateTime>
#include <QFileInfo>

namespace kcon::app {

namespace {

namespace t = cli_texts;
using namespace std::chrono_literals;
using ui::Millis;

// A continuous send ends 50 ms after its last block; this is the room beyond the schedule.
constexpr Millis kContinuousEndRoom = 2s;

QString number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// What kcon-cli prints as the result of a link test, and why it failed.
struct LinkVerdict {
    QString result;  // passed, failed, measured or interrupted
    QStringList reasons;
};

// `linktest`: 连续发送 filled in as the operator fills it in, run to its count or to a signal,
// the last echoes waited for, then the figures judged against the thresholds given.
class LinkTest {
public:
    explicit LinkTest(CliSession& session)
        : m_session(session),
          m_toolkit(session.toolkit()),
          m_pump(session.pump()),
          m_test(session.request().linkTest) {}

    int run() {
        if (const auto bad = m_session.checkUserFile()) {
            return *bad;
        }
        if (const auto bad = checkBlocksFile()) {
            return *bad;
        }
        if (const auto failed = m_session.connect()) {
            return *failed;
        }
        if (const auto failed = m_session.useUserData()) {
            return *failed;
        }
        if (const auto refused = startSending()) {
            return *refused;
        }
        const datatests::LinkFigures figures = sendUntilTheEnd();
        const LinkVerdict verdict = judge(figures);
        printFigures(figures, verdict.result);
        datatests::LinkReport* report = m_session.connected().linkReport();
        if (report != nullptr && !m_test.blocksFile.isEmpty()) {
            if (const auto failed = writeBlocks(report->statistics())) {
                return *failed;
            }
        }
        if (m_session.portLost()) {
            return m_session.portLostFailure();
        }
        if (cutShort()) {
            m_session.fail(t::kRunInterrupted.arg(figures.sent).arg(*m_test.count));
            return exit_code::kInterrupted;
        }
        for (const QString& reason : verdict.reasons) {
            m_session.fail(reason);
        }
        return verdict.reasons.isEmpty() ? exit_code::kPassed : exit_code::kCheckFailed;
    }

private:
    // --blocks: a file that can be written, before connecting (exit status 2 otherwise).
    std::optional<int> checkBlocksFile() {
        if (m_test.blocksFile.isEmpty()) {
            return std::nullopt;
        }
        if (const auto problem = unwritableFile(m_test.blocksFile)) {
            m_session.fail(t::kBlocksFailed.arg(m_test.blocksFile, *problem));
            return exit_code::kUsage;
        }
        return std::nullopt;
    }

    // The continuous-send window opened, filled in and started; otherwise the exit status.
    std::optional<int> startSending() {
        const DataOptions& data = m_session.request().data;
        m_session.pickLength();
        const std::size_t before = m_toolkit.messages().size();
        m_toolkit.click(kMainWindow, "Command13");
        datatests::ContinuousSend* window = m_session.connected().continuousSend();
        if (window == nullptr) {
            return m_session.refusal(before).value_or(exit_code::kCheckFailed);
        }
        // The settings view, as the operator fills it in.
        if (data.userData) {
            m_toolkit.click(kContinuousWindow, "Option2");
        }
        if (m_test.count) {
            m_toolkit.click(kContinuousWindow, "Option5");
            window->Text3->setText(QString::number(*m_test.count));
        }
        window->Combo1->setText(QString::number(m_test.intervalMs));
        m_toolkit.click(kContinuousWindow, "Command1");
        if (!window->progressPanel->isVisible()) {
            const int refused = m_session.refusal(before).value_or(exit_code::kCheckFailed);
            m_toolkit.click(kContinuousWindow, "Command2");
            return refused;
        }
        return std::nullopt;
    }

    // The blocks sent, with progress lines, until the count, a signal or a lost line; the
    // window closed and the last echoes waited for. The figures of the run.
    datatests::LinkFigures sendUntilTheEnd() {
        CliConsole& console = m_session.connected();
        LinkProgress progress(m_toolkit, m_test, m_session.output().errIsTerminal,
                              m_session.output().err);
        progress.start([&console]() -> const datatests::LinkStatistics* {
            if (datatests::ContinuousSend* window = console.continuousSend()) {
                return window->statistics();
            }
            if (datatests::LinkReport* report = console.linkReport()) {
                return &report->statistics();
            }
            return nullptr;
        });
        qint64 sent = 0;
        const auto open = [&] {
            if (datatests::ContinuousSend* window = console.continuousSend()) {
                sent = window->Label9->text().toLongLong();
                return true;
            }
            return false;
        };
        // Without a count the run ends at Ctrl+C (or SIGTERM, SIGHUP), as 停止 ends it in the
        // window: the blocks on their way are still waited for. A counted run stopped by a
        // signal is cut short, and says so.
        const Millis schedule = m_test.count
                                    ? Millis(*m_test.count) * m_test.intervalMs + kContinuousEndRoom
                                    : kForever;
        m_pump.runUntil([&] { return !open() || m_pump.interrupted() || m_session.portLost(); },
                        schedule);
        if (open() && !m_session.portLost()) {
            // 停止: no further block, DTR asserted as the window closes.
            m_toolkit.click(kContinuousWindow, "Command3");
        }
        // A lost line stops the window as 停止 does; either way it closes a moment later and
        // leaves its figures in the report.
        m_pump.runUntil([&] { return !open(); }, kContinuousEndRoom);
        datatests::LinkReport* report = console.linkReport();
        if (report != nullptr && !cutShort() && !m_session.portLost()) {
            // The last blocks come back, or time out, before the figures are final.
            m_pump.runUntil(
                [&] {
                    return !report->statistics().awaitingReturns() || cutShort() ||
                           m_session.portLost();
                },
                report->statistics().timeout() + kContinuousEndRoom);
        }
        progress.stop();
        datatests::LinkFigures figures;
        if (report != nullptr) {
            figures = report->statistics().figures();
        } else {
            figures.sent = sent;
        }
        return figures;
    }

    bool cutShort() const { return m_test.count && m_pump.interrupted(); }

    LinkVerdict judge(const datatests::LinkFigures& figures) const {
        if (m_session.portLost()) {
            return {QStringLiteral("failed"), {}};
        }
        if (cutShort()) {
            return {QStringLiteral("interrupted"), {}};
        }
        LinkVerdict verdict;
        if (figures.bytesBack == 0) {
            verdict.reasons << t::kNothingBack;
        }
        const auto above = [&](std::optional<double> share, std::optional<double> limitPercent,
                               const core::Text& reason) {
            if (share && limitPercent && *share * 100 > *limitPercent) {
                verdict.reasons << reason.arg(number(*share * 100, 2), number(*limitPercent, 2));
            }
        };
        above(figures.lossRate(), m_test.maxLossPercent, t::kLossAbove);
        above(figures.packetErrorRate(), m_test.maxPacketErrorPercent, t::kPerAbove);
        const auto ber = figures.bitErrorRate();
        if (ber && m_test.maxBitErrorRate && *ber > *m_test.maxBitErrorRate) {
            verdict.reasons << t::kBerAbove.arg(QString::number(*ber, 'g', 3),
                                                QString::number(*m_test.maxBitErrorRate, 'g', 3));
        }
        // Passed and failed judge the thresholds given; without any the figures are only
        // measured.
        verdict.result = !verdict.reasons.isEmpty() ? QStringLiteral("failed")
                         : m_test.hasThresholds()   ? QStringLiteral("passed")
                                                    : QStringLiteral("measured");
        return verdict;
    }

    void printFigures(const datatests::LinkFigures& figures, const QString& result) {
        const auto percent = [](std::optional<double> share) {
            return share ? CliValue::number(number(*share * 100, 2)) : CliValue();
        };
        const auto millis = [](const std::optional<Millis>& value) {
            return value ? CliValue::number(qint64(value->count())) : CliValue();
        };
        const auto ber = figures.bitErrorRate();
        CliSession::Pairs pairs{
            {QStringLiteral("sent"), CliValue::number(figures.sent)},
            {QStringLiteral("intact"), CliValue::number(figures.intact)},
            {QStringLiteral("damaged"), CliValue::number(figures.damaged)},
            {QStringLiteral("lost"), CliValue::number(figures.lost)},
            {QStringLiteral("outstanding"), CliValue::number(figures.outstanding)},
            {QStringLiteral("unmatched"), CliValue::number(figures.unmatched)},
            {QStringLiteral("bit_errors"), CliValue::number(figures.bitErrors)},
            {QStringLiteral("bits_compared"), CliValue::number(figures.bitsCompared)},
            {QStringLiteral("loss_percent"), percent(figures.lossRate())},
            {QStringLiteral("per_percent"), percent(figures.packetErrorRate())},
            {QStringLiteral("ber"),
             ber ? CliValue::number(QString::number(*ber, 'g', 3)) : CliValue()},
            {QStringLiteral("rtt_last_ms"), millis(figures.rttLast)},
            {QStringLiteral("rtt_median_ms"), millis(figures.rttMedian)},
            {QStringLiteral("rtt_p99_ms"), millis(figures.rttP99)},
            {QStringLiteral("blocks_in_flight"),
             figures.rttUnknown() ? CliValue::number(figures.inFlight) : CliValue()},
        };
        if (!m_test.blocksFile.isEmpty()) {
            pairs.emplace_back(QStringLiteral("blocks_file"),
                               CliValue::text(QFileInfo(m_test.blocksFile).absoluteFilePath()));
        }
        pairs.emplace_back(QStringLiteral("result"), CliValue::text(result));
        m_session.printPairs(pairs);
    }

    // --blocks: the per-block series written; otherwise exit status 5, said why.
    std::optional<int> writeBlocks(const datatests::LinkStatistics& statistics) {
        const QString& path = m_test.blocksFile;
        const std::vector<datatests::BlockOutcome> blocks = statistics.blocks();
        const Millis sinceFirst =
            blocks.empty() ? Millis{0} : m_toolkit.monotonicTime() - blocks.front().sentAt;
        const QDateTime firstSentAt = m_toolkit.currentDateTime().addMSecs(-sinceFirst.count());
        const QString failed =
            core::saveFileContents(path, datatests::blockSeriesCsv(blocks, firstSentAt));
        if (!failed.isEmpty()) {
            m_session.fail(t::kBlocksFailed.arg(path, failed));
            return exit_code::kOutputFailed;
        }
        return std::nullopt;
    }

    CliSession& m_session;
    headless::HeadlessToolkit& m_toolkit;
    EventPump& m_pump;
    const LinkTestOptions& m_test;
};

}  // namespace

int runLinkTest(CliSession& session) {
    return LinkTest(session).run();
}

}  // namespace kcon::app
