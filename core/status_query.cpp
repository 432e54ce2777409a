#include "core/status_query.h"

#include "core/command_table.h"
#include "core/main_window.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/texts.h"
#include "core/timings.h"

namespace kcon::core {

namespace {
constexpr std::int16_t kIdle = 0;
constexpr std::int16_t kFirstStep = 1;
constexpr std::int16_t kLastStep = 8;
}  // namespace

StatusQuery::StatusQuery(SharedState& state, SerialLink& link, MainWindow& main)
    : m_state(state), m_link(link), m_main(main) {
    m_main.Timer27->onTick([this] { Timer27_Timer(); });
    m_main.Timer28->onTick([this] { Timer28_Timer(); });
}

void StatusQuery::startChain() {
    query_step = kFirstStep;
    m_main.Timer27->start();
}

void StatusQuery::startRequery() {
    m_main.Timer28->start();
}

// The chain does not touch DTR on its way: every road to the presence reply that starts it
// (load, search step, address follow-up, the set senders before the re-query) has asserted it.
void StatusQuery::Timer27_Timer() {
    if (query_step < kFirstStep || query_step > kLastStep) {
        // Not started by a presence reply: ticking on would hold the parser on for good.
        m_main.Timer27->stop();
        query_step = kIdle;
        return;
    }
    // Each answer clears the flag; every step sets it again for the next one.
    m_state.reply_flag = true;
    switch (query_step) {
        case 1:
            m_link.write(frequencyQuery());
            m_main.Timer22->start();
            break;
        case 2:
            m_link.write(modeQuery());
            break;
        case 3:
            // The mode answer of the step before has just filled the field.
            if (m_main.Label31->text().trimmed() == texts::kModePassive) {
                m_link.write(addressQuery());
            }
            break;
        case 4:
            m_link.write(versionQuery());
            break;
        case 5:
            m_link.write(dataBitsQuery());
            break;
        case 6:
            m_link.write(workFormQuery());
            break;
        case 7:
            if (m_main.Label20->text().trimmed() == texts::kFormPowerSaving) {
                m_link.write(stationQuery());
            }
            break;
        case kLastStep:
            m_main.Timer27->stop();
            query_step = kIdle;
            m_state.reply_flag = false;
            // A stray byte on the radio link (a "!" with no request behind it) leaves the
            // parser inside a reply that never comes; the pass is over, so it starts afresh.
            resetReplyParser(m_state, m_link);
            m_link.setDtr(false);
            return;
    }
    ++query_step;
    // Each answer gets 300 ms before the next query; only the first tick after loading has the
    // window's longer load interval.
    m_main.Timer27->stop();
    m_main.Timer27->setInterval(timings::kNextStatusQuery);
    m_main.Timer27->start();
}

void StatusQuery::Timer28_Timer() {
    m_main.Timer28->stop();
    m_main.clearStatusValues();
    m_state.reply_flag = true;
    // The presence reply must be recognised whatever noise the parser last saw.
    resetReplyParser(m_state, m_link);
    m_link.write(presenceQuery());
}

}  // namespace kcon::core
