#pragma once
// Collecting one reply of the meter from the bytes as they arrive. No reply carries a
// length, so a reply ends at an end byte that nothing follows yet, or when its time runs
// out. The source of the bytes and the clock are given, so the same collection serves the
// serial line and the tests that feed it bytes by hand.

#include <QByteArray>
#include <QtGlobal>

/// Where the bytes of a reply come from, and the time its collection may take.
class ReplySource
{
  public:
    virtual ~ReplySource() = default;
    /// Bytes received and not read yet.
    virtual int waiting() = 0;
    /// The next waiting byte.
    virtual quint8 readByte() = 0;
    /// The reply's time has not run out.
    virtual bool timeLeft() = 0;
    /// Waits a little for more bytes; bytesToEnd is how many more must come at least
    /// before the reply may end (1 or less: the next byte may end it).
    virtual void pause(int bytesToEnd) = 0;
};

class ReplyCollector
{
  public:
    /// The receive buffer: a reply of more bytes is an error.
    static constexpr int BufferSize = 129;

    /// minLength: an end byte ends the reply only once the reply holds at least this many
    /// bytes, end byte included. A stored log record holds whole bytes, so an end byte's
    /// value can stand inside it; only its last byte may end it.
    explicit ReplyCollector(int minLength = 0) : mnMinLength(minLength) {}

    /// Collects one reply. A reply that ended at its end byte is exactly the bytes
    /// received; one cut by the time limit is the bytes received and one zero byte; with
    /// nothing received it is the single byte 0. Every byte is kept in the order it came;
    /// none is stored over another. Throws std::length_error past BufferSize bytes.
    QByteArray collect(ReplySource &source);

    /// Bytes of the last reply before its end byte (all of them when it was cut): 0 means
    /// nothing but an end byte, or nothing at all, came.
    int count() const { return mnCount; }
    /// The last reply ended at its end byte (rather than by the time limit).
    bool ended() const { return mbEnded; }

  private:
    void store(quint8 byte);
    bool atEnd() const;

    int mnMinLength;
    QByteArray maBuffer;
    int mnCount = 0;
    bool mbEnded = false;
};
