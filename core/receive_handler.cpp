#include "core/receive_handler.h"

#include "core/command_table.h"
#include "core/hex_text.h"
#include "core/link_observer.h"
#include "core/main_window.h"
#include "core/monitor_texts.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/status_query.h"
#include "core/texts.h"
#include "ui/toolkit.h"

#include <algorithm>
#include <utility>

namespace kcon::core {

namespace {

// What the end-of-burst cut keeps: 900 characters plus the length's remainder by 18, so the
// area shrinks by whole multiples of 18 characters.
constexpr qsizetype kReceiveAreaKeep = 900;
constexpr qsizetype kReceiveAreaKeepStep = 18;

namespace mt = monitor_texts;

const QString kLineEnd = QStringLiteral("\r\n");
const QString kClosingGroup = QStringLiteral("0D:");
const QString kPassiveHeadGroup = QStringLiteral("21:");

std::uint8_t byteAt(const QByteArray& bytes, qsizetype index) {
    return index < bytes.size() ? static_cast<std::uint8_t>(bytes[index]) : 0;
}

QString group(std::uint8_t byte) {
    return revert(byte) + QLatin1Char(':');
}

// Where a module frame or a "!" answer may begin among bytes; -1 when nowhere.
qsizetype firstFrameStart(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (byte == kLeadByte || byte == kPassiveReplyByte) {
            return i;
        }
    }
    return -1;
}

// The parity letter of a settings string such as "9600,M,8,1".
bool allowsAddressMenu(const QString& settings) {
    if (settings.size() < 5) {
        return false;
    }
    const char16_t parity = settings[settings.size() - 5].toUpper().unicode();
    return parity == u'M' || parity == u'N';
}

}  // namespace

void resetReplyParser(SharedState& state, SerialLink& link) {
    if (LinkObserver* observer = link.observer()) {
        observer->understood(Reading::Incomplete, mt::kIncomplete);
    }
    state.reply_state = kAwaitLead;
    link.setRThreshold(1);
    link.setInputLen(1);
}

ReceiveHandler::ReceiveHandler(SharedState& state, SerialLink& link, MainWindow& main,
                               ui::Toolkit& toolkit, StatusQuery& statusQuery)
    : m_state(state), m_link(link), m_main(main), m_toolkit(toolkit), m_statusQuery(statusQuery) {
    m_link.setReceiveHandler([this] { read_k47(); });
    m_main.Timer6->onTick([this] { Timer6_Timer(); });
}

template <class Describe>
void ReceiveHandler::report(Reading reading, Describe meaning, qsizetype unparsed) {
    if (LinkObserver* observer = m_link.observer()) {
        observer->understood(reading, meaning(), unparsed);
    }
}

void ReceiveHandler::replied(std::uint8_t replyCode, const QString& value) {
    report(Reading::Reply, [&] { return mt::kReplyValue.arg(replyName(replyCode), value); });
}

void ReceiveHandler::repliedValues(std::uint8_t replyCode, const QByteArray& values) {
    report(Reading::Reply, [&] {
        return mt::kReplyValue.arg(replyName(replyCode), describeValue(replyCode, values));
    });
}

void ReceiveHandler::read_k47() {
    // Bytes of a line that has gone are nothing to the line opened since.
    if (m_unparsedConnection != m_link.connection().id) {
        m_unparsed.clear();
        m_unparsedConnection = m_link.connection().id;
    }
    for (;;) {
        if (!m_state.reply_flag) {
            plainDisplay();
        } else if (!parseStep()) {
            // A state that took nothing would take nothing on the next pass either.
            return;
        }
        if (m_toolkit.isQuitting()) {
            return;
        }
        if (!m_unparsed.isEmpty()) {
            continue;  // every step takes at least one of them
        }
        const int threshold = m_link.rThreshold();
        if (threshold <= 0 || m_link.inBufferCount() < threshold) {
            return;
        }
    }
}

void ReceiveHandler::plainDisplay() {
    m_main.Timer6->stop();
    // Everything waiting goes into the area in one insert: a fast stream then costs one edit
    // of the area per receive event instead of one per byte.
    const QByteArray bytes = std::exchange(m_unparsed, {}) + m_link.inputAll();
    if (!bytes.isEmpty()) {
        report(Reading::Data, [] { return mt::kReceivedData; });
    }
    showPlainBytes(bytes);
    m_main.Timer6->start();
}

