#include "datatests/continuous_send.h"

#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/texts.h"
#include "core/timings.h"
#include "core/work_files.h"
#include "datatests/continuous_send_texts.h"
#include "datatests/data_files.h"
#include "datatests/link_statistics.h"
#include "datatests/link_statistics_view.h"
#include "datatests/passive_frame.h"
#include "datatests/receive_statistics_texts.h"
#include "ui/toolkit.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kcon::datatests {

namespace {

namespace t = continuous_texts;
using ui::Direction;

// What the platform's timers take: 0 would never tick, more does not fit their interval.
constexpr double kMinInterval = 1;
constexpr double kMaxInterval = 65535;
// "9999" fits; the counter itself goes to kMaxSendCount.
constexpr int kCountBoxLength = 4;
constexpr int kPortSettingsWidth = 160;

// A block not back within this many intervals counts as lost, and never sooner than the floor:
// a slow far station or a long block at a low speed must not read as loss.
constexpr int kLossTimeoutIntervals = 4;
constexpr ui::Millis kLossTimeoutFloor{2000};
// Returned bytes are cut into blocks by length, and by a quiet line of this many characters'
// time (at least the floor, for the reads of a busy machine).
constexpr int kPieceGapCharacters = 10;
constexpr int kBitsPerCharacter = 11;  // start, eight data, a parity or ninth bit, stop
constexpr ui::Millis kPieceGapFloor{50};
// The figures on screen are brought up to date this often, never per byte.
constexpr ui::Millis kStatisticsRefresh{250};

struct Refusal {
    QString text;
    QString title;
};

// Why the chosen data cannot go out as a block in this mode; nullopt when it can.
std::optional<Refusal> refusalFor(bool userData, const QString& userDataProblem,
                                  const QByteArray& userBytes, WorkingMode mode) {
    if (!userData) {
        return std::nullopt;
    }
    if (!userDataProblem.isEmpty()) {
        return Refusal{userDataProblem, core::texts::kTitleWarning};
    }
    if (userBytes.isEmpty()) {
        return Refusal{t::kNoUserData, core::texts::kTitleHint};
    }
    if (mode == WorkingMode::Passive && userBytes.size() > kMaxPassiveDataBytes) {
        return Refusal{t::kUserDataTooLong.arg(userBytes.size()), core::texts::kTitleHint};
    }
    return std::nullopt;
}

}  // namespace

double leadingNumber(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) {
        ++at;
    }
    QString number;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        number += text[at++];
    }
    bool digits = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    if (!digits) {
        return 0;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0;
}

ContinuousSend::ContinuousSend(ui::Toolkit& toolkit, core::SharedState& state,
                               core::SerialLink& link, core::MainWindow& main,
                               const core::WorkFiles& files, std::function<void()> closed)
    : m_toolkit(toolkit),
      m_state(state),
      m_link(link),
      m_main(main),
      m_files(files),
      m_closed(std::move(closed)),
      m_window(toolkit.createWindow("dataset", ui::WindowKind::Dialog, &main.window())) {
    buildView();
    // Named after the window: the main window has its own Timer1 and Timer2.
    Timer1 = toolkit.createTimer("dataset.Timer1");
    Timer2 = toolkit.createTimer("dataset.Timer2");
    Timer3 = toolkit.createTimer("dataset.Timer3");
    Timer2->setInterval(core::timings::kContinuousClose);
    Timer3->setInterval(kStatisticsRefresh);
    Timer1->onTick([this] { Timer1_Timer(); });
    Timer2->onTick([this] { Timer2_Timer(); });
    Timer3->onTick([this] { Timer3_Timer(); });
}

ContinuousSend::~ContinuousSend() {
    *m_alive = false;
    stopStatistics();
}

