/*
 * Builds request frames and decodes reply bytes of the meter's serial protocol. Every decoder
 * reads through ReplyByte, so a reply shorter than a decoder expects throws std::out_of_range
 * instead of being read past its end. Values in replies are sent as one hexadecimal digit per
 * byte.
 */
#include "link/MeterProtocol.h"

#include <stdexcept>

quint8 ReplyByte(const QByteArray &reply, int i)
{
    if (i < 0 || i >= reply.size())
        throw std::out_of_range("reply byte out of range");
    return static_cast<quint8>(reply.at(i));
}

qint32 JoinNibbles(const QByteArray &data, int pos)
{
    // Bytes 01 02 03 04 give 4096 + 512 + 48 + 4 = 4660, that is 0x1234.
    return ReplyByte(data, pos) * 4096 + ReplyByte(data, pos + 1) * 256 +
           ReplyByte(data, pos + 2) * 16 + ReplyByte(data, pos + 3);
}

bool AreDigitGroups(const QByteArray &data, int pos, int count)
{
    for (int i = pos; i < pos + 4 * count; ++i) {
        if (ReplyByte(data, i) > 0x0F)
            return false;
    }
    return true;
}

qint32 DecodeLogWord(const QByteArray &data, int pos)
{
    return ReplyByte(data, pos + 1) * 256 + ReplyByte(data, pos);
}

qint32 DecodeLogCount(const QByteArray &reply)
{
    // Bytes 2-5 of 0, 5, 0, 1 give 1*256 + 5 = 261 records.
    return ReplyByte(reply, 4) * 4096 + ReplyByte(reply, 5) * 256 + ReplyByte(reply, 2) * 16 +
           ReplyByte(reply, 3);
}

int InputCount(qint32 model)
{
    switch (model) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return 0;
    }
}

int MeasureReplyLength(qint32 model)
{
    // Model 3 has four inputs, so 4*4 + 7 = 23 bytes; an unknown model needs 7.
    return 4 * InputCount(model) + 7;
}

QByteArray RequestFrame(quint8 code)
{
    QByteArray frame(3, '\0');
    frame[0] = static_cast<char>(ReqHead);
    frame[1] = static_cast<char>(code);
    frame[2] = static_cast<char>(FrameEnd);
    return frame;
}

QByteArray LogDataRequest(int index)
{
    QByteArray frame(7, '\0');
    frame[0] = static_cast<char>(ReqHead);
    frame[1] = static_cast<char>(CmdLogData);
    // Index 4660 is sent as the digits 1, 2, 3, 4, the inverse of JoinNibbles.
    frame[2] = static_cast<char>(index / 4096);
    frame[3] = static_cast<char>((index % 4096) / 256);
    frame[4] = static_cast<char>((index % 256) / 16);
    frame[5] = static_cast<char>(index % 16);
    frame[6] = static_cast<char>(FrameEnd);
    return frame;
}
