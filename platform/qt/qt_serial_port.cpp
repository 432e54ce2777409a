#include "platform/qt/qt_serial_port.h"

#include "platform/qt/qt_port_enumeration.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace kcon::platform {

namespace {

bool isPseudoTerminal(int fd) {
    // Unix98 pseudo-terminal slaves (/dev/pts/N) have majors 136 to 143.
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) >= 136 &&
           major(status.st_rdev) <= 143;
}

// QSerialPort sets CMSPAR for mark and space parity but never clears it, and leaves PARODD
// behind when parity goes off: after mark, even would become space and none would read as mark
// on a pseudo-terminal. Every parity change starts from neither flag.
void clearParityFlags(int fd) {
    termios tty{};
    if (::tcgetattr(fd, &tty) == 0 && (tty.c_cflag & (CMSPAR | PARODD)) != 0) {
        tty.c_cflag &= ~(CMSPAR | PARODD);
        ::tcsetattr(fd, TCSANOW, &tty);
    }
}

bool isValid(const LineSettings& settings) {
    return settings.baudRate > 0 && settings.dataBits >= 5 && settings.dataBits <= 8 &&
           (settings.stopBits == 1 || settings.stopBits == 2);
}

QSerialPort::Parity toQt(Parity parity) {
    switch (parity) {
        case Parity::None:
            return QSerialPort::NoParity;
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Mark:
            return QSerialPort::MarkParity;
        case Parity::Space:
            return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

// No such device, or a name longer than the system takes (which no device can have).
bool deviceMissing(const QString& device) {
    struct stat status {};
    return ::stat(QFile::encodeName(device).constData(), &status) != 0 &&
           (errno == ENOENT || errno == ENAMETOOLONG || errno == ENOTDIR);
}

OpenError fromQt(QSerialPort::SerialPortError error, const QString& device) {
    // A device that is not there can fail at its lock file first, which QSerialPort reports
    // as if the device were locked.
    if (deviceMissing(device)) {
        return OpenError::InvalidPort;
    }
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return OpenError::InvalidPort;
        // QSerialPort reports a device the user may not open and one locked by another
        // process alike; only the device's permissions tell them apart.
        case QSerialPort::PermissionError:
            return userMayOpen(device) ? OpenError::PortInUse : OpenError::AccessDenied;
        // Busy: the operator has to pick another port.
        case QSerialPort::OpenError:
            return OpenError::PortInUse;
        default:
            return OpenError::Other;
    }
}

// The device's own path, whatever links lead to it. QSerialPort locks a device by the name it
// is opened with, and the tty's exclusive flag does not stop root: opened by a link and by its
// own name, one device would be open twice, each opener reading half of every reply.
QString canonicalDevice(const QString& device) {
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}

}  // namespace

QtSerialPort::QtSerialPort(PortMap ports) : m_ports(std::move(ports)) {
    // While a handler waits (a message box is open) QSerialPort keeps reading into its buffer;
    // bounded, it leaves the rest to the driver, which holds the sender back (or, on a real
    // line, drops what its own buffer cannot take) instead of this process growing without end.
    m_port.setReadBufferSize(kReadBufferBytes);
    QObject::connect(&m_port, &QSerialPort::readyRead, &m_port, [this] { bytesReadable(); });
    m_resumeTimer.setSingleShot(true);
    m_resumeTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_resumeTimer, &QTimer::timeout, &m_port, [this] { resumeReading(); });
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError error) { errorOccurred(error); });
}

QtSerialPort::~QtSerialPort() {
    m_listener = nullptr;
    close();
}

OpenError QtSerialPort::open(int portNumber, const LineSettings& settings) {
    if (m_port.isOpen()) {
        return OpenError::PortInUse;
    }
    const QString device = deviceFor(portNumber);
    if (device.isEmpty()) {
        return OpenError::InvalidPort;
    }
    m_device = device;
    m_port.setPortName(canonicalDevice(device));
    if (!m_port.open(QIODevice::ReadWrite)) {
        const OpenError error = fromQt(m_port.error(), device);
        m_port.clearError();
        return error;
    }
    ++m_session;
    m_pseudoTerminal = isPseudoTerminal(m_port.handle());
    if (!isValid(settings) || !apply(settings)) {
        m_port.close();
        m_port.clearError();
        return OpenError::Other;
    }
    m_settings = settings;
    return OpenError::None;
}

void QtSerialPort::close() {
    if (m_port.isOpen()) {
        m_port.close();
    }
    m_port.clearError();
}

bool QtSerialPort::configure(const LineSettings& settings) {
    if (!m_port.isOpen() || !isValid(settings)) {
        return false;
    }
    if (apply(settings)) {
        m_settings = settings;
        return true;
    }
    // Half-applied settings would leave the line in neither state.
    apply(m_settings);
    return false;
}

