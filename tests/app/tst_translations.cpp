/*
 * Runs the whole application once in a German environment and reads the texts back out of its live
 * windows. The locale variables are set before the application object exists, then the translation
 * is installed, then the app starts; that order decides which language the windows get. All test
 * functions share the one running app, so a document or window opened by one is still there for
 * the next. Window tests compare collected texts with German strings that must appear and English
 * ones that must not, while others check texts composed in C++ and the width of menu entries.
 */
#include "appqmlmodules.h"
#include "apptranslator.h"
#include "botstore.h"
#include "confaboapp.h"
#include "documentsession.h"
#include "openroutermodel.h"
#include "replydecoding.h"
#include "runningapp.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// The real windows on a German desktop: the language comes from the
// environment, as a session sets it, and every window reads in German.
class TestTranslations : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RunningApp m_app;

    // Every text a person reads or hears in a window: labels, buttons, menus and
    // their entries, placeholders, accessible names and the window's title.
    static QStringList textsOf(QQuickWindow *window)
    {
        // The title is read here because neither walk below visits the window object itself, only
        // what it contains or owns.
        QStringList texts{window->title()};
        QSet<QObject *> seen;
        collect(window->contentItem(), texts, seen);
        // This second walk reaches objects the window owns but that do not sit below its content
        // item; what the first walk already met is skipped through the seen set.
        for (QObject *object : window->findChildren<QObject *>())
            collect(object, texts, seen);
        return texts;
    }
    // Items made by a Repeater are the item's children but not the object's.
    static void collect(QObject *object, QStringList &texts, QSet<QObject *> &seen)
    {
        // The object tree and the item tree overlap, so the same object is reached by several
        // paths; without the set its whole subtree would be walked and listed again.
        if (!object || seen.contains(object))
            return;
        seen.insert(object);
        for (const char *property : {"text", "title", "placeholderText"}) {
            // An object without such a property gives an invalid QVariant, so the type test drops
            // those as well as properties of that name that hold something other than a string.
            const QVariant value = object->property(property);
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                texts << value.toString();
        }
        // A control may have a spoken name that it shows nowhere as text, and this is the only
        // place such a name is picked up.
        if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object)) {
            if (const QString name = accessible->text(QAccessible::Name); !name.isEmpty())
                texts << name;
        }
        for (QObject *child : object->children())
            collect(child, texts, seen);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                collect(child, texts, seen);
        }
    }

