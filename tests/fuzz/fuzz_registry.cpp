// Registry files, whatever bytes they hold: the reader takes them without a crash, a
// rewrite reads back as the same keys, values and unread lines, a second rewrite changes
// nothing, every unread line survives byte for byte, and a written value (binary or text)
// changes only itself.

#include "platform/registry/RegistryFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace vkreg;
using namespace vkreg::detail;

namespace
{

bool sameLines(const std::vector<UnreadLines> &a, const std::vector<UnreadLines> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].lines != b[i].lines || a[i].isValue != b[i].isValue ||
            a[i].valueName != b[i].valueName)
            return false;
    }
    return true;
}

bool sameKey(const RegKey &a, const RegKey &b)
{
    if (a.name != b.name || a.values().size() != b.values().size() ||
        a.subkeys().size() != b.subkeys().size() || !sameLines(a.otherLines(), b.otherLines()))
        return false;
    for (size_t i = 0; i < a.values().size(); ++i) {
        const RegValue &x = a.values()[i];
        const RegValue &y = b.values()[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data)
            return false;
    }
    for (size_t i = 0; i < a.subkeys().size(); ++i) {
        if (!sameKey(a.subkeys()[i], b.subkeys()[i]))
            return false;
    }
    return true;
}

bool sameHive(const RegHive &a, const RegHive &b)
{
    for (int i = 0; i < kRootCount; ++i) {
        if (!sameKey(a.roots[i], b.roots[i]))
            return false;
    }
    return sameLines(a.preamble, b.preamble) && sameLines(a.orphans, b.orphans) &&
           a.byteOrderMark == b.byteOrderMark;
}

// Every unread line is in the text, and the look-ups by name find what the lists hold.
void checkKey(const RegKey &key, const QByteArray &text)
{
    for (const UnreadLines &u : key.otherLines())
        FUZZ_CHECK(text.contains(u.lines));
    for (const RegValue &v : key.values())
        FUZZ_CHECK(key.value(v.name) == &v);
    for (const RegKey &sub : key.subkeys()) {
        FUZZ_CHECK(key.child(sub.name) == &sub);
        checkKey(sub, text);
    }
}

void checkHive(const RegHive &hive, const QByteArray &text)
{
    for (const UnreadLines &u : hive.preamble)
        FUZZ_CHECK(text.contains(u.lines));
    for (const UnreadLines &u : hive.orphans)
        FUZZ_CHECK(text.contains(u.lines));
    for (const RegKey &root : hive.roots)
        checkKey(root, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const RegHive read = parseRegistryText(text);
    checkHive(read, text);
    const QByteArray written = formatRegistryText(read);
    checkHive(read, written);
    const RegHive reread = parseRegistryText(written);
    FUZZ_CHECK(sameHive(read, reread));
    FUZZ_CHECK(formatRegistryText(reread) == written);

    // A value written into the first key the file names, or a new one: everything else
    // reads back as before.
    RegHive changed = read;
    const int root = rootIndex(HKEY_CURRENT_USER);
    RegKey &key = changed.roots[root].subkeys().empty()
                      ? changed.ensure(root, {QStringLiteral("Fuzz")})
                      : *changed.roots[root].child(changed.roots[root].subkeys()[0].name);
    const RegValue v{QStringLiteral("Fuzz"), REG_BINARY, text.left(16)};
    key.setValue(v);
    // The same bytes as text, when they are text the registry calls accept: one line of
    // UTF-8 without a NUL. Every character comes back, invisible ones and escapes included.
    const QByteArray line = text.left(64);
    if (!line.contains('\n') && !line.contains('\r') && !line.contains('\0') &&
        textFromUtf8(line).toUtf8() == line)
        key.setValue({QStringLiteral("FuzzText"), REG_SZ, line});
    const RegHive back = parseRegistryText(formatRegistryText(changed));
    FUZZ_CHECK(sameHive(changed, back));
    return 0;
}
