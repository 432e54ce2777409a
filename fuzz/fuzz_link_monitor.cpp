// The link monitor over the real reply parser and arbitrary writes, and the pcapng writer over
// the rows it makes: arbitrary bytes arrive in receive events split anywhere, with any
// `reply_flag` and parser state, arbitrary bytes are written (module frames or not), DTR and RTS
// change, data blocks are named, the parser is reset, time passes, the monitor's search runs
// over the rows.
//
// Checked:
// - no byte is lost or doubled: the rows made hold every byte written and every byte read, in
//   order, each way;
// - the ring keeps within its bounds and counts what it pushed out;
// - each row's pcapng packet is one well-formed block (its two lengths agree and match its
//   size, a multiple of four) whose packet data is the row's header and bytes.

#include "core/command_table.h"
#include "core/link_monitor.h"
#include "core/main_window.h"
#include "core/pcapng.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/status_query.h"
#include "fuzz/fuzz_check.h"
#include "ui/headless/fake_serial_port.h"
#include "ui/headless/headless_toolkit.h"
#include "ui/headless/virtual_clock.h"
#include "ui/headless/virtual_sleeper.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <chrono>
#include <cstdint>
#include <string>

namespace {

using namespace kcon;

constexpr std::size_t kRows = 64;
constexpr qsizetype kBytes = 4096;

struct Wiring {
    Wiring() {
        main.load();
        link.setCommPort(1);
        link.setSettings(QStringLiteral("9600,N,8,1"));
        monitor.attach(link);
        KCON_FUZZ_CHECK(link.open() == core::LinkError::None);
        link.addReceiveTap([this](const QByteArray& bytes) { read += bytes; });
        monitor.setRowHandler([this](const core::MonitorRow& row) { made(row); });
    }

    void made(const core::MonitorRow& row) {
        if (row.direction == core::RowDirection::ToModule) {
            rowsSent += row.bytes;
        } else if (row.direction == core::RowDirection::FromModule) {
            rowsRead += row.bytes;
        } else {
            KCON_FUZZ_CHECK(row.bytes.isEmpty());
        }
        checkPacket(row);
    }

    static std::uint32_t at32(const QByteArray& block, qsizetype offset) {
        return qFromLittleEndian<std::uint32_t>(block.constData() + offset);
    }

    static void checkPacket(const core::MonitorRow& row) {
        const QByteArray block = core::pcapngPacket(row);
        KCON_FUZZ_CHECK(block.size() % 4 == 0 && block.size() >= 32);
        KCON_FUZZ_CHECK(at32(block, 0) == 6);
        KCON_FUZZ_CHECK(at32(block, 4) == std::uint32_t(block.size()));
        KCON_FUZZ_CHECK(at32(block, block.size() - 4) == std::uint32_t(block.size()));
        const std::uint32_t captured = at32(block, 20);
        KCON_FUZZ_CHECK(captured == at32(block, 24));
        KCON_FUZZ_CHECK(qsizetype(28 + captured) <= block.size() - 4);
        const QByteArray data = block.mid(28, captured);
        KCON_FUZZ_CHECK(data == core::packetData(row));
        KCON_FUZZ_CHECK(data.endsWith(row.bytes));
    }

    void checkRing() const {
        KCON_FUZZ_CHECK(monitor.rows().size() <= kRows);
        KCON_FUZZ_CHECK(monitor.rowsMade() - monitor.droppedRows() == monitor.rows().size());
        qsizetype bytes = 0;
        for (const core::MonitorRow& row : monitor.rows()) {
            bytes += row.bytes.size();
        }
        // One row larger than the bound is kept alone.
        KCON_FUZZ_CHECK(bytes <= kBytes || monitor.rows().size() == 1);
    }

    headless::VirtualClock clock;
    headless::HeadlessToolkit toolkit{clock};
    headless::FakeSerialPort port{clock};
    headless::VirtualSleeper sleeper{clock};
    core::SharedState state;
    core::SerialLink link{port, toolkit};
    core::MainWindow main{toolkit, state};
    core::StatusQuery statusQuery{state, link, main};
    core::ReceiveHandler receiveHandler{state, link, main, toolkit, statusQuery};
    core::LinkMonitor monitor{toolkit, {kRows, kBytes}};
    QByteArray read;
    QByteArray rowsSent;
    QByteArray rowsRead;
};

enum class Step : std::uint8_t {
    Receive,
    Write,
    Frame,
    Block,
    Line,
    Parse,
    Reset,
    Wait,
    Search,
    kMaxValue = Search
};

QByteArray bytesFrom(FuzzedDataProvider& input, int longest) {
    const std::string bytes = input.ConsumeRandomLengthString(longest);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Wiring w;
    w.state.reply_flag = input.ConsumeBool();
    w.state.reply_state = input.ConsumeIntegralInRange<std::int16_t>(0, 21);

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeEnum<Step>()) {
            case Step::Receive:
                w.port.inject(bytesFrom(input, 512));
                break;
            case Step::Write:
                w.link.write(bytesFrom(input, 64));
                break;
            case Step::Frame: {
                // A module frame, or one a byte off.
                QByteArray frame = QByteArray(1, char(core::kLeadByte)) + bytesFrom(input, 10);
                w.link.write(frame);
                break;
            }
            case Step::Block: {
                const core::DataBlock block(w.link, [] { return QStringLiteral("block"); });
                const int writes = input.ConsumeIntegralInRange(0, 8);
                for (int i = 0; i < writes; ++i) {
                    w.link.write(bytesFrom(input, 16));
                }
                break;
            }
            case Step::Line:
                if (input.ConsumeBool()) {
                    w.link.setDtr(input.ConsumeBool());
                } else {
                    w.link.setRts(input.ConsumeBool());
                }
                break;
            case Step::Parse:
                w.state.reply_flag = input.ConsumeBool();
                break;
            case Step::Reset:
                core::resetReplyParser(w.state, w.link);
                break;
            case Step::Wait:
                w.clock.advance(std::chrono::milliseconds(input.ConsumeIntegralInRange(0, 500)));
                break;
            case Step::Search: {
                core::RowFilter filter;
                filter.search = QString::fromUtf8(bytesFrom(input, 16));
                for (const core::MonitorRow& row : w.monitor.rows()) {
                    core::rowMatches(row, filter);
                    core::hexText(row.bytes, 8);
                    core::printableText(row.bytes, 8);
                }
                break;
            }
        }
        w.clock.runDue();
        w.checkRing();
    }
    w.monitor.detach();
    w.checkRing();
    QByteArray written;
    for (const auto& write : w.port.writes()) {
        written += write.bytes;
    }
    KCON_FUZZ_CHECK(w.rowsSent == written);
    KCON_FUZZ_CHECK(w.rowsRead == w.read);
    return 0;
}
