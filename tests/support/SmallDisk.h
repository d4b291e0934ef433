#pragma once
// A small file system of its own (a tmpfs mounted on a temporary folder for the life of
// the object), so a test can fill it up or make it read-only. Mounting needs root; a test
// skips when isMounted() is false.

#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
  public:
    explicit SmallDisk(int kilobytes = 256);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    /// Takes every free block with a filler file: the next write of a byte fails.
    bool fill();
    /// Mounts it again read-only.
    bool makeReadOnly();
    /// The names of the files in it, the filler left out.
    QStringList files() const;

  private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
