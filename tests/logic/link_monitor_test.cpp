// The link monitor: rows of what the console really sent and received in headless runs, with
// what it made of them, and the window "通信监视" that shows, filters, copies and saves them.

#include "core/link_monitor.h"
#include "core/monitor_texts.h"
#include "core/monitor_window.h"
#include "core/receive_handler.h"
#include "tests/logic/console_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kcon::testing {
namespace {

namespace mt = core::monitor_texts;
using core::MonitorRow;
using core::RowDirection;
using core::RowKind;

QString hexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

struct MonitorRun : ConsoleFixture {
    // The monitor records from the start; its window is open before the set-up dialog's OK
    // (which is modal: the operator opens the monitor from the menu once connected) unless
    // `openWindow` is false.
    void connect(sim::ModuleState module = {}, bool openWindow = true) {
        attachModule(module);
        port.setResponder([this](const headless::FakeSerialPort::Write& write) {
            this->module->setLineSettings(simSettings(write.settings));
            const QByteArray reply = this->module->feed(write.bytes);
            if (!reply.isEmpty()) {
                replied += reply;
                port.injectAt(20ms, reply);
            }
        });
        start();
        if (openWindow) {
            console.monitorWindow().open();
        }
        ASSERT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
        ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(5s);
        ASSERT_NE(mainText("Label27"), QStringLiteral("****"));
    }

    const std::deque<MonitorRow>& rows() {
        console.monitorWindow().monitor().flush();
        return console.monitorWindow().monitor().rows();
    }
    std::vector<QString> meanings(RowDirection direction, qsizetype from = 0) {
        std::vector<QString> out;
        for (const MonitorRow& row : rows()) {
            if (row.direction == direction && qsizetype(row.number) > from) {
                out.push_back(row.meaning);
            }
        }
        return out;
    }
    std::vector<std::pair<QString, QString>> received(qsizetype from) {
        std::vector<std::pair<QString, QString>> out;
        for (const MonitorRow& row : rows()) {
            if (row.direction == RowDirection::FromModule && qsizetype(row.number) > from) {
                out.emplace_back(hexOf(row.bytes), row.meaning);
            }
        }
        return out;
    }
    qsizetype lastNumber() { return rows().empty() ? 0 : qsizetype(rows().back().number); }
    headless::HeadlessTable& table() { return *toolkit.table("monitor", "Table1"); }
    std::vector<QString> tableColumn(int column) {
        toolkit.processEvents();
        clock.advance(200ms);
        std::vector<QString> out;
        for (int row = 0; row < table().rowCount(); ++row) {
            out.push_back(table().cellText(row, column));
        }
        return out;
    }

