#include "platform/Delay.h"

#include "platform/TickCount.h"

#include <QEventLoop>
#include <QTimer>

void Delay(int ms)
{
    if (ms <= 0)
        return;
    const quint32 start = GetTickCount();
    const quint32 wanted = static_cast<quint32>(ms);
    // A timer may fire a little early and a quit may come late; loop until the time is
    // really spent.
    for (quint32 spent = 0; spent < wanted; spent = TickDiff(GetTickCount(), start)) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(wanted - spent), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}
