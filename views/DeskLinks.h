#pragma once
// The main window's six data events and its notice of converted data, connected to a data
// window's handlers of the same names. Direct connections, so each handler runs inside the
// routine that raises the event. The window lets go by the connections alone, since it may be
// going with a main window that is half destroyed already.

#include <QMetaObject>
#include <QObject>
#include <QVector>

class DeskLinks
{
  public:
    DeskLinks() = default;
    DeskLinks(const DeskLinks &) = delete;
    DeskLinks &operator=(const DeskLinks &) = delete;
    ~DeskLinks() { Release(); }

    /// Connects desk's events to form's RecordDesk_ handlers; Form makes DeskLinks a
    /// friend when its handlers are private.
    template <class Desk, class Form> void Link(Desk *desk, Form *form)
    {
        Release();
        Add(desk, &Desk::ModelChange, form, &Form::RecordDesk_ModelChange);
        Add(desk, &Desk::DataArrive, form, &Form::RecordDesk_DataArrive);
        Add(desk, &Desk::FileDataArrive, form, &Form::RecordDesk_FileDataArrive);
        Add(desk, &Desk::LogDataArrive, form, &Form::RecordDesk_LogDataArrive);
        Add(desk, &Desk::TestStart, form, &Form::RecordDesk_TestStart);
        Add(desk, &Desk::TestStop, form, &Form::RecordDesk_TestStop);
        Add(desk, &Desk::DataConverted, form, &Form::RecordDesk_DataConverted);
    }

    /// Disconnects every event linked; the desk itself is not touched.
    void Release();

  private:
    template <class Desk, class Signal, class Form, class Handler>
    void Add(Desk *desk, Signal signal, Form *form, Handler handler)
    {
        m_links.append(QObject::connect(desk, signal, form, handler, Qt::DirectConnection));
    }

    QVector<QMetaObject::Connection> m_links;
};
