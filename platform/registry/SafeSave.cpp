#include "platform/registry/SafeSave.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace
{

SafeSave::Outcome fail(SafeSave::Outcome outcome, QString *error, const QString &path,
                       const QString &why)
{
    if (error) {
        *error = QStringLiteral("\"%1\" could not be saved: %2.")
                     .arg(QFileInfo(path).fileName(), why);
    }
    return outcome;
}

QString reasonOf(const QSaveFile &f)
{
    // Qt gives "Unknown error" when the system had nothing to say; the user needs more.
    const QString why = f.errorString();
    return why.isEmpty() || why == QLatin1String("Unknown error")
               ? QStringLiteral("the disk did not take all of it")
               : why;
}

// The new file is dropped; the reason is taken before, as dropping it sets its own.
SafeSave::Outcome cancel(QSaveFile *f, QString *error, const QString &path, const QString &why)
{
    f->cancelWriting();
    return fail(SafeSave::CannotWrite, error, path, why);
}

} // namespace

SafeSave::Outcome SafeSave::replaceFile(const QString &path, const QByteArray &bytes,
                                        QString *error)
{
    bool given = false;
    return replaceFile(
        path, [&]() { return std::exchange(given, true) ? QByteArrayView() : bytes; }, error);
}

SafeSave::Outcome SafeSave::replaceFile(const QString &path,
                                        const std::function<QByteArrayView()> &next, QString *error)
{
    QSaveFile f(path);
    // Unbuffered: a disk that fills up refuses a write at once, not at a late flush whose
    // failure the commit would not see.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(CannotCreate, error, path, reasonOf(f));
    for (QByteArrayView bytes = next(); !bytes.isEmpty(); bytes = next()) {
        qint64 done = 0;
        while (done < bytes.size()) {
            // A write that stops short is tried again, so the system names the reason.
            const qint64 n = f.write(bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return cancel(&f, error, path, reasonOf(f));
            done += n;
        }
    }
    if (!f.flush())
        return cancel(&f, error, path, reasonOf(f));
    // Some file systems report a full disk only when the data reach it.
    if (::fsync(f.handle()) != 0)
        return cancel(&f, error, path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!f.commit())
        return fail(CannotWrite, error, path, reasonOf(f));
    return Saved;
}
