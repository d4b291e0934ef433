#pragma once
// Replacing a file so that a failed write never costs its old contents: the program's
// settings file, the registry file and the data files are all written this way.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class SafeSave
{
  public:
    enum Outcome {
        Saved,
        CannotCreate, ///< no new file could be made beside the old one
        CannotWrite,  ///< the new file did not take every byte (a full disk, a failed device)
    };

    /// Replaces the file at path with bytes. They go to a new file beside it first, every
    /// byte checked and synced to the disk, which then takes the old one's place in one
    /// step. On any failure the old file (or none) is left as it was and *error (when
    /// given) names the file and the reason in words a user can act on.
    static Outcome replaceFile(const QString &path, const QByteArray &bytes,
                               QString *error = nullptr);
    /// The same with the bytes handed over in pieces, so that a large file need not be held
    /// whole: next() gives the next piece (valid until it is called again), empty at the end.
    static Outcome replaceFile(const QString &path, const std::function<QByteArrayView()> &next,
                               QString *error = nullptr);
};
