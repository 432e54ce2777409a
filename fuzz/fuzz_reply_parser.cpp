// The receive handler `read_k47` and its reply parser, wired as the console wires them, on the
// headless backend: arbitrary bytes arrive in receive events split at arbitrary points, with
// arbitrary `reply_flag`, `command` and `reply_state` at the start, time passing between them
// (so the receive area's end-of-burst timer and the status queries run), and the port failing
// at an arbitrary point.
//
// Checked after every step:
// - `RThreshold` equals `InputLen`: the parser always reads exactly what it waited for;
// - the receive area holds at most kReceiveAreaHardLimit characters. An insert may take it past
//   the limit only inside the handler, which cuts it back before it returns, and the
//   end-of-burst timer cuts before it appends, so between events the limit itself holds.

#include "core/command_table.h"
#include "core/main_window.h"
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

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kcon;

// The core parts as the tests wire them: the main window loaded, the link open on port 1.
struct Wiring {
    Wiring() {
        main.load();
        link.setDtr(true);
        link.setRts(true);
        link.setCommPort(1);
        link.setSettings(QStringLiteral("9600,N,8,1"));
        KCON_FUZZ_CHECK(link.open() == core::LinkError::None);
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
    core::ModuleCommands commands{link, sleeper, state, statusQuery};
};

void checkInvariants(Wiring& w) {
    KCON_FUZZ_CHECK(w.link.rThreshold() == w.link.inputLen());
    KCON_FUZZ_CHECK(w.main.Text3->text().size() <= core::kReceiveAreaHardLimit);
}

enum class Step : std::uint8_t { Receive, Arrive, Flood, Wait, FailPort, kMaxValue = FailPort };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Wiring w;

    w.state.reply_flag = input.ConsumeBool();
    const std::int16_t commands[] = {core::kNoPassiveCommand, core::kMemoryCheck, core::kReadData};
    w.state.command = input.ConsumeBool() ? input.PickValueInArray(commands)
                                          : input.ConsumeIntegral<std::int16_t>();
    // Mostly the parser's own states, sometimes any value at all.
    w.state.reply_state = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int16_t>(0, 15)
                                              : input.ConsumeIntegral<std::int16_t>();
    w.state.usedatalen = input.ConsumeIntegral<std::uint8_t>();
    const char* const lines[] = {"9600,N,8,1", "9600,M,8,1", "57600,o,8,1", "", "x"};
    w.state.comset = QString::fromLatin1(input.PickValueInArray(lines));
    w.state.comrate = QStringLiteral("9600");
    checkInvariants(w);

    while (input.remaining_bytes() > 0) {
        const Step step = input.ConsumeEnum<Step>();
        switch (step) {
            case Step::Receive:
            case Step::Arrive: {
                const std::string bytes =
                    input.ConsumeRandomLengthString(input.ConsumeIntegralInRange(1, 512));
                w.port.inject(QByteArray(bytes.data(), qsizetype(bytes.size())));
                break;
            }
            case Step::Flood: {
                // A long stream without pauses, cheaply: one pattern many times.
                const std::string pattern = input.ConsumeRandomLengthString(32);
                const int times = input.ConsumeIntegralInRange(1, 400);
                QByteArray bytes;
                for (int i = 0; i < times; ++i) {
                    bytes.append(pattern.data(), qsizetype(pattern.size()));
                }
                w.port.inject(bytes);
                break;
            }
            case Step::Wait:
                w.clock.advance(std::chrono::milliseconds(input.ConsumeIntegralInRange(0, 3000)));
                break;
            case Step::FailPort:
                w.port.failPort(QStringLiteral("unplugged"));
                break;
        }
        // Arrive leaves its bytes waiting, so that the next event finds several pieces at once.
        if (step != Step::Arrive) {
            w.clock.runDue();
            checkInvariants(w);
        }
    }
    w.clock.advance(std::chrono::seconds(5));
    checkInvariants(w);
    return 0;
}