    QByteArray replied;  // every byte the module answered
};

class LinkMonitorRun : public ::testing::Test, public MonitorRun {};

// The status chain and a frequency set, frame by frame: each write is a row with its bytes and
// DTR as the port took them, each reply a row with the panel's value, and together the rows
// hold every byte that went each way.
TEST_F(LinkMonitorRun, StatusChainAndFrequencySetRowByRow) {
    sim::ModuleState module;
    module.mode = sim::Mode::Passive;
    module.workForm = sim::WorkForm::PowerSaving;
    connect(module);
    ASSERT_TRUE(toolkit.trigger("cssetfreq"));
    toolkit.textBox("Form2", "Text1")->setText(QStringLiteral("434000"));
    toolkit.textBox("Form2", "Text2")->setText(QStringLiteral("433000"));
    ASSERT_TRUE(toolkit.pressEnter("Form2"));
    clock.advance(5s);

    const std::vector<QString> chain = {"查询频率",   "查询工作模式", "查询被动地址", "查询版本",
                                        "查询数据位", "查询工作形式", "查询主从站点"};
    std::vector<QString> sent = {"在线查询"};
    sent.insert(sent.end(), chain.begin(), chain.end());
    sent.push_back("设置频率 发射 434.000 MHz 接收 433.000 MHz");
    sent.push_back("在线查询");
    sent.insert(sent.end(), chain.begin(), chain.end());
    EXPECT_EQ(meanings(RowDirection::ToModule), sent);

    const std::vector<QString> answers = {"频率 发射 433.925 MHz 接收 433.875 MHz",
                                          "工作模式 被动模式",
                                          "被动地址 10",
                                          "版本 K47-V2.10-A",
                                          "数据位 八位方式",
                                          "工作形式 省电形式",
                                          "主从站点 主站"};
    std::vector<QString> got = meanings(RowDirection::FromModule);
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(std::vector<QString>(got.begin(), got.begin() + 8), [&] {
        std::vector<QString> first = {"在线应答"};
        first.insert(first.end(), answers.begin(), answers.end());
        return first;
    }());
    EXPECT_EQ(got[9], QStringLiteral("频率 发射 434.000 MHz 接收 433.000 MHz"));

    // Bytes and line state as the port saw them.
    QByteArray fromModule;
    std::vector<std::pair<QString, bool>> writes;
    for (const MonitorRow& row : rows()) {
        if (row.direction == RowDirection::ToModule) {
            writes.emplace_back(hexOf(row.bytes), row.dtr);
        } else if (row.direction == RowDirection::FromModule) {
            fromModule += row.bytes;
            EXPECT_EQ(row.kind, RowKind::Reply) << row.meaning.toStdString();
        }
    }
    std::vector<std::pair<QString, bool>> portWrites;
    for (const auto& write : port.writes()) {
        portWrites.emplace_back(hexOf(write.bytes), write.dtr);
    }
    EXPECT_EQ(writes, portWrites);
    EXPECT_EQ(hexOf(fromModule), hexOf(replied));

    // DTR goes up 100 ms before the set frame, in a row of its own.
    const auto set = std::find_if(rows().begin(), rows().end(), [](const MonitorRow& row) {
        return row.meaning.startsWith(QStringLiteral("设置频率"));
    });
    ASSERT_NE(set, rows().end());
    const MonitorRow& before = *(set - 1);
    EXPECT_EQ(before.kind, RowKind::Line);
    EXPECT_TRUE(before.meaning.startsWith(QStringLiteral("DTR=1 ")))
        << before.meaning.toStdString();
    EXPECT_EQ(set->millis - before.millis, 100);
    EXPECT_EQ(set->gapMillis, 100);
    EXPECT_TRUE(set->dtr);
}

// Bad input on the line: each row says what the parser did with the bytes, raw bytes beside.
TEST_F(LinkMonitorRun, RowsSayWhatTheParserDidWithBadInput) {
    connect();
    struct Case {
        const char* name;
        bool parsing;  // reply_flag
        const char* bytes;
        bool resetAfter;  // the parser is reset afterwards, as the next status pass does
        std::vector<std::pair<QString, QString>> rows;
    };
    // After a reset a work-form reply follows, to show where the parser stands.
    const QString workForm = QStringLiteral("工作形式 省电形式");
    const std::vector<Case> cases = {
        {"plain data", false, "41 42 0D", false, {{"41 42 0D", mt::kReceivedData}}},
        {"garbage before a reply",
         true,
         "00 11 22 D7 F8 02 01",
         false,
         {{"00 11 22", mt::kDropped}, {"D7 F8 02 01", "工作模式 被动模式"}}},
        {"unknown code: the parser waits for a known one",
         true,
         "D7 33 D7 AB 02 00",
         false,
         {{"D7 33", "未知应答代码 33（已丢弃）"},
          {"D7", "未知应答代码 D7（已丢弃）"},
          {"AB 02 00", "数据位 八位方式"}}},
        {"a reply with a value no module reports",
         true,
         "D7 F8 02 05",
         false,
         {{"D7 F8 02 05", "工作模式应答值不可能（已丢弃）"}}},
        // The body never came whole: the parser gives up the lead and code at the reset and
        // meets the body's bytes afterwards as garbage.
        {"reply cut short by a quiet line",
         true,
         "D7 FF 02 43 39",
         true,
         {{"D7 FF", mt::kIncomplete}, {"02 43 39", mt::kDropped}, {"D7 A5 02 01", workForm}}},
        {"stray passive answer",
         true,
         "21 30 41 31",
         true,
         {{"21 30 41 31", mt::kIncomplete}, {"D7 A5 02 01", workForm}}},
    };
    for (const Case& c : cases) {
        const qsizetype from = lastNumber();
        state().reply_flag = c.parsing;
        port.inject(hexBytes(c.bytes));
        clock.advance(50ms);
        if (c.resetAfter) {
            core::resetReplyParser(state(), console.link());
            port.inject(hexBytes("D7 A5 02 01"));
            clock.advance(50ms);
        }
        EXPECT_EQ(received(from), c.rows) << c.name;
        core::resetReplyParser(state(), console.link());
        state().reply_flag = false;
    }
}

// A data test's block is one row however many writes it takes, named with its length and, in
// passive mode, the write frame's address and length.
TEST_F(LinkMonitorRun, DataBlocksAreOneRowEach) {
    struct Case {
        sim::Mode mode;
        QString meaning;
        int framing;  // bytes around the data
    };
    const Case cases[] = {
        {sim::Mode::Active, QStringLiteral("标准数据 19 字节"), 0},
        {sim::Mode::Passive, QStringLiteral("标准数据 19 字节（被动写帧 地址 10 长度 19）"), 6},
    };
    for (const Case& c : cases) {
        MonitorRun run;
        sim::ModuleState module;
        module.mode = c.mode;
        run.connect(module);
        const std::size_t writesBefore = run.port.writes().size();
        const qsizetype from = run.lastNumber();
        ASSERT_TRUE(run.toolkit.click("main", "Command14"));
        run.clock.advance(2s);
        QByteArray written;
        for (std::size_t i = writesBefore; i < run.port.writes().size(); ++i) {
            written += run.port.writes()[i].bytes;
        }
        std::vector<std::pair<QString, QString>> sent;
        for (const MonitorRow& row : run.rows()) {
            if (row.direction == RowDirection::ToModule && qsizetype(row.number) > from) {
                sent.emplace_back(hexOf(row.bytes), row.meaning);
                EXPECT_EQ(row.kind, RowKind::Data);
            }
        }
        ASSERT_EQ(sent.size(), 1u) << c.meaning.toStdString();
        EXPECT_EQ(sent[0], std::make_pair(hexOf(written), c.meaning));
        EXPECT_EQ(written.size(), 19 + c.framing);
    }
}

// The ring keeps the newest rows within both bounds and counts the rest.
TEST(LinkMonitor, RingKeepsTheNewestRowsAndCountsTheDropped) {
    headless::VirtualClock clock;
    headless::HeadlessToolkit toolkit{clock};
    struct Case {
        core::LinkMonitor::Limits limits;
        int writes;
        std::size_t kept;
    };
    const Case cases[] = {{{3, 1000}, 5, 3}, {{100, 10}, 5, 2}, {{100, 1000}, 5, 5}};
    for (const Case& c : cases) {
        core::LinkMonitor monitor(toolkit, c.limits);
        for (int i = 0; i < c.writes; ++i) {
            monitor.written(QByteArray(4, char(i)), true, false);
        }
        ASSERT_EQ(monitor.rows().size(), c.kept);
        EXPECT_EQ(monitor.droppedRows(), c.writes - c.kept);
        EXPECT_EQ(monitor.rows().back().bytes, QByteArray(4, char(c.writes - 1)));
        EXPECT_EQ(monitor.rows().front().number, c.writes - c.kept + 1);
    }
}

// The window: filters and search pick rows, pause holds the table, copy and save take the rows
// shown, a file that cannot be written is named in a message.
TEST_F(LinkMonitorRun, WindowFiltersSearchesPausesCopiesAndSaves) {
    connect();
    constexpr int kMeaning = 7;
    const std::vector<QString> all = tableColumn(kMeaning);
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(all.size(), rows().size());

    ASSERT_TRUE(toolkit.pick("monitor", "Combo2", mt::kKindCommand));
    for (const QString& meaning : tableColumn(kMeaning)) {
        EXPECT_TRUE(meaning.startsWith(QStringLiteral("查询")) || meaning == mt::kPresenceQuery)
            << meaning.toStdString();
    }
    ASSERT_TRUE(toolkit.pick("monitor", "Combo2", mt::kAllKinds));
    ASSERT_TRUE(toolkit.pick("monitor", "Combo1", mt::kFromModule));
    toolkit.textBox("monitor", "Text1")->setText(QStringLiteral("d7:f8"));
    EXPECT_EQ(tableColumn(kMeaning), std::vector<QString>{QStringLiteral("工作模式 主动模式")});
    toolkit.textBox("monitor", "Text1")->setText(QStringLiteral("数据位"));
    EXPECT_EQ(tableColumn(kMeaning), std::vector<QString>{QStringLiteral("数据位 八位方式")});
    toolkit.textBox("monitor", "Text1")->setText(QString());
    ASSERT_TRUE(toolkit.pick("monitor", "Combo1", mt::kAllDirections));
    const std::size_t shown = tableColumn(kMeaning).size();

    // Paused, new rows wait; resumed, they come.
    ASSERT_TRUE(toolkit.click("monitor", "Command1"));
    port.inject(hexBytes("41 42"));
    EXPECT_EQ(tableColumn(kMeaning).size(), shown);
    ASSERT_TRUE(toolkit.click("monitor", "Command1"));
    EXPECT_EQ(tableColumn(kMeaning).back(), mt::kReceivedData);

    table().select({0, 1});
    ASSERT_TRUE(toolkit.click("monitor", "Command3"));
    EXPECT_EQ(toolkit.clipboardText(),
              core::rowText(rows()[0]) + "\r\n" + core::rowText(rows()[1]) + "\r\n");

    const QString csv = dataDir.filePath(QStringLiteral("run.csv"));
    toolkit.answerNextFilePick(csv);
    ASSERT_TRUE(toolkit.click("monitor", "Command4"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.size(), qsizetype(rows().size()) + 2);  // header, rows, the last line end
    EXPECT_TRUE(lines[2].contains("在线查询")) << lines[2].toStdString();

    const QString unwritable = QStringLiteral("/proc/kcon-monitor.pcapng");
    toolkit.answerNextFilePick(unwritable);
    ASSERT_TRUE(toolkit.click("monitor", "Command4"));
    ASSERT_FALSE(toolkit.messages().empty());
    EXPECT_TRUE(toolkit.messages().back().text.contains(unwritable));
    EXPECT_EQ(toolkit.messages().back().icon, ui::MessageIcon::Warning);

    const std::size_t total = rows().size();
    ASSERT_TRUE(toolkit.click("monitor", "Command2"));
    EXPECT_TRUE(tableColumn(kMeaning).empty());
    EXPECT_EQ(toolkit.label("monitor", "Label1")->text(), mt::kRowCount.arg(0).arg(0).arg(total));
}

// A row keeps its own bytes, not the block of the port's read buffer they came in (Qt's serial
// port hands out a block of 32 KB for a read of a few bytes): the ring's 16 MB of line bytes is
// what it holds.
TEST(LinkMonitorRing, RowsHoldTheirBytesNotTheReadBuffersBlock) {
    headless::VirtualClock clock;
    headless::HeadlessToolkit toolkit(clock);
    core::LinkMonitor monitor(toolkit);
    for (int i = 0; i < 3; ++i) {
        QByteArray block(32 * 1024, '\0');
        block.resize(40);  // a read of 40 bytes in its 32 KB block
        monitor.read(block);
        monitor.understood(core::Reading::Data, mt::kReceivedData);
    }
    ASSERT_EQ(monitor.rows().size(), 3u);
    for (const MonitorRow& row : monitor.rows()) {
        EXPECT_EQ(row.bytes.size(), 40);
        EXPECT_LT(row.bytes.capacity(), 128);
    }
}

// The monitor records from the port's opening whether or not its window was ever open: a
// window opened after the connection shows the opening and the status pass first, and one
// closed and opened again has what came meanwhile. Closed, the window is gone.
TEST_F(LinkMonitorRun, RecordsFromThePortsOpeningWithTheWindowClosed) {
    connect({}, false);
    EXPECT_EQ(toolkit.window("monitor"), nullptr);
    ASSERT_FALSE(rows().empty());
    EXPECT_TRUE(rows().front().meaning.startsWith(QStringLiteral("打开串口")))
        << rows().front().meaning.toStdString();

    ASSERT_TRUE(toolkit.trigger("linkMonitor"));
    constexpr int kMeaning = 7;
    const std::vector<QString> shown = tableColumn(kMeaning);
    ASSERT_EQ(shown.size(), rows().size());
    EXPECT_EQ(shown.front(), rows().front().meaning);
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("工作模式 主动模式")),
              shown.end());
    EXPECT_TRUE(toolkit.label("monitor", "Label5")->text().contains(QStringLiteral("100000")));

