/*
 * Drives the production test mode of the main window: the constructor binds the mode toggle, the
 * two pattern buttons, the five channel buttons and the five channel menu items to the handlers
 * here. The mode counts as on while the pattern start button is visible, so switching it only
 * shows or hides buttons. Channel buttons read freq.mak's raw bytes on each click and send a
 * frequency set. The toggle and the menu items read it as joined text, for the buttons' tool tips
 * and for Form1, whose accept callback writes the edited record back and refreshes that button's
 * tip.
 */
#include "config/production_mode.h"

#include "config/config_texts.h"
#include "config/preset_channels.h"
#include "core/command_table.h"
#include "core/main_window.h"
#include "core/main_window_texts.h"
#include "core/texts.h"
#include "core/work_files.h"

namespace kcon::config {

namespace {

// A focused channel button widens to make room for both frequencies: 1455 of 975 parts, the
// proportion its operators have always seen.
constexpr double kFocusedWidthFactor = 1455.0 / 975.0;

}  // namespace

ProductionMode::ProductionMode(ui::Toolkit& toolkit, core::MainWindow& main,
                               const core::WorkFiles& files, core::ModuleCommands& commands)
    : m_toolkit(toolkit), m_main(main), m_files(files), m_commands(commands) {
    main.testStateToggle->onTriggered([this] { productsetchange_Click(); });
    main.productionStart->onClicked([this] { m_commands.sendPatternStart(); });
    main.productionStop->onClicked([this] { m_commands.sendPatternStop(); });
    // k runs 1 to 5 and is captured by value, so each handler knows its channel; the button and
    // item vectors are indexed k-1.
    for (int k = 1; k <= kChannelCount; ++k) {
        ui::Button* button = main.channelButtons[static_cast<std::size_t>(k - 1)];
        button->onClicked([this, k] { channelButton_Click(k); });
        // Hovering gives the button focus, so pointing at it is enough to widen it and show both
        // frequencies.
        button->onMouseMove([button] { button->setFocus(); });
        button->onFocusChanged([this, k](bool focused) { channelButton_Focus(k, focused); });
        main.testChannels[static_cast<std::size_t>(k - 1)]->onTriggered(
            [this, k] { fr1_Click(k); });
    }
}

ProductionMode::~ProductionMode() = default;

bool ProductionMode::isOn() const {
    // The start button's visibility is the only record of the mode; no flag is kept.
    return m_main.productionStart->isVisible();
}

void ProductionMode::setModeShown(bool on) {
    m_main.setProductionButtonsVisible(on);
    for (ui::Action* item : m_main.testChannels) {
        item->setEnabled(on);
    }
}

void ProductionMode::productsetchange_Click() {
    if (isOn()) {
        setModeShown(false);
        return;
    }
    // Shown before reading, so a read failure leaves the mode on with the tips unchanged; only a
    // missing file hides it again.
    setModeShown(true);
    bool missing = false;
    const auto text = readFreqText(missing);
    if (missing) {
        // The operator sees the new file's channels when switching on again.
        setModeShown(false);
        return;
    }
    if (!text) {
        return;
    }
    // Tips are set in channel order; the first short record stops the loop, and later buttons keep
    // their old tips.
    for (int k = 1; k <= kChannelCount; ++k) {
        const auto digits = channelDigits(*text, k);
        if (!digits) {
            reportShort(*text, k);
            return;
        }
        m_main.channelButtons[static_cast<std::size_t>(k - 1)]->setToolTip(channelToolTip(*digits));
    }
}

void ProductionMode::channelButton_Click(int channel) {
    // Read anew on each click, so a record edited through Form1 is sent without switching the mode
    // off and on.
    const core::FileRead read = m_files.read(kFreqFile);
    if (read.missing()) {
        if (createDefaultFile()) {
            setModeShown(false);
        }
        return;
    }
    if (!read.ok()) {
        m_toolkit.messageBox(core::readFailureMessage(m_files, kFreqFile, read),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return;
    }
    switch (checkChannelRecord(read.bytes, channel)) {
        case RecordCheck::Ok:
            break;
        case RecordCheck::Short:
            m_toolkit.messageBox(texts::kFreqMakShort.arg(channel), core::texts::kTitleHint,
                                 ui::MessageIcon::Warning);
            return;
        case RecordCheck::NotDecimal:
            m_toolkit.messageBox(texts::kFreqMakNotDecimal.arg(channel), core::texts::kTitleHint,
                                 ui::MessageIcon::Warning);
            return;
    }
    // Only reached on Ok, for which channelFields gives a value, so the dereference below has one.
    const auto fields = channelFields(read.bytes, channel);
    m_commands.sendFrequencySet(fields->first, fields->second);
}

void ProductionMode::channelButton_Focus(int channel, bool focused) {
    ui::Button* button = m_main.channelButtons[static_cast<std::size_t>(channel - 1)];
    if (focused) {
        button->setWidthFactor(kFocusedWidthFactor);
        // The caption is cut from the tool tip kept current by productsetchange_Click and
        // storeChannel: a tip for 229100 both ways shows "229100  229100".
        button->setText(focusedChannelCaption(button->toolTip()));
    } else {
        button->setWidthFactor(1.0);
        button->setText(core::main_texts::kChannel.arg(channel));
    }
}

void ProductionMode::fr1_Click(int channel) {
    bool missing = false;
    const auto text = readFreqText(missing);
    if (!text) {
        return;
    }
    const auto digits = channelDigits(*text, channel);
    if (!digits) {
        reportShort(*text, channel);
        return;
    }
    // Assigning replaces, and so destroys, any earlier dialog held here.
    m_form1 = std::make_unique<Form1>(
        m_toolkit, m_main.window(), channel, digits->transmit, digits->receive,
        [this](int k, const QString& transmit, const QString& receive) {
            return storeChannel(k, transmit, receive);
        });
    m_form1->showModal();
}

bool ProductionMode::storeChannel(int channel, const QString& transmit, const QString& receive) {
    // The file is read again rather than reusing the text fr1_Click had, so changes made meanwhile
    // to the other four channels are kept.
    bool missing = false;
    const auto text = readFreqText(missing);
    if (!text) {
        return false;
    }
    const auto next = withChannel(*text, channel, channelRecord(transmit, receive));
    if (!next) {
        reportShort(*text, channel);
        return false;
    }
    // toLatin1 gives one byte per character, so the 18-character records land at the 18-byte
    // offsets the channel buttons read.
    const QString error = m_files.writeLine(kFreqFile, next->toLatin1());
    if (!error.isEmpty()) {
        m_toolkit.messageBox(core::writeFailureMessage(m_files, kFreqFile, error),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return false;
    }
    // The tip changes only after a successful write, so it never shows a channel the file lacks.
    m_main.channelButtons[static_cast<std::size_t>(channel - 1)]->setToolTip(
        channelToolTip({transmit, receive}));
    return true;
}

std::optional<QString> ProductionMode::readFreqText(bool& missing) {
    const core::FileRead read = m_files.read(kFreqFile);
    if (read.missing()) {
        missing = true;
        if (!createDefaultFile()) {
            return std::nullopt;
        }
        // The default line is parsed directly instead of reading the new file back.
        return freqText(defaultFreqLine());
    }
    if (!read.ok()) {
        m_toolkit.messageBox(core::readFailureMessage(m_files, kFreqFile, read),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return std::nullopt;
    }
    return freqText(read.bytes);
}

bool ProductionMode::createDefaultFile() {
    // The operator is told first, then the file is written; true only when the write succeeded.
    m_toolkit.messageBox(texts::kFreqMakMissing, core::texts::kTitleHint,
                         ui::MessageIcon::Information);
    const QString error = m_files.writeLine(kFreqFile, defaultFreqLine());
    if (!error.isEmpty()) {
        m_toolkit.messageBox(core::writeFailureMessage(m_files, kFreqFile, error),
                             core::texts::kTitleWarning, ui::MessageIcon::Warning);
        return false;
    }
    return true;
}

// Names the first channel the text cannot give: the one the operator has to look at.
void ProductionMode::reportShort(const QString& text, int channel) {
    // When every channel reads, the caller's channel is the one named.
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!channelDigits(text, k)) {
            channel = k;
            break;
        }
    }
    m_toolkit.messageBox(texts::kFreqMakShort.arg(channel), core::texts::kTitleHint,
                         ui::MessageIcon::Warning);
}

}  // namespace kcon::config
