// The meter's replies, whatever bytes arrive: the model, live-reading, display, log-count
// and log-record decoding take them without a crash, and whatever they make of them is a
// reading text, a mark or a display text of the promised form.

#include "link/MeterProtocol.h"
#include "link/modCommLib.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace
{

bool isReadingText(const QString &text)
{
    return IsNumericText(text) || text == MarkOpen;
}

// Reading texts through every unit and the over-range test, as a sample is built.
void convert(const QStringList &fahrenheit)
{
    for (const qint16 unit : {ucCelsius, ucKelvin, ucFahrenheit}) {
        gUnit = unit;
        SetTempRange(ttK);
        for (const QString &text : fahrenheit) {
            const QString shown = DiffTemp(FormatTemp(text), QString());
            FUZZ_CHECK(IsNumericText(shown) || shown == MarkOpen || shown == MarkOfl ||
                       shown == MarkNegOfl);
        }
    }
}

// The reply as the live-reading step takes it for each model.
void measure(const QByteArray &reply, QStringList *readings)
{
    for (int model = 1; model <= 3; ++model) {
        const int groups = InputCount(model) + 1;
        if (reply.size() < MeasureReplyLength(model) || !AreDigitGroups(reply, 2, groups))
            continue;
        for (int g = 0; g < groups; ++g) {
            const qint32 raw = JoinNibbles(reply, 2 + 4 * g);
            FUZZ_CHECK(raw >= 0 && raw <= 0xFFFF);
            const QString text = RawToString(raw);
            FUZZ_CHECK(isReadingText(text));
            *readings << text;
        }
    }
}

void display(const QByteArray &reply)
{
    DecodeLCD(reply);
    if (reply.size() != DisplayReplyLength)
        return;
    for (int k = 1; k <= 4; ++k) {
        const LcdSection &s = LcdState.Sec[k];
        FUZZ_CHECK(s.Digits.size() == 4);
        FUZZ_CHECK(s.Text == s.Digits || s.Text == QLatin1Char('-') + s.Digits);
    }
}

void logRecord(const QByteArray &reply, QStringList *readings)
{
    RawData = MeterData();
    DecodeLogRecord(reply);
    if (reply.size() != LogRecordReplyLength) {
        FUZZ_CHECK(RawData.T1.isEmpty() && RawData.DateTime.isEmpty());
        return;
    }
    for (const QString &t : {RawData.T1, RawData.T2, RawData.T3, RawData.T4, RawData.SetTemp}) {
        FUZZ_CHECK(isReadingText(t));
        *readings << t;
    }
    FUZZ_CHECK(RawData.DateTime.count(QLatin1Char('/')) == 2 &&
               RawData.DateTime.count(QLatin1Char(':')) == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 129)
        return 0; // the link's receive buffer holds no longer reply
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    try {
        // The model: the link reads byte 2 of a framed reply; a shorter one is an error.
        if (!reply.isEmpty() && ReplyByte(reply, 0) == RspHead &&
            ReplyByte(reply, reply.size() - 1) == FrameEnd)
            ReplyByte(reply, 2);
    } catch (const std::out_of_range &) {
    }
    if (reply.size() >= LogCountReplyLength) {
        const qint32 count = DecodeLogCount(reply);
        FUZZ_CHECK(count >= 0 && count <= 255 * (4096 + 256 + 16 + 1));
    }
    QStringList readings;
    measure(reply, &readings);
    display(reply);
    logRecord(reply, &readings);
    for (int i = 0; i + 4 <= reply.size(); i += 4) {
        const auto b = [&](int k) { return quint8(reply.at(i + k)); };
        GetLcdText(b(0), b(1), b(2), b(3));
        const QString text = WordTempText(b(0), b(1));
        FUZZ_CHECK(isReadingText(text));
        readings << text;
    }
    convert(readings);
    return 0;
}
