/*
 * Checks how SystemAppearance decides between dark and light from two sources: the desktop's
 * settings portal over D-Bus and the application palette. A fake portal answers the first read and
 * sends change signals, while the tests set the palette to the opposite answer wherever they need
 * to tell which source won. Portal traffic is asynchronous and needs waiting, whereas palette
 * changes are expected to take effect at once. The bus name and the palette are shared by all
 * tests, so each portal gives up its name when destroyed and the palette is restored after each
 * test.
 */
#include "systemappearance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString service = u"org.freedesktop.portal.Desktop"_qs;
const QString path = u"/org/freedesktop/portal/desktop"_qs;
// Has to equal the interface named in FakePortal's Q_CLASSINFO: calls are answered under that one,
// signals are sent under this one.
const QString interface = u"org.freedesktop.portal.Settings"_qs;

QVariant scheme(uint value)
{
    // The argument is a uint so that the value travels as an unsigned D-Bus integer. A plain int
    // would arrive as another type.
    return QVariant::fromValue(value);
}
// Adds one D-Bus variant layer around the value, for answers that arrive nested.
QVariant wrapped(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

// The desktop's settings portal, reduced to the one setting we read. It sits on
// a connection of its own on the test's private session bus.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Qt hands back an existing connection when a name is used again, so each portal asks for a
    // new name to get its own.
    explicit FakePortal(QVariant colorScheme)
        : m_colorScheme(std::move(colorScheme)),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, nextName()))
    {
    }
    // Frees the service name so that the next portal can claim it and the test without a portal
    // finds none. Qt keeps a named connection open until it is disconnected by name.
    ~FakePortal() override
    {
        m_bus.unregisterService(service);
        m_bus.unregisterObject(path);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    bool publish()
    {
        // The object goes first: once the service name is visible, a call to it must already find
        // something at the path.
        return m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(service);
    }

    // Sends the signal without touching m_colorScheme, so Read would still give the old value. A
    // listener has to take the new one from the signal itself.
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, u"SettingChanged"_qs);
        signal << group << key << wrapped(value);
        m_bus.send(signal);
    }

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != u"org.freedesktop.appearance" || key != u"color-scheme") {
            // After sendErrorReply Qt sends no normal reply, so the empty value returned below
            // does not reach the caller.
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_qs, u"no such setting"_qs);
            return {};
        }
        // The reply is itself a variant, so this adds a layer: scheme(1) arrives wrapped once, and
        // wrapped(scheme(1)) arrives wrapped twice.
        return QDBusVariant(m_colorScheme);
    }

private:
    static QString nextName()
    {
        static int count = 0;
        return u"fake-portal-%1"_qs.arg(++count);
    }

    QVariant m_colorScheme;
    QDBusConnection m_bus;
};

// Tells the test when a portal signal has been delivered on the session bus.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;

public slots:
    // The parameter types must match the SLOT text used to connect, which is looked up at run
    // time.
    void heard(const QString &, const QString &, const QDBusVariant &) { ++count; }
};

// Changes just the window colour, in all colour groups, and keeps the rest of the current palette.
QPalette paletteWithWindow(const char *colour)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, QColor(colour));
    return palette;
}

} // namespace

class TestSystemAppearance : public QObject {
    Q_OBJECT

    QPalette m_savedPalette;

