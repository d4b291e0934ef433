// Settings files, whatever bytes they hold: the reader takes them without a crash, and a
// write changes what it writes and nothing else. A set key reads back as written, every
// other key keeps its value, the bytes outside the one line concerned stay as they were,
// and the same write twice changes nothing more.
//
// Input: one byte choosing the operation and a name pair, three bytes of name and value
// lengths, the names and the value, then the file's text.

#include "platform/IniText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArrayList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace
{

using Name = std::pair<QByteArray, QByteArray>; // section, key

QByteArray trimmedBlanks(QByteArray s)
{
    while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t'))
        s.chop(1);
    return s;
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return trimmedBlanks(a).toLower() == trimmedBlanks(b).toLower();
}

// Names the text might hold: whatever stands between "[" and "]" and before "=".
std::vector<Name> namesIn(const QByteArray &text)
{
    QByteArrayList sections{QByteArray()};
    QByteArrayList keys;
    for (const QByteArray &line : QByteArray(text).replace('\r', '\n').split('\n')) {
        const int open = line.indexOf('[');
        const int close = line.indexOf(']', open + 1);
        if (open >= 0 && close > open && sections.size() < 12)
            sections << line.mid(open + 1, close - open - 1);
        const int eq = line.indexOf('=');
        if (eq > 0 && keys.size() < 12)
            keys << line.left(eq);
    }
    std::vector<Name> names;
    for (const QByteArray &s : sections) {
        for (const QByteArray &k : keys)
            names.emplace_back(s, k);
    }
    return names;
}

std::vector<std::optional<QByteArray>> valuesOf(const IniText &ini, const std::vector<Name> &names)
{
    std::vector<std::optional<QByteArray>> values;
    for (const Name &n : names)
        values.push_back(ini.value(n.first, n.second));
    return values;
}

// The bytes that differ lie within one line of the old text.
void checkOneLineChanged(const QByteArray &before, const QByteArray &after)
{
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QByteArray removed = before.mid(head, before.size() - head - tail);
    FUZZ_CHECK(!removed.contains('\n') && !removed.contains('\r'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int op = data[0] & 3;
    const size_t pick = data[0] >> 2;
    size_t at = 4;
    const auto take = [&](size_t n) {
        n = std::min(n, size - at);
        const QByteArray bytes(reinterpret_cast<const char *>(data + at), int(n));
        at += n;
        return bytes;
    };
    QByteArray section = take(data[1] % 16);
    QByteArray key = take(data[2] % 16);
    const QByteArray value = take(data[3] % 32);
    const QByteArray text = take(size);

    IniText ini(text);
    FUZZ_CHECK(ini.text() == text);
    const std::vector<Name> names = namesIn(text);
    const auto before = valuesOf(ini, names);
    if (op == 1 && !names.empty()) {
        // A key the file may hold, spelled as there.
        section = names[pick % names.size()].first;
        key = names[pick % names.size()].second;
    }
    const auto concerned = [&](const Name &n, bool wholeSection) {
        return sameName(n.first, section) && (wholeSection || sameName(n.second, key));
    };

    if (op == 3) {
        ini.removeSection(section);
    } else if (op == 2) {
        ini.removeKey(section, key);
        FUZZ_CHECK(!ini.value(section, key));
    } else if (ini.setValue(section, key, value)) {
        FUZZ_CHECK(IniText::isWritable(section, key, value));
        FUZZ_CHECK(ini.value(section, key) == trimmedBlanks(value));
        checkOneLineChanged(text, ini.text());
        IniText again = ini;
        FUZZ_CHECK(again.setValue(section, key, value) && again.text() == ini.text());
    } else {
        FUZZ_CHECK(!IniText::isWritable(section, key, value));
        FUZZ_CHECK(ini.text() == text);
    }
    const auto after = valuesOf(ini, names);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!concerned(names[i], op == 3))
            FUZZ_CHECK(after[i] == before[i]);
        else if (op >= 2)
            FUZZ_CHECK(!after[i]);
    }
    // What was written reads back the same from its own text.
    FUZZ_CHECK(valuesOf(IniText(ini.text()), names) == after);
    return 0;
}
