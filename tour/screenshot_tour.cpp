// kcon_screenshot_tour: the console against kcon-sim, every window, menu and a set of messages
// opened in turn and saved as PNG, for looking at the layouts in each language.
//
//   xvfb-run -a build/kcon_screenshot_tour --lang en --out docs/screenshots
//
// Each picture is named after what it shows and the language: main-window-en.png,
// setup-dialog-zh.png, message-port-lost-en.png ...

#include "app/console.h"
#include "app/language.h"
#include "config/module_profile.h"
#include "core/main_window.h"
#include "core/status_panel.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "ui/qt/qt_toolkit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>

namespace {

using kcon::app::Language;

// Returns the first top-level widget that has this objectName and is visible, or nullptr. Hidden
// widgets with the same name are skipped, so a dialog that was closed but not destroyed is never
// grabbed in place of a shown one.
QWidget* shownTopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Runs the tour as a queue of polled steps, plus queues of expected modal dialogs. m_stepTimer
// runs the front step every 100 ms. m_boxTimer checks every 50 ms for an active modal QFileDialog,
// QInputDialog or QMessageBox, saves it and answers it from the matching queue. Two timers are
// needed because a step that opens a modal dialog stays inside that dialog's nested event loop
// until the dialog is answered, and only the box timer can answer it from there.
class Tour {
public:
    Tour(QString directory, QString suffix)
        : m_directory(std::move(directory)), m_suffix(std::move(suffix)) {
        QObject::connect(&m_stepTimer, &QTimer::timeout, [this] { step(); });
        QObject::connect(&m_boxTimer, &QTimer::timeout, [this] { answerBox(); });
    }

    // A step runs until it returns true, once every poll.
    void then(std::function<bool()> step) { m_steps.push_back(std::move(step)); }
    // Runs once.
    void thenDo(std::function<void()> action) {
        // The wrapped step always reports done, so the action runs once and the next step follows
        // on the next poll.
        then([action = std::move(action)] {
            action();
            return true;
        });
    }
    void thenWait(int milliseconds) {
        // The deadline is set when the step is first polled, not when it is queued, so each wait
        // counts from the end of the step before it. Example: thenWait(400) first polled at t=1000
        // sets the deadline to 1400. It ends on the first poll at or after 1400, so up to about
        // 100 ms later. The optional sits behind a shared_ptr so that copies of the std::function
        // share one deadline across polls.
        auto until = std::make_shared<std::optional<qint64>>();
        then([until, milliseconds] {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (!*until) {
                *until = now + milliseconds;
            }
            return now >= **until;
        });
    }
    // The next message box opened is saved under name, then answered with OK.
    void expectBox(const QString& name) { m_boxNames.push_back(name); }
    // The next file picker opened is saved under name, then answered with path.
    void expectPicker(const QString& name, const QString& path) {
        // Pickers are matched purely by order: the next visible modal QFileDialog takes the front
        // pair, whatever it was opened for.
        m_pickers.push_back({name, path});
    }

    // The next prompt opened is saved under name, then answered with text.
    void expectPrompt(const QString& name, const QString& text) {
        m_prompts.push_back({name, text});
    }

    // A null widget or a failed write is reported on stderr and marks the run failed, but the tour
    // goes on. The exit code at the end carries the failure. Example: name "setup-dialog" with
    // suffix "en" is written as setup-dialog-en.png in the output directory.
    void save(QWidget* widget, const QString& name) {
        if (widget == nullptr) {
            std::fprintf(stderr, "screenshot tour: nothing to show for %s\n", qPrintable(name));
            m_failed = true;
            return;
        }
        const QString path =
            QDir(m_directory).filePath(name + QLatin1Char('-') + m_suffix + QStringLiteral(".png"));
        // grab() renders the widget into a pixmap itself rather than reading the screen.
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "screenshot tour: cannot write %s\n", qPrintable(path));
            m_failed = true;
        }
    }
    void saveWindow(const QString& objectName, const QString& name) {
        save(shownTopLevel(objectName), name);
    }

    // Called after every step and expectation is queued. Nothing runs until app.exec starts the
    // event loop. Because the box timer polls twice as often as the step timer, a dialog opened by
    // a step is usually answered before the next step poll.
    void start() {
        m_stepTimer.start(100);
        m_boxTimer.start(50);
    }
    bool failed() const { return m_failed; }

