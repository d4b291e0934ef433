// Data files, whatever bytes they hold: the comma- and tab-separated readers and the file
// loader take them without a crash, and a file they refuse leaves the grid as it was.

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('\t')}) {
        FlexGrid grid = known();
        if (!grid.fromText(text, separator))
            FUZZ_CHECK(isKnown(grid));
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
