#pragma once
// The data sheet: how the data store (and every data file) lays out its text cells.
// Rows 0-18 are the header and the per-channel statistics, row 19 the column titles, and
// each sample is one row from row 20 on, so the number of samples is Rows - 20.

#include <QDateTime>
#include <QStringList>

class DataSheet;
class FlexGrid;
struct MeterData;

/// Kind of data in the data store (frmMdiMain::mnMode).
enum EnumDataMode : qint16 { dmNone = 0, dmRealTime = 1, dmLogData = 2, dmFileData = 3 };

// Header rows: label in SheetNoCol, value in SheetDateCol.
constexpr int SheetTitleRow = 1;
constexpr int SheetDateRow = 2;
constexpr int SheetModelRow = 3;
constexpr int SheetIntervalRow = 4;
constexpr int SheetUnitRow = 5;
constexpr int SheetThTypeRow = 6;
constexpr int SheetCountRow = 7;
// Statistics rows: label in SheetSetCol, one value per channel column.
constexpr int SheetChannelRow = 10;
constexpr int SheetMaxIndexRow = 11;
constexpr int SheetMaxDataRow = 12;
constexpr int SheetMinIndexRow = 13;
constexpr int SheetMinDataRow = 14;
constexpr int SheetAvgCountRow = 15;
constexpr int SheetAvgDataRow = 16;
constexpr int SheetTitlesRow = 19;
constexpr int SheetFirstDataRow = 20;

constexpr int SheetNoCol = 1;
constexpr int SheetDateCol = 2;
constexpr int SheetTimeCol = 3;
constexpr int SheetSetCol = 4;
constexpr int SheetFirstChannelCol = 5;

/// Number of columns of a sheet for a model (ModelCode): 7, 9, or 12 (also unknown).
int SheetCols(qint16 model);
/// How many inputs a sheet of this many columns holds (1, 2 or 4, from 7, 9 or 12 columns;
/// 0 for fewer): they stand from SheetFirstChannelCol, their differences after them.
int SheetInputs(int cols);
/// Channel names of a model, in column order from SheetFirstChannelCol; none when unknown.
QStringList SheetChannelNames(qint16 model);

/// Empties the grid and lays out a fresh sheet for RawData.Model, titled for dataMode (an
/// EnumDataMode) and dated now.
void InitDataGrid(DataSheet &grid, qint16 dataMode, const QDateTime &now);
/// Appends the sample ConvData as one row laid out for RawData.Model, then folds it into
/// the statistics. Its values are in the unit setting gUnit, or in unit (a UnitCode); the
/// row's unit cell names it. The meter's readings the sample was made from, when given, are
/// kept with the row, so that a change of unit can take the row again from them.
void AddDataRow(DataSheet &grid);
void AddDataRow(DataSheet &grid, int unit, const MeterData *reading = nullptr);
/// A data row's date-and-time text from its date and time cells, as AddDataRow took it: a
/// stamp it could not read stands whole in both cells and is that text once; else the date,
/// a blank and the time.
QString RowStampText(QStringView date, QStringView time);
/// Folds the last row into the sample count and the statistics rows: maximum, minimum and
/// count by their rules, and the average as the mean of every number the column holds.
void UpdateStatistics(DataSheet &grid);

/// The UnitCode the sheet's values are in: the unit its unit cell (5,2) names (UnitOfSymbol),
/// else the unit setting as it was when the sheet was laid out or loaded.
int SheetUnit(const DataSheet &grid);
/// The symbol of SheetUnit, as every view, the information bar and the statistics window
/// label the sheet's values; the cell itself keeps what the file holds.
QString SheetUnitSymbol(const DataSheet &grid);

/// Brings the whole sheet into one unit (a UnitCode), as a recording in that unit would
/// have it: every data row that keeps its meter readings is made again from them as a
/// recording in the unit makes a row (values, marks, differences, unit cell); then the
/// header's unit is rewritten and the statistics rows are folded again from every data row.
/// Any number of changes thus returns the very rows first taken. Sets the over-range limits
/// of the sheet's thermocouple type in that unit. Returns the number of rows whose unit
/// changed; a unit outside the three changes nothing. (Every row of a recording keeps its
/// readings; a row without them is left as it is.)
int ConvertSheetUnit(DataSheet &grid, int unit);
