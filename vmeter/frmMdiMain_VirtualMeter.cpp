// frmMdiMain: View > Virtual Meter, the display poll and the key members.
#include "main/frmMdiMain.h"

#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "link/modZtComm.h"
#include "platform/ShowMsg.h"
#include "vmeter/VmActiveFlag.h"
#include "vmeter/frmQ520Set.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTimer>

void frmMdiMain::mnuViewSet_Click()
{
    // Chosen while the link waits inside its tick: the run's wait would hold that tick up,
    // and with it every poll and key, for as long as the virtual meter runs. The command
    // runs once the tick is over, from the event loop.
    if (CommManager && CommManager->InTick()) {
        if (!mbViewSetPending) {
            mbViewSetPending = true;
            CommManager->AfterTick(this, [this] {
                mbViewSetPending = false;
                // Unless the window unloaded or a run began meanwhile.
                if (CommManager && mnuViewSet->isEnabled())
                    mnuViewSet_Click();
            });
        }
        return;
    }
    frmQ520Set *form = frmQ520Set::instance(); // loading it starts its run
    LayoutVirtualMeter();
    if (!IsKnownModel(RawData.Model)) {
        form->lblModel->clear();
        ShowMsg(QStringLiteral("Don't load model name. Please Initialize or Restart Program."),
                vbExclamation, QStringLiteral("Run"));
        return;
    }
    vmTimer->setInterval(500);
    connect(vmTimer, &QTimer::timeout, this, &frmMdiMain::vmTimer_Timer, Qt::UniqueConnection);
    bVmActive = true;
    vmTimer->start();
    form->show();
    form->raise();

    // Everything goes on while the run lasts: the poll, the link, both windows' commands.
    // The main window may even close meanwhile and be gone when the wait ends.
    const QPointer<frmMdiMain> self(this);
    bVmActive.WaitWhileSet();
    if (!self)
        return;
    if (CommManager)
        CommManager->AppMode = lmConnected;
    if (!m_unloading)
        vmTimer->stop();
    bVmActive = false;
}

// Shows the layout, model name and channel key of the current model; an unknown model only
// clears the name.
void frmMdiMain::LayoutVirtualMeter()
{
    frmQ520Set *form = frmQ520Set::loadedInstance();
    if (!form)
        return;
    const qint16 model = RawData.Model;
    if (!IsKnownModel(model)) {
        form->lblModel->clear();
        return;
    }
    form->lblModel->setText(ModelName());
    if (model == mcVK514) {
        form->fraT1T2->hide();
        form->fraT1T4->show();
    } else {
        form->fraT1T2->move(form->fraT1T4->pos());
        form->fraT1T2->show();
        form->fraT1T4->hide();
    }
    const QWidget *shown = model == mcVK511   ? form->btnT1
                           : model == mcVK512 ? form->btnT1T2
                                              : form->btnT1T4;
    for (QWidget *key : {form->btnT1, form->btnT1T2, form->btnT1T4}) {
        if (key)
            key->setVisible(key == shown);
    }
}

void frmMdiMain::vmTimer_Timer()
{
    if (!CommManager)
        return;
    frmQ520Set *form = frmQ520Set::loadedInstance();
    if (frmQ520Set::vmRUN != QLatin1String("START") || !form) {
        CommManager->AppMode = lmConnected;
        return;
    }
    CommManager->AppMode = lmVirtualMeter;
    const QByteArray frame = CommManager->ReceivedBuffer();
    // The length alone tells the frames apart.
    if (frame.size() == DisplayReplyLength) {
        DecodeLCD(frame);
        form->DisplayLCD();
    } else if (frame.size() == ModelReplyLength) {
        RawData.Model = static_cast<qint16>(CommManager->Model());
        LayoutVirtualMeter();
    }
}

void frmMdiMain::MirrorLamp(int lamp, qint16 state)
{
    if (!bVmActive || frmQ520Set::vmRUN != QLatin1String("START"))
        return; // a stopped meter keeps the lamps it last showed
    if (frmQ520Set *form = frmQ520Set::loadedInstance())
        form->ShowLamp(lamp, state);
}

// ---------------------------------------------------------------- key members

void frmMdiMain::AddKey(quint8 code)
{
    if (CommManager)
        CommManager->AddKey(code);
}

void frmMdiMain::KeyPower()
{
    AddKey(mkPower);
}
void frmMdiMain::KeyT12Long()
{
    AddKey(mkT12Long);
}
void frmMdiMain::KeyT12()
{
    AddKey(mkT12);
}
void frmMdiMain::KeyCancelLong()
{
    AddKey(mkCancelLong);
}
void frmMdiMain::KeyCancel()
{
    AddKey(mkCancel);
}
void frmMdiMain::KeyMinMaxLong()
{
    AddKey(mkMinMaxLong);
}
void frmMdiMain::KeyMinMax()
{
    AddKey(mkMinMax);
}
void frmMdiMain::KeyLogLong()
{
    AddKey(mkLogLong);
}
void frmMdiMain::KeyLog()
{
    AddKey(mkLog);
}
void frmMdiMain::KeyHoldLong()
{
    AddKey(mkHoldLong);
}
void frmMdiMain::KeyHold()
{
    AddKey(mkHold);
}
void frmMdiMain::KeyF1Long()
{
    AddKey(mkF1Long);
}
void frmMdiMain::KeyF1()
{
    AddKey(mkF1);
}
void frmMdiMain::KeyF2Long()
{
    AddKey(mkF2Long);
}
void frmMdiMain::KeyF2()
{
    AddKey(mkF2);
}
void frmMdiMain::KeyF3Long()
{
    AddKey(mkF3Long);
}
void frmMdiMain::KeyF3()
{
    AddKey(mkF3);
}
void frmMdiMain::KeyF4Long()
{
    AddKey(mkF4Long);
}
void frmMdiMain::KeyF4()
{
    AddKey(mkF4);
}
void frmMdiMain::ReqCal()
{
    AddKey(CmdCal);
}
