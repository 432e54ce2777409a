/*
 * Builds every part of the console in one heap block and hands out references to them. Parts
 * constructs each member from members declared above it, then wires three callbacks: the address
 * follow-up timer, the lost-connection handler and the continuous-send button. start() fills the
 * shared state's standard texts and writes the standard files, then loads the main window and
 * start-up. The accessors only forward to Parts. continuousSend() and linkReport() may return
 * null.
 */
#include "app/cli_console.h"
#include "app/port_loss.h"

#include "core/command_table.h"
#include "core/main_window.h"
#include "core/port_list.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "core/status_query.h"
#include "core/work_files.h"
#include "datatests/continuous_send.h"
#include "datatests/data_editing.h"
#include "datatests/data_files.h"
#include "datatests/data_send.h"
#include "datatests/link_statistics_view.h"
#include "datatests/receive_log.h"
#include "datatests/send_queue.h"
#include "ui/toolkit.h"

namespace kcon::app {

// Members in construction order, as in the window program's composition.
struct CliConsole::Parts {
    // Members are built in declaration order, not in the order of this list. Each part that takes
    // another must therefore be declared after it: main takes state, ports takes link, and
    // dataSend takes sendQueue. state and sendQueue are default-constructed.
    Parts(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper,
          const QString& dataDirectory, platform::PortMap pinned,
          const platform::PortEnumeration* enumeration)
        : toolkit(toolkit),
          files(dataDirectory),
          link(port, toolkit),
          ports(link, enumeration, std::move(pinned)),
          main(toolkit, state),
          statusQuery(state, link, main),
          receiveHandler(state, link, main, toolkit, statusQuery),
          startup(state, link, main, toolkit, sleeper, ports),
          commands(link, sleeper, state, statusQuery),
          dataEditing(main, state, toolkit, files),
          dataSend(main, state, link, toolkit, sleeper, files, sendQueue),
          receiveLog(main, link, toolkit, files) {
        // A script reads the log's times as it reads the monitor's.
        receiveLog.setIsoTimes(true);
        // The timer stops itself before sending, so one start of Timer25 sends one address
        // follow-up.
        main.Timer25->onTick([this] {
            this->main.Timer25->stop();
            commands.sendAddressFollowUp();
        });
        // A failed port reaches connectionLost() here, not a reconnect dialog.
        link.setConnectionLostHandler([this] { connectionLost(); });
        // Each click drops the previous report first, so linkReport() never shows an older run's
        // figures while a new run is going. When the window finishes, its callback moves the
        // report into linkReport and releases the window, so continuousSend() turns null as the
        // report appears.
        main.Command13->onClicked([this] {
            linkReport.reset();
            dataset = std::make_unique<datatests::ContinuousSend>(
                this->toolkit, state, link, main, files, [this] {
                    linkReport = dataset->takeReport();
                    dataset.reset();
                });
            dataset->load();
        });
    }

    // As in the window, but nobody is there to reconnect: the command ends instead of the
    // set-up dialog coming back.
    void connectionLost() {
        // Nothing clears lost, so portLost() stays true for the rest of this console's life.
        // dataset.get() is null when no continuous send is open.
        lost = true;
        forgetLostPort(main, state, link, sendQueue, dataset.get(), receiveLog);
    }

    ui::Toolkit& toolkit;
    core::WorkFiles files;
    core::SharedState state;
    core::SerialLink link;
    core::PortList ports;  // the set-up dialog's numbers
    core::MainWindow main;
    core::StatusQuery statusQuery;
    core::ReceiveHandler receiveHandler;
    core::Startup startup;
    core::ModuleCommands commands;
    datatests::SendQueue sendQueue;
    datatests::DataEditing dataEditing;  // the length menu
    datatests::DataSend dataSend;
    datatests::ReceiveLog receiveLog;
    std::unique_ptr<datatests::ContinuousSend> dataset;
    std::unique_ptr<datatests::LinkReport> linkReport;
    bool lost = false;
};

CliConsole::CliConsole(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper,
                       const QString& dataDirectory, platform::PortMap pinned,
                       const platform::PortEnumeration* enumeration)
    : m_parts(std::make_unique<Parts>(toolkit, port, sleeper, dataDirectory, std::move(pinned),
                                      enumeration)) {}

CliConsole::~CliConsole() = default;

// Indices 0, 1 and 2 of the standard data hold the 20, 48 and 192 texts. A failed file write does
// not stop the loading. failure gets one line per failed file, so two failures give two lines, and
// it is empty on success.
bool CliConsole::start(QString& failure) {
    core::SharedState& state = m_parts->state;
    const auto& standard = datatests::standardData();
    state.stand20 = standard[0].text;
    state.stand48 = standard[1].text;
    state.stand192 = standard[2].text;
    const QStringList failures = datatests::writeStandardFiles(m_parts->files);
    m_parts->main.load();
    m_parts->startup.load();
    failure = failures.join(QLatin1Char('\n'));
    return failures.isEmpty();
}

core::SharedState& CliConsole::state() {
    return m_parts->state;
}
core::SerialLink& CliConsole::link() {
    return m_parts->link;
}
core::MainWindow& CliConsole::mainWindow() {
    return m_parts->main;
}
core::Startup& CliConsole::startup() {
    return m_parts->startup;
}
core::StatusQuery& CliConsole::statusQuery() {
    return m_parts->statusQuery;
}
core::ModuleCommands& CliConsole::commands() {
    return m_parts->commands;
}
const core::WorkFiles& CliConsole::files() const {
    return m_parts->files;
}
datatests::ReceiveLog& CliConsole::receiveLog() {
    return m_parts->receiveLog;
}
// Null between runs; the finish callback resets it.
datatests::ContinuousSend* CliConsole::continuousSend() {
    return m_parts->dataset.get();
}
datatests::LinkReport* CliConsole::linkReport() {
    return m_parts->linkReport.get();
}
bool CliConsole::portLost() const {
    return m_parts->lost;
}

}  // namespace kcon::app
