// vkmetersim: a VK511/VK512/VK514 thermometer on a pseudo-terminal.
//
// It prints the slave device path as its first line, then answers the meter's requests
// byte for byte until "quit" arrives on stdin, the controlling program closes the stdin
// pipe, or --exit-after is reached. Lines "set NAME VALUE" on stdin change the settings
// while it runs; each stdin line is answered with "ok" or "error ...".

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kReqHead = 0xEC;
constexpr uint8_t kRspHead = 0xFC;
constexpr uint8_t kFrameEnd = 0xF3;

constexpr uint8_t kCmdModel = 0x80;
constexpr uint8_t kCmdDisplay = 0x86;
constexpr uint8_t kCmdMeasure = 0xD0;
constexpr uint8_t kCmdLogCount = 0xD6;
constexpr uint8_t kCmdLogData = 0xD7;

constexpr uint8_t kRspModel = 0x10;
constexpr uint8_t kRspDisplay = 0x12;
constexpr uint8_t kRspMeasure = 0x13;
constexpr uint8_t kRspLogCount = 0x18;
constexpr uint8_t kRspLogRecord = 0x19; // the link does not look at it

constexpr int kLogDataRequestSize = 7;
constexpr int kMaxRequestSize = 16; // longer runs without an end byte are line noise
constexpr int kDisplayReplySize = 30;
constexpr int kRawOpen = 32767;
constexpr long kByteTimeNs = 10L * 1000000000L / 9600; // 10 bits at 9600 baud

// What a garbled line delivers instead of a reply; it never ends with the end byte, so
// the link waits out its reply window.
const Bytes kGarbage = {0x55, 0xAA, 0x00, 0x7E, 0x96, 0x3C};

// ---- line time -----------------------------------------------------------------------

timespec monotonicNow()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

bool isBefore(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

const timespec &latest(const timespec &a, const timespec &b)
{
    return isBefore(a, b) ? b : a;
}

timespec plusOneByte(timespec t)
{
    t.tv_nsec += kByteTimeNs;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

void sleepUntil(const timespec &t)
{
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

struct Settings {
    int model = 3;
    int t[4] = {720, 730, 740, 750};
    int room = 700;
    int logCount = 0;
    Bytes display; // empty: built from the readings
    bool silent = false;
    int silentAfter = -1;
    int cut = 0;
    bool garble = false;
    bool pace = false;
    int exitAfter = -1;
    int failRecord = -1; // the stored record that is never answered
    std::string logRx;
};

// ---- value parsing -------------------------------------------------------------------

bool parseInt(const std::string &text, long lo, long hi, int *out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool parseReading(const std::string &text, int *out)
{
    if (text == "open") {
        *out = kRawOpen;
        return true;
    }
    return parseInt(text, -32768, 65535, out);
}

bool parseFlag(const std::string &text, bool *out)
{
    if (text != "0" && text != "1")
        return false;
    *out = text == "1";
    return true;
}

bool parseHex(const std::string &text, Bytes *out)
{
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == ':' || c == ',')
            continue;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int nibble = -1;
        if (lower >= '0' && lower <= '9')
            nibble = lower - '0';
        else if (lower >= 'a' && lower <= 'f')
            nibble = lower - 'a' + 10;
        if (nibble < 0)
            return false;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + nibble));
            high = -1;
        }
    }
    if (high >= 0)
        return false;
    *out = bytes;
    return true;
}

