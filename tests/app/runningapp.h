#pragma once

#include "botstore.h"
#include "confaboapp.h"
#include "documentsession.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Points the app's data and settings folders and its bot store into a test's home.
inline void useTestHome(const QTemporaryDir &home)
{
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    BotStore::setSharedPath(home.filePath(QStringLiteral("bots.sqlite")));
}

// The app's visible window of this title, if there is one.
inline QQuickWindow *windowTitled(const QString &title)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->title() == title && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

// A QML expression, read in the context of the object it is about.
inline QVariant evaluate(QObject *scope, const QString &script)
{
    QQmlExpression expression(qmlContext(scope), scope, script);
    return expression.evaluate();
}

// The window's menus, made once its first frame is on screen, are there to read.
inline bool waitForMenus(QQuickWindow *window)
{
    return window && QTest::qWaitFor([window] {
               const QVariant made = evaluate(window, QStringLiteral("menuBar.menusMade"));
               return !made.isValid() || made.toBool();
           });
}

// A window's question or dialog by its object name: a window makes them after its
// first frame, or when it first needs one.
inline QObject *dialogOf(QQuickWindow *window, const QString &name)
{
    QObject *found = nullptr;
    // Null when it never came: the caller's check says which one.
    if (!QTest::qWaitFor([&] { return window && (found = window->findChild<QObject *>(name)); }))
        return nullptr;
    return found;
}

// The app over a QML engine of its own, built as the app's start builds it.
// Stopping it drops its windows' documents unsaved.
class RunningApp {
public:
    RunningApp() = default;
    RunningApp(const RunningApp &) = delete;
    RunningApp &operator=(const RunningApp &) = delete;
    ~RunningApp() { stop(); }

    void start()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_app = std::make_unique<ConfaboApp>(m_engine.get());
    }
    void stop()
    {
        if (m_app) {
            for (DocumentSession *session : m_app->sessions())
                session->discard();
        }
        m_app.reset();
        m_engine.reset();
    }

    // Writes a one-message conversation at path and opens it as the only window.
    QQuickWindow *openConversation(const QString &path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("User: hello") < 0)
            return nullptr;
        file.close();
        m_app->openFiles({path});
        if (!QTest::qWaitFor([this] { return m_app->sessions().size() == 1; }))
            return nullptr;
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        return waitForMenus(window) ? window : nullptr;
    }

    ConfaboApp *get() const { return m_app.get(); }
    ConfaboApp *operator->() const { return m_app.get(); }
    ConfaboApp &operator*() const { return *m_app; }

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<ConfaboApp> m_app;
};
