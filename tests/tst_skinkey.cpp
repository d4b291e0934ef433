/*
 * Qt Test suite for the SkinKey control and the shared library that serves it. The cases fall into
 * three groups: the library boundary, properties and persistence, and behaviour. The library
 * boundary covers registration entries in a file-backed registry, host creation errors, the class
 * object and unload counting. Properties and persistence go through PropertyBag. Behaviour is
 * mouse and keyboard input driven through Rig, which owns a fake clock and ticks the press timer
 * by hand. Before each case, init points VK510_REGISTRY at a fresh file named after the case;
 * cleanup drops it and checks that no widget still grabs the mouse. look() tells the shown state
 * picture apart by one pixel's colour, so the four state colours below must stay distinct.
 */
#include "platform/SkinKeyHost.h"
#include "platform/registry/Registry.h"
#include "skinkey/PropertyBag.h"
#include "skinkey/SkinKey.h"
#include "skinkey/SkinKeyFactory.h"
#include "tests/support/TempProgramFolder.h"

#include <QLabel>
#include <QLibrary>
#include <QMetaEnum>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <dlfcn.h>
#include <optional>

namespace
{

// Each state picture is one solid, distinct colour, so sampling a single pixel is enough to know
// which picture the key is drawing; making two equal would make those states indistinguishable to
// look().
const QColor kUpColor(200, 0, 0);
const QColor kDownColor(0, 200, 0);
const QColor kHoverColor(0, 0, 200);
const QColor kDisableColor(128, 128, 128);

// The default 100 x 40 matches the geometry Rig gives its key, so a state picture covers the key
// exactly.
QPixmap solid(const QColor &color, int width = 100, int height = 40)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// Which state picture the surface shows, by its colour.
QString look(const SkinKey *key)
{
    const QPixmap picture = key->Picture();
    if (picture.isNull())
        return QStringLiteral("none");
    // Only pixel (0,0) is sampled. Any colour that is not a state colour comes back as its colour
    // name, such as "#rrggbb", so a failed comparison shows what was drawn.
    const QColor c = picture.toImage().pixelColor(0, 0);
    if (c == kUpColor)
        return QStringLiteral("up");
    if (c == kDownColor)
        return QStringLiteral("down");
    if (c == kHoverColor)
        return QStringLiteral("hover");
    if (c == kDisableColor)
        return QStringLiteral("disable");
    return c.name();
}

// Reads a string value under HKEY_CLASSES_ROOT; a null name reads the key's default value. The two
// distinct failure texts show whether the key or the value was missing. The zero-filled buffer
// keeps the text terminated when the stored bytes are shorter than it.
QString readDefault(const QString &path, const char *name = nullptr)
{
    vkreg::HKEY key = 0;
    if (vkreg::RegOpenKeyA(vkreg::HKEY_CLASSES_ROOT, path.toUtf8().constData(), &key) !=
        vkreg::ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    char data[1024] = {};
    vkreg::DWORD type = 0;
    vkreg::DWORD size = sizeof data;
    const vkreg::LONG rc =
        vkreg::RegQueryValueExA(key, name, &type, reinterpret_cast<unsigned char *>(data), &size);
    // The key is closed whether or not the query succeeded, and before the result is converted.
    vkreg::RegCloseKey(key);
    return rc == vkreg::ERROR_SUCCESS ? QString::fromUtf8(data) : QStringLiteral("<no value>");
}

// True only when the path opens; the key is closed straight away so no handle stays open.
bool keyExists(const QString &path)
{
    vkreg::HKEY key = 0;
    if (vkreg::RegOpenKeyA(vkreg::HKEY_CLASSES_ROOT, path.toUtf8().constData(), &key) !=
        vkreg::ERROR_SUCCESS)
        return false;
    vkreg::RegCloseKey(key);
    return true;
}

// Creates or opens the key and sets its default value as REG_SZ. The appended '\0' is counted in
// the size, so readers get terminated text. A failing QCOMPARE here returns only from this helper,
// and the calling case carries on.
void writeDefault(const QString &path, const QString &value)
{
    vkreg::HKEY key = 0;
    QCOMPARE(vkreg::RegCreateKeyA(vkreg::HKEY_CLASSES_ROOT, path.toUtf8().constData(), &key),
             vkreg::ERROR_SUCCESS);
    const QByteArray data = value.toUtf8() + '\0';
    QCOMPARE(vkreg::RegSetValueExA(key, nullptr, vkreg::REG_SZ,
                                   reinterpret_cast<const unsigned char *>(data.constData()),
                                   static_cast<vkreg::DWORD>(data.size())),
             vkreg::ERROR_SUCCESS);
    vkreg::RegCloseKey(key);
}

// Class key path built from the compile-time class id text; the registration checks append subkeys
// to it.
const QString kClassKey = QStringLiteral("CLSID\\" SKINKEY_CLSID_TEXT);

// The library's entry points, resolved by name as a container does.
struct Server {
    // load() must succeed before any entry point is called. It is false if the library will not
    // load or if any one of the four exported names is missing.
    QLibrary library{QStringLiteral(VK510_SKINKEY_LIBRARY)};
    SkinKeyDllRegisterServer registerServer = nullptr;
    SkinKeyDllUnregisterServer unregisterServer = nullptr;
    SkinKeyDllGetClassObject getClassObject = nullptr;
    SkinKeyDllCanUnloadNow canUnloadNow = nullptr;

    bool load()
    {
        if (!library.load())
            return false;
        registerServer =
            reinterpret_cast<SkinKeyDllRegisterServer>(library.resolve("DllRegisterServer"));
        unregisterServer =
            reinterpret_cast<SkinKeyDllUnregisterServer>(library.resolve("DllUnregisterServer"));
        getClassObject =
            reinterpret_cast<SkinKeyDllGetClassObject>(library.resolve("DllGetClassObject"));
        canUnloadNow = reinterpret_cast<SkinKeyDllCanUnloadNow>(library.resolve("DllCanUnloadNow"));
        return registerServer && unregisterServer && getClassObject && canUnloadNow;
    }

    // Requests the class factory interface from the class object; the result is null whenever the
    // call does not return S_OK. The caller in this file releases the factory with Release when
    // done.
    SkinKeyClassFactory *factory()
    {
        const SkinKeyGuid clsid = SKINKEY_CLSID_INIT;
        const SkinKeyGuid iid = SKINKEY_IID_ICLASSFACTORY_INIT;
        void *out = nullptr;
        return getClassObject(&clsid, &iid, &out) == S_OK ? static_cast<SkinKeyClassFactory *>(out)
                                                          : nullptr;
    }
};

// A key on a shown window, its events recorded, its clock and its press timer in the
// test's hands: the timer ticks only when tick() says so.
struct Rig {
    QWidget host;
    SkinKey *key = nullptr;
    // The key's clock lambda reads this field on every call, and tick() advances it before each
    // timer event. Press lengths are therefore measured in these test-controlled seconds, not real
    // time.
    double clock = 1000.0;
    // Click, ClickLong, MouseDown (with button and coordinates) and MouseUp (with button), in the
    // order they are emitted.
    QStringList events;
    // MouseMove signals are only counted, which keeps events free of moves so whole sequences can
    // be compared.
    int moves = 0;

    Rig()
    {
        host.resize(300, 200);
        key = new SkinKey(&host);
        key->setGeometry(50, 50, 100, 40);
        key->SetClock([this] { return clock; });
        key->SetPicUp(solid(kUpColor));
        key->SetPicDown(solid(kDownColor));
        key->SetPicHover(solid(kHoverColor));
        key->SetPicDisable(solid(kDisableColor));
        QObject::connect(key, &SkinKey::Click, [this] { events << QStringLiteral("Click"); });
        QObject::connect(key, &SkinKey::ClickLong,
                         [this] { events << QStringLiteral("ClickLong"); });
        // With a left press at key point (20,20), this records "MouseDown(1,20,20)"; the cases
        // show button 1 for left and 2 for right.
        QObject::connect(key, &SkinKey::MouseDown, [this](qint16 &b, qint16 &, float &x, float &y) {
            events << QStringLiteral("MouseDown(%1,%2,%3)").arg(b).arg(x).arg(y);
        });
        QObject::connect(key, &SkinKey::MouseUp, [this](qint16 &b, qint16 &, float &, float &) {
            events << QStringLiteral("MouseUp(%1)").arg(b);
        });
        QObject::connect(key, &SkinKey::MouseMove,
                         [this](qint16 &, qint16 &, float &, float &) { ++moves; });
        // A one-hour interval keeps the real timer from ever firing during a case, so timeouts
        // come only from tick(). This must follow the key's construction, because timer() looks
        // the timer up among the key's children.
        timer()->setInterval(3600 * 1000);
        // Showing the host gives it the window handle that the QTest mouse calls below are sent
        // to.
        host.show();
    }

    // Looks the press timer up by object name; callers dereference the result, so the key must
    // keep a child QTimer named tmrPress.
    QTimer *timer() const { return key->findChild<QTimer *>(QStringLiteral("tmrPress")); }
    QWindow *window() const { return host.windowHandle(); }
    // Mouse events go to the host window, so points given in key coordinates are mapped into the
    // host first.
    QPoint at(const QPoint &p) const { return key->mapTo(&host, p); }
    // The default point (20,20) lies inside the 100 x 40 key.
    void press(const QPoint &p = {20, 20}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(window(), b, {}, at(p));
    }
    void release(const QPoint &p = {20, 20}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(window(), b, {}, at(p));
    }
    void move(const QPoint &p) { QTest::mouseMove(window(), at(p)); }
    // One press-timer tick, `seconds` after the previous one.
    void tick(double seconds = 0.1)
    {
        // The clock advances even while the timer is stopped, so later ticks still see that time
        // has passed.
        clock += seconds;
        QTimer *t = timer();
        if (!t->isActive())
            return;
        // A QTimerEvent with the timer's own id, sent straight to the QTimer, makes it emit
        // timeout as if it had fired.
        QTimerEvent event(t->timerId());
        QCoreApplication::sendEvent(t, &event);
    }
    void ticks(int count)
    {
        // Each tick adds the default 0.1 s, so ticks(10) moves the clock on by one second.
        for (int i = 0; i < count; ++i)
            tick();
    }
};

} // namespace

// QtTest runs the private slots in declaration order, calling init before each and cleanup after
// each; a slot ending in _data supplies the rows for the slot of the same name.
class TestSkinKey : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Library boundary.
    void registerCreateUnregister();
    void hostErrors_data();
    void hostErrors();
    void classObject();
    void canUnloadNow();
    void registryNotWritable();