private:
    void step() {
        // The step timer keeps firing inside a step's nested dialog loop. Without this flag, the
        // next step would run inside the current one, and the front of the queue could be popped
        // by the wrong step.
        if (m_inStep) {
            return;  // a step's handler is inside a message box
        }
        if (m_steps.empty()) {
            // An empty queue ends the event loop. app.exec then returns 1 if any save failed,
            // otherwise 0.
            QApplication::exit(m_failed ? 1 : 0);
            return;
        }
        m_inStep = true;
        // A step that returns false stays at the front and is polled again on the next tick. Only
        // true removes it.
        if (m_steps.front()()) {
            m_steps.pop_front();
        }
        m_inStep = false;
    }

    // Handles at most one dialog per tick, checking pickers first, then prompts, then message
    // boxes. A picker or prompt with nothing queued for it falls through both casts and is left
    // open. A message box is always saved and accepted, under "message-unexpected" when nothing
    // was expected.
    void answerBox() {
        if (auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            picker != nullptr && picker->isVisible() && !m_pickers.empty()) {
            const auto [name, path] = m_pickers.front();
            m_pickers.pop_front();
            // The picker is saved before a file is selected, so its picture shows it as it opened.
            // The prompt below gets its text first, so its picture shows the entered text.
            save(picker, name);
            picker->selectFile(path);
            static_cast<QDialog*>(picker)->accept();  // QFileDialog hides its override
            return;
        }
        if (auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            prompt != nullptr && prompt->isVisible() && !m_prompts.empty()) {
            const auto [name, text] = m_prompts.front();
            m_prompts.pop_front();
            prompt->setTextValue(text);
            save(prompt, name);
            prompt->accept();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Only an expected box consumes a name. An unexpected box leaves the queue as it is for
        // the next one.
        const QString name =
            m_boxNames.empty() ? QStringLiteral("message-unexpected") : m_boxNames.front();
        if (!m_boxNames.empty()) {
            m_boxNames.pop_front();
        }
        save(box, name);
        box->accept();
    }

    QString m_directory, m_suffix;
    std::deque<std::function<bool()>> m_steps;
    std::deque<QString> m_boxNames;
    std::deque<std::pair<QString, QString>> m_pickers;
    std::deque<std::pair<QString, QString>> m_prompts;
    QTimer m_stepTimer, m_boxTimer;
    bool m_inStep = false;
    bool m_failed = false;
};

// kcon-sim on a pseudo-terminal of its own, looping data back as a far module would.
class Simulator {
public:
    // Runs kcon-sim from this executable's directory with --pty placed before the given arguments.
    // The first line it prints becomes the device path. If the process does not start, or prints
    // nothing within 5 s for each wait, m_path stays empty, and main then exits with 1.
    explicit Simulator(const QStringList& arguments) {
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kcon-sim"));
        m_process.setArguments(QStringList{QStringLiteral("--pty")} + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QIODevice::ReadOnly);
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000)) {
            m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
    }
    ~Simulator() { stop(); }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    const QString& path() const { return m_path; }
    // Kills only a running process and waits for it to end. A second call, such as from the
    // destructor after a step has stopped it, does nothing.
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
    QString m_path;
};

// Looks up a QAction by objectName among main's descendants; findChild searches recursively by
// default.
QAction* action(QWidget* main, const char* name) {
    return main->findChild<QAction*>(QLatin1String(name));
}

// Does nothing when the window is not shown or has no such button. A step still completes, and the
// missing picture is reported by save instead.
void click(const QString& window, const char* button) {
    if (QWidget* shown = shownTopLevel(window)) {
        if (auto* widget = shown->findChild<QPushButton*>(QLatin1String(button))) {
            widget->click();
        }
    }
}