void ContinuousSend::buildView() {
    m_window->setCaption(t::kCaption);
    ui::Container& content = m_window->content();

    settingsPanel = &content.addContainer(Direction::Column);
    ui::Container& groups = settingsPanel->addContainer(Direction::Row);
    // Option buttons in one group exclude each other; each label beside one selects it.
    ui::Container& form = groups.addGroup(t::kDataFormGroup, Direction::Grid);
    Option2 = &form.addOptionButton("Option2", QString(), {0, 0});
    Label2 = &form.addLabel("Label2", t::kUserData, {0, 1});
    Option3 = &form.addOptionButton("Option3", QString(), {1, 0});
    Label3 = &form.addLabel("Label3", t::kStandardData, {1, 1});
    ui::Container& count = groups.addGroup(t::kCountGroup, Direction::Grid);
    Option4 = &count.addOptionButton("Option4", QString(), {0, 0});
    Label4 = &count.addLabel("Label4", t::kUntilStopped, {0, 1, 1, 2});
    Option5 = &count.addOptionButton("Option5", QString(), {1, 0});
    Label5 = &count.addLabel("Label5", t::kTimes, {1, 1});
    Text3 = &count.addTextBox("Text3", false, {1, 2});

    ui::Container& interval = settingsPanel->addContainer(Direction::Row);
    interval.addLabel("Label10", t::kIntervalCaption);
    Combo1 = &interval.addComboBox("Combo1");
    interval.addLabel("Label11", t::kIntervalUnit);
    interval.addStretch();

    ui::Container& settingsButtons = settingsPanel->addContainer(Direction::Row);
    settingsButtons.addStretch();
    Command1 = &settingsButtons.addButton("Command1", core::texts::kOk);
    Command2 = &settingsButtons.addButton("Command2", core::texts::kCancel);

    progressPanel = &content.addContainer(Direction::Column);
    ui::Container& progress = progressPanel->addContainer(Direction::Grid);
    progress.addLabel("Label6", t::kPortSettingsCaption, {0, 0});
    Label7 = &progress.addLabel("Label7", QString(), {0, 1});
    progress.addLabel("Label8", t::kSendCountCaption, {1, 0});
    Label9 = &progress.addLabel("Label9", QString(), {1, 1});
    for (ui::Label* box : {Label7, Label9}) {
        box->setBordered(true);
        box->setAlignment(ui::Align::Center);
        box->setMinimumWidth(kPortSettingsWidth);
    }
    ui::Container& progressButtons = progressPanel->addContainer(Direction::Row);
    progressButtons.addStretch();
    Command3 = &progressButtons.addButton("Command3", t::kStop);
    progressButtons.addStretch();
    statisticsView =
        std::make_unique<LinkStatisticsView>(m_toolkit, *progressPanel, QString(), true);
    Command5 = &statisticsView->buttons->addButton("Command5", t::kMark);
    Command5->onClicked([this] { Command5_Click(); });
    statisticsView->setCopyHeader([this] { return m_run.header; });

    for (const QString& item : t::kIntervals) {
        Combo1->addItem(item);
    }
    Combo1->setEditable(true);
    Text3->setMaxLength(kCountBoxLength);

    const auto select = [](ui::OptionButton* option, std::function<void()> then = {}) {
        return [option, then = std::move(then)] {
            option->setChecked(true);
            if (then) {
                then();
            }
        };
    };
    Option4->onClicked([this] { Option4_Click(); });
    Option5->onClicked([this] { Option5_Click(); });
    Label2->onClicked(select(Option2));
    Label3->onClicked(select(Option3));
    Label4->onClicked(select(Option4, [this] { Option4_Click(); }));
    Label5->onClicked(select(Option5, [this] { Option5_Click(); }));
    Command1->onClicked([this] { Command1_Click(); });
    Command2->onClicked([this] { Command2_Click(); });
    Command3->onClicked([this] { Command3_Click(); });
}

void ContinuousSend::load() {
    const QString& standard = m_state.standlen == 1   ? m_state.stand48
                              : m_state.standlen == 2 ? m_state.stand192
                                                      : m_state.stand20;
    m_standardBytes = lineReadBytes(standard);
    m_connection = m_link.connection();
    readUserData();
    // The port went while a box about the user data was open: there is nothing to send to.
    if (m_link.hasEnded(m_connection)) {
        close();
        return;
    }
    m_stopFlag = false;
    showSettingsView();
    m_window->showModal();
}

