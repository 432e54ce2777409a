#pragma once

// The receive handler `read_k47`: every byte that arrives on the serial port comes here. While
// `reply_flag` is false the bytes are shown in the receive area as hex-colon text; while it is
// true they are parsed as module replies into the status panel.

#include "core/link_observer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kcon::ui {
class Toolkit;
}

namespace kcon::core {

struct SharedState;
struct ReplyKind;
class SerialLink;
class MainWindow;
class StatusQuery;

// The receive area is cut back to about 900 characters at the end of each burst once it holds
// more than this ...
inline constexpr int kReceiveAreaCutFrom = 1200;
// ... and also in the middle of a burst once it holds more than this, so that a stream without
// pauses cannot grow it without limit.
inline constexpr int kReceiveAreaHardLimit = 4096;

// Puts the reply parser back to its first state, threshold and read length included. Every
// sender that resets `reply_state` uses this: a threshold left raised by a reply cut short would
// otherwise hold back the receive event for the short presence reply.
void resetReplyParser(SharedState& state, SerialLink& link);

class ReceiveHandler {
public:
    // Installs itself as the link's receive handler and as the tick of Timer6.
    ReceiveHandler(SharedState& state, SerialLink& link, MainWindow& main, ui::Toolkit& toolkit,
                   StatusQuery& statusQuery);

    void read_k47();

private:
    void plainDisplay();
    void showPlainBytes(const QByteArray& bytes);
    // One step of the parser; false when it took no byte.
    bool parseStep();
    // The body of a module reply, once all of it is there: shown when its values are possible.
    bool parseReplyBody(const ReplyKind& kind);
    void Timer6_Timer();

    // Sets `RThreshold` and `InputLen` to the bytes the current state still reads from the port
    // (beyond those read but not parsed yet); true when all it reads is there.
    bool need(int bytes);
    // What need() found there: first the bytes read but not parsed yet, then the port's.
    QByteArray take(int bytes);
    // A speed reply now is the answer to a speed set sent on this connection.
    bool speedReplyAwaited() const;
    void enter(std::int16_t state, int threshold);
    void presenceReply();
    // False when the connection ended while its message box was open.
    bool speedReply(std::uint8_t baudCode);
    void appendToReceiveArea(const QString& text);
    // Tells the link's observer what the bytes read since the last report were, but for the
    // last `unparsed` of them, which are looked at again; `meaning` (a callable giving the text)
    // runs only when somebody observes.
    template <class Describe>
    void report(Reading reading, Describe meaning, qsizetype unparsed = 0);
    // A reply recognised, with the value as the panel shows it.
    void replied(std::uint8_t replyCode, const QString& value);
    // The same with the value worded from the reply's value bytes, only while a monitor listens.
    void repliedValues(std::uint8_t replyCode, const QByteArray& values);
    void cutReceiveArea();

    SharedState& m_state;
    SerialLink& m_link;
    MainWindow& m_main;
    ui::Toolkit& m_toolkit;
    StatusQuery& m_statusQuery;
    QString pending_text;      // hex-colon text of one read, before it goes to the receive area
    QString m_passiveAddress;  // of the "!" answer being read, for the link's observer
    // Bytes read from the port that the parser is still to look at, on the connection named.
    // The body of a reply found impossible is looked at again from its first byte: noise that
    // began like a reply took the real reply's head as its body, and the real reply starts
    // there (a stray D7 EC before the version reply would otherwise take "D7 EC K47-V2.1" as
    // the version, or lose the reply with a body found impossible).
    QByteArray m_unparsed;
    std::uint64_t m_unparsedConnection = 0;
};

}  // namespace kcon::core
