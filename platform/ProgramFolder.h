#pragma once
// The folder the program runs from, where its settings file lives.

#include <QString>

namespace ProgramFolder {

/// The program's folder; VK510_PROGRAM_DIR names another one (tests use a temporary folder).
QString path();

} // namespace ProgramFolder
