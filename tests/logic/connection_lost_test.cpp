// A port lost at any point (adapter unplugged, far end gone): one message naming the device,
// nothing goes on talking to the closed port, the panel forgets the module, and the set-up
// dialog comes back after the message so the operator can reconnect as after a fresh start.

#include "core/texts.h"
#include "tests/logic/data_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kcon::testing {
namespace {

namespace texts = core::texts;

const char* const kPortTimers[] = {"Timer1",  "Timer2",  "Timer25", "Timer26", "Timer27", "Timer28",
                                   "Timer10", "Timer11", "Timer4",  "Timer5",  "Timer29"};

sim::ModuleState moduleAt(int speedCode, sim::DataBits bits = sim::DataBits::Eight) {
    sim::ModuleState initial;
    initial.speedCode = speedCode;
    initial.dataBits = bits;
    return initial;
}

struct LossCase {
    const char* name;
    // Brings the console to the point of the loss and unplugs the adapter there.
    std::function<void(DataTestFixture&)> loseThePort;
    // The operator's way back in the set-up dialog, and the module answers.
    const char* reconnectWith;
};

void failNow(DataTestFixture& f) {
    f.port.failPort(QStringLiteral("unplugged"));
}

const LossCase kCases[] = {
    {"in the presence pause",
     [](DataTestFixture& f) {
         f.attachModule(moduleAt(3));
         f.start();
         ASSERT_TRUE(f.toolkit.click("canshuset", "Command1"));  // returns after the pause
         failNow(f);
     },
     "Command1"},
    {"during the search",
     [](DataTestFixture& f) {
         f.attachModule(moduleAt(5, sim::DataBits::Nine));  // found at step 12
         f.start();
         ASSERT_TRUE(f.toolkit.click("canshuset", "Command3"));
         f.clock.advance(1200ms);
         failNow(f);
     },
     "Command3"},
    {"during the status chain",
     [](DataTestFixture& f) {
         f.attachModule(moduleAt(3));
         f.start();
         ASSERT_TRUE(f.toolkit.click("canshuset", "Command1"));
         f.clock.advance(1500ms);
         ASSERT_TRUE(f.toolkit.timer("Timer27")->isActive());
         failNow(f);
     },
     "Command1"},
    {"in the middle of a send",
     [](DataTestFixture& f) {
         f.connectModule(sim::Mode::Active);
         f.port.setResponder([&f](const headless::FakeSerialPort::Write&) {
             if (f.port.writes().size() == 5) {
                 failNow(f);
             }
         });
         ASSERT_TRUE(f.toolkit.click("main", "Command14"));
         f.clock.advance(100ms);
         EXPECT_EQ(f.port.writes().size(), 5u);  // the block stopped where the port went
         f.attachModule(moduleAt(3));
     },
     "Command1"},
    {"during a continuous send",
     [](DataTestFixture& f) {
         f.connectModule(sim::Mode::Active);
         ASSERT_TRUE(f.toolkit.click("main", "Command13"));
         ASSERT_TRUE(f.toolkit.click("dataset", "Command1"));
         f.clock.advance(1000ms);
         ASSERT_EQ(f.port.writes().size(), 1u);  // one block
         failNow(f);
         f.clock.advance(100ms);
         const auto* dataset = f.toolkit.window("dataset");
         EXPECT_TRUE(dataset == nullptr || !dataset->isShown());
     },
     "Command1"},
    {"while a message box is open",
     [](DataTestFixture& f) {
         f.connectModule(sim::Mode::Active);
         f.toolkit.setMessageBoxHook([&f](const headless::MessageBoxRecord& box) {
             if (box.text == texts::kModuleSpeedSet) {
                 failNow(f);
                 f.clock.advance(1ms);
             }
         });
         f.state().reply_flag = true;
         f.port.inject(hexBytes("D7 F2 01 03"));  // the speed reply opens its box
         f.clock.advance(1ms);
         f.toolkit.setMessageBoxHook({});
     },
     "Command1"},
};

TEST(ConnectionLost, AnywhereLeadsBackToTheSetupDialogOnce) {
    for (const LossCase& c : kCases) {
        SCOPED_TRACE(c.name);
        DataTestFixture f;
        c.loseThePort(f);
        f.clock.advance(10s);

        int lostMessages = 0;
        for (const auto& message : f.toolkit.messages()) {
            EXPECT_NE(message.text, texts::kModuleNotFound);
            if (message.text == texts::kPortLost.arg(QStringLiteral("/dev/fake1"))) {
                ++lostMessages;
                EXPECT_EQ(message.title, texts::kTitleWarning);
            }
        }
        EXPECT_EQ(lostMessages, 1);
        EXPECT_TRUE(f.setupShown());
        EXPECT_FALSE(f.port.isOpen());
        for (const char* timer : kPortTimers) {
            EXPECT_FALSE(f.toolkit.timer(timer)->isActive()) << timer;
        }
        EXPECT_EQ(f.mainText("Label27"), QStringLiteral("****"));
        EXPECT_EQ(f.mainText("Label31"), QStringLiteral("****"));
        EXPECT_FALSE(f.toolkit.button("main", "Command14")->isEnabled());
        EXPECT_FALSE(f.state().reply_flag);

        // Reconnecting works as after a fresh start.
        f.toolkit.clearMessages();
        ASSERT_TRUE(f.toolkit.click("canshuset", c.reconnectWith));
        f.clock.advance(15s);
        EXPECT_EQ(f.mainText("Label27"), texts::kModuleWorking);
        EXPECT_TRUE(f.toolkit.button("main", "Command14")->isEnabled());
        EXPECT_TRUE(f.toolkit.messages().empty());
    }
}

}  // namespace
}  // namespace kcon::testing
