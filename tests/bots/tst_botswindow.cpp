/*
 * Shows the bots view in a real QML window and drives it with simulated clicks and keys.
 * showWindow() fills a store, builds a library over it and creates the window from the QML text
 * below, handing it the library. The tests reach the controller, the list and the editor through
 * properties of the view, and other items by object name. They then compare what the library holds
 * with what the window shows. cleanup() takes the window, engine and library down after each test.
 */
#include "botlibrarymodel.h"
#include "botlookup.h"
#include "botstore.h"
#include "botsviewcontroller.h"
#include "preferences.h"
#include "testkeyring.h"
#include "uuidtext.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Statically linked QML plugins need these references; without them the linker may drop the
// modules, and the imports in the QML text would fail at run time.
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_OpenRouterPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

namespace {

// The library is a required property, so the window cannot be created without it. The alias lets
// C++ read the view as the window's property "view".
const char windowQml[] = "import QtQuick\n"
                         "import QtQuick.Controls\n"
                         "import Confabo.Bots\n"
                         "import Confabo.Ui\n"
                         "ApplicationWindow {\n"
                         "    required property BotLibraryModel lib\n"
                         "    property alias view: view\n"
                         "    width: 760; height: 520; visible: true\n"
                         "    Theme.dark: false\n"
                         "    BotsView { id: view; anchors.fill: parent; library: lib }\n"
                         "}\n";

} // namespace

// The bots window's view driven by mouse and keyboard, offscreen, on a library
// over a temporary store.
class TestBotsWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers both the files made in showWindow() and the folder in
    // unsavableLibraryShowsABarUntilItSaves, so the two cannot clash in m_dir.
    int m_counter = 0;
    std::unique_ptr<BotStore> m_store;
    std::unique_ptr<BotLibraryModel> m_library;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // This and the accessors below look properties up by text at run time. If the QML renames one,
    // the result is a null pointer and not a compile error.
    QQuickItem *view() const { return m_window->property("view").value<QQuickItem *>(); }
    BotsViewController *controller() const
    {
        return view()->property("controller").value<BotsViewController *>();
    }
    QQuickItem *list() const { return view()->property("list").value<QQuickItem *>(); }
    QObject *editorLoader() const { return view()->property("editorLoader").value<QObject *>(); }
    QQuickItem *placeholder() const
    {
        auto *title = view()->findChild<QQuickItem *>(u"placeholderTitle"_qs);
        // The placeholder is taken to be two levels above its title. Wrapping the title in another
        // item in the QML would make this return the wrong one.
        return title ? title->parentItem()->parentItem() : nullptr;
    }
    QString selectedName() const
    {
        const int row = controller()->selectedRow();
        return row < 0 ? QString() : m_library->bots().at(row).name;
    }
    QStringList names() const { return BotLookup::names(m_library->bots()); }

    void showWindow(const QStringList &botNames, const QString &storePath = {})
    {
        // With no path given, the store is a new numbered file in m_dir. A test passes its own
        // path when it has to tamper with the folder around the file.
        m_store = std::make_unique<BotStore>(
            storePath.isEmpty() ? m_dir.filePath(QStringLiteral("bots-%1.sqlite").arg(++m_counter))
                                : storePath);
        QVERIFY(!m_store->open());
        QList<Bot> bots;
        for (const QString &name : botNames)
            bots.append(Bot::make(name, u"m"_qs, QString()));
        QVERIFY(m_store->save(bots, {}));
        m_library = std::make_unique<BotLibraryModel>(*m_store);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The linked-in modules are kept in the resources, so the engine has to search there for
        // the Confabo imports.
        m_engine->addImportPath(u"qrc:/"_qs);
        QQmlComponent component(m_engine.get());
        // The text is used as it stands; the URL gives it a base for relative names and a file
        // name in error messages.
        component.setData(windowQml, QUrl(u"qrc:/tst_botswindow/Window.qml"_qs));
        // A required property must be set during creation, so the library goes in as an initial
        // property. The result is null if the QML has an error or its root is no window; otherwise
        // m_window owns it.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{u"lib"_qs, QVariant::fromValue(m_library.get())}})));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The names on the rows drawn as selected.
    QStringList highlightedNames() const
    {
        // Names are gathered in the order of the child items, which need not be row order. The
        // tests expect exactly one name, so this does not matter to them.
        QStringList result;
        const auto contentItem = list()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *item : contentItem->childItems()) {
            // The list may hold on to delegates it no longer shows, and the visibility check
            // leaves those out.
            if (item->objectName() == u"botRow" && item->isVisible() &&
                item->property("selected").toBool())
                result.append(item->property("name").toString());
        }
        return result;
    }

    // The centre of the list's row at this position, in window coordinates.
    QPoint rowCentre(int row) const
    {
        // Delegates hang in the item tree, not under the list as QObject children.
        const auto contentItem = list()->property("contentItem").value<QQuickItem *>();
        // Rows are matched by their index property because child order need not be row order. A
        // row scrolled far out of view may have no delegate to find.
        for (QQuickItem *item : contentItem->childItems()) {
            if (item->objectName() == u"botRow" && item->property("index").toInt() == row)
                return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        }
        // The caller then gets the point (0, 0) and clicks there, so this warning is the hint to
        // why its later comparisons fail.
        qWarning("no row %d", row);
        return {};
    }

