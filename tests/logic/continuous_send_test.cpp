// The continuous-send window: the blocks it writes (count, interval, framing, DTR), how it
// stops, and what it refuses.

#include "datatests/continuous_send.h"
#include "datatests/continuous_send_texts.h"
#include "datatests/data_files.h"
#include "datatests/data_files_texts.h"
#include "datatests/link_statistics.h"
#include "datatests/link_statistics_view.h"

#include "core/hex_text.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "tests/logic/console_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace kcon::testing {
namespace {

namespace t = datatests::continuous_texts;
using Millis = std::chrono::milliseconds;
using Writes = std::vector<std::pair<Millis, QByteArray>>;

const QByteArray kStandard20 = hexBytes("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12");

// The console against a simulated module at the set-up dialog's defaults (1200 bit/s,
// eight-bit), its status panel read through, and the writes so far forgotten.
struct Dataset : ConsoleFixture {
    explicit Dataset(sim::Mode mode = sim::Mode::Active, bool userDataFile = true) {
        if (userDataFile) {
            setUserData("00:11:");
        }
        sim::ModuleState module;
        module.speedCode = sim::codeForBaud(1200);
        module.mode = mode;
        attachModule(module);
        start();
        EXPECT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(6s);
        EXPECT_EQ(mainText("Label31"),
                  mode == sim::Mode::Active ? core::texts::kModeActive : core::texts::kModePassive);
        port.clearWrites();
        toolkit.clearMessages();
    }

    void setUserData(const QByteArray& line) {
        ASSERT_TRUE(console.files().writeLine(datatests::kUserDataFile, line).isEmpty());
    }
    bool open() { return toolkit.click("main", "Command13"); }
    bool shown() {
        const auto* window = toolkit.window("dataset");
        return window != nullptr && window->isShown();
    }
    // Chooses 发射次数 and types the count over the selected default.
    void times(const QString& count) {
        EXPECT_TRUE(toolkit.click("dataset", "Option5"));
        EXPECT_TRUE(toolkit.type("dataset", "Text3", count));
    }
    void interval(const QString& text) { toolkit.comboBox("dataset", "Combo1")->setText(text); }
    // 确定; returns its time.
    Millis ok() {
        const Millis at = clock.now();
        EXPECT_TRUE(toolkit.click("dataset", "Command1"));
        return at;
    }
    QString datasetText(const std::string& label) {
        const auto* found = toolkit.label("dataset", label);
        return found != nullptr ? found->text() : QStringLiteral("<closed>");
    }
    // Writes since `from`, relative to it.
    Writes writesSince(Millis from) const {
        Writes out;
        for (const auto& write : port.writes()) {
            if (write.time >= from) {
                out.emplace_back(write.time - from, write.bytes);
            }
        }
        return out;
    }
};

TEST(ContinuousSend, DefaultsSendTheStandardBlockEvery700msUntilStopped) {
    Dataset f;
    f.module->setEchoData(true);
    ASSERT_TRUE(f.open());
    auto* window = f.toolkit.window("dataset");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->caption(), t::kCaption);
    EXPECT_TRUE(f.toolkit.optionButton("dataset", "Option3")->isChecked());
    EXPECT_TRUE(f.toolkit.optionButton("dataset", "Option4")->isChecked());
    auto* count = f.toolkit.textBox("dataset", "Text3");
    EXPECT_EQ(count->text(), "100");
    EXPECT_FALSE(count->isEnabled());
    EXPECT_EQ(count->backgroundColor(), ui::colors::grey);
    EXPECT_EQ(f.toolkit.comboBox("dataset", "Combo1")->text(), "700");
    EXPECT_TRUE(f.toolkit.comboBox("dataset", "Combo1")->isEditable());
    EXPECT_FALSE(f.toolkit.label("dataset", "Label9")->isShown());

    const Millis start = f.ok();
    EXPECT_EQ(window->caption(), t::kSendingCaption);
    EXPECT_FALSE(f.toolkit.button("dataset", "Command1")->isShown());
    EXPECT_EQ(f.datasetText("Label7"), "COM1,1200Bps");
    EXPECT_EQ(f.datasetText("Label9"), "");
    EXPECT_FALSE(f.port.dtr());

    f.clock.advance(3 * 700ms + 300ms);
    EXPECT_EQ(f.writesSince(start),
              (Writes{{700ms, kStandard20}, {1400ms, kStandard20}, {2100ms, kStandard20}}));
    for (const auto& write : f.port.writes()) {
        EXPECT_FALSE(write.dtr);
    }
    EXPECT_EQ(f.datasetText("Label9"), "3");

