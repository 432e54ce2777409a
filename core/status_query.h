#pragma once

// The status-query chain `Timer27`, which reads every setting of the module one after another
// once it has announced itself, and the re-query `Timer28`, which starts the whole pass again
// after a configuration set.

#include <cstdint>

namespace kcon::core {

struct SharedState;
class SerialLink;
class MainWindow;

class StatusQuery {
public:
    StatusQuery(SharedState& state, SerialLink& link, MainWindow& main);

    // Presence reply: query_step := 1 and Timer27 started with its current interval.
    void startChain();
    // Configuration senders: Timer28 started (one tick, 500 ms).
    void startRequery();

    std::int16_t query_step = 0;  // step of the chain, 0 (idle) to 8

private:
    void Timer27_Timer();
    void Timer28_Timer();

    SharedState& m_state;
    SerialLink& m_link;
    MainWindow& m_main;
};

}  // namespace kcon::core