    // Interface, properties and persistence.
    void typeInformation();
    void newInstanceDefaults();
    void emptyBagLoad();
    void saveAfterLoad();
    void storedDisabledAndTransparent();
    void wrongKinds_data();
    void wrongKinds();
    void writesNotify();
    void writesThatDoNotRedraw();

    // Behaviour.
    void shortPress();
    void longPress_data();
    void longPress();
    void repeatSwitchedOff();
    void doubleClick();
    void rightButton();
    void leaveWhilePressed();
    void hoverTakesCapture();
    void moveArgumentsByReference();
    void checkBox();
    void maskedArea();
    void pressOnCaption();
    void sizing_data();
    void sizing();
    void withoutPictures();
    void captionWhileHovering();
    void disabled();
    void keyboard();

  private:
    // Holds the picture file and the per-case registry files; the folder is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_pictureFile;
    // Kept in an optional so init can build a new one for each case and cleanup can end it with
    // reset().
    std::optional<ScopedEnv> m_registry; // the case's own registry file
};

void TestSkinKey::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pictureFile = m_dir.filePath(QStringLiteral("up.png"));
    // A 56 x 30 up-colour PNG that saveAfterLoad loads by path; the loaded copy's size is later
    // checked against it.
    QVERIFY(solid(kUpColor, 56, 30).save(m_pictureFile));
}

void TestSkinKey::init()
{
    // Every case starts with an empty registry of its own.
    const QString file = m_dir.filePath(QStringLiteral("%1.reg").arg(QTest::currentTestFunction()));
    QFile::remove(file);
    m_registry.emplace("VK510_REGISTRY", file.toUtf8());
}

void TestSkinKey::cleanup()
{
    m_registry.reset();
    QVERIFY(!QWidget::mouseGrabber()); // the capture never grabs the whole screen
}

// --- Library boundary

