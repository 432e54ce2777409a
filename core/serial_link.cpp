/*
 * Wraps the platform serial port as the console's one link: it keeps the port number, settings
 * string and DTR/RTS across openings and counts openings so that Connection values tell a handler
 * its port has gone. Every read passes through tapped() to the observer and the receive taps. The
 * platform port reaches bytesArrived() and portFailed() through the listener set in the
 * constructor and cleared in the destructor.
 */
#include "core/serial_link.h"

#include "core/texts.h"
#include "ui/toolkit.h"

namespace kcon::core {

namespace {

// Any platform error beyond the four named ones, Other included, falls out of the switch to
// LinkError::Other.
LinkError fromOpenError(platform::OpenError error) {
    switch (error) {
        case platform::OpenError::None:
            return LinkError::None;
        case platform::OpenError::InvalidPort:
            return LinkError::InvalidPort;
        case platform::OpenError::PortInUse:
            return LinkError::PortInUse;
        case platform::OpenError::AccessDenied:
            return LinkError::AccessDenied;
        case platform::OpenError::Other:
            break;
    }
    return LinkError::Other;
}

}  // namespace

SerialLink::SerialLink(platform::SerialPort& port, ui::Toolkit& toolkit)
    : m_port(port), m_toolkit(toolkit) {
    m_port.setListener(this);
}

SerialLink::~SerialLink() {
    m_port.setListener(nullptr);
}

LinkError SerialLink::setCommPort(int portNumber) {
    if (isOpen()) {
        return LinkError::PortInUse;
    }
    // Zero and negative numbers name no port; any upper bound is left to the platform port at
    // open().
    if (portNumber < 1) {
        return LinkError::InvalidPort;
    }
    m_commPort = portNumber;
    return LinkError::None;
}

LinkError SerialLink::setSettings(const QString& settings) {
    const auto parsed = parseSettings(settings);
    if (!parsed) {
        return LinkError::BadSettings;
    }
    // On an open port the port must accept the new settings before they are kept; a closed port
    // only stores the string, which is parsed again at the next open.
    if (isOpen() && !m_port.configure(*parsed)) {
        return LinkError::BadSettings;
    }
    m_settings = settings;
    return LinkError::None;
}

LinkError SerialLink::open() {
    m_lastOpenError = openPort();
    if (m_lastOpenError == LinkError::None) {
        // The device is fixed now, so the loss message still names it after the port map gives the
        // number to another device.
        m_openDevice = deviceFor(m_commPort);
        if (m_observer != nullptr) {
            m_observer->portOpened(m_openDevice, m_settings);
        }
        openStateChanged(true);
    }
    return m_lastOpenError;
}

void SerialLink::openStateChanged(bool open) {
    if (!open && m_observer != nullptr) {
        m_observer->portClosed();
    }
    if (m_openStateHandler) {
        m_openStateHandler(open);
    }
}

LinkError SerialLink::openPort() {
    if (isOpen()) {
        return LinkError::PortInUse;
    }
    const auto settings = parseSettings(m_settings);
    if (!settings) {
        return LinkError::BadSettings;
    }
    const LinkError error = fromOpenError(m_port.open(m_commPort, *settings));
    if (error == LinkError::None) {
        // DTR and RTS kept while closed reach the fresh port. The guard is cleared so that a
        // handler still inside a modal call from the last connection does not hold back receive
        // events here. The new id makes every earlier Connection report hasEnded().
        m_port.setDtr(m_dtr);
        m_port.setRts(m_rts);
        m_inReceiveHandler = false;
        ++m_connectionId;
    }
    return error;
}

void SerialLink::close() {
    if (isOpen()) {
        m_port.close();
        openStateChanged(false);
    }
}

bool SerialLink::isOpen() const {
    return m_port.isOpen();
}

Connection SerialLink::connection() const {
    return {isOpen() ? m_connectionId : 0};
}

bool SerialLink::hasEnded(Connection connection) const {
    // Example: a handler holding id 3 gets true after close (port not open) and after a reopen (id
    // now 4); id 0 always gets false.
    return connection.id != 0 && (connection.id != m_connectionId || !isOpen());
}

void SerialLink::setDtr(bool asserted) {
    const bool changed = asserted != m_dtr;
    m_dtr = asserted;
    if (changed && m_observer != nullptr) {
        m_observer->lineChanged(m_dtr, m_rts);
    }
    if (isOpen()) {
        m_port.setDtr(asserted);
    }
}

void SerialLink::setRts(bool asserted) {
    const bool changed = asserted != m_rts;
    m_rts = asserted;
    if (changed && m_observer != nullptr) {
        m_observer->lineChanged(m_dtr, m_rts);
    }
    if (isOpen()) {
        m_port.setRts(asserted);
    }
}

void SerialLink::write(const QByteArray& bytes) {
    if (isOpen()) {
        if (m_observer != nullptr) {
            m_observer->written(bytes, m_dtr, m_rts);
        }
        m_port.write(bytes);
    }
}

QByteArray SerialLink::input() {
    const int waiting = m_port.bytesWaiting();
    // With InputLen 4 and 10 bytes waiting, 4 are read; with InputLen 0, all 10.
    return tapped(m_port.read(m_inputLen > 0 ? std::min(m_inputLen, waiting) : waiting));
}

QByteArray SerialLink::inputAll() {
    return tapped(m_port.read(m_port.bytesWaiting()));
}

int SerialLink::addReceiveTap(ReceiveTap tap) {
    const int id = m_nextTapId++;
    // Held by shared_ptr, so the copy of the list in tapped() shares each callable.
    m_taps.push_back({id, std::make_shared<ReceiveTap>(std::move(tap))});
    return id;
}

void SerialLink::removeReceiveTap(int id) {
    std::erase_if(m_taps, [id](const Tap& tap) { return tap.id == id; });
}

QByteArray SerialLink::tapped(QByteArray bytes) {
    if (m_observer != nullptr && !bytes.isEmpty()) {
        m_observer->read(bytes);
    }
    if (m_taps.empty() || bytes.isEmpty()) {
        return bytes;
    }
    // A copy, so that a tap that removes itself leaves the loop's range intact.
    const std::vector<Tap> taps = m_taps;
    for (const Tap& tap : taps) {
        (*tap.call)(bytes);
    }
    return bytes;
}

int SerialLink::inBufferCount() const {
    return isOpen() ? m_port.bytesWaiting() : 0;
}

void SerialLink::bytesArrived() {
    dispatchReceiveEvents();
}

void SerialLink::dispatchReceiveEvents() {
    if (m_inReceiveHandler || !m_receiveHandler) {
        return;
    }
    // The handler loops over what is waiting itself; looping here as well catches bytes that
    // arrived while it had a message box open and were not yet looked at.
    while (!m_toolkit.isQuitting() && m_rThreshold > 0 && inBufferCount() >= m_rThreshold) {
        const int before = inBufferCount();
        m_inReceiveHandler = true;
        m_receiveHandler();
        m_inReceiveHandler = false;
        if (inBufferCount() >= before) {
            break;  // the handler took nothing (a state waiting for more); wait for new bytes
        }
    }
}

// The port's own reason is not shown: after a read hit end-of-file it names whatever error
// number was left over ("Inappropriate ioctl for device"), which misleads more than it helps.
void SerialLink::portFailed(const QString&) {
    // The open-state handler and the observer hear of the loss before the loss handler or the
    // fallback message box runs.
    openStateChanged(false);
    if (m_connectionLostHandler) {
        m_connectionLostHandler();
    } else {
        m_toolkit.messageBox(connectionLostMessage(), texts::kTitleWarning,
                             ui::MessageIcon::Critical);
    }
}

QString SerialLink::connectionLostMessage() const {
    // Before any port has opened, the device the number maps to now is named.
    return texts::kPortLost.arg(m_openDevice.isEmpty() ? deviceFor(m_commPort) : m_openDevice);
}

}  // namespace kcon::core
