#pragma once
// The main window's six data events, connected to a data window's handlers of the same
// names. Direct connections, so each handler runs inside the routine that raises the
// event. The window lets go by the connections alone, since it may be going with a main
// window that is half destroyed already.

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
        Add(QObject::connect(desk, &Desk::ModelChange, form, &Form::RecordDesk_ModelChange,
                             Qt::DirectConnection));
        Add(QObject::connect(desk, &Desk::DataArrive, form, &Form::RecordDesk_DataArrive,
                             Qt::DirectConnection));
        Add(QObject::connect(desk, &Desk::FileDataArrive, form, &Form::RecordDesk_FileDataArrive,
                             Qt::DirectConnection));
        Add(QObject::connect(desk, &Desk::LogDataArrive, form, &Form::RecordDesk_LogDataArrive,
                             Qt::DirectConnection));
        Add(QObject::connect(desk, &Desk::TestStart, form, &Form::RecordDesk_TestStart,
                             Qt::DirectConnection));
        Add(QObject::connect(desk, &Desk::TestStop, form, &Form::RecordDesk_TestStop,
                             Qt::DirectConnection));
    }

    /// Disconnects every event linked; the desk itself is not touched.
    void Release();

  private:
    void Add(const QMetaObject::Connection &link) { m_links.append(link); }

    QVector<QMetaObject::Connection> m_links;
};
