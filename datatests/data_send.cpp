/*
 * Sends the standard or the user data block once per button press. Command14 and Command15 pulse
 * DTR, turn Label29 red, clear the send area and start Timer10 or Timer11. That send timer's tick
 * stops it, reads the data file, writes the block in the working mode shown in Label31 and then
 * starts Timer4 or Timer5. The display timer's tick stops it in turn, shows what was sent in Text4
 * and turns Label29 black. Clicks and send ticks are passed through the SendQueue's run; display
 * ticks call straight in.
 */
#include "datatests/data_send.h"

#include "core/hex_text.h"
#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/shared_state.h"
#include "core/texts.h"
#include "core/timings.h"
#include "core/work_files.h"
#include "datatests/data_files.h"
#include "datatests/data_texts.h"
#include "datatests/passive_frame.h"
#include "datatests/send_queue.h"
#include "platform/sleep.h"
#include "ui/toolkit.h"

namespace kcon::datatests {

DataSend::DataSend(core::MainWindow& main, core::SharedState& state, core::SerialLink& link,
                   ui::Toolkit& toolkit, platform::Sleeper& sleeper, const core::WorkFiles& files,
                   SendQueue& queue)
    : m_main(main),
      m_state(state),
      m_link(link),
      m_toolkit(toolkit),
      m_sleeper(sleeper),
      m_files(files),
      m_queue(queue) {
    m_main.Command14->onClicked([this] { m_queue.run([this] { Command14_Click(); }); });
    m_main.Command15->onClicked([this] { m_queue.run([this] { Command15_Click(); }); });
    m_main.Timer10->onTick([this] { m_queue.run([this] { sendTick(Kind::Standard); }); });
    m_main.Timer11->onTick([this] { m_queue.run([this] { sendTick(Kind::User); }); });
    m_main.Timer4->onTick([this] { displayTick(Kind::Standard); });
    m_main.Timer5->onTick([this] { displayTick(Kind::User); });
}

void DataSend::Command14_Click() {
    start(*m_main.Timer10);
}

void DataSend::Command15_Click() {
    start(*m_main.Timer11);
}

// DTR goes high for kDtrSettle and back low before the timer starts; the block itself goes out on
// the timer's tick, not here.
void DataSend::start(ui::Timer& sendTimer) {
    m_link.setDtr(true);
    m_sleeper.sleep(core::timings::kDtrSettle);
    m_link.setDtr(false);
    m_main.Label29->setTextColor(ui::colors::red);
    m_main.Text4->setText(QString());
    sendTimer.start();
}

QString DataSend::fileName(Kind kind) const {
    return kind == Kind::Standard ? standardDataFor(m_state.standlen).fileName : kUserDataFile;
}

void DataSend::sendTick(Kind kind) {
    ui::Timer& sendTimer = kind == Kind::Standard ? *m_main.Timer10 : *m_main.Timer11;
    // Stopped first, so each start gives one tick and one block.
    sendTimer.stop();
    const QString file = fileName(kind);
    m_link.setDtr(false);
    if (kind == Kind::Standard) {
        // Whatever comes back from now on is the far station's data: shown, not parsed.
        m_state.reply_flag = false;
    }
    const core::FileRead read = m_files.read(file);
    // A missing user file is let through to the emptiness check below; any other failure, and any
    // failure of the standard file, is warned about and nothing is sent.
    if (!read.ok() && !(kind == Kind::User && read.missing())) {
        m_toolkit.messageBox(core::readFailureMessage(m_files, file, read),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return;
    }
    const QByteArray bytes = groupRead(read.bytes);
    // Only user data is refused when empty; groupRead of a file shorter than three bytes is empty
    // too.
    if (kind == Kind::User && bytes.isEmpty()) {
        m_toolkit.messageBox(texts::kNoUserData, core::texts::kTitleHint, ui::MessageIcon::Warning);
        return;
    }
    const QString addressField = m_main.Label11->text();
    // Taken before writing, so a link that closes and reopens during the block counts as ended.
    const core::Connection connection = m_link.connection();
    const WorkingMode mode = workingMode(m_main.Label31->text());
    const core::DataBlock block(m_link, [&] {
        return dataBlockName(kind == Kind::Standard, bytes.size(), mode, addressField);
    });
    switch (mode) {
        case WorkingMode::Active:
            // Active mode writes the data bytes alone; an interrupted write is caught by the check
            // after the switch.
            writeEachByte(bytes, connection);
            break;
        case WorkingMode::Passive:
            // Too much data for a passive frame is refused before anything is written.
            if (bytes.size() > kMaxPassiveDataBytes) {
                m_toolkit.messageBox(texts::kPassiveDataTooLong.arg(bytes.size()),
                                     core::texts::kTitleHint, ui::MessageIcon::Warning);
                return;
            }
            {
                // This guard spans header, data and end byte, around writeEachByte's own guard.
                const SendQueue::Writing writing(m_queue);
                m_link.write(passiveWriteHeader(addressField, int(bytes.size())));
                if (!writeEachByte(bytes, connection)) {
                    // An interrupted block goes out without its end byte and without the display
                    // tick.
                    return;
                }
                m_link.write(QByteArray(1, kPassiveEnd));
            }
            break;
        case WorkingMode::Neither:
            m_toolkit.messageBox(texts::kModeUnknown, core::texts::kAppTitle,
                                 ui::MessageIcon::Warning);
            return;
    }
    // After a quit or a lost line the display timer is not started, so Label29 stays red.
    if (m_toolkit.isQuitting() || !m_link.isOpen() || m_link.hasEnded(connection)) {
        return;
    }
    (kind == Kind::Standard ? m_main.Timer4 : m_main.Timer5)->start();
}

bool DataSend::writeEachByte(const QByteArray& bytes, core::Connection connection) {
    const SendQueue::Writing writing(m_queue);
    // Each byte is a write of its own followed by processEvents; the loop returns false after the
    // first byte at which the program is quitting or the link is gone, and true once every byte is
    // written.
    for (const char byte : bytes) {
        m_link.write(QByteArray(1, byte));
        // Keeps the window and the receive area live during a long block.
        m_toolkit.processEvents();
        // Quitting, or the port was lost while the event loop ran: the rest of the block
        // belongs to no line, least of all to one opened since.
        if (m_toolkit.isQuitting() || !m_link.isOpen() || m_link.hasEnded(connection)) {
            return false;
        }
    }
    return true;
}

void DataSend::displayTick(Kind kind) {
    (kind == Kind::Standard ? m_main.Timer4 : m_main.Timer5)->stop();
    const core::FileRead read = m_files.read(fileName(kind));
    // The file is read again here, and an unreadable one shows as empty; the display is its field
    // read, which can differ from the bytes groupRead sent.
    const QString sent = read.ok() ? fieldRead(read.bytes) : QString();
    switch (workingMode(m_main.Label31->text())) {
        case WorkingMode::Active:
            m_main.Text4->setText(sent);
            break;
        case WorkingMode::Passive: {
            // The count as the frame carried it: the nearest whole number of groups.
            const auto count = static_cast<std::uint8_t>((sent.size() + 1) / 3);
            m_main.Text4->setText(texts::kPassiveLeadText + m_main.Label11->text() +
                                  texts::kWriteLetterText + core::revert(count) + u':' + sent +
                                  texts::kEndText);
            break;
        }
        case WorkingMode::Neither:
            break;
    }
    // Black in every mode, Neither included, replacing the red that start set.
    m_main.Label29->setTextColor(ui::colors::black);
}

}  // namespace kcon::datatests