    // The main window takes no input meanwhile, but shows what comes back.
    EXPECT_EQ(f.toolkit.textBox("main", "Text3")->text().count(QStringLiteral("00:01:02:")), 3);
    f.toolkit.onError([](const std::string&) {});
    EXPECT_FALSE(f.toolkit.mouseMove("main", "Text3"));
    f.toolkit.clearErrors();
    f.toolkit.onError([](const std::string& error) { ADD_FAILURE() << error; });

    const Millis stop = f.clock.now();
    ASSERT_TRUE(f.toolkit.click("dataset", "Command3"));
    f.clock.advance(49ms);
    EXPECT_TRUE(f.shown());
    EXPECT_FALSE(f.port.dtr());
    f.clock.advance(1ms);
    EXPECT_EQ(f.toolkit.window("dataset"), nullptr);
    EXPECT_TRUE(f.port.dtr());
    EXPECT_EQ(f.port.dtrHistory().back().time, stop + 50ms);
    f.clock.advance(3s);
    EXPECT_EQ(f.writesSince(stop), Writes{});
    EXPECT_TRUE(f.toolkit.mouseMove("main", "Text3"));
}

TEST(ContinuousSend, PassiveModeSendsCountedWriteFramesThenCloses) {
    Dataset f(sim::Mode::Passive);
    ASSERT_EQ(f.mainText("Label11"), "30:41:");
    ASSERT_TRUE(f.open());
    f.times("3");
    EXPECT_EQ(f.toolkit.textBox("dataset", "Text3")->text(), "3");  // typed over the selection
    const Millis start = f.ok();
    f.clock.advance(3 * 700ms + 49ms);
    Writes expected;
    for (const Millis at : {700ms, 1400ms, 2100ms}) {
        expected.insert(
            expected.end(),
            {{at, hexBytes("24 30 41 57 13")}, {at, kStandard20}, {at, hexBytes("0D")}});
    }
    EXPECT_EQ(f.writesSince(start), expected);
    EXPECT_TRUE(f.shown());
    f.clock.advance(1ms);
    EXPECT_FALSE(f.shown());
    EXPECT_TRUE(f.port.dtr());
    f.clock.advance(2s);
    EXPECT_EQ(f.writesSince(start).size(), expected.size());
    // The module kept the block in its memory.
    EXPECT_EQ(f.module->state().stored, kStandard20);
}

TEST(ContinuousSend, CountBoxReadsTheNumberAtItsStart) {
    const std::pair<const char*, int> cases[] = {
        {"2", 2}, {"0", 1}, {"abc", 1}, {"-5", 1}, {"2x", 2}, {"1.5", 2}, {"9999", 9999},
    };
    for (const auto& [text, blocks] : cases) {
        SCOPED_TRACE(text);
        Dataset f;
        ASSERT_TRUE(f.open());
        f.times(QString::fromUtf8(text));
        f.interval(QStringLiteral("500"));
        const Millis start = f.ok();
        f.clock.advance(500ms * blocks);
        EXPECT_EQ(f.datasetText("Label9"), QString::number(blocks));
        f.clock.advance(1s);
        EXPECT_FALSE(f.shown());
        EXPECT_EQ(f.writesSince(start).size(), std::size_t(blocks));
    }
}

TEST(ContinuousSend, IntervalBoxTakesTheWholeMillisecondsAtItsStart) {
    const std::pair<const char*, Millis> accepted[] = {
        {"500", 500ms}, {"1200毫秒", 1200ms}, {" 800", 800ms}, {"0.6", 1ms}, {"65535", 65535ms},
    };
    for (const auto& [text, interval] : accepted) {
        SCOPED_TRACE(text);
        Dataset f;
        ASSERT_TRUE(f.open());
        f.times("2");
        f.interval(QString::fromUtf8(text));
        const Millis start = f.ok();
        f.clock.advance(2 * interval + 10ms);
        EXPECT_EQ(f.writesSince(start),
                  (Writes{{interval, kStandard20}, {2 * interval, kStandard20}}));
    }
}

TEST(ContinuousSend, IntervalsNoTimerCanKeepAreRefusedInTheSettingsView) {
    for (const char* text : {"0", "0.4", "abc", "", "-500", "65536", "100000"}) {
        SCOPED_TRACE(text);
        Dataset f;
        ASSERT_TRUE(f.open());
        const bool dtr = f.port.dtr();
        f.interval(QString::fromUtf8(text));
        f.ok();
        ASSERT_EQ(f.toolkit.messages().size(), 1u);
        EXPECT_EQ(f.toolkit.messages()[0].text, t::kIntervalRefused.arg(QString::fromUtf8(text)));
        EXPECT_EQ(f.toolkit.messages()[0].title, core::texts::kTitleHint);
        EXPECT_EQ(f.toolkit.window("dataset")->caption(), t::kCaption);
        EXPECT_TRUE(f.toolkit.button("dataset", "Command1")->isShown());
        EXPECT_EQ(f.port.dtr(), dtr);
        f.clock.advance(10s);
        EXPECT_TRUE(f.port.writes().empty());
        // Corrected, it starts.
        f.interval(QStringLiteral("500"));
        f.ok();
        f.clock.advance(500ms);
        EXPECT_EQ(f.port.writes().size(), 1u);
    }
}

