#pragma once
// The cells of a grid as UTF-8 text, packed so that a million rows of a dozen cells take
// little more than their bytes.
//
// A row is one small immutable blob in a chunked byte arena: its cell count, the byte
// length of each cell (varints), then the cells' bytes. Each row holds one 32-bit
// reference: chunk and offset of its blob, or a mark for a row of only empty cells (no
// blob), or the slot of a "loose" row. A row written cell by cell (the header and
// statistics rows with every sample, a new sample row) is loose: it keeps its cells in a
// buffer of its own, so rewriting it leaves no dead blobs behind. A loose row is packed
// when a row is appended after it, or when too many rows are loose and it was written
// least recently. Rewriting a packed row makes it loose and its old blob dead; once the
// dead bytes pass half of the arena, the live blobs are moved together.
//
// Chunks are at most 4 MB and a blob never spans two, so growing the store never copies
// it. A row too large for a chunk (or one written once the arena is full) simply stays
// loose.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

class PackedRows
{
  public:
    int rows() const { return int(m_refs.size()); }
    /// Rows added at the end are empty; rows past the new end are dropped.
    void resize(int rows);
    /// Every cell becomes empty; the number of rows stays.
    void clear();
    /// Room for this many rows without a move of the references.
    void reserve(int rows);
    /// Every cell at column cols and beyond becomes empty.
    void truncateCols(int cols);

    /// The cell's bytes; valid until the rows next change. Out of range reads as empty.
    QByteArrayView cell(int row, int col) const;
    /// Views of cells 0 .. count - 1 of a row (empty past the row's end); returns count.
    int rowCells(int row, QByteArrayView *cells, int count) const;
    /// Writes a cell; text must not be a view into these rows.
    void setCell(int row, int col, QByteArrayView text);
    /// Appends a row of count cells: cell c is bytes[ends[c - 1], ends[c]) (from 0 for c 0).
    void appendRow(const char *bytes, const quint32 *ends, int count);

    /// Bytes of cell text held, headers of packed rows included, for sizing an output.
    qint64 textBytes() const;
    /// Memory the rows hold: arena chunks, references and loose rows.
    qint64 heldBytes() const;
    int looseRows() const { return m_looseCount; }

    /// Largest blob that can be packed: a chunk's size. Rows longer than this stay loose.
    static constexpr qsizetype kChunkBytes = qsizetype(1) << 22;
    /// Rows that may be loose before the least recently written is packed.
    static constexpr int kMaxLoose = 64;

  private:
    static constexpr int kOffsetBits = 22; // a chunk's offset; the chunk index above it
    static constexpr quint32 kOffsetMask = (quint32(1) << kOffsetBits) - 1;
    static_assert(kChunkBytes - 1 <= kOffsetMask, "an offset in a chunk fits its bits");
    static constexpr quint32 kLooseChunk = ~quint32(0) >> kOffsetBits; // no arena chunk
    static constexpr quint32 kEmptyRow = ~quint32(0);
    static constexpr int kMaxChunks = int(kLooseChunk);
    static constexpr qsizetype kFirstChunkBytes = qsizetype(64) << 10;

    /// A chunk of the arena; a copy of it (a copy of the grid) copies its bytes.
    class Chunk
    {
      public:
        explicit Chunk(qsizetype capacity);
        Chunk(const Chunk &other);
        Chunk &operator=(const Chunk &other);
        Chunk(Chunk &&other) noexcept;
        Chunk &operator=(Chunk &&other) noexcept;
        ~Chunk();

        uchar *bytes() { return m_bytes; }
        const uchar *bytes() const { return m_bytes; }
        qsizetype capacity() const { return m_capacity; }
        qsizetype used = 0;

      private:
        uchar *m_bytes = nullptr;
        qsizetype m_capacity = 0;
    };
    struct Loose {
        QByteArray text;           // all cells, one after the other
        std::vector<quint32> ends; // end offset of cell c; cells past the last are ""
        int row = -1;              // -1: the slot is free
        quint64 written = 0;       // when last written, to pack the stalest first
        bool tooLarge = false;     // would not pack; not tried again until written
    };

    static bool isLoose(quint32 ref)
    {
        return ref != kEmptyRow && ref >> kOffsetBits == kLooseChunk;
    }
    static quint32 looseRef(quint32 slot) { return kLooseChunk << kOffsetBits | slot; }
    static quint32 slotOf(quint32 ref) { return ref & kOffsetMask; }
    const uchar *blob(quint32 ref) const;
    static qsizetype blobSize(const uchar *blob);

    bool pack(const char *bytes, const quint32 *ends, int count, quint32 &ref);
    uchar *room(qsizetype size, quint32 &ref);
    quint32 newLoose(int row);
    quint32 unpack(int row);
    bool packLoose(quint32 slot);
    void releaseLoose(quint32 slot);
    void limitLoose(quint32 keep);
    void forget(quint32 ref);
    void compactIfWasteful();
    void compact();

    std::vector<quint32> m_refs;
    std::vector<Chunk> m_chunks;
    std::vector<Loose> m_loose; // by slot
    std::vector<quint32> m_freeSlots;
    int m_looseCount = 0;
    qint64 m_used = 0; // bytes of blobs written into the chunks, dead ones included
    qint64 m_dead = 0; // bytes of blobs no row refers to any more
    quint64 m_writes = 0;
};
