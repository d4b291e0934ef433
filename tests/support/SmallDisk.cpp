/*
 * Gives a test a small tmpfs of its own, mounted on a temporary folder for the object's life. The
 * constructor mounts it, fill takes every free block, makeReadOnly remounts it, and files lists
 * what a test wrote, leaving the filler out.
 */
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <sys/mount.h>

namespace
{

const char kFiller[] = "filler";

} // namespace

SmallDisk::SmallDisk(int kilobytes)
{
    if (!m_dir.isValid())
        return;
    // The default 256 gives "size=256k".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                        options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    QFile filler(filePath(QLatin1String(kFiller)));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // Unbuffered writes of one block at a time until one comes up short, then single bytes until
    // none fits.
    while (filler.write(block) == block.size()) {
    }
    // What is left is less than a block: take it byte by byte.
    while (filler.write("x", 1) == 1) {
    }
    return true;
}

bool SmallDisk::makeReadOnly()
{
    return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                   MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

QStringList SmallDisk::files() const
{
    QStringList names = QDir(path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeAll(QLatin1String(kFiller));
    return names;
}
