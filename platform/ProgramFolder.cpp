/*
 * Gives the program folder: VK510_PROGRAM_DIR when set and non-empty, else the executable's
 * folder.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>

QString ProgramFolder::path()
{
    const QString dir = qEnvironmentVariable("VK510_PROGRAM_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}
