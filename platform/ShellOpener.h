#pragma once
// Opens a file, folder or web address with the desktop's default handler, as the shell
// would. Replaceable so tests can record what would be opened instead of starting a program.

#include <QUrl>

#include <functional>

class ShellOpener
{
  public:
    /// Returns false when nothing could be opened; callers that ignore failures may drop it.
    using Handler = std::function<bool(const QUrl &)>;

    static bool Open(const QUrl &url);

    /// Puts h in place of the desktop's handler and returns the one it replaces; an empty
    /// handler brings the desktop's back.
    static Handler SetHandler(Handler h);
};
