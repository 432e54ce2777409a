#pragma once

// The four lines at the lower right of the main window: the device in use and what it is, the
// directory the console's files are read from and written to, the version and where help is.
// In demo mode they say instead that the module is simulated, and keep the data directory.

#include <QString>

#include <array>
#include <optional>

namespace kcon::core {

class MainWindow;

class ContactBlock {
public:
    // dataDirectory as the console was given it; shown as an absolute path.
    ContactBlock(MainWindow& main, const QString& dataDirectory, const QString& version);

    void portOpened(const QString& device, const QString& description);
    void portClosed();
    // Demo mode: three lines about the simulated module take the place of the device, the
    // version and the help.
    void setDemoNotice(const std::array<QString, 3>& lines);

private:
    void show();

    MainWindow& m_main;
    QString m_dataDirectory;
    QString m_version;
    QString m_portLine;
    std::optional<std::array<QString, 3>> m_demoNotice;
};

}  // namespace kcon::core
