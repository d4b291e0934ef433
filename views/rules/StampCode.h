#pragma once
// A sample's date-and-time text "yyyy/mm/dd hh:mm:ss" packed into one 64-bit number, so a
// view can keep a time stamp per sample in 8 bytes instead of a string of its own. Only the
// exact 19-character form packs; the text comes back character for character.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class SampleStamp;

namespace StampCode
{

/// Set in every packed stamp, so a packed stamp is never 0 and never an index.
constexpr quint64 Flag = quint64(1) << 62;

/// Packs "dddd/dd/dd dd:dd:dd" (any digits); false for any other text.
bool Pack(QStringView text, quint64 &code);
/// Packs a date cell "dddd/dd/dd" and a time cell "dd:dd:dd" as the text date + " " + time.
bool Pack(QByteArrayView date, QByteArrayView time, quint64 &code);
/// Packs a stamp's numbers as their padded text; false for a year past 9999 (or a field past
/// 99), which that text has no room for.
bool Pack(const SampleStamp &stamp, quint64 &code);
bool IsStamp(quint64 code);
/// "yyyy/mm/dd hh:mm:ss" of a packed stamp.
QString Text(quint64 code);
/// Its date part "yyyy/mm/dd" and its time part "hh:mm:ss".
QString Date(quint64 code);
QString Time(quint64 code);

} // namespace StampCode