void TestSkinKey::registerCreateUnregister()
{
    Server server;
    // On a load failure, the library's error string becomes the failure message.
    QVERIFY2(server.load(), qPrintable(server.library.errorString()));
    QCOMPARE(server.registerServer(), S_OK);

    // The InprocServer32 default value is expected to hold the absolute path of the library, not
    // the relative name it was loaded by.
    const QString library = QFileInfo(QStringLiteral(VK510_SKINKEY_LIBRARY)).absoluteFilePath();
    QCOMPARE(readDefault(QStringLiteral("SkinKeyLib.SkinKey\\CLSID")),
             QStringLiteral(SKINKEY_CLSID_TEXT));
    QCOMPARE(readDefault(kClassKey + QStringLiteral("\\ProgID")),
             QStringLiteral("SkinKeyLib.SkinKey"));
    QCOMPARE(readDefault(kClassKey + QStringLiteral("\\InprocServer32")), library);
    QCOMPARE(readDefault(kClassKey + QStringLiteral("\\InprocServer32"), "ThreadingModel"),
             QStringLiteral("Apartment"));
    QVERIFY(keyExists(kClassKey + QStringLiteral("\\Control")));
    // The text is parsed as decimal by toUInt, so the stored text must read "131473", which equals
    // 0x00020191.
    QCOMPARE(readDefault(kClassKey + QStringLiteral("\\MiscStatus\\1")).toUInt(), 0x00020191u);
    QCOMPARE(readDefault(kClassKey + QStringLiteral("\\ToolboxBitmap32")),
             library + QStringLiteral(", 30000"));
    QCOMPARE(readDefault(kClassKey + QStringLiteral("\\Version")), QStringLiteral("6.0"));
    // The TypeLib default value is the type library id; it is then used to find that library's
    // version key.
    const QString typeLib = readDefault(kClassKey + QStringLiteral("\\TypeLib"));
    QCOMPARE(readDefault(QStringLiteral("TypeLib\\%1\\6.0").arg(typeLib)),
             QStringLiteral("SkinKeyLib"));
    QCOMPARE(SkinKeyHost::RegisteredLibrary(QStringLiteral("SkinKeyLib.SkinKey")), library);

    QWidget parent;
    // Create is expected to succeed only while the entries exist; after unregistering, the same
    // call reports NotRegistered.
    const SkinKeyHost::Result created =
        SkinKeyHost::Create(QStringLiteral("SkinKeyLib.SkinKey"), &parent);
    QCOMPARE(created.status, SkinKeyHost::Status::Created);
    auto *key = qobject_cast<SkinKey *>(created.control);
    QVERIFY(key);
    QCOMPARE(key->parentWidget(), &parent);

    QCOMPARE(server.unregisterServer(), S_OK);
    // Unregistering must remove the prog id, the class key and the type library key entirely, not
    // just empty them.
    for (const QString &path :
         {QStringLiteral("SkinKeyLib.SkinKey"), kClassKey, QStringLiteral("TypeLib\\") + typeLib})
        QVERIFY2(!keyExists(path), qPrintable(path));
    QCOMPARE(SkinKeyHost::Create(QStringLiteral("SkinKeyLib.SkinKey"), &parent).status,
             SkinKeyHost::Status::NotRegistered);
    QCOMPARE(server.unregisterServer(), S_OK); // nothing left to remove
}

void TestSkinKey::hostErrors_data()
{
    QTest::addColumn<QString>("clsid");
    QTest::addColumn<QString>("library");
    QTest::addColumn<SkinKeyHost::Status>("status");
    const QString real = QStringLiteral(VK510_SKINKEY_LIBRARY);
    // An empty clsid makes hostErrors write nothing, so the case's registry stays empty.
    QTest::newRow("not registered") << QString() << QString() << SkinKeyHost::Status::NotRegistered;
    QTest::newRow("library missing") << QStringLiteral(SKINKEY_CLSID_TEXT)
                                     << m_dir.filePath(QStringLiteral("gone/libSkinKey.so"))
                                     << SkinKeyHost::Status::LibraryMissing;
    // dladdr on qVersion yields the file of the loaded QtCore library: a real library that loads
    // fine but lacks the control's entry points.
    Dl_info qtCore{};
    QVERIFY(dladdr(reinterpret_cast<void *>(&qVersion), &qtCore));
    QTest::newRow("not a control library")
        << QStringLiteral(SKINKEY_CLSID_TEXT) << QString::fromLocal8Bit(qtCore.dli_fname)
        << SkinKeyHost::Status::NoEntryPoint;
    // The real library is registered, but under a class id different from the one it serves.
    QTest::newRow("wrong class") << QStringLiteral("{11111111-2222-3333-4444-555555555555}") << real
                                 << SkinKeyHost::Status::WrongClass;
}

void TestSkinKey::hostErrors()
{
    QFETCH(QString, clsid);
    QFETCH(QString, library);
    QFETCH(SkinKeyHost::Status, status);
    // Writes the two links a lookup follows: prog id to class id, and the class id's
    // InprocServer32 to the library path.
    if (!clsid.isEmpty()) {
        writeDefault(QStringLiteral("SkinKeyLib.SkinKey\\CLSID"), clsid);
        writeDefault(QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid), library);
    }
    QWidget parent;
    const SkinKeyHost::Result result =
        SkinKeyHost::Create(QStringLiteral("SkinKeyLib.SkinKey"), &parent);
    QCOMPARE(result.status, status);
    // On every failure there must be no control, a non-empty message, and no child left on the
    // parent; a half-built widget would show up in children().
    QVERIFY(!result.control);
    QVERIFY(!result.message.isEmpty());
    QVERIFY(parent.children().isEmpty());
}

