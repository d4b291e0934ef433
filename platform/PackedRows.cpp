/*
 * Stores a grid of byte-string cells row by row: each row is empty, packed as one blob in a
 * chunked arena, or held loose as an editable byte array with cumulative cell ends. A packed blob
 * is a varint cell count, one varint length per cell, then the cells' bytes back to back; a packed
 * ref names its chunk in the high bits and its offset in the low ones. appendRow packs rows as
 * they arrive, while setCell unpacks a row into a loose slot to edit it, and limitLoose packs the
 * least recently written loose rows back once too many are loose. Each blob given up is added to
 * m_dead, and once dead bytes exceed half the arena, compact slides the live blobs forward in
 * place and drops the chunks left unused at the end.
 */
#include "platform/PackedRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace
{

// Bytes putVarint writes for v, seven bits per byte: 127 takes 1 byte, 300 takes 2, and the
// largest quint32 takes 5.
int varintSize(quint32 v)
{
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Writes v low seven bits first, setting the high bit on every byte but the last; 300 becomes 0xAC
// 0x02.
uchar *putVarint(uchar *p, quint32 v)
{
    while (v >= 0x80) {
        *p++ = uchar(v | 0x80);
        v >>= 7;
    }
    *p++ = uchar(v);
    return p;
}

// Reads what putVarint wrote and advances p past it: 0xAC 0x02 gives 44 | 2 << 7 = 300.
inline quint32 getVarint(const uchar *&p)
{
    quint32 v = *p++;
    if (v < 0x80)
        return v;
    v &= 0x7F;
    for (int shift = 7;; shift += 7) {
        const quint32 b = *p++;
        v |= (b & 0x7F) << shift;
        if (b < 0x80)
            return v;
    }
}

// A byte below 0x80 ends a varint, so counting such bytes skips n varints without decoding them.
inline void skipVarints(const uchar *&p, quint32 n)
{
    while (n > 0) {
        if (*p++ < 0x80)
            --n;
    }
}

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// A full chunk is aligned to the system's 2 MB pages and asks for them: a million-row file
// fills 70 MB of chunks, and taking that memory a 4 KB page fault at a time costs more
// than reading the file.
uchar *allocateChunk(qsizetype capacity)
{
    const auto size = std::size_t(capacity);
    // aligned_alloc needs a size that is a multiple of the alignment, which only sizes that are
    // whole 2 MB multiples meet; the rest take plain malloc.
    const bool large = size % kLargePage == 0;
    void *const p = large ? std::aligned_alloc(kLargePage, size) : std::malloc(size);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (large)
        madvise(p, size, MADV_HUGEPAGE); // only a hint: without it the pages are small
#endif
    return static_cast<uchar *>(p);
}

} // namespace

PackedRows::Chunk::Chunk(qsizetype capacity)
    : m_bytes(allocateChunk(capacity)), m_capacity(capacity)
{
}

// Copies only the bytes in use, but reserves the whole capacity so the copy can take further
// blobs.
PackedRows::Chunk::Chunk(const Chunk &other)
    : used(other.used), m_bytes(allocateChunk(other.m_capacity)), m_capacity(other.m_capacity)
{
    Q_ASSERT(used <= m_capacity);
    std::memcpy(m_bytes, other.m_bytes, std::size_t(used));
}

PackedRows::Chunk &PackedRows::Chunk::operator=(const Chunk &other)
{
    if (this != &other)
        *this = Chunk(other);
    return *this;
}

PackedRows::Chunk::Chunk(Chunk &&other) noexcept
    : used(std::exchange(other.used, 0)), m_bytes(std::exchange(other.m_bytes, nullptr)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

// Swapping hands this chunk's old buffer to other, whose destructor frees it.
PackedRows::Chunk &PackedRows::Chunk::operator=(Chunk &&other) noexcept
{
    std::swap(used, other.used);
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

PackedRows::Chunk::~Chunk()
{
    std::free(m_bytes);
}

// ---------------------------------------------------------------- reading

const uchar *PackedRows::blob(quint32 ref) const
{
    // The high bits pick the chunk and the low kOffsetMask bits the offset, the layout room builds
    // refs in.
    return m_chunks[ref >> kOffsetBits].bytes() + (ref & kOffsetMask);
}

// Header plus cell text: cells "ab", "", "xyz" give a 4-byte header (3, 2, 0, 3) and 5 text bytes,
// 9 in all.
qsizetype PackedRows::blobSize(const uchar *blob)
{
    const uchar *p = blob;
    const quint32 n = getVarint(p);
    qsizetype text = 0;
    for (quint32 c = 0; c < n; ++c)
        text += getVarint(p);
    return (p - blob) + text;
}

QByteArrayView PackedRows::cell(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0)
        return {};
    const quint32 ref = m_refs[std::size_t(row)];
    if (ref == kEmptyRow)
        return {};
    if (isLoose(ref)) {
        const Loose &l = m_loose[slotOf(ref)];
        const auto c = std::size_t(col);
        if (c >= l.ends.size())
            return {};
        const quint32 start = c == 0 ? 0 : l.ends[c - 1];
        return QByteArrayView(l.text.constData() + start, l.ends[c] - start);
    }
    const uchar *p = blob(ref);
    const quint32 n = getVarint(p);
    if (quint32(col) >= n)
        return {};
    // The cell's text starts after the lengths of every cell before it; for col 2 of "ab", "",
    // "xyz" the offset is 2 and the length 3.
    quint32 offset = 0;
    for (int c = 0; c < col; ++c)
        offset += getVarint(p);
    const quint32 length = getVarint(p);
    // The text begins only after all n lengths, so the lengths after col are skipped too.
    skipVarints(p, n - quint32(col) - 1);
    return QByteArrayView(reinterpret_cast<const char *>(p) + offset, length);
}

int PackedRows::rowCells(int row, QByteArrayView *cells, int count) const
{
    if (count <= 0)
        return 0;
    // Every entry past the row's cells, or of an empty or out-of-range row, reads as empty, and
    // count is returned in every case.
    std::fill(cells, cells + count, QByteArrayView());
    if (row < 0 || row >= rows())
        return count;
    const quint32 ref = m_refs[std::size_t(row)];
    if (ref == kEmptyRow)
        return count;
    if (isLoose(ref)) {
        const Loose &l = m_loose[slotOf(ref)];
        const std::size_t n = std::min(l.ends.size(), std::size_t(count));
        quint32 start = 0;
        for (std::size_t c = 0; c < n; ++c) {
            cells[c] = QByteArrayView(l.text.constData() + start, l.ends[c] - start);
            start = l.ends[c];
        }
        return count;
    }
    const uchar *p = blob(ref);
    const quint32 n = getVarint(p);
    // Lengths are read from the header while text walks the cell bytes, so each cell's start is
    // its predecessor's end.
    const uchar *lengths = p;
    skipVarints(p, n);
    const char *text = reinterpret_cast<const char *>(p);
    const quint32 shown = std::min(n, quint32(count));
    for (quint32 c = 0; c < shown; ++c) {
        const quint32 length = getVarint(lengths);
        cells[c] = QByteArrayView(text, length);
        text += length;
    }
    return count;
}

qint64 PackedRows::textBytes() const
{
    // Live arena bytes, blob headers included, plus the text of every loose row.
    qint64 bytes = m_used - m_dead;
    for (const Loose &l : m_loose)
        bytes += l.text.size();
    return bytes;
}

qint64 PackedRows::heldBytes() const
{
    // Counts capacities rather than sizes, so reserved but unused room is included.
    qint64 bytes = qint64(m_refs.capacity() * sizeof(quint32)) +
                   qint64(m_chunks.capacity() * sizeof(Chunk)) +
                   qint64(m_loose.capacity() * sizeof(Loose)) +
                   qint64(m_freeSlots.capacity() * sizeof(quint32));
    for (const Chunk &c : m_chunks)
        bytes += c.capacity();
    for (const Loose &l : m_loose)
        bytes += l.text.capacity() + qint64(l.ends.capacity() * sizeof(quint32));
    return bytes;
}

// ---------------------------------------------------------------- writing

bool PackedRows::pack(const char *bytes, const quint32 *ends, int count, quint32 &ref)
{
    // ends holds cumulative cell ends, so a cell's length is the difference from the end before
    // it.
    const auto length = [ends](int c) { return ends[c] - (c == 0 ? 0 : ends[c - 1]); };
    // Empty cells at the end read as "" anyway.
    while (count > 0 && length(count - 1) == 0)
        --count;
    if (count == 0) {
        ref = kEmptyRow;
        return true;
    }
    // The last kept end is the total text, as the first cell starts at 0.
    const quint32 text = ends[count - 1];
    qsizetype size = varintSize(quint32(count)) + qsizetype(text);
    for (int c = 0; c < count; ++c)
        size += varintSize(length(c));
    // A row too big for one chunk can never be packed; the caller keeps it loose.
    if (size > kChunkBytes)
        return false;
    uchar *p = room(size, ref);
    if (!p)
        return false;
    p = putVarint(p, quint32(count));
    for (int c = 0; c < count; ++c)
        p = putVarint(p, length(c));
    std::memcpy(p, bytes, text);
    return true;
}

uchar *PackedRows::room(qsizetype size, quint32 &ref)
{
    Q_ASSERT(size <= kChunkBytes);
    // A new chunk is started when the last one lacks room; its unused tail stays out of m_used and
    // is never filled.
    if (m_chunks.empty() || m_chunks.back().capacity() - m_chunks.back().used < size) {
        if (int(m_chunks.size()) >= kMaxChunks)
            return nullptr;
        // Small grids (a table window's) stay small; a big one grows by 4 MB at a time.
        const qsizetype last = m_chunks.empty() ? 0 : m_chunks.back().capacity();
        // Capacity doubles the last chunk's within kFirstChunkBytes and kChunkBytes, but always
        // holds the blob: the first chunk gets kFirstChunkBytes.
        m_chunks.emplace_back(std::max(size, std::clamp(2 * last, kFirstChunkBytes, kChunkBytes)));
    }
    Chunk &chunk = m_chunks.back();
    Q_ASSERT(chunk.used + size <= chunk.capacity());
    // The ref is taken before used advances, so it points at the start of the blob about to be
    // written.
    ref = quint32(m_chunks.size() - 1) << kOffsetBits | quint32(chunk.used);
    uchar *const p = chunk.bytes() + chunk.used;
    chunk.used += size;
    m_used += size;
    return p;
}

quint32 PackedRows::newLoose(int row)
{
    quint32 slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        // Only rows that cannot be packed pile up here, millions of rows of 4 MB each.
        if (m_loose.size() >= std::size_t(kOffsetMask))
            qFatal("The data store has no room for another row.");
        slot = quint32(m_loose.size());
        m_loose.emplace_back();
    }
    Loose &l = m_loose[slot];
    // A reused slot may hold an earlier row's data, so it starts afresh.
    l = Loose();
    l.row = row;
    l.written = ++m_writes;
    ++m_looseCount;
    m_refs[std::size_t(row)] = looseRef(slot);
    return slot;
}

quint32 PackedRows::unpack(int row)
{
    const uchar *const b = blob(m_refs[std::size_t(row)]);
    const uchar *p = b;
    const quint32 n = getVarint(p);
    const uchar *lengths = p;
    skipVarints(p, n);
    const char *const text = reinterpret_cast<const char *>(p);
    // Lengths are turned into cumulative ends, the form setCell edits.
    std::vector<quint32> ends(n);
    quint32 end = 0;
    for (quint32 c = 0; c < n; ++c) {
        end += getVarint(lengths);
        ends[c] = end;
    }
    // The blob's header and text become dead once the row is loose.
    m_dead += (p - b) + end;
    const quint32 slot = newLoose(row);
    Loose &l = m_loose[slot];
    l.text = QByteArray(text, end);
    l.ends = std::move(ends);
    return slot;
}

bool PackedRows::packLoose(quint32 slot)
{
    Loose &l = m_loose[slot];
    quint32 ref;
    // A failed pack is marked so that limitLoose stops picking this row until a later setCell
    // clears the mark.
    if (!pack(l.text.constData(), l.ends.data(), int(l.ends.size()), ref)) {
        l.tooLarge = true;
        return false;
    }
    m_refs[std::size_t(l.row)] = ref;
    releaseLoose(slot);
    return true;
}

void PackedRows::releaseLoose(quint32 slot)
{
    // Resetting frees the text and ends at once; the slot index is reused by the next newLoose.
    m_loose[slot] = Loose();
    m_freeSlots.push_back(slot);
    --m_looseCount;
}

void PackedRows::limitLoose(quint32 keep)
{
    while (m_looseCount > kMaxLoose) {
        // Picks the loose row with the oldest write stamp, skipping the row just written and rows
        // that failed to pack; keep means none was found.
        quint32 stalest = keep;
        for (quint32 s = 0; s < quint32(m_loose.size()); ++s) {
            const Loose &l = m_loose[s];
            if (s != keep && l.row >= 0 && !l.tooLarge &&
                (stalest == keep || l.written < m_loose[stalest].written))
                stalest = s;
        }
        if (stalest == keep)
            return; // the others are too large to pack
        packLoose(stalest);
    }
}

void PackedRows::forget(quint32 ref)
{
    if (ref == kEmptyRow)
        return;
    if (isLoose(ref))
        releaseLoose(slotOf(ref));
    else
        m_dead += blobSize(blob(ref));
}

void PackedRows::setCell(int row, int col, QByteArrayView text)
{
    if (row < 0 || row >= rows() || col < 0)
        return;
    const quint32 ref = m_refs[std::size_t(row)];
    quint32 slot;
    bool madeLoose = true;
    // An empty cell in an empty row already reads as empty, so nothing is stored.
    if (ref == kEmptyRow) {
        if (text.isEmpty())
            return;
        slot = newLoose(row);
    } else if (!isLoose(ref)) {
        // Writing what a packed cell holds already costs nothing.
        if (cell(row, col) == text)
            return;
        slot = unpack(row);
    } else {
        slot = slotOf(ref);
        madeLoose = false;
    }
    Loose &l = m_loose[slot];
    const auto c = std::size_t(col);
    if (c >= l.ends.size()) {
        if (text.isEmpty())
            return;
        // New columns start as empty cells ending where the text ends.
        l.ends.resize(c + 1, quint32(l.text.size()));
    }
    const quint32 start = c == 0 ? 0 : l.ends[c - 1];
    const quint32 oldLength = l.ends[c] - start;
    l.text.replace(start, oldLength, text);
    const qint64 delta = qint64(text.size()) - qint64(oldLength);
    // Every later end shifts by the change in length: with ends 2, 2, 5 ("ab", "", "xyz"), writing
    // "q" to column 1 gives "abqxyz" and ends 2, 3, 6.
    for (std::size_t i = c; i < l.ends.size(); ++i)
        l.ends[i] = quint32(qint64(l.ends[i]) + delta);
    l.written = ++m_writes;
    l.tooLarge = false;
    // A row whose cells are all empty goes back to the empty ref, leaving no slot behind.
    if (l.text.isEmpty()) {
        releaseLoose(slot);
        m_refs[std::size_t(row)] = kEmptyRow;
    } else if (madeLoose) {
        // Only a row that just became loose adds to the loose count, so only then may others need
        // packing.
        limitLoose(slot);
    }
    compactIfWasteful();
}

void PackedRows::appendRow(const char *bytes, const quint32 *ends, int count)
{
    // The row before was written cell by cell and is complete now.
    if (!m_refs.empty() && isLoose(m_refs.back()))
        packLoose(slotOf(m_refs.back()));
    // Grows by half plus 16 rather than leaving it to push_back.
    if (m_refs.size() == m_refs.capacity())
        m_refs.reserve(m_refs.capacity() * 3 / 2 + 16);
    m_refs.push_back(kEmptyRow);
    quint32 ref;
    if (pack(bytes, ends, count, ref)) {
        m_refs.back() = ref;
        return;
    }
    // The row could not be packed, so it stays loose and marked, which keeps limitLoose from
    // trying to pack it again.
    const quint32 slot = newLoose(rows() - 1);
    Loose &l = m_loose[slot];
    l.text = QByteArray(bytes, ends[count - 1]);
    l.ends.assign(ends, ends + count);
    l.tooLarge = true;
    limitLoose(slot);
}

void PackedRows::resize(int rows)
{
    rows = std::max(rows, 0);
    const auto n = std::size_t(rows);
    if (n >= m_refs.size()) {
        if (n > m_refs.capacity())
            m_refs.reserve(std::max(n, m_refs.capacity() * 3 / 2 + 16));
        m_refs.resize(n, kEmptyRow);
        return;
    }
    // Dropped rows give up their blob bytes or loose slots before the refs go.
    for (std::size_t r = n; r < m_refs.size(); ++r)
        forget(m_refs[r]);
    m_refs.resize(n);
    // Releases the refs' memory only when capacity exceeds twice the rows plus 1024.
    if (m_refs.capacity() > 2 * n + 1024)
        m_refs.shrink_to_fit();
    // With no rows left every chunk and slot is freed outright rather than compacted.
    if (n == 0)
        clear();
    else
        compactIfWasteful();
}

void PackedRows::reserve(int rows)
{
    if (rows > 0)
        m_refs.reserve(std::size_t(rows));
}

void PackedRows::clear()
{
    // The row count stays; every row reads as empty.
    std::fill(m_refs.begin(), m_refs.end(), kEmptyRow);
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_loose.clear();
    m_loose.shrink_to_fit();
    m_freeSlots.clear();
    m_looseCount = 0;
    m_used = 0;
    m_dead = 0;
}

void PackedRows::truncateCols(int cols)
{
    // Keeping no columns empties every row.
    if (cols <= 0) {
        clear();
        return;
    }
    const auto keepCols = quint32(cols);
    std::vector<quint32> lengths;
    for (std::size_t r = 0; r < m_refs.size(); ++r) {
        const quint32 ref = m_refs[r];
        if (ref == kEmptyRow)
            continue;
        if (isLoose(ref)) {
            Loose &l = m_loose[slotOf(ref)];
            if (l.ends.size() <= keepCols)
                continue;
            // keepCols is at least 1 here, so ends is not empty and its last entry is the kept
            // text length.
            l.ends.resize(keepCols);
            l.text.truncate(l.ends.back());
            if (l.text.isEmpty()) {
                releaseLoose(slotOf(ref));
                m_refs[r] = kEmptyRow;
            }
            continue;
        }
        // A blob only shrinks, so it is rewritten where it stands.
        const uchar *p = blob(ref);
        const uchar *const start = p;
        const quint32 n = getVarint(p);
        if (n <= keepCols)
            continue;
        lengths.resize(n);
        quint32 text = 0;
        for (quint32 c = 0; c < n; ++c) {
            lengths[c] = getVarint(p);
            text += lengths[c];
        }
        const qsizetype header = p - start;
        quint32 keep = keepCols;
        // Trailing empty cells are dropped, as pack does: lengths 2, 0, 3 cut to 2 columns keep
        // only the first cell.
        while (keep > 0 && lengths[keep - 1] == 0)
            --keep;
        quint32 kept = 0;
        for (quint32 c = 0; c < keep; ++c)
            kept += lengths[c];
        if (keep == 0) {
            m_dead += header + text;
            m_refs[r] = kEmptyRow;
            continue;
        }
        // The new header has no more varints than the old, each no longer, and the kept text is a
        // prefix, so the rewrite fits in the old blob's place.
        uchar *const w = m_chunks[ref >> kOffsetBits].bytes() + (ref & kOffsetMask);
        uchar *q = putVarint(w, keep);
        for (quint32 c = 0; c < keep; ++c)
            q = putVarint(q, lengths[c]);
        Q_ASSERT((q - w) + qsizetype(kept) <= header + qsizetype(text));
        std::memmove(q, w + header, kept);
        // The bytes between the shorter blob and its old end become dead; for the example above, 9
        // old bytes less 4 new adds 5.
        m_dead += header + text - ((q - w) + kept);
    }
    compactIfWasteful();
}

void PackedRows::compactIfWasteful()
{
    // Compacts when dead bytes pass half the arena: 51 dead of 100 used does, 50 does not.
    if (m_dead > 0 && 2 * m_dead > m_used)
        compact();
}

// The live blobs move to the front of the arena, in arena order: each right after the blob
// moved before it when the rest of that chunk holds it, else to the start of the first later
// chunk that does (chunks differ in size; what a large blob passes over stays empty until the
// next compaction). That place is never past the blob itself: the end of the blob moved
// before is at or before this one's start, and the blob's own chunk holds it, so the search
// for a chunk ends there at the latest. So every move writes within one chunk, over dead
// bytes, blobs already moved or the blob itself, never over a blob not yet moved, and needs
// no second arena.
void PackedRows::compact()
{
    std::vector<std::pair<quint32, int>> order;
    for (std::size_t r = 0; r < m_refs.size(); ++r) {
        const quint32 ref = m_refs[r];
        if (ref != kEmptyRow && !isLoose(ref))
            order.emplace_back(ref, int(r));
    }
    // With the chunk index in the high bits, sorting refs sorts blobs by their place in the arena.
    std::sort(order.begin(), order.end());
    if (order.empty()) {
        m_chunks.clear();
        m_used = 0;
        m_dead = 0;
        return;
    }
    std::size_t d = 0;
    qsizetype at = 0;
    for (const auto &[ref, row] : order) {
        const std::size_t s = ref >> kOffsetBits;
        const qsizetype offset = ref & kOffsetMask;
        uchar *const src = m_chunks[s].bytes() + offset;
        const qsizetype size = blobSize(src);
        Q_ASSERT(offset + size <= m_chunks[s].used);
        // A chunk passed over keeps only what was moved into it as used.
        while (at + size > m_chunks[d].capacity()) {
            Q_ASSERT(d < s);
            m_chunks[d].used = at;
            ++d;
            at = 0;
        }
        Q_ASSERT(at + size <= m_chunks[d].capacity());
        Q_ASSERT(d < s || (d == s && at <= offset));
        uchar *const dst = m_chunks[d].bytes() + at;
        if (dst != src)
            std::memmove(dst, src, std::size_t(size));
        m_refs[std::size_t(row)] = quint32(d) << kOffsetBits | quint32(at);
        at += size;
    }
    m_chunks[d].used = at;
    // Chunks past the last one written to held only blobs that have moved, and loose rows live
    // outside the arena.
    m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(d) + 1, m_chunks.end());
    // Recomputed from the chunks, as the space left at the end of skipped chunks is no longer
    // counted.
    m_used = 0;
    for (const Chunk &chunk : m_chunks)
        m_used += chunk.used;
    m_dead = 0;
}
