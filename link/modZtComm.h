#pragma once
// Shared meter data and the small routines that turn the meter's raw values into what the
// user sees: the display state and sample record filled from replies, unit conversion and
// temperature text, over-range limits and marks, channel differences, running statistics,
// and the names of models, units and thermocouple types.
//
// Temperatures travel as text. A "numeric" text reads as a decimal number ("262.0", "-10")
// that single precision holds (NumberText.h); the marks and the empty text are not numeric.

#include "link/NumberText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

// --- Codes ------------------------------------------------------------------------------

enum ModelCode {
    mcUnknown = 0, ///< no meter identified
    mcVK511 = 1,   ///< one input: T1
    mcVK512 = 2,   ///< two inputs: T1, T2 and T1-T2
    mcVK514 = 3,   ///< four inputs: T1 to T4, T1-T2 and T3-T4
};

enum UnitCode {
    ucCelsius = 0,
    ucKelvin = 1,
    ucFahrenheit = 2, ///< the meter's own unit, no conversion
};

enum ThTypeCode {
    ttK = 0,
    ttJ = 1,
    ttE = 2,
    ttT = 3,
};

// --- Marks: texts that stand in for a value ----------------------------------------------

extern const QString MarkOfl;    ///< "OFL": at or above the upper limit
extern const QString MarkNegOfl; ///< " -OFL" (leading blank): at or below the lower limit
extern const QString MarkOpen;   ///< "OPEN": open thermocouple input

// --- Over-range limits -------------------------------------------------------------------

/// Limits of one thermocouple type in tenths of a degree Fahrenheit.
struct ThRange {
    qint32 Upper;
    qint32 Lower;
};

/// Indexed by ThTypeCode.
extern const std::array<ThRange, 4> ThRangeTable;

/// Limits of the current thermocouple type in the current unit, as FormatTemp writes them.
/// Written only by SetTempRange; empty until its first call.
extern QString sRangeHigh;
extern QString sRangeLow;

// --- Display state ----------------------------------------------------------------------

/// One numeric section of the meter's display.
struct LcdSection {
    bool Minus = false;
    bool Dot = false;
    QString Digits = QStringLiteral("    "); ///< exactly four characters, leftmost first
    QString Text;                            ///< "-" (when Minus) followed by Digits
};

/// The four sections, indexed 1 to 4 as on the meter: 1 the main reading, 2 the second
/// reading, 3 and 4 the small sections. An index outside 1-4 throws std::out_of_range.
struct LcdSectionArray {
    LcdSection &operator[](int k) { return items.at(static_cast<std::size_t>(k - 1)); }
    const LcdSection &operator[](int k) const { return items.at(static_cast<std::size_t>(k - 1)); }
    std::array<LcdSection, 4> items;
};

/// The legends of the meter's display (true = lit) and its four sections. The one instance
/// shares the type's name, so the type is spelled `struct LcdState` where it is needed.
struct LcdState {
    bool Enter = false;
    bool Down = false;
    bool Up = false;
    bool Left = false;
    bool USB = false;
    bool Recall = false;
    bool Memory = false;
    bool Battery = false;
    bool Type = false;
    bool TypeK = false;
    bool TypeJ = false;
    bool TypeE = false;
    bool TypeT = false;
    bool Setup = false;
    bool Offset = false;
    bool Log = false;
    bool Hold = false;
    bool Backlight = false;
    bool Avg = false;
    bool Min = false;
    bool Max = false;
    bool Rel = false;
    bool ThFar = false;
    bool ThKel = false;
    bool ThCel = false;
    bool Sec1T1 = false;
    bool Sec2T = false;
    bool Sec2T2 = false;
    bool Sec2T3 = false;
    bool Sec2T4 = false;
    bool Sec3T1 = false;
    bool Sec3Bar = false;
    bool Sec3T = false;
    bool Sec3T2 = false;
    bool Sec3T3 = false;
    bool Sec3T4 = false;
    bool HM = false;
    bool MS = false;
    bool Sec4Col = false;
    LcdSectionArray Sec;
};

/// The display state that DecodeLCD fills and the virtual meter draws.
extern struct LcdState LcdState;

/// A section value that the display shows as a whole word.
struct LcdWord {
    quint16 Value;
    const char *Word;
};

extern const std::array<LcdWord, 34> LcdWordTable;

// --- Sample record ----------------------------------------------------------------------

/// One sample.
struct MeterData {
    qint16 Model = mcUnknown; ///< ModelCode
    QString ModelText;
    qint16 ThType = ttK; ///< ThTypeCode
    QString DateTime;
    QString T1;
    QString T2;
    QString T3;
    QString T4;
    QString SetTemp; ///< the meter's fifth reading, titled "Set"
};

/// The sample as received (degree-Fahrenheit texts); its Model is the program's current
/// model.
extern MeterData RawData;
/// The sample converted to the display unit for the data store and the views.
extern MeterData ConvData;

// --- Reply decoding ---------------------------------------------------------------------

/// Fills LcdState from a 30-byte display reply; any other length leaves it unchanged.
void DecodeLCD(const QByteArray &reply);

/// The characters of one display section: a word of LcdWordTable or the digit texts.
QString GetLcdText(quint8 d1, quint8 d2, quint8 d3, quint8 d4);

/// Fills RawData's values and time stamp from a 19-byte log record; any other length
/// leaves it unchanged.
void DecodeLogRecord(const QByteArray &record);

