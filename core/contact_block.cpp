/*
 * Keeps the four lines at the lower right of the main window and rewrites all of them through
 * MainWindow::setContactTexts on every change: at construction, when a port opens or closes, and
 * when a demo notice is set. The data directory is made absolute once. Its line shows the path cut
 * to 40 characters, while the second list carries the full path.
 */
#include "core/contact_block.h"

#include "core/main_window.h"
#include "core/main_window_texts.h"

#include <QDir>

namespace kcon::core {

namespace t = main_texts;

namespace {

// A longer path would widen the lower row beyond the window; its end says the most.
constexpr qsizetype kShownPathChars = 40;

// A 50-character path becomes "…" followed by its last 39 characters, 40 characters in all. A path
// of 40 characters or fewer is shown unchanged.
QString shortened(const QString& path) {
    if (path.size() <= kShownPathChars) {
        return path;
    }
    return QStringLiteral("…") + path.right(kShownPathChars - 1);
}

}  // namespace

ContactBlock::ContactBlock(MainWindow& main, const QString& dataDirectory, const QString& version)
    : m_main(main),
      m_dataDirectory(QDir(dataDirectory).absolutePath()),
      m_version(version),
      m_portLine(t::kContactNoPort) {
    show();
}

// With no description, only the device name goes into the line.
void ContactBlock::portOpened(const QString& device, const QString& description) {
    m_portLine = description.isEmpty() ? t::kContactPort.arg(device)
                                       : t::kContactPortDescribed.arg(device, description);
    show();
}

void ContactBlock::portClosed() {
    m_portLine = t::kContactNoPort;
    show();
}

void ContactBlock::setDemoNotice(const std::array<QString, 3>& lines) {
    m_demoNotice = lines;
    show();
}

void ContactBlock::show() {
    const QString directory = t::kContactDataDirectory.arg(shortened(m_dataDirectory));
    const QString directoryTip = t::kContactDataDirectory.arg(m_dataDirectory);
    // Once a notice is set, it takes the place of the port, version and help lines from then on.
    // Port changes still update m_portLine but no longer reach the window.
    if (m_demoNotice) {
        const auto& notice = *m_demoNotice;
        m_main.setContactTexts({notice[0], notice[1], notice[2], directory},
                               {QString(), QString(), QString(), directoryTip});
        return;
    }
    m_main.setContactTexts(
        {m_portLine, directory, t::kContactVersion.arg(m_version), t::kContactHelp},
        {QString(), directoryTip, QString(), QString()});
}

}  // namespace kcon::core
