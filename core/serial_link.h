#pragma once

// The console's one serial port, with the operations and rules the whole console relies on:
// port number, settings string, open/close, single-call writes, reads of `InputLen` bytes,
// the receive threshold `RThreshold`, DTR and RTS kept while closed and applied on opening.

#include "core/link_observer.h"
#include "core/serial_settings.h"
#include "platform/serial_port.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kcon::ui {
class Toolkit;
}

namespace kcon::core {

enum class LinkError {
    None,
    InvalidPort,   // the port number names no port
    PortInUse,     // the port is open already, here or in another program
    AccessDenied,  // the user may not open the device
    BadSettings,   // a settings string the port cannot use
    Other,
};

// One opening of the port, from open() until it closes or is lost. A handler that runs a modal
// call (a message box, a dialog, a prompt, a pause that lets the event loop run) keeps the one
// it started on, and after the call asks SerialLink::hasEnded(): the port may have gone
// meanwhile, and another connection may have been made.
struct Connection {
    std::uint64_t id = 0;  // 0: no port was open
};

class SerialLink : private platform::SerialPortListener {
public:
    SerialLink(platform::SerialPort& port, ui::Toolkit& toolkit);
    ~SerialLink() override;

    // Takes effect at the next open; fails with PortInUse while the port is open.
    LinkError setCommPort(int portNumber);
    int commPort() const { return m_commPort; }
    QString deviceFor(int portNumber) const { return m_port.deviceFor(portNumber); }
    // The devices the port numbers stand for from now on (the set-up dialog's numbering).
    void setPortMap(const platform::PortMap& ports) { m_port.setPortMap(ports); }

    // Takes effect at once, also on an open port. A bad string changes nothing.
    LinkError setSettings(const QString& settings);
    const QString& settings() const { return m_settings; }

    LinkError open();
    // What the last open() ran into.
    LinkError lastOpenError() const { return m_lastOpenError; }
    void close();
    bool isOpen() const;

    // The connection now open; none while the port is closed.
    Connection connection() const;
    // True when `connection` was an opening of the port that has closed or been lost since,
    // whatever was opened after it. Code that continues after a modal call then leaves the port
    // and the shared state alone: they belong to whoever handles the loss, or to the new
    // connection. A handler that started without a connection has none to lose.
    bool hasEnded(Connection connection) const;

    void setDtr(bool asserted);
    bool dtr() const { return m_dtr; }
    void setRts(bool asserted);
    bool rts() const { return m_rts; }

    // One write call for the whole array. Dropped while the port is closed.
    void write(const QByteArray& bytes);
    // Up to InputLen waiting bytes (all of them when InputLen is 0).
    QByteArray input();
    // Every waiting byte, whatever InputLen says.
    QByteArray inputAll();
    int inBufferCount() const;

    int inputLen() const { return m_inputLen; }
    void setInputLen(int length) { m_inputLen = length; }
    int rThreshold() const { return m_rThreshold; }
    void setRThreshold(int threshold) { m_rThreshold = threshold; }

    // The receive event: called when at least RThreshold bytes wait. Never re-entered: bytes
    // that arrive while it runs (for example under a message box it opens) are handled after it
    // returns.
    void setReceiveHandler(std::function<void()> handler) { m_receiveHandler = std::move(handler); }
    // The open port failed for good (adapter unplugged, far end gone); the port is closed
    // already. Without a handler the loss is only reported.
    void setConnectionLostHandler(std::function<void()> handler) {
        m_connectionLostHandler = std::move(handler);
    }
    // Runs with true when a port has opened, with false when it has closed or failed.
    void setOpenStateHandler(std::function<void(bool open)> handler) {
        m_openStateHandler = std::move(handler);
    }
    // The message that tells the operator the line is gone, naming the device that was open
    // (the numbers may have moved to other devices since).
    QString connectionLostMessage() const;

    // Sees every byte the console reads from the port, in order, as it is read, replies and
    // plain bytes alike, without changing what the receive handler gets. A tap may remove
    // itself from inside its call.
    using ReceiveTap = std::function<void(const QByteArray&)>;
    int addReceiveTap(ReceiveTap tap);
    void removeReceiveTap(int id);

    // The one observer of everything done on the line (the link monitor), or none.
    void setObserver(LinkObserver* observer) { m_observer = observer; }
    LinkObserver* observer() const { return m_observer; }

private:
    void bytesArrived() override;
    void portFailed(const QString& reason) override;
    LinkError openPort();
    void openStateChanged(bool open);
    void dispatchReceiveEvents();
    QByteArray tapped(QByteArray bytes);

    platform::SerialPort& m_port;
    ui::Toolkit& m_toolkit;
    std::uint64_t m_connectionId = 0;  // counts the openings
    int m_commPort = 1;
    QString m_openDevice;  // of the current or last open port
    QString m_settings = QStringLiteral("9600,N,8,1");
    bool m_dtr = false;
    bool m_rts = false;
    int m_inputLen = 1;
    int m_rThreshold = 1;
    bool m_inReceiveHandler = false;
    LinkError m_lastOpenError = LinkError::None;
    std::function<void()> m_receiveHandler;
    std::function<void()> m_connectionLostHandler;
    std::function<void(bool open)> m_openStateHandler;
    struct Tap {
        int id;
        std::shared_ptr<ReceiveTap> call;
    };
    std::vector<Tap> m_taps;
    int m_nextTapId = 1;
    LinkObserver* m_observer = nullptr;
};

// The writes of its lifetime are one named block of data for the link's observer.
using DataBlock = ObservedBlock<SerialLink>;

}  // namespace kcon::core
