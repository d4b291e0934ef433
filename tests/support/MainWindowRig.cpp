/*
 * Builds the environment in a fixed order (the runtime folder variable, the settings file, the
 * registry file and its variable, a message handler) and only then creates the window. The handler
 * records every prompt and answers each with OK. The destructor undoes this in reverse: it unloads
 * the window, destroys it, and clears the handler last.
 */
#include "tests/support/MainWindowRig.h"

#include "main/frmMdiMain.h"
#include "platform/ShowMsg.h"
#include "tests/support/RegistryText.h"

#include <QAction>

MainWindowRig::MainWindowRig(int meterPort, const QByteArray &settings)
{
    m_runtimeEnv.emplace("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    m_folder.writeFile(QStringLiteral("Q520.ini"), settings);
    setRegistry(meterPort > 0 ? RegistryText::meterAtPort(meterPort) : RegistryText::registry());
    m_registryEnv.emplace("VK510_REGISTRY", m_folder.filePath(QStringLiteral("test.reg")).toUtf8());
    // The handler captures this rig, so the destructor clears it, and it does so only after the
    // window is gone.
    SetMsgHandler([this](const QString &prompt, int buttons, const QString &title) {
        messages.append({prompt, buttons, title});
        return vbOK;
    });
    m_window = std::make_unique<frmMdiMain>();
}

MainWindowRig::~MainWindowRig()
{
    // Unloading needs the window, so it comes before the reset. The handler stays in place until
    // then, so prompts raised while unloading are still answered and recorded.
    close();
    m_window.reset();
    SetMsgHandler({});
}

QByteArray MainWindowRig::defaultSettings()
{
    return "[COMM]\r\nPort=0\r\n[OPTION]\r\nUnit=2\r\nInterval=00:00:01\r\n";
}

bool MainWindowRig::setRegistry(const QByteArray &text)
{
    return m_folder.writeFile(QStringLiteral("test.reg"), text);
}

bool MainWindowRig::load()
{
    return m_window->MDIForm_Load();
}

clsComm *MainWindowRig::link() const
{
    return m_window->commManager();
}

bool MainWindowRig::run(const char *item)
{
    // findChild matches by objectName, so item must be the action's object name, not its menu
    // text.
    auto *action = m_window->findChild<QAction *>(QLatin1String(item));
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void MainWindowRig::close()
{
    // The close request would refuse a run or ask about unsaved data; the unload is what
    // stops the link.
    if (m_window && m_window->commManager())
        m_window->MDIForm_Unload();
}