TEST(ContinuousSend, UserDataBlocksAndWhatCannotBeSent) {
    const QByteArray bytes255 = QByteArray(255, '\x5A');
    const QByteArray bytes256 = QByteArray(256, '\x5A');
    struct Case {
        const char* name;
        sim::Mode mode;
        QByteArray line;
        Writes block;     // the writes of one block, all at 700 ms
        QString refusal;  // or the message at 确定
    };
    const Case cases[] = {
        {"active", sim::Mode::Active, "00:11:", {{700ms, hexBytes("00 11")}}, {}},
        {"passive",
         sim::Mode::Passive,
         "00:11:",
         {{700ms, hexBytes("24 30 41 57 02")}, {700ms, hexBytes("00 11")}, {700ms, "\r"}},
         {}},
        {"passive, 255 bytes",
         sim::Mode::Passive,
         core::toHexColon(bytes255).toLatin1(),
         {{700ms, hexBytes("24 30 41 57 FF")}, {700ms, bytes255}, {700ms, "\r"}},
         {}},
        {"active, 256 bytes",
         sim::Mode::Active,
         core::toHexColon(bytes256).toLatin1(),
         {{700ms, bytes256}},
         {}},
        {"passive, 256 bytes",
         sim::Mode::Passive,
         core::toHexColon(bytes256).toLatin1(),
         {},
         t::kUserDataTooLong.arg(256)},
        {"empty", sim::Mode::Active, "", {}, t::kNoUserData},
        {"only junk under three characters", sim::Mode::Active, "0", {}, t::kNoUserData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset f(c.mode);
        f.setUserData(c.line);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.toolkit.click("dataset", "Label2"));  // the label selects its option
        EXPECT_TRUE(f.toolkit.optionButton("dataset", "Option2")->isChecked());
        f.times("1");
        const Millis start = f.ok();
        f.clock.advance(1s);
        EXPECT_EQ(f.writesSince(start), c.block);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(f.toolkit.messages().empty());
            EXPECT_FALSE(f.shown());
        } else {
            ASSERT_EQ(f.toolkit.messages().size(), 1u);
            EXPECT_EQ(f.toolkit.messages()[0].text, c.refusal);
            EXPECT_TRUE(f.toolkit.button("dataset", "Command1")->isShown());
            // Standard data still goes.
            ASSERT_TRUE(f.toolkit.click("dataset", "Label3"));
            f.ok();
            f.clock.advance(1s);
            EXPECT_FALSE(f.writesSince(start).empty());
        }
    }
}

TEST(ContinuousSend, ModeTurningPassiveMidRunStopsAnOverlongUserBlockWithAMessage) {
    Dataset f;
    f.setUserData(core::toHexColon(QByteArray(300, '\x01')).toLatin1());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.toolkit.click("dataset", "Option2"));
    const Millis start = f.ok();
    f.clock.advance(700ms);
    f.console.mainWindow().Label31->setText(core::texts::kModePassive);
    f.clock.advance(700ms);
    EXPECT_EQ(f.writesSince(start).size(), 1u);
    ASSERT_EQ(f.toolkit.messages().size(), 1u);
    EXPECT_EQ(f.toolkit.messages()[0].text, t::kUserDataTooLong.arg(300));
    f.clock.advance(50ms);
    EXPECT_FALSE(f.shown());
    EXPECT_TRUE(f.port.dtr());
    f.clock.advance(5s);
    EXPECT_EQ(f.writesSince(start).size(), 1u);
}

TEST(ContinuousSend, NoUserDataFileCreatesTheDefaultFirst) {
    Dataset f(sim::Mode::Active, false);
    ASSERT_FALSE(QFile::exists(f.console.files().path(datatests::kUserDataFile)));
    ASSERT_TRUE(f.open());
    ASSERT_EQ(f.toolkit.messages().size(), 1u);
    EXPECT_EQ(f.toolkit.messages()[0].text, datatests::data_texts::kDefaultUserDataNotice);
    EXPECT_EQ(f.toolkit.messages()[0].title, core::texts::kTitleHint);
    EXPECT_EQ(f.toolkit.messages()[0].icon, ui::MessageIcon::Information);
    EXPECT_EQ(f.console.files().read(datatests::kUserDataFile).bytes, "00:11:\r\n");
    EXPECT_TRUE(f.shown());
    ASSERT_TRUE(f.toolkit.click("dataset", "Option2"));
    f.times("1");
    const Millis start = f.ok();
    f.clock.advance(1s);
    EXPECT_EQ(f.writesSince(start), (Writes{{700ms, hexBytes("00 11")}}));
}