private slots:
    void initTestCase()
    {
        // Without a key the editor asks no server for its catalogue.
        QVERIFY(TestKeyring::setKey(QString()));
    }

    // The windows here get their own store. This points the shared path at a temporary file as
    // well, for code that asks for the shared store.
    void init() { BotStore::setSharedPath(m_dir.filePath(u"shared.sqlite"_qs)); }

    void cleanup()
    {
        // The window goes first, as it uses both the engine and the library. The store may stay:
        // showWindow() replaces it when no library is left on it.
        m_window.reset();
        m_engine.reset();
        m_library.reset();
    }

    void showsTheFirstBotInNameOrder()
    {
        showWindow({u"Zed"_qs, u"Alpha"_qs});
        QCOMPARE(selectedName(), u"Alpha"_qs);
        // A loader without content has a null item, so a non-null one means the editor is there.
        QVERIFY(editorLoader()->property("item").value<QObject *>());
        QVERIFY(!placeholder()->isVisible());
    }

    void emptyLibraryShowsThePlaceholder()
    {
        showWindow({});
        QVERIFY(placeholder()->isVisible());
        QVERIFY(!editorLoader()->property("item").value<QObject *>());
    }

    // The window's texts grow and shrink with the zoom, as the conversation's do.
    void textFollowsTheZoom()
    {
        Preferences *preferences = Preferences::instance();
        const double before = preferences->fontSize();
        // With no bots the placeholder is on screen, and its title serves as the sample text.
        showWindow({});
        auto *title = view()->findChild<QQuickItem *>(u"placeholderTitle"_qs);
        QVERIFY(title);
        const int shown = title->property("font").value<QFont>().pixelSize();
        preferences->setFontSize(Preferences::defaultFontSize * 2);
        const int zoomed = title->property("font").value<QFont>().pixelSize();
        // Put back before the comparison: the preferences are one shared instance, and a failing
        // QCOMPARE returns at once, which would leave the doubled size to later tests.
        preferences->setFontSize(before);
        QCOMPARE(zoomed, 2 * shown);
    }

    void clickingARowSelectsItAndKeepsTheEditor()
    {
        showWindow({u"Alpha"_qs, u"Beta"_qs});
        QObject *editor = editorLoader()->property("item").value<QObject *>();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(1));
        QCOMPARE(selectedName(), u"Beta"_qs);
        // The editor stays on screen; it is not made anew for another bot.
        QCOMPARE(editorLoader()->property("item").value<QObject *>(), editor);
        // The kept editor must have been handed the new bot's id, or it would go on editing Alpha.
        QCOMPARE(editor->property("botId").toString(), controller()->selectedBotId());
        // It edits the window's library, not another one.
        QCOMPARE(editor->property("library").value<BotLibraryModel *>(), m_library.get());
    }

    void deleteKeyRemovesTheSelectedRow()
    {
        showWindow({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
        // The click does two things the test needs: it selects Beta, and it gives the list the
        // keyboard focus that the Delete key depends on.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(1));
        QVERIFY(list()->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QCOMPARE(names(), (QStringList{u"Alpha"_qs, u"Gamma"_qs}));
        QCOMPARE(selectedName(), u"Alpha"_qs);

        // No click comes in between, so the list must have kept its focus after the deletion. Down
        // moves from Alpha in row 0 to Gamma in row 1.
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QCOMPARE(selectedName(), u"Gamma"_qs);
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QCOMPARE(names(), QStringList{u"Alpha"_qs});
        // The last bot cannot go.
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QCOMPARE(names(), QStringList{u"Alpha"_qs});
        QCOMPARE(selectedName(), u"Alpha"_qs);
    }

    // A rename re-sorts the list under the highlight; Delete must still take the
    // bot the editor shows, not the one that moved into its old row.
    void deleteAfterARenameTakesTheRenamedBot()
    {
        showWindow({u"Minglet"_qs});
        // "New Bot" sorts after "Minglet", so the new, selected bot starts in row 1.
        controller()->addBot();
        auto *nameField = view()->findChild<QQuickItem *>(u"nameField"_qs);
        QVERIFY(nameField);
        nameField->forceActiveFocus();
        // Selects the whole old name, so the typing replaces it instead of adding to it.
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        // Each character is sent as text without a key code. No Return follows, so the name must
        // be taken over while it is typed; the first "A" already sorts before "Minglet" and moves
        // the bot from row 1 to row 0.
        for (const QChar c : u"Aardvark"_qs)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c), {});
        QCOMPARE(names(), (QStringList{u"Aardvark"_qs, u"Minglet"_qs}));

        list()->forceActiveFocus();
        QTRY_COMPARE(highlightedNames(), QStringList{u"Aardvark"_qs});
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QCOMPARE(names(), QStringList{u"Minglet"_qs});
        QCOMPARE(selectedName(), u"Minglet"_qs);
        // Comparing the whole list also catches a second row still drawn as selected.
        QTRY_COMPARE(highlightedNames(), QStringList{u"Minglet"_qs});
    }

    void addBotButtonAddsAndSelects()
    {
        showWindow({u"Alpha"_qs});
        auto *button = view()->findChild<QQuickItem *>(u"addBotButton"_qs);
        QVERIFY(button);
        // Mouse positions are given in the window, so the button's centre is mapped out of its own
        // coordinates first.
        QTest::mouseClick(
            m_window.get(), Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QCOMPARE(names(), (QStringList{u"Alpha"_qs, u"New Bot"_qs}));
        QCOMPARE(selectedName(), u"New Bot"_qs);
    }

    // The library cannot be written (its folder is gone and a file stands in its
    // place): the window says so, keeps the new bot, and the bar goes once a
    // later try succeeds.
    void unsavableLibraryShowsABarUntilItSaves()
    {
        const QString folder = m_dir.filePath(u"library-%1"_qs.arg(++m_counter));
        const QString path = folder + u"/bots.sqlite"_qs;
        // Nothing here makes the folder; the store has to do that when showWindow() opens it at
        // this path.
        showWindow({u"Alpha"_qs}, path);
        auto *bar = view()->findChild<QQuickItem *>(u"librarySaveBar"_qs);
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());

        QVERIFY(QDir(folder).removeRecursively());
        // A plain file under the folder's name keeps the folder from being made again, so saving
        // fails for as long as the file is there.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        controller()->addBot();
        // Forces the write now, so the failure does not depend on when the library would save by
        // itself.
        QVERIFY(!m_library->saveNow());
        QTRY_VERIFY(bar->isVisible());
        const QString text =
            bar->findChild<QQuickItem *>(u"librarySaveMessage"_qs)->property("text").toString();
        // The reason stands between a fixed opening and a fixed ending, so the three parts are
        // checked one by one.
        QVERIFY2(text.startsWith(u"The bot library couldn’t be saved: "_qs), qPrintable(text));
        QVERIFY2(text.endsWith(u"Your changes are kept while Confabo runs."_qs), qPrintable(text));
        QVERIFY2(text.contains(u"its folder is missing and can’t be made"_qs), qPrintable(text));
        QCOMPARE(names(), (QStringList{u"Alpha"_qs, u"New Bot"_qs}));

        // Nothing below asks for a save. Once the file is gone, the library has to try again by
        // itself, and the bar has to go when that succeeds.
        QVERIFY(QFile::remove(folder));
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!m_library->hasUnsavedChanges());
        // Read through a new store on the same path, so this shows what reached the disk and not
        // what the model holds.
        QCOMPARE(BotLookup::names(BotStore(path).fetchAll().value()),
                 (QStringList{u"Alpha"_qs, u"New Bot"_qs}));
    }
};

// Unlike the guiless variant this creates a GUI application, which the window and its input events
// need.
QTEST_MAIN(TestBotsWindow)
#include "tst_botswindow.moc"