void TestSkinKey::classObject()
{
    Server server;
    QVERIFY(server.load());
    const SkinKeyGuid clsid = SKINKEY_CLSID_INIT;
    const SkinKeyGuid other = {
        0x11111111u, 0x2222u, 0x3333u, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
    const SkinKeyGuid unknown = SKINKEY_IID_IUNKNOWN_INIT;
    // out is seeded non-null so the next check proves that the failing call clears it.
    void *out = reinterpret_cast<void *>(0x1);
    QCOMPARE(server.getClassObject(&other, &unknown, &out), CLASS_E_CLASSNOTAVAILABLE);
    QVERIFY(!out);
    // A wrong interface, a null out pointer and a null class id each report their own code.
    QCOMPARE(server.getClassObject(&clsid, &other, &out), E_NOINTERFACE);
    QCOMPARE(server.getClassObject(&clsid, &unknown, nullptr), E_POINTER);
    QCOMPARE(server.getClassObject(nullptr, &unknown, &out), E_INVALIDARG);
    // Asking for IUnknown also returns an object that is then used as the class factory.
    QCOMPARE(server.getClassObject(&clsid, &unknown, &out), S_OK);
    auto *factory = static_cast<SkinKeyClassFactory *>(out);
    QVERIFY(factory);

    QWidget parent;
    void *widget = nullptr;
    // Factory methods take the factory itself as their first argument. CreateInstance hands the
    // widget back through a void pointer, parented to the given widget.
    QCOMPARE(factory->CreateInstance(factory, &parent, &widget), S_OK);
    auto *key = qobject_cast<SkinKey *>(static_cast<QWidget *>(widget));
    QVERIFY(key);
    QCOMPARE(key->parentWidget(), &parent);
    QCOMPARE(factory->CreateInstance(factory, &parent, nullptr), E_POINTER);
    factory->Release(factory);
}

void TestSkinKey::canUnloadNow()
{
    Server server;
    QVERIFY(server.load());
    // S_OK means the library may be unloaded, S_FALSE that something still holds it. Live
    // instances and server locks hold it; the factory alone does not.
    QCOMPARE(server.canUnloadNow(), S_OK);
    SkinKeyClassFactory *factory = server.factory();
    QVERIFY(factory);
    QCOMPARE(server.canUnloadNow(), S_OK); // a factory alone does not hold the library

    void *widget = nullptr;
    QCOMPARE(factory->CreateInstance(factory, nullptr, &widget), S_OK);
    QCOMPARE(server.canUnloadNow(), S_FALSE);
    // Deleting the instance lets the library be unloaded again.
    delete static_cast<QWidget *>(widget);
    QCOMPARE(server.canUnloadNow(), S_OK);

    // LockServer(1) holds the library and LockServer(0) lets it go. An extra unlock does not push
    // the count below zero: a single lock after it gives S_FALSE again.
    QCOMPARE(factory->LockServer(factory, 1), S_OK);
    QCOMPARE(server.canUnloadNow(), S_FALSE);
    QCOMPARE(factory->LockServer(factory, 0), S_OK);
    QCOMPARE(server.canUnloadNow(), S_OK);
    QCOMPARE(factory->LockServer(factory, 0), S_OK); // an unlock too many changes nothing
    QCOMPARE(factory->LockServer(factory, 1), S_OK);
    QCOMPARE(server.canUnloadNow(), S_FALSE);
    QCOMPARE(factory->LockServer(factory, 0), S_OK);
    factory->Release(factory);

    {
        // A SkinKey constructed directly, not through the factory, still holds the library while
        // it lives.
        SkinKey direct;
        QCOMPARE(server.canUnloadNow(), S_FALSE);
    }
    QCOMPARE(server.canUnloadNow(), S_OK);
}

void TestSkinKey::registryNotWritable()
{
    // A folder where the registry file should be cannot be written as a file.
    const QString folder = m_dir.filePath(QStringLiteral("folder.reg"));
    QVERIFY(QDir().mkpath(folder));
    const ScopedEnv registry("VK510_REGISTRY", folder.toUtf8());
    Server server;
    QVERIFY(server.load());
    // With the registry path taken by a folder, both registration directions report
    // SELFREG_E_CLASS.
    QCOMPARE(server.registerServer(), SELFREG_E_CLASS);
    QCOMPARE(server.unregisterServer(), SELFREG_E_CLASS);
}

// --- Interface, properties and persistence

void TestSkinKey::typeInformation()
{
    const QMetaObject &meta = SkinKey::staticMetaObject;
    QStringList properties;
    // Starting at propertyOffset skips the inherited QWidget properties; the meta-object lists the
    // rest in declaration order.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties << QLatin1String(meta.property(i).name());
    QCOMPARE(properties, QStringList({"Caption",        "MousePointer",     "MouseIcon",
                                      "Font",           "Enabled",          "BackColor",
                                      "BackStyle",      "TextColorUp",      "TextColorDown",
                                      "TextColorHover", "TextColorDisable", "PicDown",
                                      "PicHover",       "PicDisable",       "PicUp",
                                      "LongTime",       "CheckBox",         "Value",
                                      "MaskPicture",    "MaskColor",        "ClickContinue"}));
    QStringList helpStrings;
    for (int i = meta.classInfoOffset(); i < meta.classInfoCount(); ++i)
        helpStrings << QLatin1String(meta.classInfo(i).name());
    // Class info holds help strings for three properties only; the one for LongTime gives its
    // unit, "sec".
    QCOMPARE(helpStrings, QStringList({"LongTime", "MaskPicture", "MaskColor"}));
    QCOMPARE(meta.classInfo(meta.indexOfClassInfo("LongTime")).value(), "sec");
    QStringList events;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            events << QLatin1String(meta.method(i).name());
    }
    // Only the first eight signals are checked; any signals declared after them are not.
    QCOMPARE(events.mid(0, 8), QStringList({"ClickLong", "Click", "KeyDown", "KeyPress", "KeyUp",
                                            "MouseDown", "MouseMove", "MouseUp"}));
    // Renders an enum as space-separated "key=value" pairs, for example "sknTransparent=0
    // sknSolid=1".
    const auto enumText = [&](const char *name) {
        const QMetaEnum e = meta.enumerator(meta.indexOfEnumerator(name));
        QStringList members;
        for (int i = 0; i < e.keyCount(); ++i)
            members << QStringLiteral("%1=%2").arg(QLatin1String(e.key(i))).arg(e.value(i));
        return members.join(QLatin1Char(' '));
    };
    QCOMPARE(enumText("EnumBorderStyle"), QStringLiteral("sknTransparent=0 sknSolid=1"));
    QCOMPARE(enumText("EnumButtonState"),
             QStringLiteral("sknUp=0 sknDown=1 sknHover=2 sknDisable=3"));
    QCOMPARE(enumText("EnumCheckBoxState"), QStringLiteral("sknUnChecked=0 sknChecked=1"));
}

