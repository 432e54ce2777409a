/*
 * Builds the set-up dialog's controls once and keeps its port list in step with PortList. While
 * shown, a timer lists the devices again and moves the selection to the wanted device by its
 * identity, so a choice follows its adapter when numbers shift. m_wantedIdentity comes from the
 * operator's pick, an opened port, or the first device shown; m_fillingList marks list changes the
 * code makes so that portPicked() ignores them.
 */
#include "core/setup_dialog.h"

#include "core/open_port.h"
#include "core/port_list.h"
#include "core/serial_settings.h"
#include "core/texts.h"
#include "core/timings.h"

#include <QStringList>

namespace kcon::core {

namespace {

constexpr int kListWidth = 140;
constexpr int kPortListWidth = 400;

}  // namespace

SetupDialog::SetupDialog(ui::Toolkit& toolkit, ui::Window& parent, Handlers handlers,
                         PortList& ports)
    : m_ports(ports),
      m_window(toolkit.createWindow("canshuset", ui::WindowKind::Dialog, &parent)),
      m_portWatch(toolkit.createTimer("canshuset.portWatch")) {
    m_window->setCaption(texts::kSetupCaption);
    ui::Container& content = m_window->content();
    content.addLabel("Label1", texts::kSetupHint);

    ui::Container& fields = content.addGroup(QString(), ui::Direction::Grid);
    fields.addLabel("Label4", texts::kSetupPortLabel, {0, 0});
    Combo3 = &fields.addComboBox("Combo3", {0, 1});
    portHint = &fields.addLabel("portHint", texts::kNoPortsFound, {1, 0, 1, 2});
    portHint->setVisible(false);
    fields.addLabel("Label3", texts::kSetupSpeedLabel, {2, 0});
    Combo2 = &fields.addComboBox("Combo2", {2, 1});
    fields.addLabel("Label2", texts::kSetupNineBitLabel, {3, 0});
    Combo4 = &fields.addComboBox("Combo4", {3, 1});

    for (const QString& speed : speedTexts()) {
        Combo2->addItem(speed);
    }
    Combo4->addItem(texts::kChoiceNone);
    Combo4->addItem(texts::kChoiceMark);
    for (ui::ComboBox* list : {Combo3, Combo2, Combo4}) {
        list->setEditable(false);
        list->setMinimumWidth(kListWidth);
    }
    // Room for an adapter's name and description, which arrive after the dialog has its size.
    Combo3->setMinimumWidth(kPortListWidth);
    // Refreshed before filling so that devices are listed from the start; port 1 is selected, or
    // the first device when nothing is selected and port 1 is not listed.
    m_ports.refresh();
    fillPortList();
    selectNumber(1);
    // Connected after the first selection, so that selection is not taken as the operator's pick.
    Combo3->onChanged([this] { portPicked(); });
    Combo2->setText(QStringLiteral("1200"));
    Combo4->setText(texts::kChoiceNone);

    noAnswer = &content.addLabel("noAnswer", QString());
    noAnswer->setVisible(false);

    ui::Container& buttons = content.addContainer(ui::Direction::Row);
    buttons.addStretch();
    Command1 = &buttons.addButton("Command1", texts::kOk);
    Command3 = &buttons.addButton("Command3", texts::kAutoDetect);
    Command2 = &buttons.addButton("Command2", texts::kCancel);
    m_window->setDefaultButton(*Command1);
    m_window->setCancelButton(*Command2);
    Command1->onClicked(std::move(handlers.ok));
    Command3->onClicked(std::move(handlers.autoDetect));
    Command2->onClicked(std::move(handlers.cancel));

    m_portWatch->setInterval(timings::kPortWatch);
    m_portWatch->onTick([this] { portWatchTick(); });
}

SetupDialog::~SetupDialog() = default;

void SetupDialog::showModal() {
    // The list is renewed as soon as the dialog shows, not only at the first tick.
    updatePortList(selectedNumber());
    m_portWatch->start();
    m_window->showModal();
}

void SetupDialog::portOpened(int number) {
    // A number that is not listed leaves the wanted device as it was.
    if (const PortChoice* choice = m_ports.choice(number)) {
        m_wantedIdentity = choice->identity;
    }
}

void SetupDialog::hide() {
    m_portWatch->stop();
    m_window->hide();
}

void SetupDialog::setNoAnswer(const QString& text) {
    noAnswer->setText(text);
    noAnswer->setVisible(!text.isEmpty());
}

QString SetupDialog::portText() const {
    const int number = selectedNumber();
    return number > 0 ? QString::number(number) : QString();
}

void SetupDialog::portWatchTick() {
    // The timer stops itself once the window is no longer shown, whatever took it away.
    if (!m_window->isShown()) {
        m_portWatch->stop();
        return;
    }
    updatePortList(selectedNumber());
}

void SetupDialog::updatePortList(int number) {
    // Until the operator picks, the device first offered is the choice to keep.
    const PortChoice* shown = m_ports.choice(number);
    // Taken before the refresh, so the identity is that of the device the number named before the
    // list changed.
    if (m_wantedIdentity.isEmpty() && shown != nullptr) {
        m_wantedIdentity = shown->identity;
    }
    if (m_ports.refresh()) {
        fillPortList();
    }
    // The wanted device's current number wins over `number`: an adapter moved from 3 to 5 is
    // selected at 5.
    for (const PortChoice& choice : m_ports.choices()) {
        if (!m_wantedIdentity.isEmpty() && choice.identity == m_wantedIdentity) {
            number = choice.number;
            break;
        }
    }
    selectNumber(number);
}

void SetupDialog::fillPortList() {
    const int number = selectedNumber();
    // Clearing and adding items change the text; the guard keeps portPicked() out, and the number
    // read before clearing is selected again afterwards.
    m_fillingList = true;
    Combo3->clear();
    QStringList tips;
    for (const PortChoice& choice : m_ports.choices()) {
        Combo3->addItem(portItemText(choice));
        tips << texts::kPortDeviceTip.arg(choice.number).arg(choice.device);
    }
    m_fillingList = false;
    Combo3->setToolTip(tips.join(QLatin1Char('\n')));
    portHint->setVisible(m_ports.nothingFound());
    selectNumber(number);
}

int SetupDialog::selectedNumber() const {
    return portNumberFromAnswer(Combo3->text());
}

void SetupDialog::selectNumber(int number) {
    const PortChoice* choice = m_ports.choice(number);
    if (choice == nullptr && selectedNumber() == 0 && !m_ports.choices().empty()) {
        choice = &m_ports.choices().front();  // a list never stands without a choice
    }
    // When no device fits or the number is already selected, the text is left alone and no change
    // event fires.
    if (choice == nullptr || selectedNumber() == choice->number) {
        return;
    }
    m_fillingList = true;
    Combo3->setText(portItemText(*choice));
    m_fillingList = false;
}

void SetupDialog::portPicked() {
    if (m_fillingList) {
        return;
    }
    // Only the operator's own picks get here; the device now shown becomes the one to keep.
    if (const PortChoice* choice = m_ports.choice(selectedNumber())) {
        m_wantedIdentity = choice->identity;
    }
}

}  // namespace kcon::core
