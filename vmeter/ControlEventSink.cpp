/*
 * Runs a handler when a control raises a parameterless signal found by name. A sink parented to
 * the control carries the handler, and its Raise slot is connected to that signal.
 */
#include "vmeter/ControlEventSink.h"

#include <QMetaMethod>

ControlEventSink::ControlEventSink(QObject *control, std::function<void()> handler)
    : QObject(control), m_handler(std::move(handler))
{
}

bool ControlEventSink::Bind(QObject *control, const char *event, std::function<void()> handler)
{
    if (!control)
        return false;
    const QMetaObject *type = control->metaObject();
    // The name gets "()" appended, so only a parameterless signal matches.
    const int signal = type->indexOfSignal(QByteArray(event).append("()").constData());
    if (signal < 0)
        return false;
    // The sink is a child of the control, so it is deleted along with the control.
    auto *sink = new ControlEventSink(control, std::move(handler)); // owned by the control
    const QMetaMethod raise = staticMetaObject.method(staticMetaObject.indexOfSlot("Raise()"));
    return static_cast<bool>(QObject::connect(control, type->method(signal), sink, raise));
}

void ControlEventSink::Raise()
{
    if (m_handler)
        m_handler();
}