void ContinuousSend::readUserData() {
    core::FileRead read = m_files.read(kUserDataFile);
    if (read.missing()) {
        const QString failure = createDefaultUserData(m_toolkit, m_files);
        if (!failure.isEmpty()) {
            m_toolkit.messageBox(failure, core::texts::kTitleWarning, ui::MessageIcon::Warning);
            // The operator has just been told the data is 00H,11H; it is, for this opening.
            m_userBytes = lineReadBytes(QString(kDefaultUserData));
            return;
        }
        read = m_files.read(kUserDataFile);
    }
    if (!read.ok()) {
        // The window opens all the same: standard data can still be sent.
        m_userDataProblem = core::readFailureMessage(m_files, kUserDataFile, read);
        m_toolkit.messageBox(m_userDataProblem, core::texts::kTitleWarning,
                             ui::MessageIcon::Warning);
        return;
    }
    m_userBytes = lineReadBytes(lineRead(read.bytes));
}

void ContinuousSend::showSettingsView() {
    Option3->setChecked(true);
    Option4->setChecked(true);
    Text3->setText(t::kDefaultTimes);
    Option4_Click();
    Combo1->setText(t::kDefaultInterval);
    progressPanel->setVisible(false);
    settingsPanel->setVisible(true);
    m_window->setDefaultButton(*Command1);
    m_window->setCancelButton(*Command2);
}

void ContinuousSend::showProgressView() {
    settingsPanel->setVisible(false);
    progressPanel->setVisible(true);
    // 停止 is the only button left: Enter and Esc both press it, never the hidden 确定 or 取消.
    m_window->setDefaultButton(*Command3);
    m_window->setCancelButton(*Command3);
}

void ContinuousSend::Option5_Click() {
    Text3->setEnabled(true);
    Text3->setBackgroundColor(ui::colors::white);
    Text3->setFocus();
    Text3->selectAll();
}

void ContinuousSend::Option4_Click() {
    Text3->setEnabled(false);
    Text3->setBackgroundColor(ui::colors::grey);
}

void ContinuousSend::startCounted(int count, int intervalMs) {
    Option3->setChecked(true);
    Option5->setChecked(true);
    Option5_Click();
    Text3->setText(QString::number(count));
    Combo1->setText(QString::number(intervalMs));
    Command1_Click();
}

bool ContinuousSend::sending() const {
    return progressPanel->isVisible();
}

void ContinuousSend::Command1_Click() {
    if (m_link.hasEnded(m_connection)) {
        close();
        return;
    }
    const double interval = std::round(leadingNumber(Combo1->text()));
    if (!(interval >= kMinInterval && interval <= kMaxInterval)) {
        m_toolkit.messageBox(t::kIntervalRefused.arg(Combo1->text()), core::texts::kTitleHint,
                             ui::MessageIcon::Warning);
        return;
    }
    if (const auto refused = refusalFor(Option2->isChecked(), m_userDataProblem, m_userBytes,
                                        workingMode(m_main.Label31->text()))) {
        m_toolkit.messageBox(refused->text, refused->title, ui::MessageIcon::Warning);
        return;
    }
    m_sendCount = 0;
    m_window->setCaption(t::kSendingCaption);
    showProgressView();
    Label7->setText(t::kPortSettings.arg(m_state.portnum, m_state.comrate));
    Label9->setText(QString());
    m_link.setDtr(false);
    m_interval = ui::Millis(static_cast<int>(interval));
    m_start = m_toolkit.monotonicTime();
    m_slot = 0;
    m_run = LinkRun{};
    if (Option5->isChecked()) {
        m_run.planned = static_cast<std::int64_t>(leadingNumber(Text3->text()));
    }
    m_run.start = m_start;
    m_run.startedAt = m_toolkit.currentDateTime();
    m_run.directory = m_files.directory();
    m_run.header = header();
    Timer1->setInterval(m_interval);
    Timer1->start();
    startStatistics();
}

