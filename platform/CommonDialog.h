#pragma once
// The common dialog of the windows: file open, file save and printer, set up by the
// command that shows it. Every dialog goes through one replaceable handler, so tests answer
// without a window; the printer chosen is the one printer all printing of the program uses.

#include <QString>

#include <functional>

class QPrinter;

class CommonDialog
{
  public:
    enum Kind { dlgOpen, dlgSave, dlgPrinter };

    // Flag values (those of the Windows common dialog) the program uses.
    static constexpr int cdlOFNOverwritePrompt = 0x2;
    static constexpr int cdlOFNHideReadOnly = 0x4;
    static constexpr int cdlPDNoPageNums = 0x8;
    static constexpr int cdlPDPrintSetup = 0x40;
    static constexpr int cdlPDUseDevModeCopies = 0x40000;
    static constexpr int cdlPDHidePrintToFile = 0x100000;

    int Flags = 0;
    /// Types offered, as pairs "description|pattern" joined by "|":
    /// "CSV Files (*.csv)|*.csv|Text (*.txt)|*.txt".
    QString Filter;
    /// The type chosen, 1 for the first; read back after a file dialog.
    int FilterIndex = 1;
    /// Full path chosen; read back after a file dialog.
    QString FileName;
    QString DialogTitle;

    /// Each shows its dialog and returns true when the user chose, false on Cancel.
    bool ShowOpen();
    bool ShowSave();
    /// With cdlPDPrintSetup in Flags the page set-up of the printer, else the print dialog.
    bool ShowPrinter();

    /// The printer chosen: every print of the program goes to it.
    static QPrinter &Printer();

    /// Answers in place of the real dialogs: fills FileName / FilterIndex (or sets up
    /// Printer()) and returns whether the user chose. Returns the handler it replaces; an
    /// empty handler brings the real dialogs back.
    using Handler = std::function<bool(Kind kind, CommonDialog &dlg)>;
    static Handler SetHandler(Handler h);

  private:
    bool show(Kind kind);
    bool showFileDialog(bool save);
    bool showPrinterDialog();
};
