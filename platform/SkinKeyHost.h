#pragma once
// Creates picture-button controls the way a control container does: finds the class by its
// ProgID in the registry, loads the library that serves it and asks its class factory.

#include <QString>

class QWidget;

class SkinKeyHost
{
  public:
    enum class Status {
        Created,
        NotRegistered,  // the ProgID or its class has no registration
        LibraryMissing, // the registered library cannot be loaded
        NoEntryPoint,   // the library does not export DllGetClassObject
        WrongClass,     // the library does not serve the registered class
        CreateFailed,   // the class factory could not create the control
    };

    struct Result {
        Status status = Status::NotRegistered;
        QWidget *control = nullptr; // owned by the parent given to Create()
        QString message;            // what went wrong, for the user
    };

    /// Creates the control registered under `progId` (e.g. "SkinKeyLib.SkinKey") as a child
    /// of `parent`. The library stays loaded for the rest of the program.
    static Result Create(const QString &progId, QWidget *parent);

    /// The library registered for `progId`, empty when there is none; `clsid` receives the
    /// class id text.
    static QString RegisteredLibrary(const QString &progId, QString *clsid = nullptr);
};
