// A port lost at any point (adapter unplugged, far end gone): one message naming the device,
// nothing goes on talking to the closed port, the panel forgets the module, and the set-up
// dialog comes back after the message so the operator can reconnect as after a fresh start.

#include "config/config_texts.h"
#include "core/texts.h"
#include "tests/logic/data_test_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kcon::testing {
namespace {

namespace texts = core::texts;

const char* const kPortTimers[] = {"Timer1",  "Timer2",  "Timer22", "Timer25",
                                   "Timer26", "Timer27", "Timer28", "Timer10",
                                   "Timer11", "Timer4",  "Timer5",  "Timer29"};

const char* const kStatusValues[] = {"Label31", "Label11", "Label22",  "Label21", "Label12",
                                     "Label23", "Label13", "Label100", "Label15", "Label24",
                                     "Label20", "Label33", "Label27"};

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
         f.state().speedSetConnection = f.console.link().connection().id;  // a speed set went out
         f.port.inject(hexBytes("D7 F2 01 03"));  // the speed reply opens its box
         f.clock.advance(1ms);
         f.toolkit.setMessageBoxHook({});
     },
     "Command1"},
    {"in the speed reply's box while the port information is due",
     [](DataTestFixture& f) {
         f.attachModule(moduleAt(3));
         f.start();
         ASSERT_TRUE(f.toolkit.click("canshuset", "Command1"));
         // The status pass's first query starts the port information's timer.
         for (int ms = 0; ms < 2000 && !f.toolkit.timer("Timer22")->isActive(); ++ms) {
             f.clock.advance(1ms);
         }
         ASSERT_TRUE(f.toolkit.timer("Timer22")->isActive());
         f.toolkit.setMessageBoxHook([&f](const headless::MessageBoxRecord& box) {
             if (box.text == texts::kModuleSpeedSet) {
                 failNow(f);
             }
         });
         f.state().reply_flag = true;
         f.state().speedSetConnection = f.console.link().connection().id;  // a speed set went out
         f.port.inject(hexBytes("D7 F2 01 03"));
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
        for (const char* value : kStatusValues) {
            EXPECT_EQ(f.mainText(value), QStringLiteral("****")) << value;
        }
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

// --- The port lost while a box or dialog is open ---
//
// Whatever was open when the port went is unwound first: the dialogs close as by their cancel,
// the boxes wait for the operator. Only then comes the one lost-port message, and after it the
// set-up dialog: never two things at once on the screen, no write to the port after the loss,
// and a reconnect as after a fresh start.

struct OpenWhenLost {
    const char* name;
    // The module found first in this mode; none: the row starts the console itself, and a
    // module is attached only for the reconnect.
    std::optional<sim::Mode> mode;
    // Opens the box or dialog. With `loseInBox` set, the port is lost while the box of that text
    // is open; with `loseInPicker`, while the file picker is; otherwise right after this returns.
    std::function<void(DataTestFixture&)> open;
    const core::Text* loseInBox = nullptr;
    bool loseInPicker = false;
    // After the set-up dialog is back and the module found again: what must hold of the row.
    std::function<void(DataTestFixture&)> afterwards = {};
};

void trigger(DataTestFixture& f, const char* action) {
    ASSERT_TRUE(f.toolkit.trigger(action));
}

const OpenWhenLost kOpenWhenLost[] = {
    {"the speed reply's box", sim::Mode::Active,
     [](DataTestFixture& f) {
         f.state().reply_flag = true;
         f.state().speedSetConnection = f.console.link().connection().id;  // a speed set went out
         f.port.inject(hexBytes("D7 F2 01 03"));  // the module now runs at 1200 bit/s
         f.clock.advance(1ms);
     },
     &texts::kModuleSpeedSet},
    {"the data-bits change's box", sim::Mode::Active,
     [](DataTestFixture& f) {
         trigger(f, "moudle_set_comm");
         ASSERT_TRUE(f.toolkit.click("Form3", "Command1"));  // 八位方式, as the module has
     },
     &config::texts::kDataBitsChanged},
    {"Form2", sim::Mode::Active, [](DataTestFixture& f) { trigger(f, "cssetfreq"); }},
    {"Form3", sim::Mode::Active, [](DataTestFixture& f) { trigger(f, "moudle_set_comm"); }},
    {"Form4", sim::Mode::Active, [](DataTestFixture& f) { trigger(f, "set_baud"); }},
    {"addressme", sim::Mode::Passive, [](DataTestFixture& f) { trigger(f, "shenfen"); }},
    {"addressdr", sim::Mode::Active, [](DataTestFixture& f) { trigger(f, "moudle_sett"); }},
    {"the dataset settings view", sim::Mode::Active,
     [](DataTestFixture& f) { ASSERT_TRUE(f.toolkit.click("main", "Command13")); }},
    {"the receive-log picker", sim::Mode::Active,
     [](DataTestFixture& f) {
         f.toolkit.answerNextFilePick(f.filePath(QStringLiteral("lost.log")));
         trigger(f, "receiveLog");
     },
     nullptr, true,
     [](DataTestFixture& f) {
         // Chosen after the port had gone: never started, so nothing was written.
         EXPECT_FALSE(QFile::exists(f.filePath(QStringLiteral("lost.log"))));
     }},
    {"the search's not-found box", std::nullopt,
     [](DataTestFixture& f) {
         f.start();  // nothing answers on the line
         ASSERT_TRUE(f.toolkit.click("canshuset", "Command3"));
         f.clock.advance(10s);
     },
     &texts::kModuleNotFound},
    {"the data editor", sim::Mode::Active,
     [](DataTestFixture& f) {
         trigger(f, "createUserData");
         ASSERT_TRUE(f.toolkit.type("main", "Text4", QStringLiteral("0A")));
     },
     nullptr, false,
     [](DataTestFixture& f) {
         // The editor has no business with the port: the operator finishes it afterwards.
         ASSERT_TRUE(f.toolkit.pressKey("main", "Text4", 13));
         EXPECT_EQ(f.userFile(), QByteArray("0A:\r\n"));
     }},
};

// One row; a fatal failure ends the row, not the table.
void openWhenLost(const OpenWhenLost& row) {
    const QString lost = texts::kPortLost.arg(QStringLiteral("/dev/fake1"));
    {
        DataTestFixture f;
        if (row.mode) {
            f.connectModule(*row.mode);
        }
        std::size_t writesAtLoss = 0;
        int lostMessages = 0;
        const auto loseThePort = [&] {
            writesAtLoss = f.port.writes().size();
            failNow(f);
        };
        const auto loseThePortInABox = [&] {
            loseThePort();
            f.clock.advance(1ms);
            // The box or picker is still open: nothing may come up beside it yet.
            EXPECT_FALSE(f.setupShown());
            EXPECT_EQ(lostMessages, 0);
        };
        f.toolkit.setMessageBoxHook([&](const headless::MessageBoxRecord& box) {
            if (box.text == lost) {
                ++lostMessages;
                EXPECT_FALSE(f.setupShown());
                EXPECT_TRUE(f.toolkit.modalWindows().empty());
            } else if (row.loseInBox != nullptr && box.text == *row.loseInBox) {
                loseThePortInABox();
            }
        });
        f.toolkit.setFilePickHook([&](const headless::FilePickRecord&) {
            if (row.loseInPicker) {
                loseThePortInABox();
            }
        });
        row.open(f);
        if (row.loseInBox == nullptr && !row.loseInPicker) {
            loseThePort();
        }
        ASSERT_TRUE(f.port.writes().size() >= writesAtLoss);
        // Step by step: whenever the set-up dialog is up, it is the only thing up.
        std::vector<std::string> besideTheDialog;
        for (int ms = 0; ms < 500 && besideTheDialog.empty(); ++ms) {
            f.clock.advance(1ms);
            if (f.setupShown()) {
                besideTheDialog = f.toolkit.modalWindows();
                std::erase(besideTheDialog, "canshuset");
            }
        }
        EXPECT_TRUE(besideTheDialog.empty()) << besideTheDialog.front();
        f.clock.advance(500ms);
        f.toolkit.setMessageBoxHook({});
        f.toolkit.setFilePickHook({});

        EXPECT_EQ(lostMessages, 1);
        EXPECT_TRUE(f.setupShown());
        EXPECT_FALSE(f.toolkit.quitRequested());
        EXPECT_EQ(f.port.writes().size(), writesAtLoss);  // nothing written after the loss

        // Reconnecting works as after a fresh start.
        f.toolkit.clearMessages();
        if (!f.module) {
            f.attachModule(moduleAt(3));
        }
        ASSERT_TRUE(f.toolkit.click("canshuset", "Command1"));
        f.clock.advance(15s);
        EXPECT_EQ(f.mainText("Label27"), texts::kModuleWorking);
        EXPECT_TRUE(f.toolkit.messages().empty());
        if (row.afterwards) {
            row.afterwards(f);
        }
    }
}

TEST(ConnectionLost, WhateverIsOpenClosesBeforeTheWayBack) {
    for (const OpenWhenLost& row : kOpenWhenLost) {
        SCOPED_TRACE(row.name);
        openWhenLost(row);
    }
}

// --- Stale continuations ---
//
// A handler that opened a box, or let the event loop run, finds on its return that the port it
// started on was lost and another connection made meanwhile (here opened straight on the link,
// as a reconnect made in the meantime would be): it leaves that connection alone.

struct StaleContinuation {
    const char* name;
    sim::Mode mode;
    // Starts the handler; `loseAndReconnect` is to run while it waits.
    std::function<void(DataTestFixture&, const std::function<void()>& loseAndReconnect)> run;
};

const StaleContinuation kStaleContinuations[] = {
    {"the speed reply after its box", sim::Mode::Active,
     [](DataTestFixture& f, const std::function<void()>& loseAndReconnect) {
         f.toolkit.setMessageBoxHook([&](const headless::MessageBoxRecord& box) {
             if (box.text == texts::kModuleSpeedSet) {
                 loseAndReconnect();
             }
         });
         f.state().reply_flag = true;
         f.state().speedSetConnection = f.console.link().connection().id;  // a speed set went out
         f.port.inject(hexBytes("D7 F2 01 06"));  // 9600 bit/s, worked out for the old line
         f.clock.advance(1ms);
     }},
    {"the data-bits change after its box", sim::Mode::Active,
     [](DataTestFixture& f, const std::function<void()>& loseAndReconnect) {
         f.toolkit.setMessageBoxHook([&](const headless::MessageBoxRecord& box) {
             if (box.text == config::texts::kDataBitsChanged) {
                 loseAndReconnect();
             }
         });
         ASSERT_TRUE(f.toolkit.trigger("moudle_set_comm"));
         ASSERT_TRUE(f.toolkit.click("Form3", "Command1"));
     }},
    {"a block written byte by byte", sim::Mode::Active,
     [](DataTestFixture& f, const std::function<void()>& loseAndReconnect) {
         f.port.setResponder([&](const headless::FakeSerialPort::Write&) {
             if (f.port.writes().size() == 5) {
                 loseAndReconnect();
             }
         });
         ASSERT_TRUE(f.toolkit.click("main", "Command14"));
         f.clock.advance(100ms);
     }},
    {"the memory check after its red caption", sim::Mode::Passive,
     [](DataTestFixture& f, const std::function<void()>& loseAndReconnect) {
         // Runs from the event loop the request lets run while its caption is red.
         f.clock.schedule(0ms, loseAndReconnect);
         ASSERT_TRUE(f.toolkit.click("main", "Command1"));
         EXPECT_FALSE(f.toolkit.timer("Timer29")->isActive());
     }},
};

void staleContinuation(const StaleContinuation& row) {
    const QString newLine = QStringLiteral("4800,N,8,1");
    {
        DataTestFixture f;
        f.connectModule(row.mode);
        std::size_t writesAtReconnect = 0;
        bool reconnected = false;
        const std::function<void()> loseAndReconnect = [&] {
            failNow(f);
            ASSERT_EQ(f.console.link().setSettings(newLine), core::LinkError::None);
            ASSERT_EQ(f.console.link().open(), core::LinkError::None);
            writesAtReconnect = f.port.writes().size();
            reconnected = true;
        };
        row.run(f, loseAndReconnect);
        f.clock.advance(10ms);
        ASSERT_TRUE(reconnected);
        EXPECT_EQ(f.port.writes().size(), writesAtReconnect);
        EXPECT_EQ(f.console.link().settings(), newLine);
        EXPECT_FALSE(f.toolkit.quitRequested());
        f.toolkit.setMessageBoxHook({});
    }
}

TEST(ConnectionLost, AStaleContinuationLeavesTheNewConnectionAlone) {
    for (const StaleContinuation& row : kStaleContinuations) {
        SCOPED_TRACE(row.name);
        staleContinuation(row);
    }
}

// The continuous send stops itself with a message; the port goes while it is open, and the
// window closes (and is dropped) under it. The message's handler must not touch the window
// once it returns.
TEST(ConnectionLost, TheContinuousSendsStopMessageOutlivesItsWindow) {
    DataTestFixture f;
    f.writeUserFile(QByteArray("00:").repeated(256) + "\r\n");  // too long for a passive frame
    f.connectModule(sim::Mode::Active);
    ASSERT_TRUE(f.toolkit.click("main", "Command13"));
    ASSERT_TRUE(f.toolkit.click("dataset", "Option2"));
    ASSERT_TRUE(f.toolkit.click("dataset", "Command1"));
    f.clock.advance(1100ms);
    ASSERT_GE(f.port.writes().size(), 1u);
    bool stopMessage = false;
    f.toolkit.setMessageBoxHook([&](const headless::MessageBoxRecord& box) {
        if (box.text.contains(QStringLiteral("256"))) {
            stopMessage = true;
            failNow(f);
            f.clock.advance(500ms);  // the window closes meanwhile
        }
    });
    // The module seems to have gone passive: the next block is refused.
    f.toolkit.label("main", "Label31")->setText(QStringLiteral("被动模式"));
    f.clock.advance(2s);
    f.toolkit.setMessageBoxHook({});
    EXPECT_TRUE(stopMessage);
    const auto* dataset = f.toolkit.window("dataset");
    EXPECT_TRUE(dataset == nullptr || !dataset->isShown());
    EXPECT_TRUE(f.setupShown());
}

}  // namespace
}  // namespace kcon::testing