// A dialog opened from a main-window item, saved, then cancelled.
void dialogFromMenu(Tour& tour, QWidget* main, const char* item, const QString& window,
                    const QString& name) {
    // The action is enabled before it is triggered, so its dialog opens whatever the console's
    // current state.
    tour.thenDo([main, item] {
        QAction* a = action(main, item);
        a->setEnabled(true);
        a->trigger();
    });
    tour.thenWait(400);
    tour.thenDo([&tour, window, name] { tour.saveWindow(window, name); });
    // The 300 ms after clicking the dialog's Command2 lets it close before the next step searches
    // the top-level windows.
    tour.thenDo([window] { click(window, "Command2"); });
    tour.thenWait(300);
}

// Each menu of the menu bar open, saved with its submenus closed.
void menus(Tour& tour, QWidget* main) {
    const auto bar = [main] { return main->findChild<QMenuBar*>(); };
    // Four menus are visited. If the bar holds fewer items, the extra indexes save nullptr, which
    // save reports and counts as a failure. Pictures are named menu-1 to menu-4.
    for (int index = 0; index < 4; ++index) {
        tour.thenDo([bar, index] {
            QMenuBar* menuBar = bar();
            const QList<QAction*> items = menuBar->actions();
            if (index < items.size()) {
                // The menu is grabbed 300 ms later from the same item, then hidden, so the next
                // menu is reached from a closed bar.
                menuBar->setActiveAction(items[index]);
            }
        });
        tour.thenWait(300);
        tour.thenDo([&tour, bar, index] {
            const QList<QAction*> items = bar()->actions();
            QMenu* menu = index < items.size() ? items[index]->menu() : nullptr;
            tour.save(menu, QStringLiteral("menu-%1").arg(index + 1));
            if (menu != nullptr) {
                menu->hide();
            }
        });
        tour.thenWait(200);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kcon"));
    QCommandLineParser parser;
    const QCommandLineOption languageOption(QStringLiteral("lang"), QStringLiteral("zh or en"),
                                            QStringLiteral("zh|en"), QStringLiteral("zh"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("directory"),
                                       QStringLiteral("DIR"), QStringLiteral("."));
    parser.addOptions({languageOption, outOption});
    parser.process(app);
    // An unknown --lang value falls back to Chinese, the same as the default "zh".
    const Language language =
        kcon::app::languageNamed(parser.value(languageOption)).value_or(Language::Chinese);
    kcon::app::installConsoleTranslation(language);
    kcon::qtui::installQtTranslations(language == Language::Chinese);

    // A far end that loses and damages a few blocks, as a link at the edge of its range does.
    Simulator sim({QStringLiteral("--echo"), QStringLiteral("--loss"), QStringLiteral("0.04"),
                   QStringLiteral("--ber"), QStringLiteral("0.0003"), QStringLiteral("--seed"),
                   QStringLiteral("7")});
    // Without a device path there is nothing to map port 1 to, so the tour stops before any window
    // is built.
    if (sim.path().isEmpty()) {
        std::fprintf(stderr, "screenshot tour: kcon-sim did not start\n");
        return 1;
    }
    // The console's data, the records database and the profile and order files all live in this
    // directory. QTemporaryDir removes it when main returns.
    QTemporaryDir dataDirectory;
    kcon::qtui::QtToolkit toolkit;
    kcon::platform::PortMap ports;
    // Port 1 is mapped to the simulator's pseudo-terminal. The console talks to the simulator
    // through this port.
    ports.setDevice(1, sim.path(), QStringLiteral("kcon-sim"));
    kcon::platform::QtSerialPort port(ports);
    kcon::platform::ThreadSleeper sleeper;
    kcon::app::Console console(toolkit, port, sleeper, dataDirectory.path());
    console.offerLanguages(language, [](Language) { return QString(); });
    console.setRecordsPath(QDir(dataDirectory.path()).filePath(QStringLiteral("records.sqlite")));
    // Every action() lookup, menu bar lookup and main-window button click below searches this
    // widget.
    QWidget* main = kcon::qtui::QtToolkit::widgetOf(console.mainWindow().window());

    Tour tour(parser.value(outOption), kcon::app::languageName(language));
    // Gives the first window 800 ms to show. Then "canshuset" is saved and its Command1 clicked.
    tour.thenWait(800);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("canshuset"), "setup-dialog"); });
    tour.thenDo([] { click(QStringLiteral("canshuset"), "Command1"); });
    // Polls every 100 ms, with no time limit, until Label20 no longer reads "****" and
    // state().reply_flag is false. Only then is the main window grabbed, 500 ms later.
    tour.then([&console] {
        return console.mainWindow().Label20->text() != QLatin1String("****") &&
               !console.state().reply_flag;
    });
    tour.thenWait(500);
    tour.thenDo([&tour, main] { tour.save(main, QStringLiteral("main-window")); });
    menus(tour, main);

    // The link monitor: a frequency set (its DTR pulse and the status chain after it) and a
    // standard data block, row by row.
    tour.thenDo([main] { action(main, "linkMonitor")->trigger(); });
    tour.thenDo([main] { action(main, "cssetfreq")->trigger(); });
    tour.thenWait(400);
    tour.thenDo([] { click(QStringLiteral("Form2"), "Command1"); });
    tour.thenWait(4500);  // the status chain after the set
    // Command14 is a button on the main window. The monitor is grabbed 1500 ms after it is
    // clicked.
    tour.thenDo([main] { main->findChild<QPushButton*>(QStringLiteral("Command14"))->click(); });
    tour.thenWait(1500);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("monitor"), "link-monitor"); });
    tour.thenDo([] { click(QStringLiteral("monitor"), "Command5"); });
    tour.thenWait(300);

    dialogFromMenu(tour, main, "cssetfreq", QStringLiteral("Form2"), "set-frequency");
    dialogFromMenu(tour, main, "moudle_sett", QStringLiteral("addressdr"), "module-mode");
    dialogFromMenu(tour, main, "moudle_set_comm", QStringLiteral("Form3"), "data-bits");
    dialogFromMenu(tour, main, "set_baud", QStringLiteral("Form4"), "baud-rate");
    dialogFromMenu(tour, main, "shenfen", QStringLiteral("addressme"), "passive-address");

    // The module profiles: saved, then opened again with another transmit frequency, mode,
    // address and version (the dialog with every kind of line), then with the version put back
    // and applied (the box after 确定).
    const QString profile = QDir(dataDirectory.path()).filePath(QStringLiteral("golden.json"));
    // Does a plain byte replacement on the saved JSON. Each pair replaces every occurrence of its
    // first string. If the file cannot be read, nothing changes and the later apply opens the file
    // as saved. Example: the second pair turns "active" in quotes into "passive" followed by a new
    // address line.
    const auto editProfile = [profile](const QList<std::pair<QByteArray, QByteArray>>& changes) {
        QFile file(profile);
        if (!file.open(QIODevice::ReadOnly)) {
            return;
        }
        QByteArray text = file.readAll();
        file.close();
        for (const auto& [from, to] : changes) {
            text.replace(from, to);
        }
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text);
        }
    };
    // The expectations are queued in the same step as trigger(). The picker opens inside trigger's
    // nested loop, so the box timer must already find them queued there.
    tour.thenDo([&tour, main, profile] {
        tour.expectPicker(QStringLiteral("profile-save-picker"), profile);
        tour.expectBox(QStringLiteral("message-profile-saved"));
        action(main, "saveProfile")->trigger();
    });
    tour.thenWait(800);
    // Runs after the save step and 800 ms, so the file written through the picker exists by then.
    tour.thenDo([&tour, main, profile, editProfile] {
        editProfile({{"433925", "433950"},
                     {"\"active\"", "\"passive\",\n        \"address\": 18"},
                     {"K47-V2.10-A", "K47-V2.11-A"}});
        tour.expectPicker(QStringLiteral("profile-open-picker"), profile);
        action(main, "applyProfile")->trigger();
    });
    tour.thenWait(800);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("profileApply"), "profile-dialog"); });
    tour.thenDo([] { click(QStringLiteral("profileApply"), "Command2"); });
    tour.thenWait(300);
    // With the version put back, the profile dialog is opened again from the same file.
    tour.thenDo([&tour, main, profile, editProfile] {
        editProfile({{"K47-V2.11-A", "K47-V2.10-A"}});
        tour.expectPicker(QStringLiteral("profile-open-picker"), profile);
        action(main, "applyProfile")->trigger();
    });
    tour.thenWait(800);
    // The box expected here is the one that follows Command1 on profileApply. It is queued before
    // the click so it is saved under message-profile-applied.
    tour.thenDo([&tour] {
        tour.expectBox(QStringLiteral("message-profile-applied"));
        click(QStringLiteral("profileApply"), "Command1");
    });
    tour.thenWait(12000);  // three sets, each read back

    // A refused frequency: the message of the frequency dialog.
    tour.thenDo([main] { action(main, "cssetfreq")->trigger(); });
    tour.thenWait(400);
    tour.thenDo([&tour] {
        QWidget* dialog = shownTopLevel(QStringLiteral("Form2"));
        // The value typed into Text1 is expected to be refused. The box that follows is saved, and
        // 300 ms later Form2 is closed with Command2.
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("433910"));
        tour.expectBox(QStringLiteral("message-not-multiple-of-25"));
        click(QStringLiteral("Form2"), "Command1");
    });
    tour.thenWait(300);
    tour.thenDo([] { click(QStringLiteral("Form2"), "Command2"); });

    // The production test mode: its buttons, a preset channel, the freq.mak notice.
    tour.thenDo([&tour, main] {
        // productsetchange is triggered twice, 600 ms apart. The box is expected on the first
        // trigger, and the main window is grabbed after the second. A third trigger follows the
        // preset-channel dialog.
        tour.expectBox(QStringLiteral("message-freq-mak-created"));
        action(main, "productsetchange")->trigger();
    });
    tour.thenWait(600);
    tour.thenDo([main] { action(main, "productsetchange")->trigger(); });
    tour.thenWait(600);
    tour.thenDo([&tour, main] { tour.save(main, QStringLiteral("main-window-production")); });
    dialogFromMenu(tour, main, "fr1(1)", QStringLiteral("Form1"), "preset-channel");
    tour.thenDo([main] { action(main, "productsetchange")->trigger(); });
    tour.thenWait(300);

    // The continuous send: settings, progress, report.
    tour.thenDo([&tour, main] {
        // Command13 is clicked on the main window, and the box expected after it is answered
        // before the dataset window is grabbed.
        tour.expectBox(QStringLiteral("message-default-user-data"));
        main->findChild<QPushButton*>(QStringLiteral("Command13"))->click();
    });
    tour.thenWait(500);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("dataset"), "continuous-send"); });
    // 发射次数 400 every 100 ms over a lossy echo, a marker with a note, stopped before its
    // end: the progress line, the chart of the run with its marker, the report that says so.
    tour.thenDo([] {
        // Each field is looked up and skipped if missing, so a changed layout loses only that
        // setting.
        if (QWidget* shown = shownTopLevel(QStringLiteral("dataset"))) {
            if (auto* option = shown->findChild<QAbstractButton*>(QStringLiteral("Option5"))) {
                option->click();
            }
            if (auto* count = shown->findChild<QLineEdit*>(QStringLiteral("Text3"))) {
                count->setText(QStringLiteral("400"));
            }
            if (auto* interval = shown->findChild<QComboBox*>(QStringLiteral("Combo1"))) {
                interval->setEditText(QStringLiteral("100"));
            }
        }
    });
    tour.thenDo([] { click(QStringLiteral("dataset"), "Command1"); });
    // The run gets 9000 ms before the marker is added, then 12000 ms more before the running
    // window is grabbed.
    tour.thenWait(9000);
    tour.thenDo([&tour, language] {
        // The note is in the tour's language. The prompt is saved after its text is set, so the
        // picture shows the note.
        tour.expectPrompt(QStringLiteral("link-marker"), language == Language::Chinese
                                                             ? QStringLiteral("2 公里，山坡")
                                                             : QStringLiteral("2 km, hill"));
        click(QStringLiteral("dataset"), "Command5");
    });
    tour.thenWait(12000);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("dataset"), "continuous-send-running"); });
    // Command3 is clicked before the run ends. The report window is grabbed 2500 ms later.
    tour.thenDo([] { click(QStringLiteral("dataset"), "Command3"); });
    tour.thenWait(2500);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("linkreport"), "link-report"); });
    tour.thenDo([] { click(QStringLiteral("linkreport"), "Command1"); });

    // The receive statistics.
    tour.thenDo([main] { action(main, "receiveStatistics")->trigger(); });
    tour.thenWait(1500);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("recvstats"), "receive-statistics"); });
    tour.thenDo([] {
        // The window is closed directly rather than through one of its buttons.
        if (QWidget* window = shownTopLevel(QStringLiteral("recvstats"))) {
            window->close();
        }
    });

    // The production test: a unit proven from its number and Enter, then one over a limit.
    const QString order = QDir(dataDirectory.path()).filePath(QStringLiteral("order.json"));
    tour.thenDo([&tour, &console, main, order] {
        // The order file is written from the console's live status at the time this step runs,
        // then chosen through the production test's picker.
        kcon::config::saveProfile(
            order,
            kcon::config::profileFromStatus(
                kcon::core::statusValues(console.mainWindow(), console.state(), console.link()),
                QDateTime::currentDateTime()));
        tour.expectPicker(QStringLiteral("production-test-picker"), order);
        action(main, "productionTest")->trigger();
    });
    tour.thenWait(600);
    tour.thenDo([&tour] { tour.saveWindow(QStringLiteral("productionTest"), "production-test"); });
    // Fills Text4 with maxRtt and Text1 with the unit, then clicks Command2. The fields are filled
    // only if the window is shown, and click itself does nothing otherwise. The first call passes
    // 500 and the second 20; their results are saved as production-test-passed and
    // production-test-failed.
    const auto prove = [&tour](const QString& unit, const QString& maxRtt) {
        tour.thenDo([unit, maxRtt] {
            if (QWidget* shown = shownTopLevel(QStringLiteral("productionTest"))) {
                shown->findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(maxRtt);
                shown->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(unit);
            }
            click(QStringLiteral("productionTest"), "Command2");
        });
    };
    prove(QStringLiteral("K47-2026-000123"), QStringLiteral("500"));
    tour.thenWait(3000);
    tour.thenDo(
        [&tour] { tour.saveWindow(QStringLiteral("productionTest"), "production-test-running"); });
    // True once productionTest is shown and Text1 is enabled again. Steps using it poll with no
    // time limit. The wait queued before each use gives the run time to start, so the poll does
    // not see the state from before the click.
    const auto whenWaiting = [] {
        QWidget* shown = shownTopLevel(QStringLiteral("productionTest"));
        return shown != nullptr &&
               shown->findChild<QLineEdit*>(QStringLiteral("Text1"))->isEnabled();
    };
    tour.then(whenWaiting);
    tour.thenWait(500);
    tour.thenDo(
        [&tour] { tour.saveWindow(QStringLiteral("productionTest"), "production-test-passed"); });
    prove(QStringLiteral("K47-2026-000124"), QStringLiteral("20"));
    tour.thenWait(1000);
    tour.then(whenWaiting);
    tour.thenWait(500);
    tour.thenDo(
        [&tour] { tour.saveWindow(QStringLiteral("productionTest"), "production-test-failed"); });
    tour.thenDo([] {
        if (QWidget* window = shownTopLevel(QStringLiteral("productionTest"))) {
            window->close();
        }
    });

    // The language menu's notice, then the lost port's message and the set-up dialog again.
    tour.thenDo([&tour, main, language] {
        tour.expectBox(QStringLiteral("message-language"));
        // The action for the other language is triggered, and its notice box is saved as
        // message-language.
        action(main, language == Language::Chinese ? "languageEnglish" : "languageChinese")
            ->trigger();
    });
    tour.thenWait(500);
    tour.thenDo([&tour, &sim] {
        tour.expectBox(QStringLiteral("message-port-lost"));
        // The box is queued before the simulator is killed, so the message shown when the console
        // loses the port is saved as message-port-lost. The 3000 ms after it is the last step; the
        // queue then empties and the tour exits.
        sim.stop();
    });
    tour.thenWait(3000);

    console.start();
    tour.start();
    // exec returns the code that step passed to QApplication::exit: 1 if any save failed.
    const int code = app.exec();
    return code;
}