void TestSkinKey::newInstanceDefaults()
{
    SkinKey key;
    // InitProperties is the path for a brand-new instance, as opposed to ReadProperties for a
    // stored one.
    key.UserControl_InitProperties();
    QCOMPARE(key.ButtonState(), SkinKey::sknUp);
    QCOMPARE(key.Caption(), QString());
    QCOMPARE(key.MousePointer(), qint16(0));
    QVERIFY(key.Enabled());
    QCOMPARE(key.BackColor(), 0x8000000Fu);
    QCOMPARE(key.BackStyle(), SkinKey::sknSolid);
    QCOMPARE(key.LongTime(), qint16(0));
    QCOMPARE(key.Value(), SkinKey::sknUnChecked);
    QVERIFY(!key.CheckBox() && !key.ClickContinue());
    QVERIFY(key.PicUp().isNull() && key.PicDown().isNull() && key.MaskPicture().isNull());
    QCOMPARE(key.MaskColor(), 0u);
    // The press timer exists from construction at 100 ms and stays idle until a press starts it.
    QTimer *timer = key.findChild<QTimer *>(QStringLiteral("tmrPress"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 100);
    QVERIFY(!timer->isActive());
}

void TestSkinKey::emptyBagLoad()
{
    QWidget host;
    auto *key = new SkinKey(&host);
    key->resize(70, 25);
    QString error;
    // An empty bag loads without error. Every property takes its default, the font comes from the
    // host, there is no picture (look gives "none"), and the 70 x 25 size is kept.
    QVERIFY2(key->UserControl_ReadProperties(PropertyBag(), &error), qPrintable(error));
    QCOMPARE(key->Caption(), QString());
    QVERIFY(key->Enabled());
    QCOMPARE(key->BackColor(), 0x8000000Fu);
    QCOMPARE(key->BackStyle(), SkinKey::sknSolid);
    QCOMPARE(key->TextColorUp() | key->TextColorDown() | key->TextColorHover() |
                 key->TextColorDisable(),
             0u);
    QCOMPARE(key->Font(), host.font());
    QVERIFY(!key->ClickContinue() && !key->CheckBox());
    QCOMPARE(key->Value(), SkinKey::sknUnChecked);
    QCOMPARE(look(key), QStringLiteral("none"));
    QCOMPARE(key->size(), QSize(70, 25));
}

void TestSkinKey::saveAfterLoad()
{
    // The bag mixes value kinds on purpose: plain numbers, text that parses as a number, a QFont,
    // a file path for PicUp and a QImage for PicDown.
    PropertyBag stored;
    QFont font(QStringLiteral("DejaVu Sans"), 13);
    stored.WriteProperty(QStringLiteral("Caption"), QStringLiteral("F1"));
    stored.WriteProperty(QStringLiteral("MousePointer"), 2);
    stored.WriteProperty(QStringLiteral("Font"), font);
    stored.WriteProperty(QStringLiteral("BackColor"), 0x00336699u);
    stored.WriteProperty(QStringLiteral("TextColorUp"), 0x000000FFu);
    // The text "65280" equals 0x0000FF00, which is the value checked after loading.
    stored.WriteProperty(QStringLiteral("TextColorDown"),
                         QStringLiteral("65280")); // text that reads as a number
    stored.WriteProperty(QStringLiteral("PicUp"), m_pictureFile);
    stored.WriteProperty(QStringLiteral("PicDown"), solid(kDownColor).toImage());
    stored.WriteProperty(QStringLiteral("LongTime"), 1);
    stored.WriteProperty(QStringLiteral("ClickContinue"), true);
    stored.WriteProperty(QStringLiteral("Value"), 1);
    stored.WriteProperty(QStringLiteral("MaskColor"), 0x00FF00FFu);

    QWidget host;
    auto *key = new SkinKey(&host);
    QString error;
    QVERIFY2(key->UserControl_ReadProperties(stored, &error), qPrintable(error));
    QCOMPARE(key->TextColorDown(), 0x0000FF00u);
    QCOMPARE(key->ButtonState(), SkinKey::sknUp);
    QCOMPARE(key->Value(), SkinKey::sknChecked);

    PropertyBag saved;
    key->UserControl_WriteProperties(saved);
    // The saved keys come in a fixed order that includes "Picture", a key this bag was never
    // given.
    QCOMPARE(saved.keys(),
             QStringList({"Caption",     "MousePointer",  "MouseIcon",      "Picture",
                          "Font",        "Enabled",       "BackColor",      "BackStyle",
                          "TextColorUp", "TextColorDown", "TextColorHover", "TextColorDisable",
                          "PicUp",       "PicDown",       "PicHover",       "PicDisable",
                          "LongTime",    "ClickContinue", "CheckBox",       "Value",
                          "MaskPicture", "MaskColor"}));
    QCOMPARE(saved.ReadProperty(QStringLiteral("Caption")).toString(), QStringLiteral("F1"));
    QCOMPARE(saved.ReadProperty(QStringLiteral("Font")).value<QFont>(), font);
    // The bag keeps each default beside the value: the host font for Font, and 0x8000000F for
    // BackColor.
    QCOMPARE(saved.defaultValue(QStringLiteral("Font")).value<QFont>(), host.font());
    QCOMPARE(saved.ReadProperty(QStringLiteral("BackColor")).toUInt(), 0x00336699u);
    QCOMPARE(saved.defaultValue(QStringLiteral("BackColor")).toUInt(), 0x8000000Fu);
    QCOMPARE(saved.ReadProperty(QStringLiteral("Picture")).value<QPixmap>().toImage(),
             key->PicUp().toImage()); // the stored picture is PicUp
    QVERIFY(!saved.ReadProperty(QStringLiteral("PicHover")).isValid()); // none

    // What was saved loads back into the same control.
    QWidget host2;
    auto *copy = new SkinKey(&host2);
    QVERIFY(copy->UserControl_ReadProperties(saved, &error));
    for (const char *name : {"Caption", "MousePointer", "Font", "BackColor", "TextColorUp",
                             "TextColorDown", "LongTime", "ClickContinue", "Value", "MaskColor"})
        QCOMPARE(copy->property(name), key->property(name));
    QCOMPARE(copy->PicUp().toImage(), key->PicUp().toImage());
    QCOMPARE(copy->PicDown().toImage(), key->PicDown().toImage());
    // The copy takes its size from the 56 x 30 PicUp picture, as the sizing case expects.
    QCOMPARE(copy->size(), QSize(56, 30));
}

void TestSkinKey::storedDisabledAndTransparent()
{
    PropertyBag stored;
    stored.WriteProperty(QStringLiteral("Enabled"), false);
    stored.WriteProperty(QStringLiteral("PicUp"), solid(kUpColor));
    stored.WriteProperty(QStringLiteral("PicDisable"), solid(kDisableColor));
    QWidget host;
    auto *key = new SkinKey(&host);
    // Enabled false shows the disable picture while ButtonState stays sknUp, and it also disables
    // the caption label.
    QVERIFY(key->UserControl_ReadProperties(stored));
    QCOMPARE(look(key), QStringLiteral("disable"));
    QCOMPARE(key->ButtonState(), SkinKey::sknUp);
    QVERIFY(!key->findChild<QLabel *>(QStringLiteral("lblCaption"))->isEnabled());

    // The up look without a picture forces the solid back style.
    PropertyBag transparent;
    // BackStyle 0 is sknTransparent.
    transparent.WriteProperty(QStringLiteral("BackStyle"), 0);
    auto *plain = new SkinKey(&host);
    QVERIFY(plain->UserControl_ReadProperties(transparent));
    QCOMPARE(plain->BackStyle(), SkinKey::sknSolid);
}

void TestSkinKey::wrongKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error");
    // Each row holds one bad value and the exact message, in the form "Name: reason".
    QTest::newRow("text for LongTime")
        << "LongTime" << QVariant("abc") << "LongTime: Type mismatch";
    // 40000 is above 32767, the largest qint16, so it overflows LongTime's 16-bit type.
    QTest::newRow("LongTime beyond 16 bits")
        << "LongTime" << QVariant(40000) << "LongTime: Overflow";
    QTest::newRow("text for BackColor")
        << "BackColor" << QVariant("red") << "BackColor: Type mismatch";
    QTest::newRow("BackStyle 2") << "BackStyle" << QVariant(2)
                                 << "BackStyle: Invalid property value";
    // 50 is refused here, while writesNotify shows that 99 is accepted.
    QTest::newRow("MousePointer 50")
        << "MousePointer" << QVariant(50) << "MousePointer: Invalid property value";
    QTest::newRow("text for Enabled") << "Enabled" << QVariant("maybe") << "Enabled: Type mismatch";
    QTest::newRow("number for Font") << "Font" << QVariant(12) << "Font: Type mismatch";
    QTest::newRow("number for PicUp") << "PicUp" << QVariant(5) << "PicUp: Type mismatch";
    QTest::newRow("missing picture file")
        << "PicDown" << QVariant(m_dir.filePath("missing.png"))
        << "PicDown: File not found: " + m_dir.filePath("missing.png");
}

