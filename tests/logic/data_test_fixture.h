#pragma once

// The console with a simulated module found and its status read: the data tests' starting
// point. The status panel shows the module's working mode and, in passive mode, the address
// 30:41: (the module's "0A").

#include "datatests/data_files.h"
#include "tests/logic/console_fixture.h"

#include <QDir>
#include <QFile>

namespace kcon::testing {

struct DataTestFixture : ConsoleFixture {
    void connectModule(sim::Mode mode) {
        sim::ModuleState initial;
        initial.speedCode = 3;  // 1200 bit/s, the set-up dialog's default
        initial.mode = mode;
        attachModule(initial);
        start();
        ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(10s);
        ASSERT_EQ(mainText("Label31"), mode == sim::Mode::Passive ? QStringLiteral("被动模式")
                                                                  : QStringLiteral("主动模式"));
        ASSERT_FALSE(state().reply_flag);
        port.clearWrites();
        toolkit.clearMessages();
    }

    QString sendArea() { return toolkit.textBox("main", "Text4")->text(); }
    QString receiveArea() { return toolkit.textBox("main", "Text3")->text(); }
    ui::Color sendCaptionColor() { return toolkit.label("main", "Label29")->textColor(); }

    QString filePath(const QString& name) { return QDir(dataDir.path()).filePath(name); }
    QByteArray fileBytes(const QString& name) {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }
    QByteArray userFile() { return fileBytes(datatests::kUserDataFile); }
    void writeUserFile(const QByteArray& content) { writeFile(datatests::kUserDataFile, content); }
};

}  // namespace kcon::testing
