#include "ui/qt/qt_toolkit.h"

#include "ui/qt/qt_file_picker.h"
#include "ui/qt/qt_support.h"
#include "ui/qt/qt_widgets.h"
#include "ui/qt/qt_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <utility>

// Resources in a static library are registered only when asked for by name, from outside any
// namespace.
static void initKconResources() {
    Q_INIT_RESOURCE(kcon);
}

namespace kcon::qtui {

namespace {

// How often whenNothingModal() looks again while a modal widget is open: soon enough that the
// next thing shows as the operator closes the last box, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kModalPoll{25};

// Installed with Debian's fonts-wqy-zenhei; it has the CJK and the Latin glyphs.
const QString kChineseFamily = QStringLiteral("WenQuanYi Zen Hei");

void setUpFonts() {
    // Family names the console's windows ask for; on Linux they exist under other names.
    for (const char* family : {"宋体", "SimSun", "新宋体", "NSimSun", "黑体", "SimHei"}) {
        QFont::insertSubstitution(QString::fromUtf8(family), kChineseFamily);
    }
    if (QFontDatabase::families().contains(kChineseFamily)) {
        QFont font = QApplication::font();
        font.setFamilies({kChineseFamily});
        QApplication::setFont(font);
    }
}

bool& qtTranslationsInstalled() {
    static bool installed = false;
    return installed;
}

}  // namespace

// Qt's own texts (the message box's OK button, the input dialog's and the file picker's labels
// and buttons) in the console's language, whatever the system's: once for the program. English
// is Qt's own language, so it needs no catalogue.
void installQtTranslations(bool chinese) {
    if (std::exchange(qtTranslationsInstalled(), true) || !chinese) {
        return;
    }
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_zh_CN", "qtserialport_zh_CN"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(catalogue), directory)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

namespace {

QWidget* dialogParent(const ToolkitCore& core) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (auto it = core.windows.rbegin(); it != core.windows.rend(); ++it) {
        if ((*it)->isShown()) {
            return (*it)->widget();
        }
    }
    return nullptr;
}

QMessageBox::Icon toQt(ui::MessageIcon icon) {
    switch (icon) {
        case ui::MessageIcon::None:
            break;
        case ui::MessageIcon::Information:
            return QMessageBox::Information;
        case ui::MessageIcon::Warning:
            return QMessageBox::Warning;
        case ui::MessageIcon::Question:
            return QMessageBox::Question;
        case ui::MessageIcon::Critical:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// A precise timer. It ticks only while started with an interval above 0; setting the interval
// of a started timer restarts its countdown.
class QtTimer final : public ui::Timer {
public:
    QtTimer(std::shared_ptr<ToolkitCore> core, std::string name)
        : m_core(std::move(core)), m_name(std::move(name)) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { fire(*m_core, m_onTick); });
        m_core->timers.push_back(this);
    }
    ~QtTimer() override { std::erase(m_core->timers, this); }
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    const std::string& name() const override { return m_name; }
    void setInterval(ui::Millis interval) override {
        m_interval = std::max(interval, ui::Millis{0});
        if (m_started) {
            arm();
        }
    }
    ui::Millis interval() const override { return m_interval; }
    void start() override {
        if (m_core->quitting) {
            return;
        }
        m_started = true;
        arm();
    }
    void stop() override {
        m_started = false;
        m_timer.stop();
    }
    bool isActive() const override { return m_started && m_interval > ui::Millis{0}; }
    void onTick(std::function<void()> handler) override { m_onTick = std::move(handler); }

private:
    void arm() {
        if (m_interval > ui::Millis{0}) {
            m_timer.start(m_interval);
        } else {
            m_timer.stop();
        }
    }

    std::shared_ptr<ToolkitCore> m_core;
    std::string m_name;
    QTimer m_timer;
    ui::Millis m_interval{0};
    bool m_started = false;
    std::function<void()> m_onTick;
};

QtToolkit::QtToolkit() : m_core(std::make_shared<ToolkitCore>()) {
    initKconResources();
    // Chinese unless the program chose before (tests build toolkits without choosing).
    installQtTranslations(true);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    setUpFonts();
}

QtToolkit::~QtToolkit() = default;

std::unique_ptr<ui::Window> QtToolkit::createWindow(const std::string& name, ui::WindowKind kind,
                                                    ui::Window* parent) {
    QWidget* parentWidget = parent != nullptr ? widgetOf(*parent) : nullptr;
    return std::make_unique<QtWindow>(m_core, name, kind, parentWidget);
}

std::unique_ptr<ui::Timer> QtToolkit::createTimer(const std::string& name) {
    return std::make_unique<QtTimer>(m_core, name);
}

void QtToolkit::messageBox(const QString& text, const QString& title, ui::MessageIcon icon) {
    if (m_core->quitting) {
        return;
    }
    // On the heap and guarded: should its parent window go while it is open, Qt deletes it.
    QPointer<QMessageBox> box = new QMessageBox(toQt(icon), title, withLineFeeds(text),
                                                QMessageBox::Ok, dialogParent(*m_core));
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box.data();
}

std::optional<QString> QtToolkit::inputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    if (m_core->quitting) {
        return std::nullopt;
    }
    QPointer<QInputDialog> dialog = new QInputDialog(dialogParent(*m_core));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(title);
    dialog->setLabelText(withLineFeeds(prompt));
    dialog->setTextValue(defaultText);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (dialog.isNull()) {
        return std::nullopt;
    }
    const QString answer = dialog->textValue();
    delete dialog.data();
    if (!accepted || m_core->quitting) {
        return std::nullopt;
    }
    return answer;
}

std::optional<QString> QtToolkit::saveFileName(const QString& title, const QString& directory,
                                               const QString& suggestedName,
                                               const std::optional<ui::FileType>& type) {
    if (m_core->quitting) {
        return std::nullopt;
    }
    return pickFile(
        makeSaveFilePicker(dialogParent(*m_core), title, directory, suggestedName, type));
}

std::optional<ui::SaveChoice> QtToolkit::saveFileNameAs(const QString& title,
                                                        const QString& directory,
                                                        const QString& suggestedName,
                                                        const std::vector<ui::FileType>& types) {
    if (m_core->quitting) {
        return std::nullopt;
    }
    QPointer<QFileDialog> dialog =
        makeSaveAsFilePicker(dialogParent(*m_core), title, directory, suggestedName, types);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (dialog.isNull()) {
        return std::nullopt;
    }
    const QStringList chosen = dialog->selectedFiles();
    const std::size_t type = savePickerType(*dialog, types);
    delete dialog.data();
    if (!accepted || m_core->quitting || chosen.isEmpty()) {
        return std::nullopt;
    }
    return ui::SaveChoice{QDir::cleanPath(chosen.first()), type};
}

std::optional<QString> QtToolkit::openFileName(const QString& title, const QString& directory,
                                               const ui::FileType& type) {
    if (m_core->quitting) {
        return std::nullopt;
    }
    return pickFile(makeOpenFilePicker(dialogParent(*m_core), title, directory, type));
}

std::optional<QString> QtToolkit::pickFile(QFileDialog* picker) {
    QPointer<QFileDialog> dialog = picker;
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (dialog.isNull()) {
        return std::nullopt;
    }
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (!accepted || m_core->quitting || chosen.isEmpty()) {
        return std::nullopt;
    }
    return QDir::cleanPath(chosen.first());
}

void QtToolkit::beep() {
    QApplication::beep();
}

void QtToolkit::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void QtToolkit::processEvents() {
    QCoreApplication::processEvents();
}

void QtToolkit::setBusy(bool busy) {
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    if (!busy) {
        QApplication::restoreOverrideCursor();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window system needs a turn of the event loop to take a hidden dialog off the screen
    // and repaint what lay under it. Input and the serial port's notifiers wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
}

void QtToolkit::cancelModalWindows() {
    const auto windows = m_core->windows;
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        // A cancel before may have closed or destroyed this one too.
        if (std::find(m_core->windows.begin(), m_core->windows.end(), *window) !=
                m_core->windows.end() &&
            (*window)->isModal()) {
            (*window)->cancel();
        }
    }
}

void QtToolkit::whenNothingModal(std::function<void()> then) {
    m_waitingForNothingModal.push_back(std::move(then));
    if (!m_modalPoll) {
        m_modalPoll = std::make_unique<QTimer>();
        QObject::connect(m_modalPoll.get(), &QTimer::timeout, m_modalPoll.get(),
                         [this] { runWhenNothingModal(); });
    }
    if (!m_modalPoll->isActive()) {
        // The first look at the next turn of the event loop, after the handler that asked.
        m_modalPoll->start(0);
    }
}

void QtToolkit::runWhenNothingModal() {
    if (m_core->quitting) {
        m_modalPoll->stop();
        m_waitingForNothingModal.clear();
        return;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        m_modalPoll->setInterval(kModalPoll);
        return;
    }
    m_modalPoll->stop();
    const auto waiting = std::move(m_waitingForNothingModal);
    m_waitingForNothingModal.clear();
    for (const auto& then : waiting) {
        fire(*m_core, then);
    }
}

void QtToolkit::quit(int exitCode) {
    if (m_core->quitting) {
        return;
    }
    m_core->quitting = true;
    m_core->exitCode = exitCode;
    for (QtTimer* timer : m_core->timers) {
        timer->stop();
    }
    const auto windows = m_core->windows;
    for (QtWindow* window : windows) {
        window->hideForQuit();
    }
    QCoreApplication::exit(exitCode);
}

bool QtToolkit::isQuitting() const {
    return m_core->quitting;
}

QDateTime QtToolkit::currentDateTime() const {
    return QDateTime::currentDateTime();
}

ui::Millis QtToolkit::monotonicTime() const {
    return std::chrono::duration_cast<ui::Millis>(
        std::chrono::steady_clock::now().time_since_epoch());
}

int QtToolkit::exitCode() const {
    return m_core->exitCode;
}

QWidget* QtToolkit::widgetOf(ui::Window& window) {
    return dynamic_cast<QtWindow&>(window).widget();
}

}  // namespace kcon::qtui