void ReceiveHandler::showPlainBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    // A backlog (bytes that piled up behind a message box) would be cut back to its last few
    // hundred characters as soon as it went in: only that tail is made into text, with the
    // same result as appending all of it and cutting.
    const qsizetype before = m_main.Text3->text().size();
    const qsizetype added = 3 * bytes.size();
    const qsizetype total = before + added;
    const qsizetype kept = total % kReceiveAreaKeepStep + kReceiveAreaKeep;
    if (total > kReceiveAreaHardLimit && kept <= added) {
        const QString tail = toHexColon(bytes.right((kept + 2) / 3));
        m_main.Text3->setText(tail.right(kept));
        m_main.Text3->moveCaretToEnd();
        return;
    }
    appendToReceiveArea(toHexColon(bytes));
}

void ReceiveHandler::Timer6_Timer() {
    m_main.Timer6->stop();
    if (m_main.Text3->text().size() > kReceiveAreaCutFrom) {
        cutReceiveArea();
    }
    // While a reply is expected the waiting bytes are the start of its body: reading them here
    // would tear the reply apart and show half of it.
    if (!m_state.reply_flag) {
        const QByteArray bytes = std::exchange(m_unparsed, {}) + m_link.input();
        if (!bytes.isEmpty()) {
            report(Reading::Data, [] { return mt::kReceivedData; });
            m_main.Text3->appendText(toHexColon(bytes));
        }
    }
    m_main.Text3->appendText(kLineEnd);
    m_main.Text3->moveCaretToEnd();
}

void ReceiveHandler::appendToReceiveArea(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    m_main.Text3->appendText(text);
    // text() is the box's own string, not a copy of what is on the screen: measuring it at
    // every read costs nothing.
    if (m_main.Text3->text().size() > kReceiveAreaHardLimit) {
        cutReceiveArea();
    }
}

void ReceiveHandler::cutReceiveArea() {
    const QString text = m_main.Text3->text();
    m_main.Text3->setText(text.right(text.size() % kReceiveAreaKeepStep + kReceiveAreaKeep));
    m_main.Text3->moveCaretToEnd();
}

bool ReceiveHandler::need(int bytes) {
    const int fromPort = std::max(bytes - int(m_unparsed.size()), 1);
    m_link.setRThreshold(fromPort);
    m_link.setInputLen(fromPort);
    return m_unparsed.size() >= bytes || m_link.inBufferCount() >= fromPort;
}

QByteArray ReceiveHandler::take(int bytes) {
    if (m_unparsed.isEmpty()) {
        return m_link.input();
    }
    QByteArray taken = m_unparsed.left(bytes);
    m_unparsed.remove(0, taken.size());
    if (taken.size() < bytes) {
        taken += m_link.input();
    }
    return taken;
}

bool ReceiveHandler::speedReplyAwaited() const {
    return m_state.speedSetConnection != 0 && m_state.speedSetConnection == m_link.connection().id;
}

void ReceiveHandler::enter(std::int16_t state, int threshold) {
    m_state.reply_state = state;
    m_link.setRThreshold(threshold);
    m_link.setInputLen(threshold);
}

