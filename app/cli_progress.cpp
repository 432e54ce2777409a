/*
 * Formats and paces the progress lines of a link test. progressLine turns two snapshots of the
 * run's figures into one line: the difference since the previous line, the running total, the
 * elapsed time and, for a counted test, the time left. LinkProgress creates a timer only when the
 * interval it settles on is positive. start records the statistics provider and the start time.
 * Each tick prints a line through the say callback, then keeps the current figures as the baseline
 * for the next line.
 */
#include "app/cli_progress.h"

#include "app/cli_texts.h"

#include <algorithm>

namespace kcon::app {

namespace {

namespace t = cli_texts;

// Whole seconds only, and a negative span is clamped to zero. For example, 125000 ms gives "2:05",
// and 3725000 ms gives 3725 s, shown as "1:02:05" (3725/3600 = 1, 62 % 60 = 2, 3725 % 60 = 5).
QString clock(ui::Millis span) {
    const qint64 seconds = std::max<qint64>(0, span.count() / 1000);
    if (seconds >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Blocks damaged or lost and bits in error between two moments of the same run.
datatests::LinkFigures since(const datatests::LinkFigures& now,
                             const datatests::LinkFigures& before) {
    datatests::LinkFigures window;
    window.intact = now.intact - before.intact;
    window.damaged = now.damaged - before.damaged;
    window.lost = now.lost - before.lost;
    window.bitErrors = now.bitErrors - before.bitErrors;
    window.bitsCompared = now.bitsCompared - before.bitsCompared;
    return window;
}

// share is a fraction, so 0.0123 is shown as "1.23 %". With no share yet, the placeholder text is
// shown instead.
QString percent(std::optional<double> share) {
    return share ? QStringLiteral("%1 %").arg(*share * 100, 0, 'f', 2) : t::kNoFigureYet;
}

// Three significant digits, so 0.000012345 becomes "1.23e-05".
QString rate(std::optional<double> value) {
    return value ? QString::number(*value, 'g', 3) : t::kNoFigureYet;
}

}  // namespace

QString progressLine(const datatests::LinkFigures& total, const datatests::LinkFigures& before,
                     const LinkTestOptions& test, ui::Millis elapsed) {
    const datatests::LinkFigures last = since(total, before);
    const QString rates =
        t::kProgressRates.arg(percent(last.packetErrorRate()), percent(total.packetErrorRate()),
                              rate(last.bitErrorRate()), rate(total.bitErrorRate()));
    // With no block count the test runs until stopped, so no time left can be shown.
    if (!test.count) {
        return t::kProgressUntilStopped.arg(total.sent).arg(clock(elapsed), rates);
    }
    // Once sent passes the count, left is clamped at 0. For example, a count of 1000 with 400 sent
    // at 50 ms gives 600 × 50 = 30000 ms, shown as "0:30".
    const qint64 left = std::max<qint64>(0, *test.count - total.sent);
    return t::kProgressCounted.arg(total.sent)
        .arg(*test.count)
        .arg(clock(elapsed), clock(ui::Millis(left * test.intervalMs)), rates);
}

LinkProgress::LinkProgress(ui::Toolkit& toolkit, const LinkTestOptions& test, bool errIsTerminal,
                           std::function<void(const QString&)> say)
    : m_toolkit(toolkit), m_test(test), m_say(std::move(say)) {
    // A given progressEvery always wins, and a value of 0 turns the lines off. Without one, the
    // default applies only when standard error is a terminal.
    const ui::Millis every =
        test.progressEvery.value_or(errIsTerminal ? kDefaultEvery : ui::Millis{0});
    // With no timer, start and stop still work but no lines are printed.
    if (every > ui::Millis{0}) {
        m_timer = toolkit.createTimer("kcon-cli.progress");
        m_timer->setInterval(every);
        m_timer->onTick([this] { tick(); });
    }
}

LinkProgress::~LinkProgress() {
    stop();
}

void LinkProgress::start(Statistics statistics) {
    m_statistics = std::move(statistics);
    m_start = m_toolkit.monotonicTime();
    if (m_timer) {
        m_timer->start();
    }
}

void LinkProgress::stop() {
    if (m_timer) {
        m_timer->stop();
    }
}

void LinkProgress::tick() {
    // The provider may be unset, or may return null before the run has statistics. Such a tick
    // prints nothing and leaves the baseline as it was.
    const datatests::LinkStatistics* statistics = m_statistics ? m_statistics() : nullptr;
    if (statistics == nullptr) {
        return;
    }
    const datatests::LinkFigures& now = statistics->figures();
    m_say(progressLine(now, m_before, m_test, m_toolkit.monotonicTime() - m_start));
    m_before = now;
}

}  // namespace kcon::app
