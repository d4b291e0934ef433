// Data files, whatever bytes they hold: the comma- and tab-separated readers and the file
// loader take them without a crash, a file they refuse leaves the grid as it was, the
// text read in small pieces gives what it gives whole, and a grid read from a file is
// written and read back cell for cell.

#include "platform/FlexGrid.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace
{

const QString &scratchFile()
{
    static const QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("input.csv"));
    return file;
}

// A grid of known contents, to see that a refused file changed nothing.
FlexGrid known()
{
    FlexGrid grid;
    grid.setRows(2);
    grid.setCols(2);
    grid.setTextMatrix(1, 1, QStringLiteral("kept"));
    return grid;
}

bool isKnown(const FlexGrid &grid)
{
    return grid.Rows() == 2 && grid.Cols() == 2 && grid.TextMatrix(1, 1) == QLatin1String("kept") &&
           grid.TextMatrix(0, 0).isEmpty();
}

bool sameCells(const FlexGrid &a, const FlexGrid &b)
{
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        return false;
    for (int r = 0; r < a.Rows(); ++r) {
        for (int c = 0; c < a.Cols(); ++c) {
            if (a.cellUtf8(r, c) != b.cellUtf8(r, c))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const qsizetype piece = size > 0 ? 1 + data[0] % 16 : 1;
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('\t')}) {
        FlexGrid grid = known();
        const bool read = grid.fromText(text, separator);
        if (!read) {
            FUZZ_CHECK(isKnown(grid));
            continue;
        }
        FlexGrid inPieces;
        FUZZ_CHECK(inPieces.fromText(text, separator, piece));
        FUZZ_CHECK(sameCells(grid, inPieces));
        FlexGrid back;
        FUZZ_CHECK(back.fromText(grid.toText(separator), separator));
        FUZZ_CHECK(sameCells(grid, back));
    }
    QFile file(scratchFile());
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(text) == text.size());
    file.close();
    for (const int format : {FlexGrid::flexFileCommaText, FlexGrid::flexFileTabText}) {
        FlexGrid grid = known();
        if (!grid.LoadGrid(scratchFile(), format)) {
            FUZZ_CHECK(isKnown(grid));
            FUZZ_CHECK(!grid.errorString().isEmpty());
        }
    }
    return 0;
}
