#include "core/setup_dialog.h"

#include "core/serial_settings.h"
#include "core/texts.h"

namespace kcon::core {

namespace {

constexpr int kPortCount = 8;

}  // namespace

SetupDialog::SetupDialog(ui::Toolkit& toolkit, ui::Window& parent, Handlers handlers,
                         const std::function<QString(int)>& deviceFor)
    : m_window(toolkit.createWindow("canshuset", ui::WindowKind::Dialog, &parent)) {
    m_window->setCaption(texts::kSetupCaption);
    ui::Container& content = m_window->content();
    content.addLabel("Label1", texts::kSetupHint);

    ui::Container& fields = content.addGroup(QString(), ui::Direction::Grid);
    fields.addLabel("Label4", texts::kSetupPortLabel, {0, 0});
    Combo3 = &fields.addComboBox("Combo3", {0, 1});
    fields.addLabel("Label3", texts::kSetupSpeedLabel, {1, 0});
    Combo2 = &fields.addComboBox("Combo2", {1, 1});
    fields.addLabel("Label2", texts::kSetupNineBitLabel, {2, 0});
    Combo4 = &fields.addComboBox("Combo4", {2, 1});

    QStringList portTips;
    for (int port = 1; port <= kPortCount; ++port) {
        Combo3->addItem(QString::number(port));
        portTips << texts::kPortDeviceTip.arg(port).arg(deviceFor(port));
    }
    Combo3->setToolTip(portTips.join(QLatin1Char('\n')));
    for (const QString& speed : speedTexts()) {
        Combo2->addItem(speed);
    }
    Combo4->addItem(texts::kChoiceNone);
    Combo4->addItem(texts::kChoiceMark);
    for (ui::ComboBox* list : {Combo3, Combo2, Combo4}) {
        list->setEditable(false);
        list->setMinimumWidth(140);
    }
    Combo3->setText(QStringLiteral("1"));
    Combo2->setText(QStringLiteral("1200"));
    Combo4->setText(texts::kChoiceNone);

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
}

}  // namespace kcon::core