// The directory is gone: the default cannot be kept, and the operator hears why, but the
// promised 00 11 is what 用户数据 sends.
TEST(ContinuousSend, DefaultUserDataThatCannotBeWrittenIsStillSent) {
    Dataset f(sim::Mode::Active, false);
    ASSERT_TRUE(QDir(f.dataDir.path()).removeRecursively());
    ASSERT_TRUE(f.open());
    ASSERT_EQ(f.toolkit.messages().size(), 2u);
    EXPECT_EQ(f.toolkit.messages()[1].title, core::texts::kTitleWarning);
    EXPECT_TRUE(f.toolkit.messages()[1].text.contains(datatests::kUserDataFile));
    ASSERT_TRUE(f.toolkit.click("dataset", "Option2"));
    f.times("1");
    const Millis start = f.ok();
    f.clock.advance(1s);
    EXPECT_EQ(f.writesSince(start), (Writes{{700ms, hexBytes("00 11")}}));
}

TEST(ContinuousSend, UnreadableUserDataIsSaidAndOnlyStandardDataGoes) {
    Dataset f;
    f.setUserData(QByteArray(core::kMaxFileBytes, 'A'));
    ASSERT_TRUE(f.open());
    ASSERT_EQ(f.toolkit.messages().size(), 1u);
    const QString problem = f.toolkit.messages()[0].text;
    EXPECT_EQ(f.toolkit.messages()[0].title, core::texts::kTitleWarning);
    EXPECT_TRUE(problem.contains(QString::number(core::kMaxFileBytes)));
    EXPECT_TRUE(f.shown());
    ASSERT_TRUE(f.toolkit.click("dataset", "Option2"));
    f.ok();
    ASSERT_EQ(f.toolkit.messages().size(), 2u);
    EXPECT_EQ(f.toolkit.messages()[1].text, problem);
    ASSERT_TRUE(f.toolkit.click("dataset", "Option3"));
    const Millis start = f.ok();
    f.clock.advance(700ms);
    EXPECT_EQ(f.writesSince(start), (Writes{{700ms, kStandard20}}));
}

TEST(ContinuousSend, UnknownModeWritesNothingButCounts) {
    Dataset f;
    f.console.mainWindow().Label31->setText(QStringLiteral("****"));
    ASSERT_TRUE(f.open());
    f.times("2");
    const Millis start = f.ok();
    f.clock.advance(1400ms);
    EXPECT_EQ(f.datasetText("Label9"), "2");
    f.clock.advance(50ms);
    EXPECT_FALSE(f.shown());
    EXPECT_TRUE(f.writesSince(start).empty());
    EXPECT_TRUE(f.port.dtr());
}

TEST(ContinuousSend, AnEndlessRunStopsCleanlyAtTheHighestCount) {
    Dataset f;
    ASSERT_TRUE(f.open());
    f.interval(QStringLiteral("1"));
    const Millis start = f.ok();
    f.clock.advance(Millis(datatests::kMaxSendCount) + 10ms);
    EXPECT_EQ(f.writesSince(start).size(), std::size_t(datatests::kMaxSendCount));
    EXPECT_EQ(f.datasetText("Label9"), "32767");
    ASSERT_EQ(f.toolkit.messages().size(), 1u);
    EXPECT_EQ(f.toolkit.messages()[0].text, t::kCountLimitReached.arg(32767));
    EXPECT_EQ(f.toolkit.messages()[0].time, start + Millis(datatests::kMaxSendCount));
    f.clock.advance(50ms);
    EXPECT_FALSE(f.shown());
    EXPECT_TRUE(f.port.dtr());
    EXPECT_EQ(f.writesSince(start).size(), std::size_t(datatests::kMaxSendCount));
}

// An interval under the close timer's 50 ms must not let blocks slip out after the last one.
TEST(ContinuousSend, NoBlockAfterTheCountOrTheStopAtShortIntervals) {
    Dataset counted;
    ASSERT_TRUE(counted.open());
    counted.times("3");
    counted.interval(QStringLiteral("20"));
    Millis start = counted.ok();
    counted.clock.advance(1s);
    EXPECT_EQ(counted.writesSince(start).size(), 3u);

    Dataset stopped;
    ASSERT_TRUE(stopped.open());
    stopped.interval(QStringLiteral("20"));
    start = stopped.ok();
    stopped.clock.advance(105ms);
    ASSERT_TRUE(stopped.toolkit.click("dataset", "Command3"));
    EXPECT_EQ(stopped.datasetText("Label9"), "5");
    stopped.clock.advance(1s);
    EXPECT_EQ(stopped.writesSince(start).size(), 5u);
}

