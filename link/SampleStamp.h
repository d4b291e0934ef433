#pragma once
// A sample's time stamp read from its date-and-time text "y/m/d h:m:s": two-digit fields as
// live samples come ("2026/01/02 03:04:05") or unpadded ones as log records give them
// ("2012/3/5 7:8:9"). The data store writes its date and time cells with it and the tables
// show their rows with it, so both read a stamp alike.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class SampleStamp
{
  public:
    /// The largest number a field takes; a longer run of digits is no stamp.
    static constexpr int MaxField = 99999;

    enum Field { Year, Month, Day, Hour, Minute, Second, FieldCount };

    /// Reads the six numbers of "y/m/d h:m:s": runs of ASCII digits of at most MaxField,
    /// one or more blanks between date and time, blanks around the whole. False for any
    /// other text, and the numbers are then all 0. They need not make a real date and time
    /// (IsReal).
    bool Read(QStringView text);
    /// Reads a data store row's date cell "yyyy/mm/dd" and time cell "hh:mm:ss" (UTF-8),
    /// the padded form only: false for any other cells, which the caller reads as text.
    bool ReadCells(QByteArrayView date, QByteArrayView time);

    /// The number read into a field; 0 before a reading and after a failed one.
    int Number(Field field) const { return m_fields[field]; }
    /// The numbers read make a real date (from year 1) and a time of day.
    bool IsReal() const;

    /// "yyyy/mm/dd"; a year past 9999 takes five digits.
    QString Date() const;
    /// "hh:mm:ss".
    QString Time() const;

    /// The text read as a sample's stamp, its date and time written as above; false, with
    /// date and time untouched, when it is no real date and time.
    static bool Split(QStringView text, QString &date, QString &time);

  private:
    int m_fields[FieldCount] = {};
};