/// Applies one named setting; returns an error text, empty on success.
std::string applySetting(Settings &s, const std::string &name, const std::string &value)
{
    bool ok = false;
    if (name == "model")
        ok = parseInt(value, 0, 255, &s.model);
    else if (name.size() == 2 && name[0] == 't' && name[1] >= '1' && name[1] <= '4')
        ok = parseReading(value, &s.t[name[1] - '1']);
    else if (name == "room")
        ok = parseReading(value, &s.room);
    else if (name == "log-count")
        ok = parseInt(value, 0, 65535, &s.logCount);
    else if (name == "display") {
        Bytes bytes;
        if (value == "default") {
            s.display.clear();
            ok = true;
        } else if (parseHex(value, &bytes) && bytes.size() == kDisplayReplySize) {
            s.display = bytes;
            ok = true;
        } else {
            return "display needs 30 hex bytes or \"default\"";
        }
    } else if (name == "silent")
        ok = parseFlag(value, &s.silent);
    else if (name == "silent-after")
        ok = parseInt(value, -1, 1000000000, &s.silentAfter);
    else if (name == "cut")
        ok = parseInt(value, 0, 1000000, &s.cut);
    else if (name == "garble")
        ok = parseFlag(value, &s.garble);
    else if (name == "pace")
        ok = parseFlag(value, &s.pace);
    else if (name == "exit-after")
        ok = parseInt(value, -1, 1000000000, &s.exitAfter);
    else if (name == "fail-record")
        ok = parseInt(value, -1, 65535, &s.failRecord);
    else
        return "unknown setting " + name;
    return ok ? std::string() : "bad value for " + name + ": " + value;
}

// ---- replies -------------------------------------------------------------------------

void appendNibbleGroup(Bytes &b, int raw)
{
    const auto v = static_cast<uint16_t>(raw);
    b.push_back(static_cast<uint8_t>((v >> 12) & 0xF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xF));
    b.push_back(static_cast<uint8_t>((v >> 4) & 0xF));
    b.push_back(static_cast<uint8_t>(v & 0xF));
}

