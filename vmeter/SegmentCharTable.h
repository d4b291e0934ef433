#pragma once
// Which of a digit's seven segments a character lights. Segments are numbered 0 top,
// 1 upper left, 2 upper right, 3 middle, 4 lower left, 5 lower right, 6 bottom.

#include <QString>

#include <array>

using SegmentFlags = std::array<bool, 7>;

/// One text of the character table and its segments (bit n = segment n).
struct SegmentCharRow {
    const char *Text;
    quint8 Segments;
};

extern const std::array<SegmentCharRow, 40> SegmentCharTable;

/// The segments `text` lights: the whole text is looked up, case-sensitively. A text that
/// is not in the table (a blank, several characters, the empty text) lights none.
SegmentFlags SegmentPattern(const QString &text);