/// One stored reading (low byte first) as shortest degree-Fahrenheit text, or "OPEN".
QString WordTempText(quint8 lo, quint8 hi);

/// a × 4096 + b × 256 + c × 16 + d on the whole byte values.
qint32 NibbleToValue(quint8 a, quint8 b, quint8 c, quint8 d);

// --- Measurement routines ---------------------------------------------------------------

float ConvFtoC(float f);
float ConvFtoK(float f);

/// A degree-Fahrenheit text in the unit of gUnit, cut (not rounded) to one decimal and
/// formatted "#0.0". Non-numeric texts (marks, empty) come back unchanged.
QString FormatTemp(const QString &s);
/// The same in a given unit (a UnitCode); a unit outside them keeps the value in ˚F.
QString FormatTemp(const QString &s, int unit);

/// "˚C", "K" or "˚F" for gUnit (the ring is U+02DA); empty for any other unit.
QString UnitSymbol();
/// "˚C", "K" or "˚F" for a UnitCode; empty for any other code.
QString UnitSymbol(int unit);
/// The UnitCode a unit cell names, as people write it: its symbol with the ring (U+02DA),
/// the degree sign (U+00B0) or the masculine ordinal (U+00BA) and the letter in either case,
/// "K", or one of the signs U+2103, U+2109 and U+212A; blanks around it are allowed. -1 for
/// any other text (the empty text, names such as "Celsius", "C" or "k" without a degree sign).
int UnitOfSymbol(const QString &symbol);

/// Name of RawData.Model: "VK511", "VK512", "VK514" or "Unknown".
QString ModelName();
/// True for the three meters the program knows: VK511, VK512 and VK514.
bool IsKnownModel(int model);
/// ModelCode of an exact model name; any other text gives mcVK511.
qint16 ModelIndex(const QString &name);
/// "K", "J", "E" or "T"; empty for any other code.
QString ThTypeName(int index);
/// ThTypeCode of an exact letter; any other text gives ttK.
qint16 ThTypeIndex(const QString &letter);

/// Running mean after the n-th value, formatted "#0.0"; a non-numeric value keeps the
/// previous average.
QString CalcAverage(const QString &prev, const QString &value, qint32 n);
/// The same mean on values already read, before it is formatted "#0.0" (0 when neither is
/// a number within single precision).
double CalcMean(const NumberReading &prev, const NumberReading &value, qint32 n);

/// Whether value is a new maximum (minimum); a mark never is, and any number replaces a
/// non-numeric current value.
bool IsMaxValue(const QString &current, const QString &value);
bool IsMinValue(const QString &current, const QString &value);
/// The same on values already read.
bool IsMaxValue(const NumberReading &current, const NumberReading &value);
bool IsMinValue(const NumberReading &current, const NumberReading &value);

/// a − b with the over-range and open marks; with b empty, a after the over-range test,
/// which takes a number beyond single precision as beyond every limit. A text that is no
/// reading (a damaged cell) gives "OPEN", as an open input does; a difference beyond single
/// precision is over range.
QString DiffTemp(const QString &a, const QString &b);
/// The short way of DiffTemp(cell, "") for the cells nearly every sample holds: true, with
/// its tenths, for a number written as TenthsText writes it (TenthsOfText) strictly inside
/// the limits, which DiffTemp gives back as it stands; false for any other cell, which the
/// caller reads through DiffTemp.
bool TenthsInsideLimits(QByteArrayView cell, qint64 &tenths);
/// The difference channel's value a − b as every view shows and keeps it: DiffTemp written
/// "#0.0" (a mark or another text unchanged). The rows, statistics, charts and files of a
/// difference all hold this one-decimal value.
QString DifferenceText(const QString &a, const QString &b);
/// DifferenceText of two numbers given as tenths, the first inside the limits, as tenths:
/// the short way for a store's rows. False where the difference is no such number.
bool DifferenceTenths(qint64 a, qint64 b, qint64 &tenths);

/// A range limit as the over-range tests read it.
struct RangeLimit {
    bool Numeric = false; ///< the text is numeric: a limit that is not bounds nothing
    float Value = 0.0f;   ///< the number in single precision, as the tests compare it
    double Number = 0.0;  ///< the number as its text reads, where a mark is drawn
};
/// sRangeHigh and sRangeLow as the tests read them, read again only when the texts change:
/// the tests run several times per stored sample.
const RangeLimit &RangeHighLimit();
const RangeLimit &RangeLowLimit();
/// The over-range test of a number read in single precision, DiffTemp's and the table
/// window's alike: MarkOfl at or above the upper limit, else MarkNegOfl at or below the
/// lower one, else nullptr.
const QString *RangeMarkOf(float value);
/// A sample as a recording in unit (a UnitCode) stores it, from the meter's readings in raw:
/// model, model text, date and time and thermocouple type copied; each value converted from
/// degrees Fahrenheit and cut to a tenth (FormatTemp), then marked when at or beyond a limit
/// (DiffTemp with an empty second value). Sets the limits of raw.ThType in that unit.
MeterData ConvertSample(const MeterData &raw, int unit);

/// Sets sRangeHigh and sRangeLow to the limits of a thermocouple type in the current unit.
void SetTempRange(qint16 index);
/// The same in a given unit (a UnitCode), such as the unit of the data a view shows.
void SetTempRange(qint16 index, int unit);