void TestSkinKey::wrongKinds()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, error);
    PropertyBag stored;
    // Caption is read before the bad property and MaskColor after it. Reading stops at the first
    // error without undoing what was already applied.
    stored.WriteProperty(QStringLiteral("Caption"), QStringLiteral("first")); // read before
    stored.WriteProperty(QStringLiteral("MaskColor"), 0x00123456u);           // read last
    stored.WriteProperty(name, value);
    QWidget host;
    auto *key = new SkinKey(&host);
    key->resize(70, 25);
    QString message;
    QVERIFY(!key->UserControl_ReadProperties(stored, &message));
    QCOMPARE(message, error);
    QCOMPARE(key->Caption(), QStringLiteral("first")); // what came before stays applied
    QCOMPARE(key->MaskColor(), 0u);                    // nothing after it is read
}

void TestSkinKey::writesNotify()
{
    SkinKey key;
    QSignalSpy spy(&key, &SkinKey::propertyChanged);
    const QMetaObject &meta = SkinKey::staticMetaObject;
    QStringList written;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        // Every own property is written back with its current value. Each write must emit
        // propertyChanged exactly once with that property's name, even when the value does not
        // change, and in property order.
        QVERIFY(p.write(&key, p.read(&key)));
        written << QLatin1String(p.name());
    }
    QStringList notified;
    for (const QList<QVariant> &args : spy)
        notified << args.at(0).toString();
    QCOMPARE(notified, written);

    // Values out of range are refused and leave the property as it was.
    QVERIFY(!key.SetBackStyle(static_cast<SkinKey::EnumBorderStyle>(7)));
    QCOMPARE(key.BackStyle(), SkinKey::sknSolid);
    // 0, 2 and 99 are accepted while 42 and 50 are refused, so the valid MousePointer values are
    // not one range starting at 0.
    QVERIFY(!key.SetMousePointer(42));
    QVERIFY(key.SetMousePointer(99));
}

void TestSkinKey::writesThatDoNotRedraw()
{
    Rig rig;
    auto *label = rig.key->findChild<QLabel *>(QStringLiteral("lblCaption"));
    rig.key->SetCaption(QStringLiteral("Caption"));
    const QPoint centred = label->pos();
    // 0x000000FF keeps red in its low byte and shows as QColor(255,0,0) once applied, but this
    // write alone does not recolour the label.
    rig.key->SetTextColorUp(0x000000FFu);
    QVERIFY(label->palette().color(QPalette::Active, QPalette::WindowText) != QColor(255, 0, 0));

    QFont big = rig.key->Font();
    big.setPointSize(big.pointSize() * 2);
    // SetFont alone does not re-centre the caption. Setting the caption again lays the label out
    // afresh and also applies the pending text colour.
    rig.key->SetFont(big);
    QCOMPARE(label->pos(), centred); // bigger caption, same place until the next resize
    rig.key->SetCaption(QStringLiteral("Caption"));
    QVERIFY(label->pos() != centred);
    QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));

    // Value changes only the stored state, in check-box mode too.
    rig.key->SetCheckBox(true);
    rig.key->SetValue(SkinKey::sknChecked);
    QCOMPARE(look(rig.key), QStringLiteral("up"));
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknUp);
}

// --- Behaviour

void TestSkinKey::shortPress()
{
    Rig rig;
    // With LongTime at 1 s, five ticks are only 0.5 s, so the release gives Click and no
    // ClickLong, and it stops the timer.
    rig.key->SetLongTime(1);
    rig.press();
    QCOMPARE(look(rig.key), QStringLiteral("down"));
    QVERIFY(rig.timer()->isActive());
    rig.ticks(5);
    rig.release();
    QCOMPARE(rig.events, QStringList({"MouseDown(1,20,20)", "MouseUp(1)", "Click"}));
    QVERIFY(!rig.timer()->isActive());
    // Still drawn down after the release, until the next move.
    QCOMPARE(look(rig.key), QStringLiteral("down"));
    rig.move({21, 20});
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknHover);
    QCOMPARE(look(rig.key), QStringLiteral("hover"));
    // The pointer ends the case off the key, so the key is not left hovering.
    rig.move({-10, 20});
}

void TestSkinKey::longPress_data()
{
    // start is the clock's first value, ticks is how many 0.1 s ticks the press is held,
    // clickLongs is the expected ClickLong count, and click says whether the release gives Click.
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("longTime");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("clickLongs");
    QTest::addColumn<bool>("click");
    // Thirty ticks are 3 s against a 1 s LongTime: one ClickLong, and then the release gives no
    // Click.
    QTest::newRow("held 3 s, once") << 1000.0 << 1 << false << 30 << 1 << false;
    QTest::newRow("held 1.55 s, repeating") << 1000.0 << 1 << true << 15 << 5 << true;
    // LongTime 0 never gives ClickLong, and the release clicks as normal.
    QTest::newRow("LongTime 0") << 1000.0 << 0 << false << 30 << 0 << true;
    // A negative LongTime gives one ClickLong within three ticks.
    QTest::newRow("negative LongTime") << 1000.0 << -1 << false << 3 << 1 << false;
    // The clock crosses 86400, one day in seconds, after five ticks, and the result is the same as
    // the "once" row.
    QTest::newRow("across midnight") << 86399.5 << 1 << false << 30 << 1 << false;
}

void TestSkinKey::longPress()
{
    QFETCH(double, start);
    QFETCH(int, longTime);
    QFETCH(bool, repeat);
    QFETCH(int, ticks);
    QFETCH(int, clickLongs);
    QFETCH(bool, click);
    Rig rig;
    rig.clock = start;
    rig.key->SetLongTime(static_cast<qint16>(longTime));
    rig.key->SetClickContinue(repeat);
    rig.press();
    rig.ticks(ticks);
    QCOMPARE(rig.events.count(QStringLiteral("ClickLong")), clickLongs);
    if (clickLongs > 0 && !repeat) {
        // The single long press comes on the first tick after LongTime and ends the timer.
        QVERIFY(!rig.timer()->isActive());
    }
    // Cleared so that only what the release emits is compared.
    rig.events.clear();
    rig.release();
    QStringList expected = {"MouseUp(1)"};
    if (click)
        expected << "Click";
    QCOMPARE(rig.events, expected);
    rig.move({-10, 20});
}

