// frmMdiMain: link supervision, on every tick of the link.
#include "main/frmMdiMain.h"

#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "link/modMain.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "platform/MSComm.h"
#include "platform/ShowMsg.h"

namespace
{

const QString kStartupText = QStringLiteral(" _Init");
const QString kDisconnectedText =
    QStringLiteral("USB Cable disconnected or initialize failed.") + QLatin1Char(' ') +
    QStringLiteral("Please check the thermometer of Power or USB Cable.");
const QString kDeviceText =
    QStringLiteral("Device states is exclamation mark or Device not found.") + QLatin1Char(' ') +
    QStringLiteral("Please check the Windows Device Manager.");
const QString kConnectedText = QStringLiteral("USB Cable connected.");

/// What the user can do about a port this user may not open.
QString PortDeniedText(const QString &device)
{
    return QStringLiteral(
               "Permission denied: the port %1 is there, but this user may not open it.\n\n"
               "Either add the user to the group \"dialout\":\n"
               "    sudo usermod -aG dialout $USER\n"
               "then log out and in again; or install the udev rule 60-vk510.rules (see the "
               "README, Ports) and plug the meter in again.")
        .arg(device);
}

/// The link mode a running mode falls back to while the meter is lost.
qint32 LostModeOf(qint32 mode)
{
    return mode == lmRealTime ? lmRealTimeLost : lmVirtualMeterLost;
}

} // namespace

void frmMdiMain::CommManager_Updated()
{
    if (!CommManager)
        return;
    CheckCommState();
    // The values of a live reply just accepted are the ones a recording may take.
    const clsComm &link = *CommManager;
    if (link.AppMode == lmRealTime && link.Semaphore() == 0 && link.LastRxSuccess) {
        const QByteArray reply = link.ReceivedBuffer();
        if (reply.size() > 1 && quint8(reply.at(1)) == RspMeasure)
            mbLiveFresh = true;
    }
    showLamps();
    tellPortDenied();
}

void frmMdiMain::tellPortDenied()
{
    // The link tries the port again on every tick; the user hears of it once.
    const QString device = MSComm1->DeniedDevice();
    if (device.isEmpty() || m_deniedDevices.contains(device))
        return;
    m_deniedDevices.insert(device);
    // Shown from the event loop: a box open inside this handler would stop the link's timer
    // until it is closed, and the status bar would stop following the port.
    QMetaObject::invokeMethod(
        this,
        [this, device] {
            if (!m_unloading)
                ShowMsg(PortDeniedText(device), vbExclamation);
        },
        Qt::QueuedConnection);
}

void frmMdiMain::showLamps()
{
    const clsComm &link = *CommManager;
    if (link.LastTxSuccess && link.Model() != 0) {
        SetTxLamp(1);
        if (!link.LastRxSuccess) {
            // A failed reply: its model is not taken either.
            SetRxLamp(2);
            return;
        }
        SetRxLamp(1);
    } else {
        SetTxLamp(0);
        SetRxLamp(0);
    }
    copyModel();
}

void frmMdiMain::copyModel()
{
    const auto model = qint16(CommManager->Model());
    switch (CommManager->AppMode) {
    case lmConnected:
        RawData.Model = model;
        break;
    case lmRealTime:
    case lmVirtualMeter:
        if (RawData.Model != model)
            RawData.Model = model;
        break;
    default:
        break;
    }
}

void frmMdiMain::CheckCommState()
{
    clsComm &link = *CommManager;
    if (!link.TimerEnable())
        return;
    const qint32 mode = link.AppMode;
    if (mode == lmInit || mode == lmRealTimeLost || mode == lmVirtualMeterLost) {
        // No meter answers: tell the user, and look for the port again while none is known.
        if (link.PortNum == 0 || StatusText(1) == kStartupText) {
            SetStatusText(1, kDisconnectedText);
            SetStatusText(2, QString());
            // A search that finds nothing leaves no port to use; but a port the link
            // already has (found at start-up, or chosen by hand) stays the settings port.
            const qint16 portInUse = link.PortNum != 0 ? gPort : qint16(0);
            ::DetectPort();
            if (gUsbPort == 0 && portInUse > 0)
                gPort = portInUse;
            if (gCapabilities == QLatin1String("4")) {
                SetStatusText(1, kDeviceText);
                SetStatusText(2, QString());
            }
        }
        if (gPort > 0) {
            link.PortNum = gPort;
            SetStatusText(3, QStringLiteral("COM %1 9600,N,8,1").arg(gPort));
            link.ClearSemaphore();
        }
        return;
    }
    // The link leaves a lost run's mode after the next model query even when nothing
    // answered it; the run stays lost until a request is answered again.
    const bool running = mode == lmRealTime || mode == lmVirtualMeter;
    const bool unansweredSinceLoss = running && mbLinkLost && link.Semaphore() > 0;
    if (!MSComm1->PortOpen() || link.Semaphore() > 3 || unansweredSinceLoss) {
        setLinkLost();
        return;
    }
    mbLinkLost = false;
    SetStatusText(1, kConnectedText);
    SetStatusText(2, ModelName());
    if (!mbFirstConnect) {
        InitDataGrid();
        CheckTableForm();
        mbFirstConnect = true;
    }
}

void frmMdiMain::setLinkLost()
{
    clsComm &link = *CommManager;
    if (link.AppMode == lmRealTime || link.AppMode == lmVirtualMeter) {
        link.AppMode = LostModeOf(link.AppMode);
        // A run waits in its lost mode; what the link held before is not taken again.
        mbLinkLost = true;
        mbLiveFresh = false;
    } else {
        link.Disconnected();
    }
    RawData.Model = mcUnknown;
    SetStatusText(1, kDisconnectedText);
    SetStatusText(2, QString());
}
