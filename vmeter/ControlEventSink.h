#pragma once
// Binds an event of a control that was created through its registered class, as a
// control container does: the control's class is not known when the program is built, so
// its event is found by name in the control's own type information.

#include <QObject>

#include <functional>

class ControlEventSink : public QObject
{
    Q_OBJECT

  public:
    /// Calls `handler` whenever `control` raises the event `event` (a parameterless
    /// signal such as "Click"). False when the control has no such event.
    static bool Bind(QObject *control, const char *event, std::function<void()> handler);

  public Q_SLOTS:
    void Raise();

  private:
    ControlEventSink(QObject *control, std::function<void()> handler);

    std::function<void()> m_handler;
};
