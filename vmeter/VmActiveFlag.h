#pragma once
// The program-wide flag that is true while a virtual-meter run is in progress. It reads
// and is set like a Boolean; View > Virtual Meter sleeps in the event loop until it
// turns false, instead of polling it.

#include <QVector>

class QEventLoop;

class VmActiveFlag
{
  public:
    operator bool() const { return m_on; }
    VmActiveFlag &operator=(bool on);

    /// Runs the event loop (timers, input, commands) until the flag is false. Waits may
    /// nest: clearing the flag ends all of them. Also ends when the application quits.
    void WaitWhileSet();

  private:
    bool m_on = false;
    QVector<QEventLoop *> m_waits;
};

extern VmActiveFlag bVmActive;