bool ReceiveHandler::parseStep() {
    if (const ReplyKind* kind = replyBodyIn(m_state.reply_state)) {
        return parseReplyBody(*kind);
    }
    switch (m_state.reply_state) {
        case kAwaitLead: {
            if (!need(1)) {
                return false;
            }
            const std::uint8_t lead = byteAt(take(1), 0);
            if (lead == kLeadByte) {
                m_state.reply_state = kAwaitCode;
            } else if (lead == kPassiveReplyByte) {
                enter(kPassiveHead, 2);
            } else {
                report(Reading::Dropped, [] { return mt::kDropped; });
            }
            return true;
        }
        case kAwaitCode: {
            if (!need(1)) {
                return false;
            }
            const std::uint8_t replyCode = byteAt(take(1), 0);
            const ReplyKind* kind = replyFor(replyCode);
            if (kind != nullptr && kind->code == code::kBaud && !speedReplyAwaited()) {
                report(Reading::Dropped,
                       [replyCode] { return mt::kUnaskedReply.arg(replyName(replyCode)); });
                return true;  // as an unknown code: keep waiting for a reply asked for
            }
            if (kind == nullptr) {
                report(Reading::Dropped,
                       [replyCode] { return mt::kUnknownReplyCode.arg(revert(replyCode)); });
                return true;  // unknown code: keep waiting for a known one
            }
            if (kind->code == code::kPresenceReply) {
                report(Reading::Reply, [] { return mt::kPresenceReply; });
                presenceReply();
            } else {
                enter(kind->state, kind->bodyLength);
            }
            return true;
        }
        case kPassiveHead: {
            if (!need(2)) {
                return false;
            }
            const QByteArray head = take(2);
            m_passiveAddress = addressNumberText(byteAt(head, 0), byteAt(head, 1));
            m_state.moudle_add =
                kPassiveHeadGroup + group(byteAt(head, 0)) + group(byteAt(head, 1));
            enter(kPassiveResult, 1);
            return true;
        }
        case kPassiveResult: {
            if (!need(1)) {
                return false;
            }
            const std::uint8_t result = byteAt(take(1), 0);
            if (m_state.command == kMemoryCheck) {
                if (result == '0') {
                    m_state.moudle_add += group(result);
                    m_state.reply_state = kMemoryEmptyEnd;
                } else if (result == '1') {
                    m_state.moudle_add += group(result);
                    m_state.reply_state = kMemoryHeldEnd;
                }
            } else if (m_state.command == kReadData) {
                m_state.moudle_add += group(result);
                if (result == 0) {
                    m_state.reply_state = kReadEmptyEnd;
                } else {
                    m_state.usedatalen = result;
                    enter(kReadDataBody, result);
                }
            }
            return true;
        }
        case kReadEmptyEnd:
        case kMemoryEmptyEnd:
        case kMemoryHeldEnd: {
            if (!need(1)) {
                return false;
            }
            take(1);  // the closing byte; the line always shows 0D
            report(Reading::Reply, [this] {
                const Text& text = m_state.reply_state == kMemoryEmptyEnd  ? mt::kPassiveMemoryEmpty
                                   : m_state.reply_state == kMemoryHeldEnd ? mt::kPassiveMemoryHeld
                                                                           : mt::kPassiveReadEmpty;
                return text.arg(m_passiveAddress);
            });
            appendToReceiveArea(m_state.moudle_add + kClosingGroup + kLineEnd);
            m_state.moudle_add.clear();
            if (m_state.reply_state != kMemoryHeldEnd) {
                m_state.reply_flag = false;
            }
            enter(kAwaitLead, 1);
            return true;
        }
        case kReadDataBody: {
            const int length = m_state.usedatalen;
            if (length > 0 && !need(length)) {
                return false;
            }
            pending_text = length > 0 ? toHexColon(take(length)) : QString();
            appendToReceiveArea(m_state.moudle_add + pending_text);
            m_state.moudle_add.clear();
            pending_text.clear();
            enter(kReadDataEnd, 1);
            return true;
        }
        case kReadDataEnd: {
            if (!need(1)) {
                return false;
            }
            take(1);
            report(Reading::Reply, [this] {
                return mt::kPassiveReadData.arg(m_passiveAddress).arg(m_state.usedatalen);
            });
            appendToReceiveArea(kClosingGroup + kLineEnd);
            m_state.reply_flag = false;
            enter(kAwaitLead, 1);
            return true;
        }
        default:
            return false;  // states the parser never enters
    }
}

