// Fuzz target: reply collection from bytes that arrive in pieces at any moment.
//
// Input: byte 0 picks the reply kind (even: any reply, odd: a stored record, which only its
// 19th byte may end); then pieces, each a header byte (low four bits: how many more looks
// at the input before the piece is there; high four bits: length - 1) and its bytes. The
// reply window closes after 120 pauses, as the 240 ms window of 2 ms pauses.
//
// Checked on every input: the reply is the bytes received, in their order, none stored
// over another; a reply that ended is closed by an end byte and long enough for its kind;
// a cut one ends in one zero byte; only more than 129 bytes raise the overflow; and a whole
// record that arrived in time, with nothing after it, is taken exactly.

#include "link/MeterProtocol.h"
#include "link/ReplyCollector.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <stdexcept>

namespace
{

constexpr int kPausesAllowed = 120;

struct Piece {
    int atLook;
    QByteArray bytes;
};

class FuzzSource : public ReplySource
{
  public:
    explicit FuzzSource(const QList<Piece> &pieces) : m_pieces(pieces) {}
    int waiting() override
    {
        ++m_looks;
        while (m_next < m_pieces.size() && m_pieces[m_next].atLook <= m_looks)
            m_line += m_pieces[m_next++].bytes;
        return int(m_line.size() - m_read);
    }
    quint8 readByte() override
    {
        FUZZ_CHECK(m_read < m_line.size()); // never a read with nothing waiting
        return quint8(m_line.at(m_read++));
    }
    bool timeLeft() override { return m_pauses < kPausesAllowed; }
    void pause(int) override { ++m_pauses; }
    /// Every byte that has arrived, in order.
    const QByteArray &arrived() const { return m_line; }
    int bytesRead() const { return int(m_read); }

  private:
    QList<Piece> m_pieces;
    QByteArray m_line;
    qsizetype m_read = 0;
    qsizetype m_next = 0;
    int m_looks = 0;
    int m_pauses = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int minLength = (data[0] & 1) ? LogRecordReplyLength : 0;
    QList<Piece> pieces;
    QByteArray stream;
    int look = 0;
    for (size_t i = 1; i < size;) {
        const uint8_t header = data[i++];
        look += header & 0x0F;
        const size_t length = std::min<size_t>((header >> 4) + 1, size - i);
        const QByteArray bytes(reinterpret_cast<const char *>(data + i), qsizetype(length));
        i += length;
        pieces.append({look, bytes});
        stream += bytes;
    }

    FuzzSource source(pieces);
    ReplyCollector collector(minLength);
    QByteArray reply;
    try {
        reply = collector.collect(source);
    } catch (const std::length_error &) {
        FUZZ_CHECK(source.bytesRead() > ReplyCollector::BufferSize);
        return 0;
    }
    const int count = collector.count();
    FUZZ_CHECK(count >= 0 && count <= ReplyCollector::BufferSize);
    FUZZ_CHECK(stream.startsWith(source.arrived()));
    if (collector.ended()) {
        FUZZ_CHECK(reply.size() == count + 1);
        FUZZ_CHECK(reply == stream.left(count + 1));
        FUZZ_CHECK(quint8(reply.back()) == FrameEnd);
        FUZZ_CHECK(reply.size() >= minLength);
    } else {
        FUZZ_CHECK(reply.size() == count + 1);
        FUZZ_CHECK(reply.left(count) == stream.left(count));
        FUZZ_CHECK(reply.back() == '\0');
    }
    // A whole record that was there before the window closed is taken as it is.
    const bool wholeRecord = minLength == LogRecordReplyLength &&
                             stream.size() == LogRecordReplyLength &&
                             quint8(stream.back()) == FrameEnd && look < kPausesAllowed - 20;
    if (wholeRecord)
        FUZZ_CHECK(reply == stream);
    return 0;
}
