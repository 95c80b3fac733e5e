#include "appqmlmodules.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// The prompts over a window, as the app lays them out, with texts far longer
// than a line: a German translation or a long file name or reason.
class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickStyle::setStyle(u"Fusion"_s); }

    void longTextsWrapInsideTheWindow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("nameProperty"); // set long too, where there is one
        QTest::addRow("close") << u"ClosePrompt"_s << u"documentName"_s;
        QTest::addRow("replace") << u"ReplacePrompt"_s << u"path"_s;
        QTest::addRow("file") << u"FilePrompt"_s << u"documentName"_s;
        QTest::addRow("open failed") << u"OpenFailedPrompt"_s << QString();
        QTest::addRow("reply") << u"ReplyPrompt"_s << u"documentName"_s;
    }

    void longTextsWrapInsideTheWindow()
    {
        QFETCH(QString, type);
        QFETCH(QString, nameProperty);
        QTest::failOnWarning(QRegularExpression(u"[Bb]inding loop"_s));
        const QString words = u"Ein ziemlich langer Satz über eine Unterhaltung. "_s.repeated(8);
        // A path is one word longer than the line.
        const QString path = u"“https://example.com/"_s + u"sehr-langer-ordnername/"_s.repeated(8) +
                             u"” ist keine lokale Datei."_s;
        const QString name =
            nameProperty.isEmpty()
                ? QString()
                : u"%1: \"%2\""_s.arg(nameProperty, u"Sehr_langer_Name_"_s.repeated(8));
        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        engine.loadData(u"import QtQuick\nimport QtQuick.Controls\nimport Confabo.App\n"
                        "ApplicationWindow { width: 640; height: 480; visible: true\n"
                        "property QtObject prompt: shown\n%1 { id: shown; text: \"%2\"; %3 } }"_s
                            .arg(type, words, name)
                            .toUtf8());
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *prompt = window->property("prompt").value<QObject *>();
        QVERIFY(prompt);
        // Failed hand-offs in a row add their lines to the prompt as it opens.
        for (int line = 0; line < 3; ++line) {
            if (line > 0)
                prompt->setProperty("text", prompt->property("text").toString() + u"\n"_s +
                                                (line == 2 ? path : words));
            QMetaObject::invokeMethod(prompt, "open");
        }
        QTRY_VERIFY(prompt->property("opened").toBool());

        // Wrapped inside the window, not one line chasing its own width.
        const auto labels = prompt->findChildren<QQuickItem *>();
        QQuickItem *message = nullptr;
        for (QQuickItem *item : labels) {
            if (item->property("text").toString().startsWith(words.left(30)))
                message = item;
        }
        QVERIFY(message);
        QVERIFY2(message->width() <= 420, qPrintable(QString::number(message->width())));
        const QFontMetricsF metrics(message->property("font").value<QFont>());
        QVERIFY(message->height() > 3 * metrics.height());
        QVERIFY(prompt->property("width").toReal() <= window->width());
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
