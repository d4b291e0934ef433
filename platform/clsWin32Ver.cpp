#include "platform/clsWin32Ver.h"

// A modern system is of the NT kind: a protected-memory system with its own help viewer
// lifetime, never the 9x family.
clsWin32Ver::clsWin32Ver() : mnPlatformId(VER_PLATFORM_WIN32_NT) {}
