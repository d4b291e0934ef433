#pragma once
// Bytes of the meter's serial protocol: request and reply frames, command, reply and key
// codes, the link's modes and the value encodings. No frame has a length or a checksum; a
// reply ends at its FrameEnd byte or when its time runs out.

#include <QByteArray>
#include <QtGlobal>

// Frame bytes.
constexpr quint8 ReqHead = 0xEC;  ///< first byte of every request
constexpr quint8 RspHead = 0xFC;  ///< first byte of every reply
constexpr quint8 FrameEnd = 0xF3; ///< last byte of every frame

// Command codes (second byte of a request).
constexpr quint8 CmdModel = 0x80;
constexpr quint8 CmdCal = 0x84;
constexpr quint8 CmdDisplay = 0x86;
constexpr quint8 CmdMeasure = 0xD0;
constexpr quint8 CmdLogCount = 0xD6;
constexpr quint8 CmdLogData = 0xD7;

// Reply codes (second byte of a reply).
constexpr quint8 RspModel = 0x10;
constexpr quint8 RspDisplay = 0x12;
constexpr quint8 RspMeasure = 0x13;
constexpr quint8 RspLogCount = 0x18;

/// The meter's keys: a plain code for a short press, ...Long for the key held down.
enum MeterKey : quint8 {
    mkPower = 0xA1,
    mkT12Long = 0xA2,
    mkT12 = 0xA3,
    mkCancelLong = 0xA4,
    mkCancel = 0xA5,
    mkMinMaxLong = 0xA6,
    mkMinMax = 0xA7,
    mkLogLong = 0xA8,
    mkLog = 0xA9,
    mkHoldLong = 0xAA,
    mkHold = 0xAB,
    mkF1Long = 0xB0,
    mkF1 = 0xB1,
    mkF2Long = 0xB2,
    mkF2 = 0xB3,
    mkF3Long = 0xB4,
    mkF3 = 0xB5,
    mkF4Long = 0xB6,
    mkF4 = 0xB7,
};

/// What each tick of the link does (clsComm::AppMode).
enum LinkMode : qint32 {
    lmInit = 0,             ///< ask the model; connected once one is known
    lmConnected = 1,        ///< ask the model to keep the link alive
    lmRealTime = 2,         ///< live readings, once per clock second
    lmVirtualMeter = 3,     ///< a pending key, then the display
    lmLogDownload = 4,      ///< the whole stored log
    lmRealTimeLost = 5,     ///< ask the model, then back to lmRealTime
    lmVirtualMeterLost = 6, ///< ask the model, then back to lmVirtualMeter
};

/// A raw reading of an open thermocouple input.
constexpr qint32 RawOpen = 0x7FFF;

// Reply lengths.
constexpr int ModelReplyLength = 4;
constexpr int DisplayReplyLength = 30;
constexpr int LogCountReplyLength = 7;
constexpr int LogRecordReplyLength = 19;

/// Byte i of a reply; throws std::out_of_range when the reply is shorter.
quint8 ReplyByte(const QByteArray &reply, int i);

/// Four bytes of one hexadecimal digit each from pos, most significant first. The bytes
/// are taken whole, not masked: b0*4096 + b1*256 + b2*16 + b3.
qint32 JoinNibbles(const QByteArray &data, int pos);

/// Whether the count NibbleGroups from pos hold only hexadecimal digits (bytes 0 to 15). A
/// byte above that comes only from a corrupt frame, whose value would still look like a
/// reading.
bool AreDigitGroups(const QByteArray &data, int pos, int count);

/// Two bytes from pos, low byte first.
qint32 DecodeLogWord(const QByteArray &data, int pos);

/// The record count of a log-count reply (bytes 2-5: the low byte's two digits, then the
/// high byte's).
qint32 DecodeLogCount(const QByteArray &reply);

/// Number of inputs of a model code (1, 2, 4); 0 for an unknown model.
int InputCount(qint32 model);

/// Length a live-reading reply needs to hold every reading of the model.
int MeasureReplyLength(qint32 model);

/// [ReqHead, code, FrameEnd]: every command and every key.
QByteArray RequestFrame(quint8 code);

/// [ReqHead, CmdLogData, four hexadecimal digits of index, FrameEnd].
QByteArray LogDataRequest(int index);