bool ReceiveHandler::parseReplyBody(const ReplyKind& kind) {
    if (!need(kind.bodyLength)) {
        return false;
    }
    const QByteArray body = take(kind.bodyLength);
    if (!holdsPossibleValues(kind, body)) {
        // Noise that began like a reply: dropped as any other noise is, with the flag left as it
        // was, so that the answer to the next query is still read. The reply the noise ran into
        // may begin inside the body: from its first lead byte on, the body is looked at again
        // (the bytes before it would be dropped in the first state anyway).
        const qsizetype restart = firstFrameStart(body);
        if (restart >= 0) {
            m_unparsed.prepend(body.mid(restart));
        }
        const qsizetype again = restart >= 0 ? body.size() - restart : 0;
        report(
            Reading::Dropped, [&kind] { return mt::kImpossibleReply.arg(replyName(kind.code)); },
            again);
        enter(kAwaitLead, 1);
        return true;
    }
    MainWindow& main = m_main;
    const std::uint8_t value = byteAt(body, 1);
    // The monitor words a reply's value as it words the set frame's, in its own texts: the
    // panel's labels speak the console's language, the monitor's rows may not.
    const QByteArray values = body.mid(1);
    switch (kind.state) {
        case kVersionBody:
            main.Label23->setText(QString::fromLatin1(body));
            main.reported.version = body;
            main.showStatusField(*main.Label23);
            replied(kind.code, main.Label23->text());
            break;
        case kFrequencyBody:
            main.Label22->setText(frequencyText(body, 1));
            main.Label21->setText(frequencyText(body, 4));
            main.reported.frequencies = body.mid(1, 6);
            main.showStatusField(*main.Label22);
            main.showStatusField(*main.Label21);
            repliedValues(kind.code, values);
            break;
        case kModeBody:
            main.reported.passive = value != 0;
            if (value == 0) {
                main.Label31->setText(texts::kModeActive);
                main.cssetslave->setEnabled(false);
                main.zdcommtrue();
            } else {
                main.Label31->setText(texts::kModePassive);
                // Only the two line modes of the set-up dialog offer passive addressing; any
                // other saved line (or none) leaves the menu as it is.
                if (allowsAddressMenu(m_state.comset)) {
                    main.cssetslave->setEnabled(true);
                }
                main.bdcommtrue();
            }
            main.showStatusField(*main.Label31);
            repliedValues(kind.code, values);
            break;
        case kAddressBody:
            main.Label11->setText(group(value) + group(byteAt(body, 2)));
            main.reported.address = body.mid(1, 2);
            main.showStatusField(*main.Label11);
            repliedValues(kind.code, body.mid(1, 2));
            break;
        case kDataBitsBody:
            main.Label100->setText(value == 0 ? texts::kDataBitsEight : texts::kDataBitsNine);
            main.reported.nineBit = value != 0;
            main.showStatusField(*main.Label100);
            repliedValues(kind.code, values);
            // A malformed or empty `comset` is refused by the link and the port keeps its line.
            m_link.setSettings(m_state.comset);
            main.Timer12->start();
            break;
        case kSpeedBody:
            m_state.speedSetConnection = 0;
            repliedValues(kind.code, values);
            if (!speedReply(value)) {
                return false;  // the port went while its box was open: nothing more to parse
            }
            break;
        // The work-form and station replies leave the flag as it was.
        case kWorkFormBody:
            main.Label20->setText(value == 0 ? texts::kFormNormal : texts::kFormPowerSaving);
            main.reported.powerSaving = value != 0;
            repliedValues(kind.code, values);
            enter(kAwaitLead, 1);
            return true;
        case kStationBody:
            main.Label33->setText(value == 0 ? texts::kStationMaster : texts::kStationSlave);
            main.reported.slave = value != 0;
            repliedValues(kind.code, values);
            enter(kAwaitLead, 1);
            return true;
        default:
            break;
    }
    // The replies that end here close the parse.
    m_state.reply_flag = false;
    enter(kAwaitLead, 1);
    return true;
}

void ReceiveHandler::presenceReply() {
    m_main.Timer1->stop();
    m_main.Label27->setText(texts::kModuleWorking);
    m_main.reported.working = true;
    m_main.showStatusField(*m_main.Label27);
    m_state.reply_flag = false;
    m_state.reply_state = kAwaitLead;
    m_main.commtrue();
    m_main.Timer2->start();
    m_main.Timer26->stop();
    m_main.setCaption(texts::kMainCaption);
    m_statusQuery.startChain();
}

bool ReceiveHandler::speedReply(std::uint8_t baudCode) {
    const Connection connection = m_link.connection();
    const QString current = m_link.settings();
    // A code the console does not know names no speed: the port keeps its line rather than
    // taking a settings string without one.
    QString next = current;
    if (const auto speed = speedForBaudCode(baudCode)) {
        const QString speedText = QString::number(*speed);
        next = speedText + current.right(6);
        m_main.Label15->setText(speedText + texts::kModuleSpeedUnit);
        // The port follows the module from now on; the saved line and speed must too, or the
        // data-bits reply of the next status pass (and a parity item) would put the port back
        // at the old speed, where the module no longer listens.
        const qsizetype tail = m_state.comset.indexOf(QLatin1Char(','));
        if (tail > 0) {
            m_state.comset = speedText + m_state.comset.mid(tail);
        }
        m_state.comrate = speedText;
    }
    m_link.setDtr(false);
    m_toolkit.messageBox(texts::kModuleSpeedSet, texts::kTitleInfo, ui::MessageIcon::Information);
    // The speed was worked out for the line the reply came on: a line made while the box was
    // open talks to its module at the speed it was opened with.
    if (m_link.hasEnded(connection)) {
        return false;
    }
    m_link.setSettings(next);
    return true;
}

}  // namespace kcon::core
