// The installed program: `cmake --install` into a scratch prefix lays out what a desktop and the
// Debian package expect, and the installed kcon runs its demo from there alone.

#include "sim_process.h"
#include "tests/qstring_printer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr auto kInstallTime = 120s;
// Ample for Qt and the simulator to start on a loaded machine; a healthy start takes a second.
constexpr auto kDemoStartTime = 60s;
constexpr auto kPollSlice = 100ms;

int msecs(std::chrono::milliseconds duration) {
    return static_cast<int>(duration.count());
}

const QList<int> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// Installs the build under prefix; false, with a test failure saying why, if that fails.
bool installInto(const QString& prefix) {
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(KCON_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(KCON_BUILD_DIR),
                 QStringLiteral("--prefix"), prefix});
    if (!cmake.waitForFinished(msecs(kInstallTime)) || cmake.exitStatus() != QProcess::NormalExit ||
        cmake.exitCode() != 0) {
        ADD_FAILURE() << "cmake --install failed: " << cmake.readAll().toStdString();
        return false;
    }
    return true;
}

QSet<QString> filesUnder(const QString& root) {
    QSet<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(QDir(root).relativeFilePath(it.next()));
    }
    return files;
}

// The keys of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QMap<QString, QString> keys;
    bool inMainGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
        } else if (inMainGroup && line.contains(QLatin1Char('='))) {
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }
    return keys;
}

// The programs whose parent is process `parent`, by the files they run.
QStringList childPrograms(qint64 parent) {
    QStringList programs;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;  // not a process, or gone already
        }
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent) {
            programs << QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
        }
    }
    return programs;
}

TEST(InstalledLayout, PutsTheProgramsTheMenuEntryAndTheIconsWhereDesktopsLook) {
    const QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString root = prefix.path();
    ASSERT_TRUE(installInto(root));

    // Exactly these: a test, a benchmark or a static library installed by mistake shows here.
    QSet<QString> expected = {
        QStringLiteral("bin/kcon"),
        QStringLiteral("bin/kcon-cli"),
        QStringLiteral("bin/kcon-sim"),
        QStringLiteral("share/applications/kcon.desktop"),
        QStringLiteral("share/man/man1/kcon.1.gz"),
        QStringLiteral("share/man/man1/kcon-cli.1.gz"),
        QStringLiteral("share/man/man1/kcon-sim.1.gz"),
        QStringLiteral("share/icons/hicolor/scalable/apps/kcon.svg"),
        QStringLiteral("share/doc/kcon/README.md"),
        QStringLiteral(KCON_WIRESHARK_PLUGINS "/kcon.lua"),
    };
    for (const int size : kIconSizes) {
        expected.insert(QStringLiteral("share/icons/hicolor/%1x%1/apps/kcon.png").arg(size));
    }
    // Every screenshot the README's folder holds, beside it.
    for (const QString& shot : QDir(QStringLiteral(KCON_SOURCE_DIR "/docs/screenshots"))
                                   .entryList({QStringLiteral("*.png")}, QDir::Files)) {
        expected.insert(QStringLiteral("share/doc/kcon/screenshots/") + shot);
    }
    EXPECT_EQ(filesUnder(root), expected);

    for (const char* program : {"bin/kcon", "bin/kcon-cli", "bin/kcon-sim"}) {
        EXPECT_TRUE(QFileInfo(root + QLatin1Char('/') + QLatin1String(program)).isExecutable())
            << program;
    }
    for (const int size : kIconSizes) {
        const QString icon =
            root + QStringLiteral("/share/icons/hicolor/%1x%1/apps/kcon.png").arg(size);
        EXPECT_EQ(QImageReader(icon).size(), QSize(size, size)) << icon.toStdString();
    }

    const QString entryPath = root + QStringLiteral("/share/applications/kcon.desktop");
    const QMap<QString, QString> entry = desktopEntry(entryPath);
    // The menu starts the program by name from PATH, and finds the icon by name in the theme.
    EXPECT_TRUE(
        QFileInfo::exists(root + QStringLiteral("/bin/") +
                          entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0)))
        << "Exec=" << entry.value(QStringLiteral("Exec")).toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/share/icons/hicolor/scalable/apps/") +
                                  entry.value(QStringLiteral("Icon")) + QStringLiteral(".svg")))
        << "Icon=" << entry.value(QStringLiteral("Icon")).toStdString();
    for (const char* key : {"Name", "Comment", "Comment[zh_CN]", "Categories"}) {
        EXPECT_FALSE(entry.value(QLatin1String(key)).isEmpty()) << key;
    }

    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        ADD_FAILURE() << "desktop-file-validate not found: install desktop-file-utils "
                         "(scripts/setup.sh does)";
    } else {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {entryPath});
        ASSERT_TRUE(validate.waitForFinished(msecs(kInstallTime)));
        const QByteArray findings = validate.readAll();
        EXPECT_EQ(validate.exitCode(), 0) << findings.toStdString();
        EXPECT_TRUE(findings.isEmpty()) << findings.toStdString();  // hints and warnings too
    }
}

TEST(InstalledLayout, DemoStartsTheSimulatorBesideTheInstalledProgram) {
    const QTemporaryDir prefix;
    const QTemporaryDir workDirectory;
    ASSERT_TRUE(prefix.isValid() && workDirectory.isValid());
    const QString root = prefix.path();
    ASSERT_TRUE(installInto(root));

    QProcess kcon;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    kcon.setProcessEnvironment(environment);
    kcon.setWorkingDirectory(workDirectory.path());
    kcon.start(root + QStringLiteral("/bin/kcon"), {QStringLiteral("--demo")});
    ASSERT_TRUE(kcon.waitForStarted(msecs(kDemoStartTime)));

    // The console writes its standard data files once the simulator is up and the window is
    // built; a demo that finds no simulator ends before that.
    const QString firstFile = workDirectory.filePath(QStringLiteral("stand20.mak"));
    const auto deadline = std::chrono::steady_clock::now() + kDemoStartTime;
    while (!QFileInfo::exists(firstFile) && std::chrono::steady_clock::now() < deadline) {
        if (kcon.waitForFinished(msecs(kPollSlice))) {
            break;
        }
    }
    const bool running = kcon.state() == QProcess::Running;
    const QStringList children = running ? childPrograms(kcon.processId()) : QStringList{};
    kcon.kill();  // the simulator follows its parent
    kcon.waitForFinished(msecs(kDemoStartTime));

    EXPECT_TRUE(running) << kcon.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(firstFile));
    EXPECT_TRUE(
        children.contains(QFileInfo(root + QStringLiteral("/bin/kcon-sim")).canonicalFilePath()))
        << children.join(QLatin1Char(' ')).toStdString();
}

TEST(InstalledLayout, InstalledCommandLineReadsASimulatedModule) {
    const QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString root = prefix.path();
    ASSERT_TRUE(installInto(root));
    const kcon::testing::SimProcess sim({});
    ASSERT_FALSE(sim.path().isEmpty());

    QProcess cli;
    cli.start(root + QStringLiteral("/bin/kcon-cli"),
              {QStringLiteral("status"), QStringLiteral("--port"), sim.path()});
    ASSERT_TRUE(cli.waitForFinished(msecs(kDemoStartTime)));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(cli.readAllStandardOutput().contains("status=working"));
}

}  // namespace