    ASSERT_TRUE(toolkit.click("monitor", "Command5"));
    EXPECT_EQ(toolkit.window("monitor"), nullptr);
    EXPECT_EQ(console.link().observer(), &console.monitorWindow().monitor());
    const std::size_t before = rows().size();
    port.inject(hexBytes("41 42"));
    clock.advance(100ms);
    EXPECT_EQ(rows().size(), before + 1);
    ASSERT_TRUE(toolkit.trigger("linkMonitor"));
    EXPECT_EQ(tableColumn(kMeaning).size(), before + 1);
    EXPECT_EQ(table().cellText(table().rowCount() - 1, 5), QStringLiteral("41 42"));
}

// Under a filter the gap is to the row shown before; a saved file has the same gaps, and the
// kind chosen in the picker decides the format whatever the name ends with. The files' words
// are the same in every language, under a header naming the columns.
TEST_F(LinkMonitorRun, GapsUnderAFilterAndTheSavedFormats) {
    connect();
    ASSERT_TRUE(toolkit.pick("monitor", "Combo1", mt::kFromModule));
    ASSERT_TRUE(toolkit.pick("monitor", "Combo2", mt::kKindReply));
    constexpr int kGap = 1;
    const std::vector<QString> gaps = tableColumn(kGap);
    std::vector<QString> times;
    for (int row = 0; row < table().rowCount(); ++row) {
        times.push_back(table().cellText(row, 0));
    }
    ASSERT_GT(gaps.size(), 5u);
    ASSERT_EQ(times.size(), gaps.size());
    for (std::size_t i = 1; i < gaps.size(); ++i) {
        EXPECT_EQ(gaps[i],
                  QStringLiteral("+%1").arg(times[i].toLongLong() - times[i - 1].toLongLong()))
            << i;
    }

    const auto save = [&](const QString& name, std::size_t type, const QString& written) {
        toolkit.answerNextFilePick(dataDir.filePath(name), type);
        EXPECT_TRUE(toolkit.click("monitor", "Command4"));
        QFile file(dataDir.filePath(written));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    };
    const QStringList csv =
        save(QStringLiteral("chosen-as-csv.pcapng"), 1, QStringLiteral("chosen-as-csv.pcapng"));
    const std::vector<ui::FileType>& offered = toolkit.filePicks().back().types;
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].suffix, QStringLiteral("pcapng"));
    EXPECT_EQ(offered[1].suffix, QStringLiteral("csv"));
    EXPECT_EQ(offered[2].suffix, QStringLiteral("txt"));
    ASSERT_EQ(csv.size(), qsizetype(gaps.size()) + 2);  // header, rows, the last line's end
    EXPECT_EQ(csv[0], core::csvHeader());
    for (std::size_t i = 1; i < gaps.size(); ++i) {
        const QStringList fields = csv[qsizetype(i) + 1].split(QLatin1Char(','));
        EXPECT_EQ(QStringLiteral("+") + fields[2], gaps[i]) << i;
        EXPECT_EQ(fields[4], QStringLiteral("from_module"));
        EXPECT_EQ(fields[5], QStringLiteral("reply"));
    }

    // A name without a suffix gets the chosen kind's.
    const QStringList text =
        save(QStringLiteral("chosen-as-text"), 2, QStringLiteral("chosen-as-text.txt"));
    ASSERT_EQ(text.size(), qsizetype(gaps.size()) + 2);
    EXPECT_EQ(text[0], core::textFileHeader());
    EXPECT_TRUE(text[2].startsWith(times[1] + QLatin1Char(' ') + gaps[1] +
                                   QStringLiteral(" from_module DTR=")))
        << text[2].toStdString();
}

}  // namespace
}  // namespace kcon::testing