void appendLogWord(Bytes &b, int raw)
{
    const auto v = static_cast<uint16_t>(raw);
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

int signedReading(int raw)
{
    const auto v = static_cast<uint16_t>(raw);
    return v >= 32768 ? v - 65536 : v;
}

Bytes modelReply(const Settings &s)
{
    return {kRspHead, kRspModel, static_cast<uint8_t>(s.model), kFrameEnd};
}

int inputCount(int model)
{
    return model == 1 || model == 2 ? model : 4;
}

Bytes measureReply(const Settings &s)
{
    Bytes b = {kRspHead, kRspMeasure};
    for (int i = 0; i < inputCount(s.model); ++i)
        appendNibbleGroup(b, s.t[i]);
    appendNibbleGroup(b, s.room);
    b.push_back(kFrameEnd);
    return b;
}

// Count digits in the meter's order: low byte's two digits, then the high byte's.
Bytes logCountReply(const Settings &s)
{
    const auto n = static_cast<uint16_t>(s.logCount);
    return {kRspHead,
            kRspLogCount,
            static_cast<uint8_t>((n >> 4) & 0xF),
            static_cast<uint8_t>(n & 0xF),
            static_cast<uint8_t>((n >> 12) & 0xF),
            static_cast<uint8_t>((n >> 8) & 0xF),
            kFrameEnd};
}

Bytes logRecordReply(int index)
{
    Bytes b = {kRspHead, kRspLogRecord};
    for (int i = 0; i < 4; ++i)
        appendLogWord(b, 700 + 10 * i + index);
    const QDateTime first(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QDateTime at = first.addSecs(qint64(index) * 60);
    b.push_back(static_cast<uint8_t>(at.date().year() - 2000));
    b.push_back(static_cast<uint8_t>(at.date().month()));
    b.push_back(static_cast<uint8_t>(at.date().day()));
    b.push_back(static_cast<uint8_t>(at.time().hour()));
    b.push_back(static_cast<uint8_t>(at.time().minute()));
    b.push_back(static_cast<uint8_t>(at.time().second()));
    appendLogWord(b, 650 + index);
    b.push_back(kFrameEnd);
    return b;
}

// One display section: four character codes and whether its minus sign and point are lit.
struct Section {
    uint8_t digits[4];
    bool minus;
    bool dot;
};

// A reading in degrees F with one decimal, right-aligned: 72.0, -0.5, ----, OFL_.
Section readingSection(int raw)
{
    if (static_cast<uint16_t>(raw) == kRawOpen)
        return {{0x07, 0x0F, 0x0F, 0x0F}, false, false}; // "----"
    const int v = signedReading(raw);
    const int mag = v < 0 ? -v : v;
    if (mag > 9999)
        return {{0x07, 0x03, 0x03, 0x0C}, false, false}; // "OFL_"
    Section sec = {{0x0F, 0x0F, 0x0F, 0x0F}, v < 0, true};
    int rest = mag;
    for (int pos = 3; pos >= 0; --pos) {
        // Keep the units digit before the point: 5 tenths show as "0.5".
        if (rest == 0 && pos < 2)
            break;
        sec.digits[pos] = static_cast<uint8_t>(rest % 10);
        rest /= 10;
    }
    return sec;
}

// A VK514 showing T1 to T4 in its four sections, type K, degrees F, USB link.
Bytes displayReply(const Settings &s)
{
    if (!s.display.empty())
        return s.display;
    Bytes b = {kRspHead, kRspDisplay};
    b.push_back(0x00); // arrows
    b.push_back(0x01); // USB
    b.push_back(0x18); // Type, K
    b.push_back(0x00); // modes
    b.push_back(0x00); // statistics
    b.push_back(0x02); // degrees F
    b.push_back(0x1C); // section 1 "T1", section 2 "T2"
    b.push_back(0x0A); // section 3 "T3"
    uint8_t minus = 0;
    uint8_t dot = 0;
    Bytes digits;
    for (int i = 0; i < 4; ++i) {
        const Section sec = readingSection(s.t[i]);
        const uint8_t bit = static_cast<uint8_t>(0x08 >> i);
        if (sec.minus)
            minus |= bit;
        if (sec.dot)
            dot |= bit;
        digits.insert(digits.end(), sec.digits, sec.digits + 4);
    }
    b.push_back(minus);
    b.push_back(dot);
    b.push_back(0x00); // time legends
    b.insert(b.end(), digits.begin(), digits.end());
    b.push_back(kFrameEnd);
    return b;
}

// ---- request framing -----------------------------------------------------------------

// Splits the byte stream into request frames: from a head byte to an end byte, or seven
// bytes for a record request (its index digits are not end bytes, but go by length).
class RequestParser
{
  public:
    std::optional<Bytes> feed(uint8_t byte)
    {
        if (byte == kReqHead) {
            m_frame.assign(1, byte);
            return std::nullopt;
        }
        if (m_frame.empty())
            return std::nullopt; // noise between frames
        m_frame.push_back(byte);
        if (m_frame[1] == kCmdLogData) {
            if (m_frame.size() < kLogDataRequestSize)
                return std::nullopt;
            return finish(byte == kFrameEnd);
        }
        if (byte == kFrameEnd)
            return finish(true);
        if (m_frame.size() >= kMaxRequestSize)
            m_frame.clear();
        return std::nullopt;
    }

  private:
    std::optional<Bytes> finish(bool complete)
    {
        Bytes frame;
        frame.swap(m_frame);
        if (!complete)
            return std::nullopt;
        return frame;
    }

    Bytes m_frame;
};

// ---- the simulator -------------------------------------------------------------------

class Simulator
{
  public:
    explicit Simulator(Settings settings) : m_s(std::move(settings)) {}
    ~Simulator()
    {
        if (m_log && m_log != stderr)
            std::fclose(m_log);
    }

    bool open();
    int run();

  private:
    bool openLog();
    void readRequests();
    void handleFrame(const Bytes &frame, const timespec &arrived);
    std::optional<Bytes> replyTo(const Bytes &frame) const;
    void send(Bytes reply, const timespec &notBefore);
    void writeAll(const uint8_t *data, size_t size);
    void logFrame(const Bytes &frame);
    void readStdin();
    void handleLine(const std::string &line);
    void waitUntilRead();

    Settings m_s;
    RequestParser m_parser;
    int m_master = -1;
    int m_slave = -1; // kept open so the master never sees a hang-up between clients
    // With pacing, when each direction of the line has carried its last byte.
    timespec m_requestLineFree{};
    timespec m_replyLineFree{};
    FILE *m_log = nullptr;
    int m_answered = 0;
    size_t m_lastReplySize = 0;
    bool m_stdinOpen = true;
    bool m_stdinIsPipe = false;
    bool m_quit = false;
    std::string m_stdinBuffer;
};

bool Simulator::open()
{
    if (!openLog())
        return false;
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
        std::perror("vkmetersim: openpty");
        return false;
    }
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    char path[256] = {};
    if (::ttyname_r(m_slave, path, sizeof path) != 0) {
        std::perror("vkmetersim: ttyname");
        return false;
    }
    struct stat st {
    };
    m_stdinIsPipe = ::fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
    std::printf("%s\n", path);
    std::fflush(stdout);
    return true;
}

bool Simulator::openLog()
{
    if (m_s.logRx.empty())
        return true;
    if (m_s.logRx == "-") {
        m_log = stderr;
        return true;
    }
    m_log = std::fopen(m_s.logRx.c_str(), "a");
    if (!m_log) {
        std::fprintf(stderr, "vkmetersim: cannot open %s: %s\n", m_s.logRx.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

int Simulator::run()
{
    while (!m_quit) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const nfds_t count = m_stdinOpen ? 2 : 1;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("vkmetersim: poll");
            return 1;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            readRequests();
        if (count > 1 && fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            readStdin();
    }
    return 0;
}

void Simulator::readRequests()
{
    uint8_t buf[256];
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        std::perror("vkmetersim: read");
        m_quit = true;
        return;
    }
    // With pacing, a byte has arrived once its ten bits have crossed the line: the bytes
    // written together come in one after the other.
    const timespec readAt = monotonicNow();
    for (ssize_t i = 0; i < n && !m_quit; ++i) {
        timespec arrived = readAt;
        if (m_s.pace) {
            m_requestLineFree = plusOneByte(latest(readAt, m_requestLineFree));
            arrived = m_requestLineFree;
        }
        if (const std::optional<Bytes> frame = m_parser.feed(buf[i]))
            handleFrame(*frame, arrived);
    }
}

void Simulator::handleFrame(const Bytes &frame, const timespec &arrived)
{
    const std::optional<Bytes> reply = replyTo(frame);
    const bool wanted =
        (frame.size() == 3 && (frame[1] == kCmdModel || frame[1] == kCmdDisplay ||
                               frame[1] == kCmdMeasure || frame[1] == kCmdLogCount)) ||
        frame[1] == kCmdLogData;
    if (wanted)
        ++m_answered;
    const bool quiet = m_s.silent || (m_s.silentAfter >= 0 && m_answered > m_s.silentAfter);
    // Logged before the reply goes out, so a client holding the reply finds its request
    // in the log.
    logFrame(frame);
    m_lastReplySize = 0;
    if (reply && !quiet)
        send(*reply, arrived);
    if (wanted && m_s.exitAfter >= 0 && m_answered >= m_s.exitAfter) {
        waitUntilRead();
        m_quit = true;
    }
}

std::optional<Bytes> Simulator::replyTo(const Bytes &frame) const
{
    if (frame.size() == 3) {
        switch (frame[1]) {
        case kCmdModel:
            return modelReply(m_s);
        case kCmdMeasure:
            return measureReply(m_s);
        case kCmdDisplay:
            return displayReply(m_s);
        case kCmdLogCount:
            return logCountReply(m_s);
        default:
            return std::nullopt; // keys, calibration and unknown codes get no reply
        }
    }
    if (frame.size() == kLogDataRequestSize && frame[1] == kCmdLogData) {
        const int index = frame[2] * 4096 + frame[3] * 256 + frame[4] * 16 + frame[5];
        if (index < m_s.logCount && index != m_s.failRecord)
            return logRecordReply(index);
    }
    return std::nullopt;
}

// A reply starts once its request has arrived whole; with pacing each byte reaches the
// other end when its ten bits have crossed the line.
void Simulator::send(Bytes reply, const timespec &notBefore)
{
    if (m_s.garble)
        reply = kGarbage;
    if (m_s.cut > 0 && reply.size() > static_cast<size_t>(m_s.cut))
        reply.resize(static_cast<size_t>(m_s.cut));
    m_lastReplySize = reply.size();
    if (!m_s.pace) {
        writeAll(reply.data(), reply.size());
        return;
    }
    timespec next = latest(latest(notBefore, monotonicNow()), m_replyLineFree);
    for (const uint8_t byte : reply) {
        next = plusOneByte(next);
        sleepUntil(next);
        writeAll(&byte, 1);
    }
    m_replyLineFree = next;
}

// A full line (nobody reading) loses what does not fit, as a real serial line would.
void Simulator::writeAll(const uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_master, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void Simulator::logFrame(const Bytes &frame)
{
    if (!m_log)
        return;
    for (size_t i = 0; i < frame.size(); ++i)
        std::fprintf(m_log, i == 0 ? "%02X" : " %02X", frame[i]);
    std::fputc('\n', m_log);
    std::fflush(m_log);
}

// Gives the client up to a second to take the last reply before the device goes away:
// closing the master hangs the terminal up, which throws away what is still unread. The
// written bytes reach the terminal's queue a moment later, so first wait to see them there.
void Simulator::waitUntilRead()
{
    const auto waiting = [this] {
        int count = 0;
        return ::ioctl(m_slave, TIOCINQ, &count) == 0 ? count : 0;
    };
    if (!m_lastReplySize)
        return;
    for (int ms = 0; ms < 50 && waiting() == 0; ++ms)
        ::poll(nullptr, 0, 1);
    for (int ms = 0; ms < 1000 && waiting() > 0; ms += 5)
        ::poll(nullptr, 0, 5);
}

void Simulator::readStdin()
{
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        // A closed pipe means the program that started us has gone; a terminal or
        // /dev/null (a background job) just has nothing to say.
        m_stdinOpen = false;
        if (m_stdinIsPipe)
            m_quit = true;
        return;
    }
    m_stdinBuffer.append(buf, static_cast<size_t>(n));
    size_t eol;
    while (!m_quit && (eol = m_stdinBuffer.find('\n')) != std::string::npos) {
        std::string line = m_stdinBuffer.substr(0, eol);
        m_stdinBuffer.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        handleLine(line);
    }
}

void Simulator::handleLine(const std::string &line)
{
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string::npos)
            break;
        size_t end = line.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        pos = end;
    }
    std::string error;
    if (words.size() == 1 && words[0] == "quit") {
        m_quit = true;
    } else if (words.size() >= 3 && words[0] == "set") {
        // A display may be given as blank-separated bytes.
        std::string value = words[2];
        for (size_t i = 3; i < words.size(); ++i)
            value += " " + words[i];
        Settings changed = m_s;
        error = words.size() > 3 && words[1] != "display" ? "too many words"
                                                          : applySetting(changed, words[1], value);
        if (error.empty())
            m_s = changed;
    } else {
        error = "expected \"set NAME VALUE\" or \"quit\"";
    }
    if (error.empty())
        std::printf("ok\n");
    else
        std::printf("error %s\n", error.c_str());
    std::fflush(stdout);
}

// ---- command line --------------------------------------------------------------------

void usage()
{
    std::fprintf(
        stderr, "usage: vkmetersim [--model 1|2|3] [--t1 V] [--t2 V] [--t3 V] [--t4 V] [--room V]\n"
                "                  [--log-count N] [--display HEX] [--silent] [--silent-after N]\n"
                "                  [--cut N] [--garble] [--pace] [--fail-record N] [--log-rx FILE]\n"
                "                  [--exit-after N]\n"
                "V: tenths of a degree F (2620, -100) or open. Prints the device path, then takes\n"
                "\"set NAME VALUE\" and \"quit\" lines on stdin.\n");
}

bool parseArgs(int argc, char **argv, Settings *s)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return false;
        if (arg.rfind("--", 0) != 0) {
            std::fprintf(stderr, "vkmetersim: unexpected argument %s\n", arg.c_str());
            return false;
        }
        arg.erase(0, 2);
        if (arg == "silent" || arg == "garble" || arg == "pace") {
            applySetting(*s, arg, "1");
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vkmetersim: --%s needs a value\n", arg.c_str());
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "log-rx") {
            s->logRx = value;
            continue;
        }
        const std::string error = applySetting(*s, arg, value);
        if (!error.empty()) {
            std::fprintf(stderr, "vkmetersim: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Settings settings;
    if (!parseArgs(argc, argv, &settings)) {
        usage();
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN); // a background job reading the terminal gets EIO instead
    Simulator sim(settings);
    if (!sim.open())
        return 1;
    return sim.run();
}
