#include "app/console.h"
#include "app/port_loss.h"

#include "config/module_configuration.h"
#include "core/command_table.h"
#include "core/contact_block.h"
#include "core/language_menu.h"
#include "core/main_window.h"
#include "core/monitor_window.h"
#include "core/parity_menu.h"
#include "core/port_list.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "core/status_query.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "datatests/continuous_send.h"
#include "datatests/data_editing.h"
#include "datatests/data_files.h"
#include "datatests/data_send.h"
#include "datatests/link_statistics_view.h"
#include "datatests/passive_requests.h"
#include "datatests/receive_log.h"
#include "datatests/receive_statistics_window.h"
#include "datatests/send_queue.h"
#include "production/production_test_window.h"
#include "ui/toolkit.h"

namespace kcon::app {

using core::MainWindow;
using core::ReceiveHandler;
using core::SerialLink;
using core::SharedState;
using core::Startup;
using core::StatusQuery;
using core::WorkFiles;

// Members in construction order: each part may use the ones above it.
struct Console::Parts {
    Parts(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper,
          const QString& dataDirectory, PortSetup portSetup)
        : toolkit(toolkit),
          files(dataDirectory),
          link(port, toolkit),
          ports(link, portSetup.enumeration, std::move(portSetup.pinned)),
          main(toolkit, state),
          contact(main, dataDirectory, QStringLiteral(KCON_VERSION)),
          statusQuery(state, link, main),
          receiveHandler(state, link, main, toolkit, statusQuery),
          startup(state, link, main, toolkit, sleeper, ports),
          commands(link, sleeper, state, statusQuery),
          configuration({toolkit, state, link, main, statusQuery, commands}, files),
          // Data tests: editing, single sends and the passive-mode requests.
          dataEditing(main, state, toolkit, files),
          dataSend(main, state, link, toolkit, sleeper, files, sendQueue),
          passiveRequests(main, state, link, toolkit, sleeper, sendQueue),
          // The data menu ends with these three, in this order.
          receiveStatistics(main, state, link, toolkit, files),
          receiveLog(main, link, toolkit, files),
          monitor(main, link, toolkit, files),
          // The production menu's last item: units proven one after another, each recorded.
          productionTest({{toolkit, state, link, main, statusQuery, commands},
                          [this] { openDataset(); },
                          [this] { return dataset.get(); },
                          [this] { return linkReport.get(); }},
                         dataDirectory) {
        core::connectParityMenu(main, link, state);
        main.Timer25->onTick([this] {
            this->main.Timer25->stop();
            commands.sendAddressFollowUp();
        });
        link.setConnectionLostHandler([this] { connectionLost(); });
        link.setOpenStateHandler([this](bool open) { portOpenChanged(open); });
        // 连续发送: the window is built afresh at every opening and dropped once it has closed;
        // its final link statistics stay in a window of their own until the next opening.
        main.Command13->onClicked([this] { openDataset(); });
    }

    void openDataset() {
        linkReport.reset();
        dataset =
            std::make_unique<datatests::ContinuousSend>(toolkit, state, link, main, files, [this] {
                linkReport = dataset->takeReport();
                dataset.reset();
            });
        dataset->load();
    }

    void portOpenChanged(bool open) {
        if (!open) {
            contact.portClosed();
            return;
        }
        startup.setupDialog().portOpened(link.commPort());
        const core::PortChoice* choice = ports.choice(link.commPort());
        contact.portOpened(link.deviceFor(link.commPort()),
                           choice != nullptr ? choice->description : QString());
    }

    // The adapter was unplugged or the far end went away: nothing goes on talking to the
    // closed port, the panel forgets the module, and the set-up dialog leads back to a
    // connection.
    void connectionLost() {
        forgetLostPort(main, state, link, sendQueue, dataset.get(), receiveLog);
        startup.connectionLost();
    }

    ui::Toolkit& toolkit;
    WorkFiles files;
    SharedState state;
    SerialLink link;
    core::PortList ports;  // what the set-up dialog's port numbers stand for
    MainWindow main;
    core::ContactBlock contact;
    StatusQuery statusQuery;
    ReceiveHandler receiveHandler;
    Startup startup;
    core::ModuleCommands commands;
    config::ModuleConfiguration configuration;  // settings dialogs, menus, production mode
    datatests::SendQueue sendQueue;
    datatests::DataEditing dataEditing;
    datatests::DataSend dataSend;
    datatests::PassiveRequests passiveRequests;
    datatests::ReceiveStatisticsWindow receiveStatistics;  // counts another module's blocks
    datatests::ReceiveLog receiveLog;                      // written until it closes
    core::MonitorWindow monitor;  // the data menu's last item: every frame on the line
    std::unique_ptr<datatests::ContinuousSend> dataset;  // while the window is open
    std::unique_ptr<datatests::LinkReport> linkReport;   // the last run's, while it is kept
    production::ProductionTestWindow productionTest;     // proves a unit on the continuous send
};

Console::Console(ui::Toolkit& toolkit, platform::SerialPort& port, platform::Sleeper& sleeper,
                 const QString& dataDirectory, PortSetup ports)
    : m_parts(std::make_unique<Parts>(toolkit, port, sleeper, dataDirectory, std::move(ports))) {}

Console::~Console() = default;

void Console::start() {
    SharedState& state = m_parts->state;
    const auto& standard = datatests::standardData();
    state.stand20 = standard[0].text;
    state.stand48 = standard[1].text;
    state.stand192 = standard[2].text;
    // A directory that cannot be written does not stop the console: it says so once, and the
    // data tests that need a file say so again when used.
    const QStringList failures = datatests::writeStandardFiles(m_parts->files);
    m_parts->main.load();
    if (!failures.isEmpty()) {
        m_parts->toolkit.messageBox(failures.join(QStringLiteral("\r\r")),
                                    core::texts::kTitleWarning, ui::MessageIcon::Warning);
    }
    m_parts->startup.load();
}

void Console::showDemoNotice(const std::array<QString, 3>& lines) {
    m_parts->contact.setDemoNotice(lines);
}

void Console::offerLanguages(core::Language current, core::RememberLanguage remember) {
    core::connectLanguageMenu(m_parts->main, m_parts->toolkit, current, std::move(remember));
}

SharedState& Console::state() {
    return m_parts->state;
}

SerialLink& Console::link() {
    return m_parts->link;
}

MainWindow& Console::mainWindow() {
    return m_parts->main;
}

core::MonitorWindow& Console::monitorWindow() {
    return m_parts->monitor;
}

void Console::setRecordsPath(const QString& path) {
    m_parts->productionTest.setRecordsPath(path);
}

const WorkFiles& Console::files() const {
    return m_parts->files;
}

}  // namespace kcon::app
