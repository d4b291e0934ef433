/*
 * Gathers one meter reply: collect stores waiting bytes until the last is the end byte, the
 * minimum length is met and nothing more waits, or until the source's time runs out, pausing
 * between bursts.
 */
#include "link/ReplyCollector.h"

#include "link/MeterProtocol.h"

#include <stdexcept>

void ReplyCollector::store(quint8 byte)
{
    if (maBuffer.size() >= BufferSize)
        throw std::length_error("reply longer than the receive buffer");
    maBuffer.append(static_cast<char>(byte));
}

bool ReplyCollector::atEnd() const
{
    return !maBuffer.isEmpty() && static_cast<quint8>(maBuffer.back()) == FrameEnd &&
           maBuffer.size() >= mnMinLength;
}

QByteArray ReplyCollector::collect(ReplySource &source)
{
    maBuffer.clear();
    // One more than BufferSize, so a cut reply that fills the buffer still has room for its zero
    // byte.
    maBuffer.reserve(BufferSize + 1);
    mbEnded = false;
    while (source.timeLeft()) {
        while (source.waiting() > 0 && source.timeLeft()) {
            store(source.readByte());
            if (atEnd() && source.waiting() == 0)
                break;
        }
        // An end byte with a byte close behind it was data: the reply goes on after it.
        if (atEnd() && source.waiting() == 0) {
            mbEnded = true;
            break;
        }
        source.pause(mnMinLength - int(maBuffer.size()));
    }
    if (mbEnded) {
        // The end byte is left out of the count: five bytes ending in it give 4.
        mnCount = int(maBuffer.size()) - 1;
        return maBuffer;
    }
    mnCount = int(maBuffer.size());
    maBuffer.append('\0');
    return maBuffer;
}
