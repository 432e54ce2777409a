/*
 * Runs the receive-statistics dialog around a ReceiveStatistics counter. Opening the window builds
 * its widgets once, starts a fresh count and attaches a receive tap on the serial link. The tap
 * feeds each batch of bytes with a monotonic timestamp, and a timer advances the clock and redraws
 * the figures. Changing the data form, entering a different valid interval or pressing reset
 * replaces the counter with a new one. Closing stops the timer and removes the tap. The figures
 * text and the copy header are built from the counter's figures, the combo boxes and the main
 * window's labels.
 */
#include "datatests/receive_statistics_window.h"

#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/work_files.h"
#include "datatests/continuous_send_texts.h"
#include "datatests/data_files.h"
#include "datatests/link_statistics_view.h"
#include "datatests/receive_statistics_texts.h"
#include "ui/toolkit.h"

#include <QStringList>

#include <algorithm>

namespace kcon::datatests {

namespace {

namespace t = receive_texts;

// The figures on screen are brought up to date this often, never per byte.
constexpr ui::Millis kRefresh{250};
// A block still arriving ends after a quiet line of this many characters' time, and never
// sooner than the floor (the reads of a busy machine).
constexpr int kQuietCharacters = 10;
constexpr int kBitsPerCharacter = 11;  // start, eight data, a parity or ninth bit, stop
constexpr ui::Millis kQuietFloor{50};
// Below this the gaps between arrivals are no longer the sender's: the port reads a stream
// every few milliseconds. The longest is the continuous send's.
constexpr int kMinInterval = 10;
constexpr int kMaxInterval = 65535;
constexpr int kIntervalBoxWidth = 170;  // "自动（按到达学习）" whole
const QString kStartTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The data form list: automatic first, then the standard lengths, then user data.
constexpr int kAutomaticItem = 0;
// User data sits at this index only while standardData() yields three entries, because reset()
// maps standard item i+1 to standardData()[i].
constexpr int kUserItem = 4;

// An absent value shows as the no-figure dash, not as zero.
QString millis(const std::optional<Millis>& value) {
    return value ? t::kMilliseconds.arg(value->count()) : t::kNoFigure;
}

QString percent(std::optional<double> share) {
    // The share is a fraction: 0.0123 is shown as "1.23%".
    return share ? QStringLiteral("%1%").arg(*share * 100, 0, 'f', 2) : t::kNoFigure;
}

// What the interval box asks for: the learned interval (nullopt), a number of milliseconds,
// or nothing usable.
struct IntervalChoice {
    bool valid = false;
    std::optional<Millis> interval;
};

// The learned item is compared untrimmed, but numbers are trimmed. " 100 " gives 100 ms, while
// "5", "70000" or an empty box give an invalid choice.
IntervalChoice intervalFrom(const QString& text) {
    if (text == t::kLearnInterval) {
        return {true, std::nullopt};
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < kMinInterval || value > kMaxInterval) {
        return {};
    }
    return {true, Millis(value)};
}

}  // namespace

// The timer is only configured here and runs only between open() and close().
ReceiveStatisticsWindow::ReceiveStatisticsWindow(core::MainWindow& main,
                                                 const core::SharedState& state,
                                                 core::SerialLink& link, ui::Toolkit& toolkit,
                                                 const core::WorkFiles& files)
    : m_main(main), m_state(state), m_link(link), m_toolkit(toolkit), m_files(files) {
    // Apart from the editing items: this and the receive log after it watch the line.
    main.dataMenu->addSeparator();
    main.dataMenu->addAction("receiveStatistics", t::kMenuItem).onTriggered([this] { open(); });
    Timer1 = toolkit.createTimer("recvstats.Timer1");
    Timer1->setInterval(kRefresh);
    Timer1->onTick([this] { Timer1_Timer(); });
}

// The tap's lambda captures this, so it must be removed before the object goes.
ReceiveStatisticsWindow::~ReceiveStatisticsWindow() {
    if (m_tapId != 0) {
        m_link.removeReceiveTap(m_tapId);
    }
}

bool ReceiveStatisticsWindow::isShown() const {
    return m_window && m_window->isShown();
}

// An already shown window is only raised and keeps its count. Each other open counts afresh, and
// close() removed the previous tap, so at most one tap is attached.
void ReceiveStatisticsWindow::open() {
    if (isShown()) {
        m_window->show();
        return;
    }
    if (!m_window) {
        build();
    }
    reset();
    // Bytes are stamped with the monotonic clock when they arrive, not when the timer fires, so
    // arrival times reflect the line.
    m_tapId = m_link.addReceiveTap([this](const QByteArray& bytes) {
        m_statistics->bytesReceived(bytes, m_toolkit.monotonicTime());
    });
    Timer1->start();
    m_window->show();
}

void ReceiveStatisticsWindow::build() {
    m_window = m_toolkit.createWindow("recvstats", ui::WindowKind::Dialog, &m_main.window());
    m_window->setCaption(t::kCaption);
    ui::Container& content = m_window->content();
    ui::Container& choices = content.addContainer(ui::Direction::Row);
    choices.addLabel("Label1", t::kDataFormCaption);
    Combo1 = &choices.addComboBox("Combo1");
    Combo1->addItem(t::kAutomatic);
    for (const StandardData& standard : standardData()) {
        Combo1->addItem(t::kStandardForm.arg(lineReadBytes(standard.text).size()));
    }
    Combo1->addItem(t::kUserForm);
    // Not editable, so the text always equals one item and reset() can find its index by text.
    Combo1->setEditable(false);
    Combo1->setText(t::kAutomatic);
    choices.addLabel("Label2", t::kIntervalCaption);
    Combo2 = &choices.addComboBox("Combo2");
    Combo2->addItem(t::kLearnInterval);
    for (const QString& interval : continuous_texts::kIntervals) {
        Combo2->addItem(interval);
    }
    // Editable, so any number of milliseconds can be typed besides the listed intervals.
    Combo2->setEditable(true);
    Combo2->setMinimumWidth(kIntervalBoxWidth);
    Combo2->setText(t::kLearnInterval);
    choices.addLabel("Label3", t::kIntervalUnit);
    choices.addStretch();
    // A changed expectation is a new measurement.
    Combo1->onChanged([this] { reset(); });
    // A text that is no interval is refused where the figures are shown, and the counting
    // goes on with the interval it had.
    Combo2->onChanged([this] {
        // A refused text leaves m_chosenInterval unchanged. Only a valid choice that differs from
        // it starts a new count, and anything else just redraws to show or clear the refusal.
        const IntervalChoice choice = intervalFrom(Combo2->text());
        m_intervalRefused = !choice.valid;
        if (choice.valid && choice.interval != m_chosenInterval) {
            reset();
        } else {
            Timer1_Timer();
        }
    });

    // reset() returns early until this view exists, so changes fired while the widgets are built
    // do nothing.
    m_view = std::make_unique<LinkStatisticsView>(m_toolkit, content, t::kFiguresGroup);
    m_view->setCopyHeader([this] { return header(); });

    ui::Container& buttons = content.addContainer(ui::Direction::Row);
    buttons.addStretch();
    Command1 = &buttons.addButton("Command1", t::kReset);
    Command2 = &buttons.addButton("Command2", t::kClose);
    Command1->onClicked([this] { reset(); });
    Command2->onClicked([this] { close(); });
    m_window->setCancelButton(*Command2);
    m_window->onClose([this] { close(); });
}

// The counter is kept but no longer fed; the next open() replaces it anyway.
void ReceiveStatisticsWindow::close() {
    Timer1->stop();
    if (m_tapId != 0) {
        m_link.removeReceiveTap(m_tapId);
        m_tapId = 0;
    }
    m_window->hide();
}

// m_candidateNames is filled in the same order as candidates, so the figures' pattern index
// selects the right name in expectedName().
void ReceiveStatisticsWindow::reset() {
    if (Combo1 == nullptr || Combo2 == nullptr || !m_view) {
        return;  // still being built
    }
    std::vector<QByteArray> candidates;
    m_candidateNames.clear();
    // An unknown text falls back to automatic.
    const int form = std::max(0, [this] {
        for (int i = 0; i < Combo1->count(); ++i) {
            if (Combo1->itemText(i) == Combo1->text()) {
                return i;
            }
        }
        return kAutomaticItem;
    }());
    for (int i = 0; i < int(standardData().size()); ++i) {
        // Automatic takes every standard block; a single form takes only standardData()[form-1].
        if (form == kAutomaticItem || form == i + 1) {
            candidates.push_back(lineReadBytes(standardData()[std::size_t(i)].text));
            m_candidateNames.push_back(Combo1->itemText(i + 1));
        }
    }
    m_noUserData = false;
    if (form == kAutomaticItem || form == kUserItem) {
        const core::FileRead read = m_files.read(kUserDataFile);
        // A failed read and an empty file both leave user data out. In automatic mode the standard
        // blocks remain as candidates.
        const QByteArray user = read.ok() ? lineReadBytes(lineRead(read.bytes)) : QByteArray();
        if (!user.isEmpty()) {
            candidates.push_back(user);
            m_candidateNames.push_back(t::kUserForm);
        }
        // Only an explicit user-data choice is flagged; automatic with no user file simply has
        // fewer candidates.
        m_noUserData = form == kUserItem && user.isEmpty();
    }
    // An invalid box text keeps the previous interval, matching what figuresText() reports as
    // still in use.
    if (const IntervalChoice choice = intervalFrom(Combo2->text()); choice.valid) {
        m_chosenInterval = choice.interval;
    }
    // An unparsable speed gives 0, clamped to 1 to avoid dividing by zero. At 9600 the quiet time
    // is 110000/9600 = 11 ms, raised to the 50 ms floor; at 1200 it is 91 ms; at the clamped 1 it
    // is 110000 ms.
    const int baud = std::max(m_state.comrate.toInt(), 1);
    const ui::Millis characters{kQuietCharacters * kBitsPerCharacter * 1000 / baud};
    m_statistics = std::make_unique<ReceiveStatistics>(std::move(candidates), m_chosenInterval,
                                                       std::max(kQuietFloor, characters));
    // Advancing to the start time makes a silence from here on count from the moment counting
    // began.
    m_startedAt = m_toolkit.monotonicTime();
    m_startTime = m_toolkit.currentDateTime();
    m_statistics->advance(m_startedAt);
    Timer1_Timer();
}

// Advancing before drawing lets overdue slots and pauses appear even while no bytes arrive.
void ReceiveStatisticsWindow::Timer1_Timer() {
    m_statistics->advance(m_toolkit.monotonicTime());
    m_view->show(figuresText(), m_statistics->history(), m_statistics->stretch());
}

QString ReceiveStatisticsWindow::expectedName() const {
    const ReceiveFigures& f = m_statistics->figures();
    const QString chosen = Combo1->text();
    // A pattern of 0 or more means a block has been found; until then the combo text is shown.
    if (Combo1->text() == t::kAutomatic && f.pattern >= 0) {
        return t::kFoundForm.arg(m_candidateNames[std::size_t(f.pattern)]);
    }
    return chosen;
}

QString ReceiveStatisticsWindow::figuresText() const {
    const QString text = countedText();
    if (!m_intervalRefused) {
        return text;
    }
    // The interval still in use is the last valid one, or the learned one if none was ever typed.
    const QString used =
        m_chosenInterval ? t::kMilliseconds.arg(m_chosenInterval->count()) : t::kLearnInterval;
    return t::kIntervalRefused.arg(Combo2->text(), QString::number(kMinInterval),
                                   QString::number(kMaxInterval), t::kLearnInterval, used) +
           QStringLiteral("\r\n") + text;
}

// The checks run in order of precedence: missing user data, then nothing received, then data
// unlike the expectation, and only then the counted lines.
QString ReceiveStatisticsWindow::countedText() const {
    if (m_noUserData) {
        return t::kNoUserData;
    }
    const ReceiveFigures& f = m_statistics->figures();
    if (f.bytesReceived == 0) {
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
            m_toolkit.monotonicTime() - m_startedAt);
        return t::kNothingReceived.arg(waited.count());
    }
    if (m_statistics->looksUnlikeExpected()) {
        return t::kLooksUnlike.arg(f.bytesReceived).arg(Combo1->text());
    }
    const auto ber = f.bitErrorRate();
    const auto interval = f.interval;
    QStringList lines = {
        t::kIntactLine.arg(f.intact),
        t::kDamagedLine.arg(f.damaged).arg(f.bitErrors),
        t::kLostLine.arg(f.lost).arg(percent(f.lossRate())),
        t::kPauseLine.arg(f.pauses)
            .arg(std::chrono::duration_cast<std::chrono::seconds>(f.paused).count())
            .arg(f.pausedNow ? t::kPausedNow : QString()),
        t::kDuplicateLine.arg(f.duplicated).arg(f.strayBytes),
        t::kBitErrorLine.arg(f.bitErrors)
            .arg(f.bitsCompared)
            .arg(ber ? QString::number(*ber, 'e', 2) : t::kNoFigure),
        t::kGapLine.arg(millis(f.gapMedian), millis(f.gapP99)),
        t::kIntervalLine.arg(interval ? t::kMilliseconds.arg(interval->count()) : t::kNoFigure,
                             m_chosenInterval ? t::kIntervalChosen
                             : interval       ? t::kIntervalLearned
                                              : t::kIntervalLearning),
        t::kReceivedLine.arg(f.bytesReceived),
        t::kPauseRule.arg(ReceiveStatistics::kPauseSlots),
    };
    // Prepending the mismatch warning after the found form puts the warning on the very first
    // line.
    if (Combo1->text() == t::kAutomatic && f.pattern >= 0) {
        lines.prepend(t::kHeaderDataForm.arg(expectedName()));
    }
    if (m_statistics->intervalMismatch()) {
        lines.prepend(
            t::kIntervalMismatch.arg(f.gapMedian->count()).arg(m_chosenInterval->count()));
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The interval reads as the chosen milliseconds, as the learned item with its value once learned,
// or as the learned item alone while still learning.
QString ReceiveStatisticsWindow::header() const {
    const int port = m_state.portnum.toInt();
    const auto interval = m_statistics->figures().interval;
    const QString intervalText =
        m_chosenInterval ? t::kMilliseconds.arg(m_chosenInterval->count())
        : interval ? t::kLearnInterval + QLatin1Char(' ') + t::kMilliseconds.arg(interval->count())
                   : t::kLearnInterval;
    return QStringList{
        t::kCaption,
        t::kHeaderPort.arg(m_state.portnum, m_link.deviceFor(port), m_state.comrate,
                           m_main.Label100->text()),
        t::kHeaderFrequencies.arg(m_main.Label22->text(), m_main.Label21->text()),
        t::kHeaderDataForm.arg(expectedName()),
        t::kHeaderInterval.arg(intervalText),
        t::kHeaderStart.arg(m_startTime.toString(kStartTimeFormat)),
    }
        .join(QStringLiteral("\r\n"));
}

}  // namespace kcon::datatests