private slots:
    void initTestCase()
    {
        // Closing the last window would otherwise quit the application that the remaining tests
        // still use.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        useTestHome(m_home);
        QVERIFY(!BotStore::shared().open());
        BotStore::shared().seedIfEmpty();
        // Checking the chosen language here makes a wrong environment fail at setup, before any
        // window is built, and not as a long list of missing texts.
        QCOMPARE(AppTranslator::install(), u"de"_qs);
        m_app.start();
    }

    void cleanupTestCase() { m_app.stop(); }

    void windowsReadInGerman_data()
    {
        // Every entry of german must be found and no entry of english may be. Entries are compared
        // as whole texts, so "&File" matches only a text that is exactly that, ampersand included.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("german");
        QTest::addColumn<QStringList>("english");
        QTest::addRow("conversation menus")
            << u"conversation"_qs << QStringList{u"&Datei"_qs,   u"&Bearbeiten"_qs,
                                                 u"&Ansicht"_qs, u"B&ots"_qs,
                                                 u"&Neu"_qs,     u"&Einstellungen …"_qs,
                                                 u"&Beenden"_qs, u"Bots verwalten …"_qs}
            << QStringList{u"&File"_qs, u"&Edit"_qs, u"&Quit"_qs, u"Manage Bots..."_qs};
        QTest::addRow("conversation field and buttons")
            << u"conversation"_qs
            << QStringList{u"Nachricht …"_qs, u"Senden"_qs, u"Einstellungen"_qs}
            << QStringList{u"Message..."_qs, u"Send"_qs, u"Settings"_qs};
        QTest::addRow("settings") << u"settings"_qs
                                  << QStringList{u"Einstellungen"_qs,
                                                 u"OpenRouter-API-Schlüssel"_qs,
                                                 u"Erscheinungsbild"_qs,
                                                 u"Schrift"_qs,
                                                 u"Farbschema"_qs,
                                                 u"Dunkel"_qs,
                                                 u"Hell"_qs,
                                                 u"Fertig"_qs}
                                  << QStringList{u"Settings"_qs, u"Appearance"_qs, u"Theme"_qs,
                                                 u"Done"_qs};
        QTest::addRow("bots") << u"bots"_qs
                              << QStringList{u"Bot hinzufügen"_qs, u"Kein Bot ausgewählt"_qs}
                              << QStringList{u"Add Bot"_qs, u"No Bot Selected"_qs};
    }
    void windowsReadInGerman()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, german);
        QFETCH(QStringList, english);

        QQuickWindow *shown = nullptr;
        if (window == u"conversation") {
            // Both conversation rows use the same window: a document is made only if none is open
            // yet.
            if (m_app->sessions().isEmpty())
                m_app->newDocument();
            shown = m_app->windowOf(m_app->sessions().constFirst());
        } else if (window == u"settings") {
            m_app->showSettingsWindow();
            // The window is looked up by its German title, so an untranslated title already fails
            // at the check of shown below.
            shown = windowTitled(u"Einstellungen"_qs);
        } else {
            m_app->showBotsWindow();
            shown = windowTitled(u"Bots"_qs);
        }
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QStringList texts = textsOf(shown);
        for (const QString &text : german)
            QVERIFY2(texts.contains(text), qPrintable(text + u" not in "_qs + texts.join(u" | ")));
        for (const QString &text : english)
            QVERIFY2(!texts.contains(text), qPrintable(text + u" is still English"_qs));
    }

    // Texts the app builds from parts are German whole: the reason an answer
    // could not be read, and a free model's price.
    void composedTextsReadInGerman()
    {
        // QFAIL leaves the function, so a parse that does not throw cannot slip past with nothing
        // compared.
        try {
            ReplyDecoding::parse("{not json");
            QFAIL("a broken answer was read");
        } catch (const ReplyDecoding::Undecodable &undecodable) {
            QCOMPARE(undecodable.reason, u"sie ist kein gültiges JSON"_qs);
        }
        QCOMPARE(formatPricePerMillion(0), u"kostenlos"_qs);
    }

    // German entries and keys are longer than English ones: each menu is as wide
    // as its widest entry, so none is cut short.
    void menuEntriesFit_data()
    {
        // The number is the menu's position in the menu bar; the row names only label the output.
        QTest::addColumn<int>("menu");
        QTest::addRow("Datei") << 0;
        QTest::addRow("Bearbeiten") << 1;
    }
    void menuEntriesFit()
    {
        QFETCH(int, menu);
        if (m_app->sessions().isEmpty())
            m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().constFirst());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The menu bar is reached by evaluating a QML expression in the window, for the first row
        // "menuBar.menuAt(0)".
        auto *opened = evaluate(window, u"menuBar.menuAt(%1)"_qs.arg(menu)).value<QObject *>();
        QVERIFY(opened);
        QMetaObject::invokeMethod(opened, "open");
        QTRY_VERIFY(opened->property("opened").toBool());
        // Read only once the menu is fully open. The half pixel allowed below absorbs fractional
        // text widths: with room for 180, an entry of 180.4 passes and one of 180.6 fails.
        const qreal room = opened->property("availableWidth").toReal();
        for (int i = 0; i < opened->property("count").toInt(); ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(opened, "itemAt", Q_RETURN_ARG(QQuickItem *, entry),
                                      Q_ARG(int, i));
            QVERIFY(entry);
            // The implicit width is what the entry needs for its content; its actual width is set
            // by the menu and would hide a text that is cut short.
            QVERIFY2(entry->implicitWidth() <= room + 0.5,
                     qPrintable(entry->property("text").toString()));
        }
        QMetaObject::invokeMethod(opened, "close");
        // "visible" stays true until a closing transition has ended, while "opened" drops when it
        // begins, so this wait keeps the menu from overlapping the next row.
        QTRY_VERIFY(!opened->property("visible").toBool());
    }
};

int main(int argc, char *argv[])
{
    // A German session, set before the application reads its locale.
    qunsetenv("LC_ALL");
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, so a value inherited in either one would
    // win over the German set below.
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LANGUAGE", "de");
    QGuiApplication app(argc, argv);
    TestTranslations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
