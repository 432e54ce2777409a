#pragma once

// kcon-sim as a child process on a pseudo-terminal of its own, for end-to-end tests.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kcon::testing {

class SimProcess {
public:
    explicit SimProcess(const QStringList& arguments) {
        m_process.setProgram(QStringLiteral(KCON_SIM_PATH));
        m_process.setArguments(QStringList{QStringLiteral("--pty")} + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QIODevice::ReadOnly);
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000)) {
            m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
    }
    ~SimProcess() {
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The pseudo-terminal the console opens; empty if the simulator did not start.
    const QString& path() const { return m_path; }

private:
    QProcess m_process;
    QString m_path;
};

}  // namespace kcon::testing
