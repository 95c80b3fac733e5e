/*
 * Merges two sources into one dark flag: the portal's scheme and the application palette. The
 * portal's reply and its change signal both pass through schemeFrom() to setPortalScheme(), and
 * palette changes arrive through the event filter. All of them end in update(), where a portal
 * preference beats the palette and darkChanged is emitted only when the flag flips.
 */
#include "systemappearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

constexpr auto portalService = "org.freedesktop.portal.Desktop"_L1;
constexpr auto portalPath = "/org/freedesktop/portal/desktop"_L1;
constexpr auto portalInterface = "org.freedesktop.portal.Settings"_L1;
constexpr auto appearanceGroup = "org.freedesktop.appearance"_L1;
constexpr auto colorSchemeKey = "color-scheme"_L1;

// Older portals wrap the value in one more variant than the interface says.
// Anything but a known uint32 counts as no preference.
uint schemeFrom(QVariant value)
{
    // Unwraps at most four layers; a value still wrapped after that fails the type check below. A
    // uint32 1 inside two variants takes two passes and gives PreferDark.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<uint>())
        return SystemAppearance::NoPreference;
    const uint scheme = value.toUInt();
    // Values above 2 become NoPreference.
    return scheme <= SystemAppearance::PreferLight ? scheme : SystemAppearance::NoPreference;
}

bool paletteIsDark()
{
    // The palette needs a QGuiApplication; under a plain QCoreApplication the answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, so a window colour of #202020 (32) is dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

SystemAppearance::SystemAppearance(QObject *parent) : QObject(parent)
{
    // A filter on the application object sees events of other objects too, which is why
    // eventFilter() checks `watched`.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // Set directly, without a signal: nothing can be connected during construction.
    m_dark = paletteIsDark();
    readPortal();
}

SystemAppearance *SystemAppearance::instance()
{
    static SystemAppearance *shared = new SystemAppearance;
    return shared;
}

SystemAppearance *SystemAppearance::create(QQmlEngine *, QJSEngine *)
{
    SystemAppearance *shared = instance();
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

void SystemAppearance::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change between the two is not missed. The SLOT text
    // must match the slot's declared parameter types.
    bus.connect(portalService, portalPath, portalInterface, u"SettingChanged"_s, this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));

    // Asynchronous: a slow or missing portal must not hold up the first window.
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, u"Read"_s);
    call << QString(appearanceGroup) << QString(colorSchemeKey);
    // After 5 seconds without an answer the call ends in an error reply, which is ignored, and the
    // palette goes on deciding.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // A change signalled meanwhile is newer than this answer.
        if (m_heardChange || reply.type() != QDBusMessage::ReplyMessage ||
            reply.arguments().size() != 1)
            return;
        setPortalScheme(schemeFrom(reply.arguments().constFirst()));
    });
}

void SystemAppearance::portalSettingChanged(const QString &group, const QString &key,
                                            const QDBusVariant &value)
{
    // The signal covers all of the portal's settings, not just this one.
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    m_heardChange = true;
    // Wrapped again so that schemeFrom() gets the same shape as from the read.
    setPortalScheme(schemeFrom(QVariant::fromValue(value)));
}

void SystemAppearance::setPortalScheme(uint scheme)
{
    m_portalScheme = scheme;
    update();
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event)
{
    // Has a visible effect only while the portal states no preference.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::update()
{
    bool dark = paletteIsDark();
    if (m_portalScheme == PreferDark)
        dark = true;
    else if (m_portalScheme == PreferLight)
        dark = false;
    if (dark == m_dark)
        return;
    // Assigned before the signal, so that bindings read the new value.
    m_dark = dark;
    emit darkChanged();
}
