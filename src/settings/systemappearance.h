#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QDBusVariant>
class QQmlEngine;
class QJSEngine;

// Whether the desktop prefers a dark colour scheme: the freedesktop settings
// portal's "color-scheme", followed live; when the portal is absent or has no
// preference, the lightness of the system palette's window colour.
class SystemAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    // The portal's values of org.freedesktop.appearance color-scheme.
    enum PortalScheme : uint { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    // Asks the portal on the session bus; the answer arrives later, and until
    // then the palette decides.
    explicit SystemAppearance(QObject *parent = nullptr);

    static SystemAppearance *instance();
    static SystemAppearance *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readPortal();
    void setPortalScheme(uint scheme);
    void update();

    uint m_portalScheme = NoPreference;
    bool m_heardChange = false;
    bool m_dark = false;
};
