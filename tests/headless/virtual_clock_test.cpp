/*
 * Tests a virtual clock that runs scheduled callbacks in virtual time instead of real time. The
 * fixture's callbacks record their tag together with the clock's time when they run, so each test
 * can check both the order of the callbacks and the moment of each one. The tests cover ordering
 * within one advance, events added while a run is in progress, sleeping with and without a run,
 * cancel and halt, advanceUntil's stop condition and limit, and the failure when callbacks keep
 * scheduling themselves.
 */
#include "ui/headless/virtual_clock.h"
#include "ui/headless/virtual_sleeper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using kcon::headless::VirtualClock;
using kcon::headless::VirtualSleeper;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// Each event logs its tag with the virtual time it ran at.
class VirtualClockTest : public ::testing::Test {
protected:
    // The tag is captured by value so the callback outlives the argument; the time is read when
    // the callback runs, not when it is scheduled, and its count is in milliseconds (10ms logs
    // 10).
    std::function<void()> logAs(std::string tag) {
        return [this, tag] { log.emplace_back(tag, clock.now().count()); };
    }

    VirtualClock clock;
    std::vector<std::pair<std::string, long>> log;
};

TEST_F(VirtualClockTest, RunsEventsInDueOrderWithTiesInSchedulingOrder) {
    clock.schedule(30ms, logAs("c"));
    clock.schedule(10ms, logAs("a1"));
    clock.schedule(20ms, logAs("b"));
    clock.schedule(10ms, logAs("a2"));

    // The events at 10 and 20 run and the one at 30 stays pending, yet the clock ends at the run's
    // end, 25, not at the last event's time, 20.
    clock.advance(25ms);
    EXPECT_THAT(log, ElementsAre(Pair("a1", 10), Pair("a2", 10), Pair("b", 20)));
    EXPECT_EQ(clock.now(), 25ms);

    clock.advance(5ms);  // due exactly at the end of the run
    EXPECT_THAT(log.back(), Pair("c", 30));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(VirtualClockTest, EventsScheduledWhileRunningJoinTheSamePassInOrder) {
    clock.schedule(10ms, [this] {
        logAs("first")();
        // Delays count from the clock's time when schedule is called: 0 ms gives 10, 5 ms gives
        // 15, and 50 ms gives 60, which is past this run's end of 20 and so is the one event left
        // pending.
        clock.schedule(0ms, logAs("same time, after"));
        clock.schedule(5ms, logAs("later"));
        clock.schedule(50ms, logAs("beyond the run"));
    });
    clock.schedule(12ms, logAs("between"));

    clock.advance(20ms);
    EXPECT_THAT(log, ElementsAre(Pair("first", 10), Pair("same time, after", 10),
                                 Pair("between", 12), Pair("later", 15)));
    EXPECT_EQ(clock.pendingCount(), 1u);
}

TEST_F(VirtualClockTest, SleepRunsNothingAndOverdueEventsRunLaterWithoutTimeGoingBack) {
    VirtualSleeper sleeper{clock};
    clock.schedule(100ms, logAs("due at 100"));
    clock.schedule(300ms, logAs("due at 300"));

    // Sleeping moves time to 250 without running anything, so the event due at 100 is overdue;
    // runDue then runs it at 250 and leaves the one due at 300.
    sleeper.sleep(250ms);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clock.now(), 250ms);

    clock.runDue();
    EXPECT_THAT(log, ElementsAre(Pair("due at 100", 250)));
    EXPECT_THAT(sleeper.pauses(), ElementsAre(VirtualSleeper::Pause{0ms, 250ms}));
}

TEST_F(VirtualClockTest, HandlerSleepingPastTheEndLeavesWhatFellDueForTheNextRun) {
    clock.schedule(10ms, [this] {
        logAs("sleeper")();
        // This sleep moves time to 110 during the run: the event due at 15 then runs at 110, while
        // the one due at 50 is also overdue but lies beyond the run's end of 20, so it waits for
        // runDue, and time never goes back to 20.
        clock.sleep(100ms);
    });
    clock.schedule(15ms, logAs("held up"));
    clock.schedule(50ms, logAs("after the end"));

    clock.advance(20ms);
    EXPECT_THAT(log, ElementsAre(Pair("sleeper", 10), Pair("held up", 110)));
    EXPECT_EQ(clock.now(), 110ms);

    clock.runDue();
    EXPECT_THAT(log.back(), Pair("after the end", 110));
}

TEST_F(VirtualClockTest, CancelledAndHaltedEventsNeverRun) {
    const auto cancelled = clock.schedule(10ms, logAs("cancelled"));
    clock.schedule(20ms, logAs("dropped by halt"));
    EXPECT_TRUE(clock.cancel(cancelled));
    EXPECT_FALSE(clock.cancel(cancelled));

    // Halting drops the pending event and ignores the later schedule, but advance still moves time
    // to 100.
    clock.halt();
    clock.schedule(5ms, logAs("after halt"));
    clock.advance(100ms);

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clock.now(), 100ms);
}

TEST_F(VirtualClockTest, AdvanceUntilStopsAtTheEventThatSatisfiesTheCondition) {
    int count = 0;
    for (auto due : {100ms, 200ms, 300ms}) {
        clock.schedule(due, [&count] { ++count; });
    }
    // The limit counts from the current time: the second call starts at 200 and ends at 700,
    // having run only the event at 300, so count stops at 3.
    EXPECT_TRUE(clock.advanceUntil([&] { return count == 2; }, 1s));
    EXPECT_EQ(clock.now(), 200ms);
    EXPECT_FALSE(clock.advanceUntil([&] { return count == 5; }, 500ms));
    EXPECT_EQ(clock.now(), 700ms);
}

TEST_F(VirtualClockTest, RunawayReschedulingFailsLoudly) {
    // The callback is captured by reference and schedules itself at the current time on each run,
    // so runDue throws instead of never returning.
    std::function<void()> again = [&] { clock.schedule(0ms, again); };
    clock.schedule(0ms, again);
    EXPECT_THROW(clock.runDue(), std::runtime_error);
}

}  // namespace
