/*
 * A dialog that lets the user pick the meter's port by number and saves it with the fixed line
 * settings. BuildLayout creates the widgets and must run before Form_Load, which fills the lists
 * and preselects gPort. COM 1 to 16 are always listed, while higher numbers from PortMap appear
 * only when their device path exists or they equal gPort. ShowDevice follows the port list and
 * shows the device path behind each choice. OK writes gPort and gSettings through SaveSettings;
 * Cancel changes nothing.
 */
#include "link/frmZTCommSetup.h"

#include "link/modSettings.h"
#include "platform/registry/PortMap.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The numbers every system offers; a USB meter sits above them (see PortMap), so its
// number is listed as well when its device is present.
constexpr int kFixedPorts = 16;

// Produces entries such as "COM 3"; PortOfEntry reads the number back from the text after the
// blank.
QString PortEntry(int port)
{
    return QStringLiteral("COM %1").arg(port);
}

// Each list takes a row, with its caption in column 0 and the list in column 1; column 2 stays
// free for lblDevice in row 0.
QComboBox *AddList(QGridLayout *grid, int row, const char *name, const QString &label)
{
    auto *list = new QComboBox;
    list->setObjectName(QLatin1String(name));
    auto *caption = new QLabel(label);
    caption->setBuddy(list);
    grid->addWidget(caption, row, 0);
    grid->addWidget(list, row, 1);
    return list;
}

} // namespace

frmZTCommSetup::frmZTCommSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZTCommSetup"));
    setWindowTitle(QStringLiteral("Comm Setup"));
    BuildLayout();
    Form_Load();
}

void frmZTCommSetup::BuildLayout()
{
    Frame1 = new QGroupBox(QStringLiteral("Comm"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(Frame1);
    cboPort = AddList(grid, 0, "cboPort", QStringLiteral("Port"));
    cboBaud = AddList(grid, 1, "cboBaud", QStringLiteral("Baud Rate"));
    cboParity = AddList(grid, 2, "cboParity", QStringLiteral("Parity"));
    cboData = AddList(grid, 3, "cboData", QStringLiteral("Data Bit"));
    cboStop = AddList(grid, 4, "cboStop", QStringLiteral("Stop Bit"));
    // The device behind the chosen number, so a user can tell which entry is the meter.
    lblDevice = new QLabel(Frame1);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    // Keeps room for a path of this length even while the label is empty, so the fixed-size dialog
    // does not jump as paths change.
    lblDevice->setMinimumWidth(
        lblDevice->fontMetrics().horizontalAdvance(QStringLiteral("/dev/ttyACM00")));
    grid->addWidget(lblDevice, 0, 2);
    grid->setColumnStretch(1, 1);
    // lblDevice must exist before this connection, because the first addItem in Form_Load already
    // moves the index from -1 to 0 and calls ShowDevice.
    connect(cboPort, &QComboBox::currentIndexChanged, this, &frmZTCommSetup::ShowDevice);

    // The line always runs at 9600,N,8,1: these lists only show it.
    for (QComboBox *fixed : {cboBaud, cboParity, cboData, cboStop})
        fixed->setEnabled(false);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmZTCommSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmZTCommSetup::cmdCancel_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmZTCommSetup::Form_Load()
{
    for (int port = 1; port <= kFixedPorts; ++port)
        cboPort->addItem(PortEntry(port));
    // The settings port is kept on offer even while its device is unplugged.
    QList<int> further = PortMap::numbers();
    // Take gPort 20 with PortMap offering {18, 20} and no device for 18: the list gets COM 1 to
    // 16, then COM 20.
    if (!further.contains(gPort))
        further.append(gPort);
    std::sort(further.begin(), further.end());
    for (const int port : std::as_const(further)) {
        // Numbers up to 16 are skipped, since the fixed entries already hold them, so no
        // duplicates are added.
        if (port > kFixedPorts && (port == gPort || QFileInfo::exists(PortMap::devicePath(port))))
            cboPort->addItem(PortEntry(port));
    }
    cboBaud->addItems({QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                       QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                       QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                       QStringLiteral("115200"), QStringLiteral("128000")});
    cboParity->addItems({QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("E")});
    cboData->addItems(
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    cboStop->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});

    // A gPort of 0 or below is never listed; the index becomes -1, nothing is selected, and OK
    // stays refused until a port is picked.
    cboPort->setCurrentIndex(FindListIndex(cboPort, PortEntry(gPort)));
    // These indexes select "9600", "N", "8" and "1", matching the line the link uses.
    cboBaud->setCurrentIndex(5);
    cboParity->setCurrentIndex(0);
    cboData->setCurrentIndex(3);
    cboStop->setCurrentIndex(0);
    ShowDevice();
}

void frmZTCommSetup::ShowDevice()
{
    const int port = PortOfEntry(cboPort->currentText());
    lblDevice->setText(port > 0 ? PortMap::devicePath(port) : QString());
}

qint16 frmZTCommSetup::FindListIndex(const QComboBox *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == text)
            return qint16(i);
    }
    return -1;
}

int frmZTCommSetup::PortOfEntry(const QString &entry)
{
    // The number after the blank, which the fixed entries also end in.
    return entry.mid(entry.lastIndexOf(QLatin1Char(' ')) + 1).toInt();
}

void frmZTCommSetup::cmdOK_Click()
{
    const int port = PortOfEntry(cboPort->currentText());
    // An empty selection gives 0, since the text after a missing blank is the whole empty string.
    // The dialog then stays open with focus on the port list.
    if (port == 0) {
        cboPort->setFocus();
        return;
    }
    gPort = qint16(port);
    // With the disabled lists at their presets, this always stores "9600,N,8,1".
    gSettings = QStringList{cboBaud->currentText(), cboParity->currentText(),
                            cboData->currentText(), cboStop->currentText()}
                    .join(QLatin1Char(','));
    SaveSettings();
    accept();
}

void frmZTCommSetup::cmdCancel_Click()
{
    // gPort and gSettings keep their earlier values.
    reject();
}