bool QtSerialPort::apply(const LineSettings& settings) {
    const auto succeeded = [this](bool done) {
        if (!done) {
            m_port.clearError();
        }
        return done;
    };
    if (!succeeded(m_port.setBaudRate(settings.baudRate))) {
        return false;
    }
    // Every step is tried, in this order, even after one fails. A pseudo-terminal always
    // carries eight bits without parity (Linux resets CSIZE and PARENB on every change), so
    // there the framing is taken as given, like the modem lines.
    clearParityFlags(m_port.handle());
    const bool dataBitsSet =
        succeeded(m_port.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)));
    const bool paritySet = succeeded(m_port.setParity(toQt(settings.parity)));
    const bool stopBitsSet = succeeded(
        m_port.setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop));
    const bool flowSet = succeeded(m_port.setFlowControl(QSerialPort::NoFlowControl));
    const bool framed = dataBitsSet && paritySet && stopBitsSet && flowSet;
    return framed || m_pseudoTerminal;
}

void QtSerialPort::write(const QByteArray& bytes) {
    if (!m_port.isOpen() || bytes.isEmpty()) {
        return;
    }
    m_port.write(bytes);
    // QSerialPort only queues the bytes for the event loop; a blocking pause right after the
    // write would hold them back, so hand them to the driver now (as much as it takes without
    // blocking; the rest follows from the event loop).
    m_port.flush();
}

QByteArray QtSerialPort::read(int maxBytes) {
    if (!m_port.isOpen() || maxBytes <= 0) {
        return {};
    }
    return m_port.read(maxBytes);
}

int QtSerialPort::bytesWaiting() const {
    return m_port.isOpen() ? static_cast<int>(m_port.bytesAvailable()) : 0;
}

void QtSerialPort::bytesReadable() {
    using std::chrono::nanoseconds;
    const qint64 arrived = m_port.bytesAvailable();
    const bool readBefore = m_sinceRead.isValid();
    const nanoseconds sinceRead(readBefore ? m_sinceRead.nsecsElapsed() : 0);
    // A read right after a pause continues the stream.
    const bool streaming =
        readBefore &&
        (sinceRead < kStreamGap ||
         (m_sinceResume.isValid() && nanoseconds(m_sinceResume.nsecsElapsed()) < kStreamGap));
    m_sinceResume.invalidate();
    m_sinceRead.start();
    if (m_listener != nullptr) {
        m_listener->bytesArrived();
    }
    if (!streaming || !m_port.isOpen() || m_resumeTimer.isActive() || arrived <= 0) {
        return;
    }
    // As long as kMaxHeldBytes take to come at the rate the last bytes came, at most the pause.
    const auto pause = std::min(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceRead * kMaxHeldBytes / arrived),
        std::chrono::duration_cast<std::chrono::milliseconds>(kStreamReadPause));
    if (pause < kMinStreamReadPause) {
        return;
    }
    // What comes in the meantime stays in the driver and is read in one go. The notifier is
    // QSerialPort's own (the only one watching for reads); if it cannot be found, every arrival
    // is read at once, as without the pause.
    for (QSocketNotifier* notifier : m_port.findChildren<QSocketNotifier*>()) {
        if (notifier->type() == QSocketNotifier::Read && notifier->isEnabled()) {
            notifier->setEnabled(false);
            m_pausedNotifier = notifier;
            m_pausedSession = m_session;
            m_resumeTimer.start(pause);
            return;
        }
    }
}

void QtSerialPort::resumeReading() {
    m_sinceResume.start();
    QSocketNotifier* notifier = m_pausedNotifier.data();
    m_pausedNotifier = nullptr;
    // A port closed in the meantime took its notifier with it (a reopened port has its own);
    // one whose buffer is full stays off until the console reads, as QSerialPort leaves it.
    if (notifier != nullptr && m_pausedSession == m_session && m_port.isOpen() &&
        m_port.bytesAvailable() < kReadBufferBytes) {
        notifier->setEnabled(true);
    }
}

void QtSerialPort::setDtr(bool asserted) {
    if (m_port.isOpen() && !m_port.setDataTerminalReady(asserted)) {
        forgiveLineError();
    }
}

void QtSerialPort::setRts(bool asserted) {
    if (m_port.isOpen() && !m_port.setRequestToSend(asserted)) {
        forgiveLineError();
    }
}

void QtSerialPort::forgiveLineError() {
    // A pseudo-terminal has no modem lines; the console treats it as a line without them.
    m_port.clearError();
}

void QtSerialPort::errorOccurred(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::ResourceError:
            break;
        default:
            return;
    }
    if (!m_port.isOpen()) {
        return;
    }
    const QString reason = m_device + QStringLiteral(": ") + m_port.errorString();
    // Close before anything else: the read notifier of a dead tty keeps firing, and QSerialPort
    // would report the same error again on every turn of the event loop.
    m_port.close();
    m_port.clearError();
    // Reported from the event loop rather than from inside QSerialPort's notifier, since the
    // listener may open a message box.
    const unsigned session = m_session;
    QMetaObject::invokeMethod(
        &m_port,
        [this, session, reason] {
            if (session == m_session && !m_port.isOpen() && m_listener != nullptr) {
                m_listener->portFailed(reason);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace kcon::platform
