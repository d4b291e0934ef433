#pragma once
// The main window loaded as at start-up, for tests and benchmarks that drive it against the
// meter simulator: a runtime folder of its own (one instance runs per folder), a program
// folder with a settings file, and a registry file that declares the meter's USB device at
// a port. Messages are answered OK and kept.

#include "tests/support/TempProgramFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class clsComm;
class frmMdiMain;

class MainWindowRig
{
  public:
    struct Message {
        QString prompt;
        int buttons;
        QString title;
    };

    /// settings: the text of "Q520.ini"; the registry declares the meter at meterPort (0:
    /// no meter device at all).
    explicit MainWindowRig(int meterPort, const QByteArray &settings = defaultSettings());
    ~MainWindowRig();
    MainWindowRig(const MainWindowRig &) = delete;
    MainWindowRig &operator=(const MainWindowRig &) = delete;

    /// Unit ˚F (the meter's own), interval 00:00:01.
    static QByteArray defaultSettings();

    /// Replaces the registry file's text (the port search reads it on every look).
    bool setRegistry(const QByteArray &text);
    /// The port search looks at the system's own serial devices instead of the file.
    void useLiveRegistry() { m_registryEnv.emplace("VK510_REGISTRY", QByteArray()); }
    /// Creates the window and runs its start-up; false when it refused to start.
    bool load();
    frmMdiMain &window() { return *m_window; }
    clsComm *link() const;
    /// Runs a command through its menu item ("mnuRunStart"); false when the item is
    /// missing or disabled.
    bool run(const char *item);
    /// Unloads the window without the close request: the link stops.
    void close();
    /// Hands the window over (to be closed by the test, as the program's window deletes
    /// itself when closed); window() and link() are no use afterwards.
    frmMdiMain *release() { return m_window.release(); }

    QList<Message> messages;

  private:
    QTemporaryDir m_runtime;
    std::optional<ScopedEnv> m_runtimeEnv;
    TempProgramFolder m_folder;
    std::optional<ScopedEnv> m_registryEnv;
    std::unique_ptr<frmMdiMain> m_window;
};