void TestSkinKey::repeatSwitchedOff()
{
    Rig rig;
    rig.key->SetLongTime(1);
    rig.key->SetClickContinue(true);
    rig.press();
    // Twelve ticks are 1.2 s with repeat on, which gives two ClickLongs.
    rig.ticks(12);
    QCOMPARE(rig.events.count(QStringLiteral("ClickLong")), 2);
    // Turning repeat off while the key is held lets exactly one more ClickLong through, and after
    // it the release gives no Click.
    rig.key->SetClickContinue(false);
    rig.ticks(5);
    QCOMPARE(rig.events.count(QStringLiteral("ClickLong")), 3);
    rig.events.clear();
    rig.release();
    QCOMPARE(rig.events, QStringList({"MouseUp(1)"}));
    rig.move({-10, 20});
}

void TestSkinKey::doubleClick()
{
    Rig rig;
    // A double click reads as two full press, release and Click sequences; the coordinates of the
    // second MouseDown are those listed.
    QTest::mouseDClick(rig.window(), Qt::LeftButton, {}, rig.at({20, 20}));
    QCOMPARE(rig.events, QStringList({"MouseDown(1,20,20)", "MouseUp(1)", "Click",
                                      "MouseDown(1,100,100)", "MouseUp(1)", "Click"}));
}

void TestSkinKey::rightButton()
{
    Rig rig;
    rig.key->SetLongTime(1);
    // A right press draws the key down. Moving inside the key while the right button is held
    // switches it to hover, and the 20 ticks (2 s) give no ClickLong. The release still gives
    // Click, with button 2.
    rig.press({20, 20}, Qt::RightButton);
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknDown);
    rig.move({22, 20});
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknHover);
    rig.ticks(20);
    QVERIFY(!rig.events.contains(QStringLiteral("ClickLong")));
    rig.release({22, 20}, Qt::RightButton);
    QCOMPARE(rig.events, QStringList({"MouseDown(2,20,20)", "MouseUp(2)", "Click"}));
    rig.move({-10, 20});
}

void TestSkinKey::leaveWhilePressed()
{
    Rig rig;
    rig.key->SetLongTime(1);
    // Hovering first, so the press starts from the hover state.
    rig.move({10, 10});
    rig.press();
    rig.move({150, 20}); // off the key, button held
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknUp);
    QCOMPARE(look(rig.key), QStringLiteral("up"));
    rig.move({20, 20}); // back, still held: stays up, so no long press
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknUp);
    rig.ticks(20);
    QVERIFY(!rig.events.contains(QStringLiteral("ClickLong")));
    rig.release();
    QCOMPARE(rig.events, QStringList({"MouseDown(1,20,20)", "MouseUp(1)", "Click"}));

    // Released outside: neither MouseUp nor Click, and the timer runs on idle.
    rig.events.clear();
    rig.press();
    rig.move({150, 20});
    rig.release({150, 20});
    QCOMPARE(rig.events, QStringList({"MouseDown(1,20,20)"}));
    // After a release outside the key, the press timer keeps running and the key looks up.
    QVERIFY(rig.timer()->isActive());
    QCOMPARE(look(rig.key), QStringLiteral("up"));
}

void TestSkinKey::hoverTakesCapture()
{
    Rig rig;
    rig.move({10, 10});
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknHover);
    QCOMPARE(look(rig.key), QStringLiteral("hover"));
    // The captured key sees the move that takes the pointer away, even far off it.
    rig.move({200, 120});
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknUp);
    QCOMPARE(look(rig.key), QStringLiteral("up"));
    // A move on the edge is not inside.
    rig.move({0, 10});
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknUp);
}

void TestSkinKey::moveArgumentsByReference()
{
    Rig rig;
    // A handler that moves X out of the key makes the key treat the move as leaving.
    QObject::connect(rig.key, &SkinKey::MouseMove,
                     [](qint16 &, qint16 &, float &x, float &) { x = -5; });
    rig.move({10, 10});
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknUp);
}

void TestSkinKey::checkBox()
{
    Rig rig;
    rig.key->SetCheckBox(true);
    rig.key->SetLongTime(1);
    // Seeded with the opposite of the expected value, so a Click that never reads Value would fail
    // the check.
    SkinKey::EnumCheckBoxState seenByClick = SkinKey::sknChecked;
    QObject::connect(rig.key, &SkinKey::Click, [&] { seenByClick = rig.key->Value(); });
    rig.move({10, 10});
    rig.press();
    // In check-box mode a press does not start the press timer, so the 30 ticks can give no
    // ClickLong.
    QVERIFY(!rig.timer()->isActive());
    rig.ticks(30);
    rig.release();
    QCOMPARE(rig.events, QStringList({"MouseDown(1,20,20)", "MouseUp(1)", "Click"}));
    QCOMPARE(seenByClick, SkinKey::sknUnChecked); // Click comes before the toggle
    QCOMPARE(rig.key->Value(), SkinKey::sknChecked);
    QCOMPARE(look(rig.key), QStringLiteral("down"));
    rig.move({150, 20});
    QCOMPARE(look(rig.key), QStringLiteral("down")); // stays down while checked
    rig.move({20, 20});
    rig.press();
    rig.release();
    QCOMPARE(rig.key->Value(), SkinKey::sknUnChecked);
    QCOMPARE(look(rig.key), QStringLiteral("up"));
    QVERIFY(!rig.events.contains(QStringLiteral("ClickLong")));
    rig.move({150, 20});
}

void TestSkinKey::maskedArea()
{
    Rig rig;
    // Left half in the mask colour: transparent and not clickable.
    QPixmap mask = solid(Qt::white, 100, 40);
    {
        QPainter painter(&mask);
        painter.fillRect(0, 0, 50, 40, QColor(255, 0, 255));
    }
    rig.key->SetMaskPicture(mask);
    // 0x00FF00FF stands for QColor(255,0,255) in the same low-byte-red order, which matches the
    // half painted above.
    rig.key->SetMaskColor(0x00FF00FFu);
    rig.key->SetBackStyle(SkinKey::sknTransparent);
    // The key's widget mask leaves out the half drawn in the mask colour.
    QVERIFY(!rig.key->mask().contains(QPoint(20, 20)));
    QVERIFY(rig.key->mask().contains(QPoint(70, 20)));

    int hostPresses = 0;
    // Counts presses that reach the host through an event filter; returning false lets each event
    // go on.
    struct Counter : QObject {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++*count;
            return false;
        }
    } counter(&hostPresses);
    rig.host.installEventFilter(&counter);
    // This point lies in the masked half.
    rig.press({20, 20});
    rig.release({20, 20});
    QVERIFY(rig.events.isEmpty());
    QCOMPARE(hostPresses, 1); // the click went through to what lies below
    rig.press({70, 20});
    rig.release({70, 20});
    QCOMPARE(rig.events, QStringList({"MouseDown(1,70,20)", "MouseUp(1)", "Click"}));
    rig.move({150, 20});
}

