// Draws the conversation, bots and settings windows side by side, in the dark and
// the light scheme, into PNG files to look at: settings_screenshots [DIR [FONT-SCALE [TABS]]]
// Run without a session bus to see the notice about the missing secret store. With
// TABS, the bots and settings windows are drawn after that many presses of Tab.
// Inside run-isolated a key is stored, so that Settings shows what it has left.
#include "apikey.h"
#include "appqmlmodules.h"
#include "botstore.h"
#include "confaboapp.h"
#include "keystatus.h"
#include "runningapp.h"
#include "testhttpserver.h"
#include "testisolation.h"
#include "usageledger.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", config.filePath(QStringLiteral("data")).toLocal8Bit());
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // The desktop's font size, as a factor: 1.6 for a desktop set to 160 %.
    const double fontScale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;
    QFont font = QGuiApplication::font();
    font.setPointSizeF(font.pointSizeF() * fontScale);
    QGuiApplication::setFont(font);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    BotStore::setSharedPath(config.filePath(QStringLiteral("bots.sqlite")));
    BotStore::shared().open();
    BotStore::shared().seedIfEmpty();

    // Some spending to show: two replies today, one earlier in the month.
    UsageLedger::resetInstance(config.filePath(QStringLiteral("usage.sqlite")));
    const QDateTime now = QDateTime::currentDateTime();
    UsageLedger::instance()->record(now, {QStringLiteral("a/b"), {}, 1200, 34, 0, 0, 0.0021}, {});
    UsageLedger::instance()->record(now, {QStringLiteral("a/b"), {}, 900, 80, 0, 0, 0.0134}, {});
    UsageLedger::instance()->record(QDateTime(QDate(now.date().year(), now.date().month(), 1), {}),
                                    {QStringLiteral("a/c"), {}, 9000, 800, 0, 0, 0.4}, {});
    TestHttpServer server;
    server.enqueue(200, R"({"data":{"usage":4.2817,"limit":10,"limit_remaining":5.7183}})");
    KeyStatusService::resetShared([base = server.baseURL()] { return base; });
    if (insideIsolatedTestEnvironment()) {
        ApiKey::instance()->store(QStringLiteral("sk-or-v1-screenshot"));
        if (!QTest::qWaitFor([] { return !ApiKey::instance()->isBusy(); }, 20000))
            qWarning("the key was not stored");
    }
    if (!QTest::qWaitFor([] { return !UsageLedger::instance()->isBusy(); }, 20000))
        qWarning("the ledger was not written");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ConfaboApp confabo(&engine);
    confabo.newDocument();
    confabo.showBotsWindow();
    confabo.showSettingsWindow();
    const QList<QQuickWindow *> windows{confabo.windowOf(confabo.sessions().first()),
                                        windowTitled(QStringLiteral("Bots")),
                                        windowTitled(QStringLiteral("Settings"))};
    for (QQuickWindow *window : windows) {
        if (!window || !QTest::qWaitForWindowExposed(window))
            return 1;
    }
    QTest::qWait(300);
    const int tabs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    for (QQuickWindow *window : windows.mid(1)) {
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("window not activated; focus rings may not show");
        for (int press = 0; press < tabs; ++press)
            QTest::keyClick(window, Qt::Key_Tab);
    }
    const bool noStore = ApiKey::instance()->state() == ApiKey::State::NoSecretStore;

    for (const bool dark : {true, false}) {
        QList<QImage> shots;
        int width = 0;
        int height = 0;
        for (QQuickWindow *window : windows) {
            window->setProperty("dark", dark);
            // Only the active window shows where its keyboard focus is, and a button
            // shows it only when Tab brought it there: a step on and back.
            if (tabs > 0 && window != windows.first()) {
                window->requestActivate();
                if (!QTest::qWaitForWindowActive(window))
                    qWarning("window not activated; focus rings may not show");
                QTest::keyClick(window, Qt::Key_Tab);
                QTest::keyClick(window, Qt::Key_Backtab);
            }
            QTest::qWait(100);
            shots.append(window->grabWindow());
            width += shots.last().width() + 8;
            height = std::max(height, shots.last().height());
        }
        QImage sheet(width, height, QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter painter(&sheet);
        int x = 0;
        for (const QImage &shot : shots) {
            painter.drawImage(x, 0, shot);
            x += shot.width() + 8;
        }
        painter.end();
        sheet.save(out.filePath(QStringLiteral("windows-%1-%2%3%4.png")
                                    .arg(dark ? u"dark" : u"light")
                                    .arg(qRound(fontScale * 100))
                                    .arg(noStore ? u"-nostore" : u"")
                                    .arg(tabs > 0 ? u"-tab%1"_qs.arg(tabs) : QString())));
    }
    return 0;
}