void ContinuousSend::startStatistics() {
    const ui::Millis timeout = std::max(kLossTimeoutFloor, kLossTimeoutIntervals * m_interval);
    const int baud = std::max(m_state.comrate.toInt(), 1);
    const ui::Millis characters{kPieceGapCharacters * kBitsPerCharacter * 1000 / baud};
    m_statistics = std::make_shared<LinkStatistics>(timeout, std::max(kPieceGapFloor, characters));
    // For the saved series: bounded by the send count's limit.
    m_statistics->keepBlocks();
    m_tapId = m_link.addReceiveTap([this](const QByteArray& bytes) {
        m_statistics->bytesReceived(bytes, m_toolkit.monotonicTime());
    });
    Timer3_Timer();
    Timer3->start();
}

void ContinuousSend::stopStatistics() {
    Timer3->stop();
    if (m_tapId != 0) {
        m_link.removeReceiveTap(m_tapId);
        m_tapId = 0;
    }
}

void ContinuousSend::Timer3_Timer() {
    const ui::Millis now = m_toolkit.monotonicTime();
    m_statistics->advance(now);
    statisticsView->setProgress(progress());
    statisticsView->show(*m_statistics, now, false);
}

QString ContinuousSend::progress() const {
    const ui::Millis now = m_toolkit.monotonicTime();
    std::optional<ui::Millis> remaining = ui::Millis{0};
    if (m_run.planned) {
        remaining = m_start + *m_run.planned * m_interval - now;
    }
    return progressLine(m_sendCount, m_run.planned, now - m_start, remaining);
}

