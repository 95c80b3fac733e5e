#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Start-up work the first frame does not need (the window icon, for one) waits
// until that frame is on screen, so that the window shows as early as it can.
namespace StartupDeferral {

// Runs work on the UI thread once, after the first frame of the first Qt Quick
// window that exists now; with no such window, as soon as the event loop runs.
void afterFirstFrame(std::function<void()> work);

} // namespace StartupDeferral

// For QML: turns true once the window has put a frame on screen, so that what the
// first frame does not show (menu entries, dialogs) is made only then.
class FirstFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit FirstFrame(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool isShown() const { return m_shown; }

signals:
    void windowChanged();
    void shownChanged();

private:
    void markShown();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_swapped;
    bool m_shown = false;
};