// A tick that comes late, because the loop was held, does not push the later blocks back; and
// slots missed meanwhile are skipped, not made up in a burst.
TEST(ContinuousSend, LateTicksDoNotMoveTheSchedule) {
    Dataset f;
    ASSERT_TRUE(f.open());
    f.interval(QStringLiteral("500"));
    const Millis start = f.ok();
    f.clock.advance(400ms);
    f.clock.sleep(300ms);  // held: the 500 ms block goes at 700
    f.clock.advance(1100ms);
    f.clock.sleep(700ms);  // held past the 2000 ms slot
    f.clock.advance(600ms);
    std::vector<Millis> times;
    for (const auto& [at, bytes] : f.writesSince(start)) {
        times.push_back(at);
    }
    EXPECT_EQ(times, (std::vector<Millis>{700ms, 1000ms, 1500ms, 2500ms, 3000ms}));
}

TEST(ContinuousSend, EnterAndEscapeInBothViews) {
    Dataset f;
    const std::size_t dtrChanges = f.port.dtrHistory().size();
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.toolkit.pressEscape("dataset"));  // 取消: closed, DTR untouched
    EXPECT_EQ(f.toolkit.window("dataset"), nullptr);
    EXPECT_EQ(f.port.dtrHistory().size(), dtrChanges);

    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Esc");
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.toolkit.pressEnter("dataset"));  // 确定
        f.clock.advance(700ms);
        // 停止 is all the progress view shows; both keys press it.
        ASSERT_TRUE(enter ? f.toolkit.pressEnter("dataset") : f.toolkit.pressEscape("dataset"));
        f.clock.advance(50ms);
        EXPECT_EQ(f.toolkit.window("dataset"), nullptr);
        EXPECT_TRUE(f.port.dtr());
    }
}

TEST(ContinuousSend, EachOpeningTakesTheStandardLengthOfThatMoment) {
    Dataset f;
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.toolkit.click("dataset", "Command2"));
    f.state().standlen = 2;
    ASSERT_TRUE(f.open());
    const Millis start = f.ok();
    f.clock.advance(700ms);
    const Writes writes = f.writesSince(start);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].second, datatests::lineReadBytes(datatests::standardData()[2].text));
    EXPECT_EQ(writes[0].second.size(), 191);
}

// A far station looping the blocks: the second block is lost, the third comes back with one
// bit flipped, the rest intact, each 100 ms after it went out.
struct LoopedDataset : Dataset {
    explicit LoopedDataset(sim::Mode mode = sim::Mode::Active) : Dataset(mode) {
        port.setResponder([this](const headless::FakeSerialPort::Write& write) {
            if (write.bytes != kStandard20) {
                return;
            }
            ++blocks;
            QByteArray back = write.bytes;
            if (blocks == 2) {
                return;
            }
            if (blocks == 3) {
                back[5] = char(back[5] ^ 0x10);
            }
            port.injectAt(100ms, back);
        });
    }
    QString figures(const std::string& window = "dataset") {
        const auto* box = toolkit.textBox(window, "Text4");
        return box != nullptr ? box->text() : QStringLiteral("<closed>");
    }
    int blocks = 0;
};