QString ContinuousSend::header() const {
    namespace r = receive_texts;
    const int port = m_state.portnum.toInt();
    const bool user = Option2->isChecked();
    const QByteArray& block = user ? m_userBytes : m_standardBytes;
    return QStringList{
        t::kStatisticsGroup,
        r::kHeaderStart.arg(m_run.startedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
        r::kHeaderPort.arg(m_state.portnum, m_link.deviceFor(port), m_state.comrate,
                           m_main.Label100->text()),
        r::kHeaderFrequencies.arg(m_main.Label22->text(), m_main.Label21->text()),
        t::kHeaderBlock.arg(user ? t::kUserData : t::kStandardData).arg(block.size()),
        r::kHeaderInterval.arg(t::kMilliseconds.arg(m_interval.count())),
        t::kHeaderCount.arg(m_run.planned ? QString::number(*m_run.planned)
                                          : QString(t::kUntilStopped)),
    }
        .join(QStringLiteral("\r\n"));
}

// The marker goes to the block last sent when the button was pressed; the prompt for its note
// is modal, and the run goes on (or ends, and the window closes) while it is open.
void ContinuousSend::Command5_Click() {
    if (!m_statistics) {
        return;
    }
    const std::weak_ptr<LinkStatistics> statistics = m_statistics;
    const int number = m_statistics->addMarker(m_toolkit.monotonicTime());
    const std::int64_t block = m_statistics->markers().back().block;
    const std::optional<QString> note =
        m_toolkit.inputBox(t::kMarkPrompt.arg(block), t::kMarkTitle, QString());
    if (const auto kept = statistics.lock()) {
        if (note) {
            kept->setMarkerNote(number, note->trimmed());
        } else {
            kept->removeMarker(number);
        }
    }
}

std::unique_ptr<LinkReport> ContinuousSend::takeReport() {
    return std::move(m_report);
}

void ContinuousSend::Command2_Click() {
    close();
}

void ContinuousSend::Command3_Click() {
    m_stopFlag = true;
    // Stopped means no further block, however short the interval.
    Timer1->stop();
    Timer2->start();
}

void ContinuousSend::Timer1_Timer() {
    const WorkingMode mode = workingMode(m_main.Label31->text());
    // The mode field may have changed since 确定.
    if (const auto refused =
            refusalFor(Option2->isChecked(), m_userDataProblem, m_userBytes, mode)) {
        stopWith(refused->text, refused->title, ui::MessageIcon::Warning);
        return;
    }
    const QByteArray& block = Option2->isChecked() ? m_userBytes : m_standardBytes;
    const core::DataBlock named(m_link, [&] {
        return dataBlockName(!Option2->isChecked(), block.size(), mode, m_main.Label11->text());
    });
    switch (mode) {
        case WorkingMode::Active:
            m_link.write(block);
            m_statistics->blockSent(block, m_toolkit.monotonicTime());
            break;
        case WorkingMode::Passive:
            m_link.write(passiveWriteHeader(m_main.Label11->text(), int(block.size())));
            m_link.write(block);
            m_link.write(QByteArray(1, kPassiveEnd));
            // A far station gives back the data part of a write frame.
            m_statistics->blockSent(block, m_toolkit.monotonicTime());
            break;
        case WorkingMode::Neither:
            break;
    }
    ++m_sendCount;
    Label9->setText(QString::number(m_sendCount));
    // The progress line counts with the box beside it, as each block goes.
    statisticsView->setProgress(progress());

    const bool complete =
        Option4->isChecked() ? m_stopFlag : leadingNumber(Text3->text()) <= m_sendCount;
    if (complete) {
        // No block after the last one, even at an interval shorter than the close timer's.
        Timer1->stop();
        Timer2->start();
    } else if (m_sendCount >= kMaxSendCount) {
        stopWith(t::kCountLimitReached.arg(kMaxSendCount), core::texts::kTitleHint,
                 ui::MessageIcon::Information);
    } else {
        keepToSchedule();
    }
}

// Block n keeps to its slot at n x interval from 确定. A timer re-armed from each tick would
// carry every late tick (a busy machine, a long handler) into all later blocks; and blocks
// missed while the loop was held are skipped, never sent in a burst to catch up.
void ContinuousSend::keepToSchedule() {
    const ui::Millis now = m_toolkit.monotonicTime();
    ++m_slot;
    ui::Millis next = m_start + (m_slot + 1) * m_interval;
    if (next <= now) {
        m_slot = (now - m_start) / m_interval;
        next = m_start + (m_slot + 1) * m_interval;
    }
    Timer1->setInterval(next - now);
}

void ContinuousSend::stopWith(const QString& message, const QString& title, ui::MessageIcon icon) {
    // Stopped first: no block may go out while the message waits for the operator.
    Timer1->stop();
    const auto alive = m_alive;
    m_toolkit.messageBox(message, title, icon);
    // While the message was open the port may have been lost, and the window closed with it
    // (and this object dropped): that close was the end.
    if (!*alive || m_link.hasEnded(m_connection)) {
        return;
    }
    Timer2->start();
}

void ContinuousSend::Timer2_Timer() {
    Timer2->stop();
    // DTR is kept while the port is closed and applied at the next opening: the line the
    // sending ended on gets it back, a lost one leaves the next connection's alone.
    if (!m_link.hasEnded(m_connection)) {
        m_link.setDtr(true);
    }
    close();
}

std::optional<StoppedEarly> ContinuousSend::stoppedEarly() const {
    if (!Option5->isChecked()) {
        return std::nullopt;  // until the operator stops: 停止 is its end
    }
    const auto planned = static_cast<std::int64_t>(leadingNumber(Text3->text()));
    if (m_sendCount >= planned) {
        return std::nullopt;
    }
    return StoppedEarly{m_sendCount, planned};
}

void ContinuousSend::close() {
    Timer1->stop();
    Timer2->stop();
    stopStatistics();
    if (m_statistics) {
        m_statistics->advance(m_toolkit.monotonicTime());
        // Blocks still on their way are waited for in the report; without a loopback there is
        // nothing to keep, and the window said so while it sent.
        if (m_statistics->figures().bytesBack > 0 || m_statistics->awaitingReturns()) {
            m_run.end = m_toolkit.monotonicTime();
            m_report = std::make_unique<LinkReport>(m_toolkit, m_link, &m_main.window(),
                                                    std::move(m_statistics), m_run, stoppedEarly());
        }
    }
    m_window->hide();
    if (m_report) {
        m_report->open();
    }
    // A copy: the handler may destroy this object, and the function with it.
    const auto closed = m_closed;
    if (closed) {
        closed();
    }
}

}  // namespace kcon::datatests
