#pragma once

// A byte-level model of one K-series radio module as its host sees it on the serial line: the
// 0xD7 command interface, the passive-mode "$" requests, and the line format the module listens
// at. It knows nothing about time or devices; kcon-sim and the tests drive it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kcon::sim {

enum class Parity { None, Odd, Even, Mark, Space };

// The part of the host's line settings that decides whether the module can read the host:
// the console always uses eight data bits and one stop bit.
struct LineSettings {
    int baudRate = 9600;
    Parity parity = Parity::None;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// "4800,m,8,1" (parity letter n/o/e/m/s in either case); nullopt unless it has that shape
// with eight data bits and one stop bit.
std::optional<LineSettings> parseLineSettings(const QString& text);
// "4800,m,8,1".
QString toString(const LineSettings& settings);

// Baud codes 3 to 11 stand for 1200 to 57600. Both return 0 outside the table.
int baudForCode(int code);
int codeForBaud(int baudRate);

enum class Mode { Active, Passive };
enum class DataBits { Eight, Nine };
enum class WorkForm { Normal, PowerSaving };
enum class Station { Master, Slave };

struct ModuleState {
    int txKhz = 433925;
    int rxKhz = 433875;
    Mode mode = Mode::Active;
    // The two characters the module is addressed by in passive mode: address 10 is "0A".
    QByteArray address = QByteArrayLiteral("0A");
    DataBits dataBits = DataBits::Eight;
    int speedCode = 6;
    WorkForm workForm = WorkForm::Normal;
    Station station = Station::Master;
    QByteArray version = QByteArrayLiteral("K47-V2.10-A");  // always 11 characters on the wire
    QByteArray stored;     // passive-mode memory; empty means nothing to read
    bool pattern = false;  // continuous 1010 transmission running
};

class ModuleModel {
public:
    explicit ModuleModel(ModuleState initial = {});

    // Takes bytes as the host wrote them, in any split, and returns the module's answer to
    // every frame they complete. A partial frame waits for the rest in the next call.
    QByteArray feed(const QByteArray& written);
    // The same, with the plain data echoed (setEchoData) put into `echoed` instead of the
    // answer, for a caller that sends it back later than the answers.
    QByteArray feed(const QByteArray& written, QByteArray& echoed);

    // The line settings the host is using now. Until told, the model assumes they match.
    void setLineSettings(const LineSettings& settings) { m_line = settings; }
    // Whether bytes sent with these settings reach the module intact.
    bool answersAt(const LineSettings& settings) const;
    // The format the module itself uses: its speed, and mark parity standing in for the ninth
    // bit in nine-bit mode.
    LineSettings ownLineSettings() const;

    // Off: the module reads the host whatever its settings (a real device does the matching).
    void setMatchLineSettings(bool match) { m_matchLine = match; }
    // A silent module neither answers nor changes: as if nothing were attached.
    void setSilent(bool silent) { m_silent = silent; }
    // Send data straight back, as a remote station looping it would: in active mode plain
    // data, in passive mode the data part of a write frame addressed to this module.
    void setEchoData(bool echo) { m_echoData = echo; }

    // Forgets a partial frame, as when the host closed the line in the middle of one.
    void resetInput() { m_pending.clear(); }

    const ModuleState& state() const { return m_state; }
    ModuleState& state() { return m_state; }

private:
    enum class Parse { Incomplete, Invalid, Done };

    bool lineMatches() const;
    void take(const QByteArray& written, QByteArray& reply, QByteArray& echoed);
    Parse takeCommand(int& used, QByteArray& reply);
    Parse takePassiveRequest(int& used, QByteArray& reply, QByteArray& echoed);
    QByteArray passiveReplyHead() const;

    ModuleState m_state;
    QByteArray m_pending;
    std::optional<LineSettings> m_line;
    bool m_matchLine = true;
    bool m_silent = false;
    bool m_echoData = false;
};

}  // namespace kcon::sim