TEST(ContinuousSend, LinkStatisticsWhileSendingAndInTheReportAfterwards) {
    LoopedDataset f;
    ASSERT_TRUE(f.open());
    f.times("4");
    f.ok();
    EXPECT_TRUE(f.toolkit.textBox("dataset", "Text4")->isShown());
    EXPECT_TRUE(f.toolkit.textBox("dataset", "Text4")->isLocked());
    EXPECT_EQ(f.figures(), t::kNothingSentYet);
    f.clock.advance(2100ms + 300ms);  // three blocks out, the second not back
    EXPECT_TRUE(f.figures().contains(QStringLiteral("发送块数：3")));
    EXPECT_TRUE(f.figures().contains(QStringLiteral("完好返回：1")));
    EXPECT_TRUE(f.figures().contains(QStringLiteral("损坏：1")));
    EXPECT_TRUE(f.figures().contains(QStringLiteral("等待返回：1")));
    EXPECT_TRUE(f.figures().contains(QStringLiteral("误码：1 / 304 位，误码率 3.29e-03")));
    EXPECT_TRUE(f.figures().contains(QStringLiteral("往返时间：最近 100 ms")));

    // The fourth block ends the sending; the window closes, and the report keeps the figures
    // and waits out the lost block's time-out (four intervals of 700 ms).
    f.clock.advance(800ms);
    EXPECT_FALSE(f.shown());
    auto* report = f.toolkit.window("linkreport");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isShown());
    EXPECT_FALSE(report->isModal());
    EXPECT_TRUE(f.figures("linkreport").contains(QStringLiteral("等待返回：1")));
    f.clock.advance(3s);
    const QString final = f.figures("linkreport");
    EXPECT_TRUE(final.contains(QStringLiteral("完好返回：2")));
    EXPECT_TRUE(final.contains(QStringLiteral("丢失：1（25.00%）")));
    EXPECT_TRUE(final.contains(QStringLiteral("等待返回：0")));
    EXPECT_TRUE(final.contains(QStringLiteral("误码：1 / 456 位")));
    EXPECT_FALSE(f.toolkit.timer("linkreport.Timer1")->isActive());

    // The copy: what was measured, how far the run went, then the figures.
    ASSERT_TRUE(f.toolkit.click("linkreport", "Command4"));
    EXPECT_TRUE(f.toolkit.clipboardText().startsWith(QStringLiteral("链路统计\n开始时间：")));
    EXPECT_TRUE(
        f.toolkit.clipboardText().endsWith(QStringLiteral("已发送 4 / 4，用时 0:02\n") +
                                           QString(final).replace(QStringLiteral("\r\n"), "\n")))
        << f.toolkit.clipboardText().toStdString();
    const auto& series = f.toolkit.chart("linkreport", "Chart1")->series();
    ASSERT_EQ(series.size(), 2u);
    // The time axis is the run's: its one stretch so far.
    ASSERT_EQ(series[0].points.size(), 1u);
    // The four blocks make one point of the chart: a quarter lost (on an axis to 50 %), 1 bit in
    // 456 (on an axis of the decades 10^-5 to 10^-2 above the row of no error).
    const auto drawn = [](const ui::ChartSeries& line) {
        std::vector<double> points;
        for (const auto& point : line.points) {
            if (point) {
                points.push_back(*point);
            }
        }
        return points;
    };
    EXPECT_EQ(drawn(series[0]), std::vector<double>{0.5});
    EXPECT_EQ(f.toolkit.chart("linkreport", "Chart1")->axes().left.back().text, "50%");
    ASSERT_EQ(drawn(series[1]).size(), 1u);
    EXPECT_NEAR(drawn(series[1])[0], (std::log10(1.0 / 456) + 5 + 1) / 4, 1e-9);

    // The main window is usable beside it; the report closes with its button.
    EXPECT_TRUE(f.toolkit.mouseMove("main", "Text3"));
    ASSERT_TRUE(f.toolkit.click("linkreport", "Command1"));
    EXPECT_FALSE(report->isShown());
}

TEST(ContinuousSend, NothingComingBackIsSaidAsSuchAndLeavesNoReport) {
    Dataset f;
    ASSERT_TRUE(f.open());
    f.times("5");
    f.ok();
    f.clock.advance(5 * 700ms - 10ms);
    EXPECT_EQ(f.toolkit.textBox("dataset", "Text4")->text(), t::kNothingBack.arg(4).arg(2800));
    f.clock.advance(1s);
    EXPECT_FALSE(f.shown());
    // The last blocks are waited for out of sight, and never shown when nothing came back.
    f.clock.advance(5s);
    const ui::Window* report = f.toolkit.window("linkreport");
    EXPECT_TRUE(report == nullptr || !report->isShown());
}

TEST(ContinuousSend, PassiveWriteFramesAreMatchedByTheirDataPart) {
    Dataset f(sim::Mode::Passive);
    f.module->setEchoData(true);  // the data part comes back
    ASSERT_TRUE(f.open());
    f.times("3");
    f.ok();
    f.clock.advance(3 * 700ms + 100ms);
    ASSERT_NE(f.toolkit.window("linkreport"), nullptr);
    const QString figures = f.toolkit.textBox("linkreport", "Text4")->text();
    EXPECT_TRUE(figures.contains(QStringLiteral("完好返回：3"))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral("迟到、重复或多余的数据段：0")));
}

// The far end loops the data back `delay` after it was written.
void echoAfter(Dataset& f, Millis delay) {
    f.port.setResponder([&f, delay](const headless::FakeSerialPort::Write& write) {
        f.module->setLineSettings(simSettings(write.settings));
        QByteArray echoed;
        const QByteArray reply = f.module->feed(write.bytes, echoed);
        if (!reply.isEmpty()) {
            f.port.injectAt(20ms, reply);
        }
        if (!echoed.isEmpty()) {
            f.port.injectAt(delay, echoed);
        }
    });
    f.module->setEchoData(true);
}

