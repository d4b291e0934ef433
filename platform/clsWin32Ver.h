#pragma once
// Which operating-system family the program runs on. Only the Windows 95/98/ME family
// needs its help windows closed on exit; no system this program runs on belongs to it.

#include <QtGlobal>

class clsWin32Ver
{
public:
    static constexpr quint32 VER_PLATFORM_WIN32s = 0;
    static constexpr quint32 VER_PLATFORM_WIN32_WINDOWS = 1;
    static constexpr quint32 VER_PLATFORM_WIN32_NT = 2;

    clsWin32Ver();

    /// True on the Windows 95/98/ME family.
    bool IsWin9x() const { return mnPlatformId == VER_PLATFORM_WIN32_WINDOWS; }
    quint32 PlatformId() const { return mnPlatformId; }

private:
    quint32 mnPlatformId = 0;
};
