#pragma once
// Answers the next modal dialog that a command opens: as soon as the dialog is up, the
// action runs on it (fill an entry, press a button); without an action the dialog is
// cancelled. The command's exec() then returns as it would for a user.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

class ModalDialog
{
  public:
    using Action = std::function<void(QDialog &)>;

    explicit ModalDialog(Action action = {}) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    ModalDialog(const ModalDialog &) = delete;
    ModalDialog &operator=(const ModalDialog &) = delete;

    /// Class of the dialog answered; empty while none came up.
    QString className() const { return m_className; }
    QString title() const { return m_title; }
    /// Whether the dialog had an owner window.
    bool owned() const { return m_owned; }

  private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        m_timer.stop();
        m_className = QString::fromLatin1(dialog->metaObject()->className());
        m_title = dialog->windowTitle();
        m_owned = dialog->parentWidget() != nullptr;
        if (m_action)
            m_action(*dialog);
        else
            dialog->reject();
    }

    Action m_action;
    QTimer m_timer;
    QString m_className;
    QString m_title;
    bool m_owned = false;
};
