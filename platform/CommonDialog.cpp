/*
 * Shows the file and printer dialogs for a CommonDialog, or hands each request to the replaceable
 * handler when one is set. show() picks the path: a set handler answers alone; otherwise the
 * printer kind goes to the page set-up or print dialog, and the others go to a file dialog built
 * from Flags, Filter, FilterIndex and FileName, which are written back once the user accepts. The
 * handler and the printer are function-local statics shared by every CommonDialog.
 */
#include "platform/CommonDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace
{

// One handler for the whole program; while it is empty the real dialogs are shown.
CommonDialog::Handler &handler()
{
    static CommonDialog::Handler h;
    return h;
}

// Parents each dialog on the open modal dialog if there is one, else on the active window, which
// may be null.
QWidget *owner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

/// "A|*.a|B|*.b" as Qt's name filters "A (*.a)"; a description that already names its
/// pattern keeps its text.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // An odd last part has no pattern and is dropped: "A|*.a|B" gives only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        // Patterns joined by ';' become space-separated as Qt expects: "*.a;*.b" gives "*.a *.b".
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(description.contains(pattern)
                           ? description
                           : QStringLiteral("%1 (%2)").arg(description, pattern));
    }
    return filters;
}

} // namespace

bool CommonDialog::ShowOpen()
{
    return show(dlgOpen);
}

bool CommonDialog::ShowSave()
{
    return show(dlgSave);
}

bool CommonDialog::ShowPrinter()
{
    return show(dlgPrinter);
}

QPrinter &CommonDialog::Printer()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

CommonDialog::Handler CommonDialog::SetHandler(Handler h)
{
    // Moved out before the new handler goes in, so the caller gets the previous one back to
    // restore later.
    Handler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

bool CommonDialog::show(Kind kind)
{
    if (handler())
        return handler()(kind, *this);
    return kind == dlgPrinter ? showPrinterDialog() : showFileDialog(kind == dlgSave);
}

bool CommonDialog::showFileDialog(bool save)
{
    QFileDialog dialog(owner(), DialogTitle);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !(Flags & cdlOFNOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = nameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 and is clamped into range: 0 selects the first type, and 5
        // with three types selects the third.
        dialog.selectNameFilter(filters.value(qBound(1, FilterIndex, int(filters.size())) - 1));
    }
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    // A selected filter not found in the list leaves FilterIndex as it was.
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        FilterIndex = chosen + 1;
    return true;
}

bool CommonDialog::showPrinterDialog()
{
    if (Flags & cdlPDPrintSetup) {
        QPageSetupDialog dialog(&Printer(), owner());
        return dialog.exec() == QDialog::Accepted;
    }
    // Printing to a file stays offered whatever the flags: without a print server it is
    // the only printer this platform has.
    QPrintDialog dialog(&Printer(), owner());
    return dialog.exec() == QDialog::Accepted;
}