TEST(ContinuousSend, EchoesStillOnTheirWayWhenTheSendingEndsGetTheirReport) {
    Dataset f;
    echoAfter(f, 1000ms);
    ASSERT_TRUE(f.open());
    f.times("1");
    f.ok();
    f.clock.advance(700ms + 200ms);  // the block goes out an interval after 确定
    EXPECT_FALSE(f.shown());
    const ui::Window* report = f.toolkit.window("linkreport");
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->isShown());  // nothing back yet: maybe no loopback at all
    f.clock.advance(1100ms);
    EXPECT_TRUE(report->isShown());
    const QString figures = f.toolkit.textBox("linkreport", "Text4")->text();
    EXPECT_TRUE(figures.contains(t::kIntactLine.arg(1))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(t::kOutstandingLine.arg(0))) << figures.toStdString();
}

TEST(ContinuousSend, TheReportSaysARunStoppedBeforeItsCountAndAfterHowManyBlocks) {
    struct Case {
        bool counted;
        const char* stoppedEarly;  // the report's line; empty: none
    };
    for (const Case& c : {Case{true, "3/10"}, Case{false, ""}}) {
        Dataset f;
        f.module->setEchoData(true);
        ASSERT_TRUE(f.open());
        if (c.counted) {
            f.times("10");
        }
        f.ok();
        f.clock.advance(3 * 700ms + 100ms);  // three blocks, an interval apart from 确定
        ASSERT_TRUE(f.toolkit.click("dataset", "Command3"));
        f.clock.advance(500ms);
        ASSERT_NE(f.toolkit.window("linkreport"), nullptr);
        const auto* line = f.toolkit.label("linkreport", "Label1");
        if (c.counted) {
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), t::kStoppedEarly.arg(3).arg(10));
        } else {
            EXPECT_EQ(line, nullptr) << "停止 is the end of a run until stopped";
        }
    }
}

// The progress line above the figures, and the send-count box beside it, which keeps the
// count alone.
TEST(ContinuousSend, TheProgressLineSaysSentOfTheCountAndTheTimeTakenAndLeft) {
    struct Case {
        const char* count;  // empty: until stopped
        const char* during;
        const char* after;  // in the report
    };
    for (const Case& c :
         {Case{"60", "已发送 28 / 60，已用 0:19，剩余 0:23", "已发送 60 / 60，用时 0:42"},
          Case{"", "已发送 28，已用 0:19", "已发送 30，用时 0:21"}}) {
        Dataset f;
        f.module->setEchoData(true);
        ASSERT_TRUE(f.open());
        if (*c.count != 0) {
            f.times(QString::fromUtf8(c.count));
        }
        f.ok();
        // The 28th block went out at 19.6 s; the line was last brought up to date at 19.75 s.
        f.clock.advance(19800ms);
        EXPECT_EQ(f.datasetText("Label12"), QString::fromUtf8(c.during));
        EXPECT_EQ(f.datasetText("Label9"), "28");
        if (*c.count == 0) {
            f.clock.advance(1300ms);  // two blocks more
            ASSERT_TRUE(f.toolkit.click("dataset", "Command3"));
        }
        f.clock.advance(25s);
        EXPECT_FALSE(f.shown());
        EXPECT_EQ(f.toolkit.label("linkreport", "Label12")->text(), QString::fromUtf8(c.after));
        // The loss of the last 50 blocks beside the whole run's.
        EXPECT_TRUE(f.toolkit.textBox("linkreport", "Text4")
                        ->text()
                        .contains(QStringLiteral("丢失：0（0.00%），最近 %1 块 0.00%")
                                      .arg(*c.count == 0 ? 30 : 50)));
    }
}

