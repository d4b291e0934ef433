#include "vmeter/VmActiveFlag.h"

#include <QEventLoop>

VmActiveFlag bVmActive;

VmActiveFlag &VmActiveFlag::operator=(bool on)
{
    m_on = on;
    if (!on) {
        for (QEventLoop *wait : std::as_const(m_waits))
            wait->quit();
    }
    return *this;
}

void VmActiveFlag::WaitWhileSet()
{
    if (!m_on)
        return;
    // The loop sleeps until an event comes; only clearing the flag (or the application
    // quitting) makes it return.
    QEventLoop loop;
    m_waits.append(&loop);
    loop.exec();
    m_waits.removeOne(&loop);
}