void TestSkinKey::pressOnCaption()
{
    Rig rig;
    rig.key->SetCaption(QStringLiteral("Caption"));
    // The label's geometry is in key coordinates, which is what Rig's press and move expect.
    const QRect caption = rig.key->findChild<QLabel *>(QStringLiteral("lblCaption"))->geometry();
    rig.press(caption.center());
    rig.release(caption.center());
    QVERIFY(rig.events.isEmpty()); // the label takes presses on it
    const int moves = rig.moves;
    rig.move(caption.center() + QPoint(1, 0)); // its moves reach the key
    QCOMPARE(rig.moves, moves + 1);

    // While the key holds a press, a second button pressed over the caption is the key's
    // too: the held press still ends with MouseUp and Click.
    rig.events.clear();
    rig.press({5, 5});
    rig.press(caption.center(), Qt::RightButton);
    rig.release(caption.center(), Qt::RightButton);
    rig.release({5, 5});
    const QString second =
        QStringLiteral("MouseDown(2,%1,%2)").arg(caption.center().x()).arg(caption.center().y());
    QCOMPARE(rig.events, QStringList({"MouseDown(1,5,5)", second, "MouseUp(2)", "Click",
                                      "MouseUp(1)", "Click"}));
    QVERIFY(!rig.timer()->isActive());
    rig.move({150, 20});
}

void TestSkinKey::sizing_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("control");
    QTest::newRow("56 x 30") << QSize(56, 30) << QSize(56, 30); // 838.3 x 456.1 twips
    // For this picture the key is expected to come out at 99 x 197, not the picture's own size.
    QTest::newRow("100 x 200") << QSize(100, 200) << QSize(99, 197);
}

void TestSkinKey::sizing()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, control);
    QWidget host;
    auto *key = new SkinKey(&host);
    // The 300 x 300 size is replaced when PicUp sets the size. After the host is shown, a later
    // resize is undone as well.
    key->resize(300, 300);
    key->SetPicUp(solid(kUpColor, picture.width(), picture.height()));
    QCOMPARE(key->size(), control);
    host.show();
    key->resize(10, 10); // the host's size does not stick
    QCOMPARE(key->size(), control);
}

void TestSkinKey::withoutPictures()
{
    QWidget host;
    auto *key = new SkinKey(&host);
    key->setGeometry(0, 0, 80, 20);
    // A transparent back style with no picture falls back to solid.
    key->SetBackStyle(SkinKey::sknTransparent);
    key->SetCaption(QStringLiteral("x"));
    QCOMPARE(key->size(), QSize(80, 20));
    QCOMPARE(look(key), QStringLiteral("none"));
    QCOMPARE(key->BackStyle(), SkinKey::sknSolid);

    // Only PicUp: pressed and hovered show it, only the caption colour changes.
    key->SetPicUp(solid(kUpColor));
    // 0x0000FF00 becomes the label colour QColor(0,255,0) while the key is pressed. Without a down
    // picture the key keeps drawing PicUp.
    key->SetTextColorDown(0x0000FF00u);
    host.show();
    // This case has no Rig, so events go to the host window directly; (5,5) lies inside the key,
    // which is placed at (0,0).
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(look(key), QStringLiteral("up"));
    QCOMPARE(key->findChild<QLabel *>()->palette().color(QPalette::Active, QPalette::WindowText),
             QColor(0, 255, 0));
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
}

void TestSkinKey::captionWhileHovering()
{
    Rig rig;
    rig.move({10, 10});
    QCOMPARE(look(rig.key), QStringLiteral("hover"));
    // Setting the caption while hovering redraws the up picture but leaves ButtonState at
    // sknHover.
    rig.key->SetCaption(QStringLiteral("Hello"));
    QCOMPARE(look(rig.key), QStringLiteral("up"));
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknHover);
    const QLabel *label = rig.key->findChild<QLabel *>();
    // The label is centred by integer division: on a 100-wide key with a 41-wide label, x is (100
    // - 41) / 2 = 29.
    QCOMPARE(label->x(), (rig.key->width() - label->width()) / 2);
    QCOMPARE(label->y(), (rig.key->height() - label->height()) / 2);
    rig.move({150, 20});
    QCOMPARE(look(rig.key), QStringLiteral("up"));
}

void TestSkinKey::disabled()
{
    Rig rig;
    rig.move({10, 10});
    // Disabling while hovering shows the disable picture and ignores presses. Enabling again shows
    // the up picture, even though the state is still sknHover.
    rig.key->SetEnabled(false);
    QCOMPARE(look(rig.key), QStringLiteral("disable"));
    QCOMPARE(rig.key->ButtonState(), SkinKey::sknHover); // the state is left alone
    rig.press();
    rig.release();
    QVERIFY(rig.events.isEmpty());
    rig.key->SetEnabled(true);
    QCOMPARE(look(rig.key), QStringLiteral("up"));
}

void TestSkinKey::keyboard()
{
    Rig rig;
    QStringList keys;
    QObject::connect(rig.key, &SkinKey::KeyDown, [&](qint16 &code, qint16 &shift) {
        keys << QStringLiteral("KeyDown(%1,%2)").arg(code).arg(shift);
    });
    QObject::connect(rig.key, &SkinKey::KeyPress,
                     [&](qint16 &ascii) { keys << QStringLiteral("KeyPress(%1)").arg(ascii); });
    QObject::connect(rig.key, &SkinKey::KeyUp, [&](qint16 &code, qint16 &shift) {
        keys << QStringLiteral("KeyUp(%1,%2)").arg(code).arg(shift);
    });
    // The A key gives code 65, and KeyPress reports 97 because no Shift is held. For Ctrl+F2, the
    // Control key itself arrives first as code 17 with shift 2. F2 follows as 113, and Control's
    // KeyUp comes last with shift 0, since the modifier is gone by then.
    QTest::keyClick(rig.key, Qt::Key_A);
    QTest::keyClick(rig.key, Qt::Key_F2, Qt::ControlModifier);
    QTest::keyClick(rig.key, Qt::Key_Return);
    QCOMPARE(keys, QStringList({"KeyDown(65,0)", "KeyPress(97)", "KeyUp(65,0)", "KeyDown(17,2)",
                                "KeyDown(113,2)", "KeyUp(113,2)", "KeyUp(17,0)", "KeyDown(13,0)",
                                "KeyPress(13)", "KeyUp(13,0)"}));
    QVERIFY(rig.events.isEmpty()); // no key presses the button
}

// QTEST_MAIN builds the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSkinKey)
#include "tst_skinkey.moc"
