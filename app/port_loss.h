#pragma once

// What both compositions do when the port is lost, before each leads on in its own way (the
// window back to the set-up dialog, the command line to its exit): nothing goes on talking to
// the closed port and the panel forgets the module.

#include "core/main_window.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "datatests/continuous_send.h"
#include "datatests/receive_log.h"
#include "datatests/send_queue.h"

namespace kcon::app {

// dataset: the continuous-send window while it is open, else nullptr.
inline void forgetLostPort(core::MainWindow& main, core::SharedState& state, core::SerialLink& link,
                           datatests::SendQueue& sendQueue, datatests::ContinuousSend* dataset,
                           datatests::ReceiveLog& receiveLog) {
    main.stopPortTimers();
    sendQueue.clear();
    state.reply_flag = false;
    core::resetReplyParser(state, link);
    main.clearStatusValues();
    main.commfalse();
    if (dataset) {
        dataset->portLost();
    }
    receiveLog.portLost();
}

}  // namespace kcon::app
