// frmMdiMain: data files (open, save, print) and the close request.
#include "main/frmMdiMain.h"

#include "link/modZtComm.h"
#include "main/frmLogProcess.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "views/frmGraphData.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace
{

const QString kCaption = QStringLiteral("VK510 Logging Software for USB");
const QString kMsgTitle = QStringLiteral("VK510 Logging Software");
const QString kSaveQuestion = QStringLiteral("Do you want to save changes?");
const QString kBothTypes = QStringLiteral("CSV Files (*.csv)|*.csv|Text (*.txt)|*.txt");
const QString kCsvOnly = QStringLiteral("CSV Files (*.csv)|*.csv");
constexpr int kLogEndCol = 5; // where a saved log's header names its last record

/// The hourglass pointer from construction until restore() or the end of the scope.
class WaitCursor
{
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

  private:
    bool m_on = true;
};

/// The text with the blanks at either end removed; other white space stays.
QStringView trimBlanks(QStringView text)
{
    while (text.startsWith(u' '))
        text = text.sliced(1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

/// The file's name without its folder.
QString nameInFolder(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

/// What the user is told of a file whose unit cell names no unit the program knows: which
/// unit its values are shown in (the unit setting's symbol; empty for none).
QString UnknownUnitPrompt(const QString &cell, const QString &shownIn)
{
    // A long cell is cut, so that the box stays a message.
    constexpr qsizetype kCellShown = 40;
    QString named = cell.trimmed();
    if (named.size() > kCellShown) {
        named.truncate(kCellShown - 1);
        if (named.back().isHighSurrogate())
            named.chop(1);
        named += QChar(0x2026); // ellipsis
    }
    const QString what = named.isEmpty()
                             ? QStringLiteral("The file names no unit")
                             : QStringLiteral("The file names no known unit (\"%1\")").arg(named);
    const QString how = shownIn.isEmpty()
                            ? QStringLiteral("its values are shown without a unit.")
                            : QStringLiteral("its values are shown in %1.").arg(shownIn);
    return what + QStringLiteral(": ") + how;
}

/// A name that File > Open reads as comma-separated text.
bool readAsCommaText(const QString &name)
{
    return name.right(3).toUpper() == QLatin1String("CSV");
}

} // namespace

// ---------------------------------------------------------------- commands

void frmMdiMain::mnuFileOpen_Click()
{
    if (!ConfirmSave())
        return;
    CommonDialog dlg;
    dlg.Flags = CommonDialog::cdlOFNHideReadOnly;
    dlg.Filter = kBothTypes;
    dlg.FilterIndex = 1;
    dlg.FileName = m_dlgFileName;
    if (!dlg.ShowOpen()) {
        // Nothing was opened, so nothing was discarded: the data keep their unsaved mark.
        if (m_discardedByConfirm)
            mbChange = true;
        return;
    }
    m_dlgFileName = dlg.FileName;
    const QString name = dlg.FileName;

    WaitCursor wait;
    InitDataGrid();
    bool loaded = true; // a name of neither type loads nothing: the fresh sheet stays
    const QString kind = name.right(3).toUpper();
    if (kind == QLatin1String("CSV"))
        loaded = grdFile.LoadGrid(name, FlexGrid::flexFileCommaText);
    else if (kind == QLatin1String("TXT"))
        loaded = grdFile.LoadGrid(name, FlexGrid::flexFileTabText);
    wait.restore();
    if (!loaded && grdFile.loadResult() == FlexGrid::loadUnreadable) {
        // The store stays empty; the window keeps the caption and state it had.
        ShowMsg(grdFile.errorString(), vbCritical, kMsgTitle);
        return;
    }

    mnMode = dmFileData;
    SetMenuState(mnMode);
    setWindowTitle(kCaption + QStringLiteral(" [") + name + QLatin1Char(']'));
    msFileName = nameInFolder(name);
    CheckTableForm();
    // A file the reader refused is as unknown as one with the wrong titles; the reader's
    // reason goes with the message.
    if (!loaded || !CheckFileFormat()) {
        QString prompt = QStringLiteral("Unknown or Corrupt File Format!");
        if (!loaded)
            prompt += QStringLiteral("\n\n") + grdFile.errorString();
        ShowMsg(prompt, vbCritical, kMsgTitle);
        InitDataGrid();
        return;
    }
    ShowOpenedFile();
}

void frmMdiMain::ShowOpenedFile()
{
    lblCount->setText(QString::number(grdFile.Rows() - SheetFirstDataRow));
    txtUnit->setText(SheetUnitSymbol(grdFile));
    const QString modelName = grdFile.TextMatrix(SheetModelRow, SheetDateCol);
    SetStatusText(2, QStringLiteral("Model : ") + modelName);
    // The limits are the file's: its thermocouple, in the unit its values were written in.
    SetTempRange(ThTypeIndex(grdFile.TextMatrix(SheetThTypeRow, SheetDateCol)), SheetUnit(grdFile));
    const qint16 model = ModelIndex(modelName);
    if (model != RawData.Model) {
        RawData.Model = model;
        // Built anew, the graph window lays itself out for the file's model.
        frmGraphData::reload()->Show();
        Q_EMIT ModelChange(RawData.Model);
        SetViewMenus();
    }
    frmLogProcess::Instance().ShowModeless(this);
    Q_EMIT FileDataArrive(0);
    // The views have rebuilt themselves; the graph window closes the progress window when
    // it is done, and this closes it when no graph window was there to do it.
    frmLogProcess::Unload();
    const QString unitCell = grdFile.TextMatrix(SheetUnitRow, SheetDateCol);
    if (UnitOfSymbol(unitCell) < 0)
        ShowMsg(UnknownUnitPrompt(unitCell, SheetUnitSymbol(grdFile)), vbExclamation, kMsgTitle);
}

void frmMdiMain::mnuFileSave_Click()
{
    if (grdFile.Rows() <= SheetFirstDataRow) {
        ShowMsg(QStringLiteral("There is no data."), vbInformation, QStringLiteral("Save"));
        return;
    }
    CommonDialog dlg;
    dlg.Flags = CommonDialog::cdlOFNOverwritePrompt | CommonDialog::cdlOFNHideReadOnly;
    dlg.Filter = kBothTypes;
    dlg.FilterIndex = 1;
    dlg.FileName = m_dlgFileName;
    if (!dlg.ShowSave())
        return;
    m_dlgFileName = dlg.FileName;
    RewriteHeaderForSave();

    const QString name = dlg.FileName;
    const QString ext = name.right(4).toUpper();
    bool saved = false;
    if (ext == QLatin1String(".CSV")) {
        saved = WriteDataFile(name, FlexGrid::flexFileCommaText);
    } else if (ext == QLatin1String(".TXT")) {
        PadTabTitles();
        saved = WriteDataFile(name, FlexGrid::flexFileTabText);
    } else if (dlg.FilterIndex == 1) {
        saved = WriteDataFile(name + QStringLiteral(".csv"), FlexGrid::flexFileCommaText);
    } else {
        PadTabTitles();
        saved = WriteDataFile(name + QStringLiteral(".txt"), FlexGrid::flexFileTabText);
    }
    if (!saved)
        return;
    mbChange = false;
    setWindowTitle(kCaption + QStringLiteral(" [") + name + QLatin1Char(']'));
}

void frmMdiMain::mnuFileSaveAs_Click()
{
    CommonDialog dlg;
    dlg.Flags = CommonDialog::cdlOFNHideReadOnly;
    dlg.Filter = kCsvOnly;
    dlg.FilterIndex = 1;
    dlg.FileName = m_dlgFileName;
    if (!dlg.ShowSave())
        return;
    m_dlgFileName = dlg.FileName;
    const QString name = dlg.FileName;
    // The first file is comma-separated text: the one type the dialog offers, and the one
    // File > Open reads under such a name.
    if (!WriteDataFile(name, FlexGrid::flexFileCommaText))
        return;
    QString tabName = name;
    tabName.replace(QStringLiteral(".csv"), QStringLiteral(".txt"));
    // Tab-separated text under a name that Open reads as comma-separated text could not be
    // opened again, and would replace the first file there: that copy is left out.
    if (!readAsCommaText(tabName) && !WriteDataFile(tabName, FlexGrid::flexFileTabText))
        return;
    mbChange = false;
    setWindowTitle(kCaption + QStringLiteral(" [") + name + QLatin1Char(']'));
}

void frmMdiMain::mnuFilePrinterSetup_Click()
{
    CommonDialog dlg;
    dlg.Flags = CommonDialog::cdlPDPrintSetup;
    dlg.ShowPrinter();
}

void frmMdiMain::mnuFilePrint_Click()
{
    CommonDialog dlg;
    dlg.Flags = CommonDialog::cdlPDNoPageNums | CommonDialog::cdlPDUseDevModeCopies |
                CommonDialog::cdlPDHidePrintToFile;
    if (!dlg.ShowPrinter())
        return;
    WaitCursor wait;
    grdFile.PrintGrid();
}

// ---------------------------------------------------------------- saving

void frmMdiMain::RewriteHeaderForSave()
{
    const auto cell = [this](int row, int col) { return grdFile.TextMatrix(row, col); };
    const QDateTime now = QDateTime::currentDateTime();
    switch (mnMode) {
    case dmRealTime:
        grdFile.setTextMatrix(SheetTitleRow, SheetDateCol, QStringLiteral("Real Time Data"));
        grdFile.setTextMatrix(SheetDateRow, SheetNoCol, QStringLiteral("Date/Time"));
        grdFile.setTextMatrix(SheetDateRow, SheetDateCol,
                              now.toString(QStringLiteral("yyyy/MM/dd")));
        grdFile.setTextMatrix(SheetDateRow, SheetTimeCol, now.toString(QStringLiteral("hh:mm:ss")));
        break;
    case dmLogData: {
        const int first = SheetFirstDataRow;
        const int last = grdFile.Rows() - 1;
        grdFile.setTextMatrix(SheetTitleRow, SheetDateCol, QStringLiteral("Logged Data"));
        grdFile.setTextMatrix(SheetDateRow, SheetNoCol, QStringLiteral("Date/Time"));
        grdFile.setTextMatrix(SheetDateRow, SheetDateCol,
                              QStringLiteral("From : %1 %2")
                                  .arg(cell(first, SheetDateCol), cell(first, SheetTimeCol)));
        grdFile.setTextMatrix(SheetDateRow, SheetTimeCol, QString());
        grdFile.setTextMatrix(
            SheetDateRow, kLogEndCol,
            QStringLiteral("To : %1 %2").arg(cell(last, SheetDateCol), cell(last, SheetTimeCol)));
        break;
    }
    default:
        break; // an opened file keeps the header it came with
    }
}

// The titles of a tab-separated file are padded to eight characters.
void frmMdiMain::PadTabTitles()
{
    grdFile.setTextMatrix(SheetTitlesRow, SheetDateCol, QStringLiteral("Date    "));
    grdFile.setTextMatrix(SheetTitlesRow, SheetTimeCol, QStringLiteral("Time    "));
}

/// Writes the store; on failure says why and that the file there was left as it was.
bool frmMdiMain::WriteDataFile(const QString &fileName, int format)
{
    WaitCursor wait;
    const bool existed = QFileInfo::exists(fileName);
    if (grdFile.SaveGrid(fileName, format))
        return true;
    wait.restore();
    QString prompt = grdFile.errorString();
    if (prompt.isEmpty())
        prompt = QStringLiteral("The file could not be written.");
    prompt += existed ? QStringLiteral("\n\nThe data were not saved; \"%1\" is as it was before.")
                            .arg(fileName)
                      : QStringLiteral("\n\nThe data were not saved.");
    ShowMsg(prompt, vbCritical, kMsgTitle);
    return false;
}

// ---------------------------------------------------------------- questions and checks

bool frmMdiMain::ConfirmSave()
{
    m_discardedByConfirm = false;
    if (!mbChange)
        return true;
    switch (ShowMsg(kSaveQuestion, vbYesNoCancel | vbQuestion, kMsgTitle)) {
    case vbYes:
        mnuFileSave_Click();
        return !mbChange;
    case vbNo:
        mbChange = false;
        m_discardedByConfirm = true;
        return true;
    default:
        return false;
    }
}

bool frmMdiMain::CheckFileFormat()
{
    if (grdFile.Rows() < SheetTitlesRow)
        return false;
    const auto title = [this](int col) { return grdFile.TextMatrix(SheetTitlesRow, col); };
    if (title(SheetNoCol) != u"No" || trimBlanks(title(SheetDateCol)) != u"Date" ||
        trimBlanks(title(SheetTimeCol)) != u"Time" || title(SheetSetCol) != u"Set" ||
        title(SheetFirstChannelCol) != u"T1")
        return false;
    // The width of a known model's sheet: its channels after T1, then the unit.
    QStringList rest;
    for (const qint16 model : {mcVK511, mcVK512, mcVK514}) {
        if (grdFile.Cols() == SheetCols(model))
            rest = SheetChannelNames(model).mid(1) << QStringLiteral("Unit");
    }
    if (rest.isEmpty())
        return true; // other widths are not examined further
    for (int i = 0; i < rest.size(); ++i) {
        if (title(SheetFirstChannelCol + 1 + i) != rest[i])
            return false;
    }
    return true;
}

bool frmMdiMain::MDIForm_QueryUnload()
{
    if (mbRun)
        return true; // a run must be stopped first
    if (!mbChange)
        return false;
    switch (ShowMsg(kSaveQuestion, vbYesNoCancel | vbQuestion, kMsgTitle)) {
    case vbYes:
        mnuFileSave_Click();
        return mbChange; // the save did not happen: stay open
    case vbNo:
        mbChange = false;
        return false;
    default:
        return true;
    }
}