    static void usePalette(bool dark)
    {
        QGuiApplication::setPalette(paletteWithWindow(dark ? "#202124" : "#f0f0f0"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "no session bus: run the tests through scripts/test");
        m_savedPalette = QGuiApplication::palette();
    }

    // Runs after each test and data row, also after a failed one, so no palette leaks into the
    // next.
    void cleanup() { QGuiApplication::setPalette(m_savedPalette); }

    void readsPortalAtStart_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("paletteDark");
        QTest::addColumn<bool>("dark");
        // The palette says the opposite of the portal in every row, so an answer taken from the
        // palette would fail.
        QTest::addRow("prefer dark over a light palette") << scheme(1) << false << true;
        QTest::addRow("prefer light over a dark palette") << scheme(2) << true << false;
        QTest::addRow("prefer dark, wrapped twice") << wrapped(scheme(1)) << false << true;
        QTest::addRow("prefer light, wrapped twice") << wrapped(scheme(2)) << true << false;
    }
    void readsPortalAtStart()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, paletteDark);
        QFETCH(bool, dark);
        FakePortal portal(value);
        QVERIFY(portal.publish());
        usePalette(paletteDark);

        SystemAppearance appearance;
        // The portal's answer arrives through the event loop, and until then the palette may still
        // decide.
        QTRY_COMPARE(appearance.dark(), dark);
        // A preference stated by the desktop outranks the palette.
        usePalette(!paletteDark);
        QCOMPARE(appearance.dark(), dark);
    }

    void followsLiveChanges_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("paletteDark");
        QTest::addColumn<bool>("dark");
        QTest::addRow("to prefer light") << scheme(2) << true << false;
        // With 0, an unknown number or a wrong type the portal states no preference and the
        // palette decides. It is light in these rows, so the result changes from dark to light.
        QTest::addRow("to no preference, light palette") << scheme(0) << false << false;
        QTest::addRow("to unknown value, light palette") << scheme(7) << false << false;
        QTest::addRow("to wrong type, light palette") << QVariant(u"1"_qs) << false << false;
        QTest::addRow("wrapped twice") << wrapped(scheme(2)) << true << false;
    }
    void followsLiveChanges()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, paletteDark);
        QFETCH(bool, dark);
        FakePortal portal(scheme(1));
        QVERIFY(portal.publish());
        usePalette(paletteDark);
        SystemAppearance appearance;
        // Waits for the portal's dark answer before the spy exists, so that the spy counts just
        // the change sent below.
        QTRY_VERIFY(appearance.dark());
        QSignalSpy spy(&appearance, &SystemAppearance::darkChanged);

        portal.change(u"org.freedesktop.appearance"_qs, u"color-scheme"_qs, value);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(appearance.dark(), dark);
    }

    void ignoresOtherSettings_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addRow("other group") << u"org.gnome.desktop.interface"_qs << u"color-scheme"_qs;
        QTest::addRow("other key") << u"org.freedesktop.appearance"_qs << u"accent-color"_qs;
    }
    void ignoresOtherSettings()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        FakePortal portal(scheme(1));
        QVERIFY(portal.publish());
        SystemAppearance appearance;
        QTRY_VERIFY(appearance.dark());
        QSignalSpy spy(&appearance, &SystemAppearance::darkChanged);
        SignalCounter counter;
        // A second receiver for the same signal shows when it has been delivered. Without it, a
        // spy count of 0 could simply mean that nothing had arrived yet.
        QVERIFY(QDBusConnection::sessionBus().connect(service, path, interface,
                                                      u"SettingChanged"_qs, &counter,
                                                      SLOT(heard(QString, QString, QDBusVariant))));

        // The value would switch to light if the group or key were not checked.
        portal.change(group, key, scheme(2));
        // The same message reaches both receivers in one dispatch.
        QTRY_COMPARE(counter.count, 1);
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 0);
        QVERIFY(appearance.dark());
    }

    void fallsBackToPaletteWithoutPortal()
    {
        usePalette(true);
        SystemAppearance appearance;
        // No waiting here: the palette's answer has to be there as soon as the object is built,
        // before any portal read can return.
        QVERIFY(appearance.dark());
        QSignalSpy spy(&appearance, &SystemAppearance::darkChanged);
        usePalette(false);
        // Checked without running the event loop, so the change must be handled inside setPalette.
        QCOMPARE(spy.size(), 1);
        QVERIFY(!appearance.dark());
        // The failed read must not disturb the palette's answer when it comes back:
        // its watcher goes once the answer is handled.
        QTRY_VERIFY(!appearance.findChild<QDBusPendingCallWatcher *>());
        QVERIFY(!appearance.dark());
        // The palette must still be followed after the portal read has failed.
        usePalette(true);
        QVERIFY(appearance.dark());
    }

    void qmlSingletonIsSharedAndKept()
    {
        QJSEngine engine;
        SystemAppearance *first = SystemAppearance::create(nullptr, &engine);
        QCOMPARE(SystemAppearance::create(nullptr, &engine), first);
        // With CppOwnership the engine does not garbage-collect the object, which has to outlive
        // any single engine because it is shared.
        QCOMPARE(QJSEngine::objectOwnership(first), QJSEngine::CppOwnership);
    }
};

QTEST_MAIN(TestSystemAppearance)

#include "tst_systemappearance.moc"
