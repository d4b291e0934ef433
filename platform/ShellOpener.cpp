/*
 * Sends every open request through one replaceable handler, and falls back to the desktop services
 * while no handler is installed.
 */
#include "platform/ShellOpener.h"

#include <QDesktopServices>

#include <utility>

namespace
{

ShellOpener::Handler &currentHandler()
{
    static ShellOpener::Handler handler;
    return handler;
}

} // namespace

bool ShellOpener::Open(const QUrl &url)
{
    if (const Handler &h = currentHandler())
        return h(url);
    return QDesktopServices::openUrl(url);
}

ShellOpener::Handler ShellOpener::SetHandler(Handler h)
{
    // Returns the previous handler so that a test can put it back.
    return std::exchange(currentHandler(), std::move(h));
}
