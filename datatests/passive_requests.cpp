/*
 * Wires the memory-check and read buttons, through the send queue, and Timer29, which gives
 * reading back. Each click pulses DTR, clears the send area and flashes the caption. Only while
 * the console and the port still stand does it show the frame in the send area and write it inside
 * a DataBlock named for the monitor.
 */
#include "datatests/passive_requests.h"

#include "core/main_window.h"
#include "core/monitor_texts.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/timings.h"
#include "datatests/data_texts.h"
#include "datatests/passive_frame.h"
#include "datatests/send_queue.h"
#include "platform/sleep.h"
#include "ui/toolkit.h"

namespace kcon::datatests {

PassiveRequests::PassiveRequests(core::MainWindow& main, core::SharedState& state,
                                 core::SerialLink& link, ui::Toolkit& toolkit,
                                 platform::Sleeper& sleeper, SendQueue& queue)
    : m_main(main),
      m_state(state),
      m_link(link),
      m_toolkit(toolkit),
      m_sleeper(sleeper),
      m_queue(queue) {
    m_main.Command1->onClicked([this] { m_queue.run([this] { Command1_Click(); }); });
    m_main.Command12->onClicked([this] { m_queue.run([this] { Command12_Click(); }); });
    m_main.Timer29->onTick([this] { Timer29_Timer(); });
}

void PassiveRequests::pulseDtr() {
    m_link.setDtr(true);
    m_sleeper.sleep(core::timings::kDtrSettle);
    m_link.setDtr(false);
}

bool PassiveRequests::flashCaption() {
    // Taken before the event loop runs, so that hasEnded can tell whether this same line ended
    // meanwhile.
    const core::Connection connection = m_link.connection();
    m_main.Label29->setTextColor(ui::colors::red);
    m_toolkit.processEvents();
    // The port may have gone while the event loop ran: the request is not written, and its
    // timer does not start on a line that has ended.
    if (m_toolkit.isQuitting()) {
        return false;
    }
    if (m_link.hasEnded(connection)) {
        m_main.Label29->setTextColor(ui::colors::black);
        return false;
    }
    m_sleeper.sleep(core::timings::kRequestCaption);
    m_main.Label29->setTextColor(ui::colors::black);
    return true;
}

void PassiveRequests::Command1_Click() {
    pulseDtr();
    m_main.Text4->setText(QString());
    if (!flashCaption()) {
        return;
    }
    const QString addressField = m_main.Label11->text();
    m_main.Text4->setText(texts::kPassiveLeadText + addressField + texts::kMemoryCheckTail);
    // Set before the write, so the receive handler knows the answer is to the memory check.
    m_state.command = core::kMemoryCheck;
    m_link.setDtr(false);
    const core::DataBlock block(m_link, [&] {
        return core::monitor_texts::kMemoryCheck.arg(passiveAddressText(addressField));
    });
    m_link.write(memoryCheckRequest(addressField));
}

void PassiveRequests::Command12_Click() {
    pulseDtr();
    // Unlike the memory check, the parser is reset and command set before the flash, so both hold
    // even when the flash fails and nothing is written.
    core::resetReplyParser(m_state, m_link);
    m_main.Text4->setText(QString());
    m_state.command = core::kReadData;
    if (!flashCaption()) {
        return;
    }
    const QString addressField = m_main.Label11->text();
    m_main.Text4->setText(texts::kPassiveLeadText + addressField + texts::kReadTail);
    m_link.setDtr(false);
    {
        // The braces end the DataBlock right after the write, before the button and the timer are
        // touched.
        const core::DataBlock block(m_link, [&] {
            return core::monitor_texts::kReadRequest.arg(passiveAddressText(addressField));
        });
        m_link.write(readRequest(addressField));
    }
    // No second read before the module has had time to answer the first.
    m_main.Command12->setEnabled(false);
    m_main.Timer29->start();
}

void PassiveRequests::Timer29_Timer() {
    // Stopped on its first tick, so it fires once per read; then the read button comes back with
    // focus.
    m_main.Timer29->stop();
    m_main.Command12->setEnabled(true);
    m_main.Command12->setFocus();
}

}  // namespace kcon::datatests