// A run of three minutes with a marker: its chart spans the run from its first block, times
// from there, the marker where it was made; the last minute zooms in.
TEST(ContinuousSend, AFinishedRunsChartSpansTheRunWithItsMarkers) {
    Dataset f;
    f.module->setEchoData(true);
    ASSERT_TRUE(f.open());
    f.times("260");
    f.ok();
    f.clock.advance(15 * 700ms + 100ms);  // 15 blocks out
    f.toolkit.answerNextInput(QStringLiteral("2 km, hill"));
    ASSERT_TRUE(f.toolkit.click("dataset", "Command5"));
    ASSERT_EQ(f.toolkit.prompts().size(), 1u);
    EXPECT_EQ(f.toolkit.prompts()[0].prompt, t::kMarkPrompt.arg(15));
    f.toolkit.answerNextInput(std::nullopt);  // cancelled: no marker
    ASSERT_TRUE(f.toolkit.click("dataset", "Command5"));
    // While it runs the axis ends now.
    const auto* live = f.toolkit.chart("dataset", "Chart1");
    f.clock.advance(60s);
    EXPECT_EQ(live->axisTexts().value(1), t::kChartEnd);
    ASSERT_FALSE(live->axes().time.empty());
    EXPECT_TRUE(live->axes().time.front().text.startsWith(u'-'));
    f.clock.advance(260 * 700ms);

    const auto* chart = f.toolkit.chart("linkreport", "Chart1");
    ASSERT_NE(chart, nullptr);
    QStringList times;
    for (const ui::ChartTick& tick : chart->axes().time) {
        times << tick.text;
        EXPECT_GE(tick.at, 0.0);
        EXPECT_LE(tick.at, 1.0);
    }
    // 260 blocks 700 ms apart: 3:02 from the first block to the end of the last one's slot.
    EXPECT_EQ(times, (QStringList{"0:00", "1:00", "2:00", "3:00"}));
    EXPECT_EQ(chart->axisTexts(), (QStringList{"", ""}));
    EXPECT_EQ(chart->axes().left.back().text, "1%");  // nothing lost: the lowest loss axis
    EXPECT_EQ(chart->axes().right.front().text, "0");
    for (const auto& point : chart->series()[1].points) {
        EXPECT_EQ(point, 0.0);  // no bit error: the row of no error, not a decade
    }
    ASSERT_EQ(chart->markers().size(), 1u);
    EXPECT_EQ(chart->markers()[0].text, QStringLiteral("M1 2 km, hill"));
    // Made 10.1 s after 确定, 9.4 s after the first block, on an axis of 182 s.
    EXPECT_NEAR(chart->markers()[0].at, 9.4 / 182, 0.01);

    ASSERT_TRUE(f.toolkit.pick("linkreport", "Combo3", t::kSpanLast.arg(1)));
    times.clear();
    for (const ui::ChartTick& tick : chart->axes().time) {
        times << tick.text;
    }
    EXPECT_EQ(times, (QStringList{"2:15", "2:30", "2:45", "3:00"}));
    EXPECT_TRUE(chart->markers().empty());
}

// 保存结果: the report as text and the per-block series as CSV beside it, whose rows count what
// the report's figures say.
TEST(ContinuousSend, SavedResultsHoldTheReportAndASeriesThatAgreesWithIt) {
    LoopedDataset f;
    ASSERT_TRUE(f.open());
    f.times("4");
    f.ok();
    f.clock.advance(1500ms);  // two blocks out
    f.toolkit.answerNextInput(QStringLiteral("roof, \"north\""));
    ASSERT_TRUE(f.toolkit.click("dataset", "Command5"));
    f.clock.advance(6s);
    const QString chosen = QDir(f.console.files().directory()).filePath("walk.txt");
    f.toolkit.answerNextFilePick(chosen);
    ASSERT_TRUE(f.toolkit.click("linkreport", "Command6"));
    ASSERT_EQ(f.toolkit.filePicks().size(), 1u);
    ASSERT_EQ(f.toolkit.messages().size(), 1u);
    EXPECT_EQ(f.toolkit.messages()[0].icon, ui::MessageIcon::Information);

    QFile text(chosen);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(text.readAll());
    ASSERT_TRUE(f.toolkit.click("linkreport", "Command4"));
    EXPECT_TRUE(report.startsWith(f.toolkit.clipboardText())) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("标记：\nM1：第 2 块，0:00 roof, \"north\"\n")))
        << report.toStdString();

    QFile csv(QDir(f.console.files().directory()).filePath("walk.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_EQ(lines.size(), 6);  // the header, four blocks, the end of the last line
    EXPECT_EQ(lines[0], "sequence,sent_ms,sent_at,outcome,rtt_ms,bit_errors,marker");
    std::map<QByteArray, int> outcomes;
    for (int i = 1; i <= 4; ++i) {
        ++outcomes[lines[i].split(',').value(3)];
    }
    EXPECT_EQ(outcomes["intact"], 2);
    const QString figures = f.figures("linkreport");
    EXPECT_TRUE(figures.contains(t::kIntactLine.arg(outcomes["intact"])));
    EXPECT_TRUE(figures.contains(t::kDamagedLine.arg(outcomes["damaged"])));
    EXPECT_TRUE(figures.contains(t::kLostLine.arg(outcomes["lost"]).arg("25.00%")));
    EXPECT_TRUE(figures.contains(t::kSentLine.arg(lines.size() - 2)));
    EXPECT_TRUE(lines[2].endsWith(",\"M1 roof, \"\"north\"\"\"")) << lines[2].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",intact,100,0,"));
}

}  // namespace
}  // namespace kcon::testing
