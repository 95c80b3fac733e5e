/*
 * Checks how a location picked or typed in a file dialog becomes a local path, for saving through
 * SaveLocation and for opening through TypedLocation. The table-driven cases hand in text and
 * compare the resulting path; in both tables an empty expected path means that the input names
 * nothing usable. initTestCase() first moves the home folder into a temporary directory, and the
 * cases about home, the Documents folder and the kinds of path depend on that.
 */
#include "savelocation.h"
#include "typedlocation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestSaveLocation : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before any data function calls QDir::homePath(), which goes by HOME on Unix, so the
        // expected paths and the results agree on the temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u".config"_qs)));
    }

    void choiceLandsInTheShownFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::addRow("typed name") << "file:///data/docs"
                                    << "file:///data/docs/notes"
                                    << "/data/docs/notes.confabo";
        QTest::addRow("own suffix kept") << "file:///data/docs"
                                         << "file:///data/docs/notes.txt"
                                         << "/data/docs/notes.txt";
        QTest::addRow("suffix not doubled") << "file:///data/docs"
                                            << "file:///data/docs/a.confabo"
                                            << "/data/docs/a.confabo";
        // Taking the folder and one slash off the choice leaves "/data/other/x", which is absolute
        // and so replaces the folder; only the suffix is added.
        QTest::addRow("absolute path glued to the folder") << "file:///data/docs"
                                                           << "file:///data/docs//data/other/x"
                                                           << "/data/other/x.confabo";
        // The choice lies outside the shown folder, so just its name, old.confabo, is kept and put
        // into /data/b.
        QTest::addRow("file remembered from another folder") << "file:///data/b"
                                                             << "file:///data/a/old.confabo"
                                                             << "/data/b/old.confabo";
        QTest::addRow("folder with a trailing slash") << "file:///data/docs/"
                                                      << "file:///data/docs/n"
                                                      << "/data/docs/n.confabo";
        QTest::addRow("into a subfolder") << "file:///data/docs"
                                          << "file:///data/docs/sub/n"
                                          << "/data/docs/sub/n.confabo";
        QTest::addRow("up a folder") << "file:///data/docs"
                                     << "file:///data/docs/../n"
                                     << "/data/n.confabo";
        QTest::addRow("home") << "file:///data/docs"
                              << "file:///data/docs/~/n" << home + "/n.confabo";
        QTest::addRow("spaces around the name") << "/data/docs"
                                                << "/data/docs/ n "
                                                << "/data/docs/n.confabo";
        QTest::addRow("plain paths") << "/data/docs"
                                     << "/data/docs/n"
                                     << "/data/docs/n.confabo";
        QTest::addRow("nothing named") << "file:///data/docs"
                                       << "file:///data/docs/"
                                       << "";
        QTest::addRow("no choice") << "file:///data/docs"
                                   << ""
                                   << "";
        // The home folder exists, so choosing it names no file and gives an empty result instead
        // of a path ending in .confabo.
        QTest::addRow("an existing folder")
            << "file:///" << QUrl::fromLocalFile(home).toString() << "";
        // With the root as the folder, the choice's path is "//data/r"; past the root's own slash
        // it is still absolute, which gives /data/r and the suffix.
        QTest::addRow("typed at the root") << "file:///"
                                           << "file:////data/r"
                                           << "/data/r.confabo";
    }
    void choiceLandsInTheShownFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(SaveLocation::resolve(folder, chosen), expected);
        // target() takes URLs, so the rows with plain paths or no choice go through resolve()
        // alone.
        if (chosen.startsWith(u"file:"))
            QCOMPARE(SaveLocation::target(QUrl(folder), QUrl(chosen)), expected);
    }

    void dialogsStartBesideTheDocumentOrInDocuments()
    {
        QCOMPARE(SaveLocation::startFolder(u"/data/chats/a.confabo"_qs), u"/data/chats"_qs);
        QCOMPARE(SaveLocation::startFolder(u"file:///data/chats/a.confabo"_qs), u"/data/chats"_qs);
        QCOMPARE(SaveLocation::startFolder({}), QDir::homePath()); // no Documents folder yet
        QVERIFY(QDir(m_home.path()).mkpath(u"Documents"_qs));
        // The same call now gives another answer, so the folder has to be looked up each time and
        // not remembered from the first call.
        QCOMPARE(SaveLocation::startFolder({}), m_home.filePath(u"Documents"_qs));
        // Without a document path the name goes into the start folder and gains the suffix; with
        // one, the suggestion is that very file.
        QCOMPARE(SaveLocation::suggestionFor({}, u"Untitled 2"_qs),
                 QUrl::fromLocalFile(m_home.filePath(u"Documents/Untitled 2.confabo"_qs)));
        QCOMPARE(SaveLocation::suggestionFor(u"/data/chats/a.confabo"_qs, u"a.confabo"_qs),
                 QUrl::fromLocalFile(u"/data/chats/a.confabo"_qs));
    }

    // A path typed into the Open dialog's Location field, read against the folder
    // it shows. "@" stands for the home folder in the expected paths.
    void typedLocationIsRead_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        QTest::addRow("absolute") << u"/data/chats/a.confabo"_qs << u"/data/chats/a.confabo"_qs;
        QTest::addRow("relative to the shown folder")
            << u"b/c.confabo"_qs << u"/shown/b/c.confabo"_qs;
        QTest::addRow("up from the shown folder") << u"../x.confabo"_qs << u"/x.confabo"_qs;
        QTest::addRow("home") << u"~"_qs << u"@"_qs;
        QTest::addRow("in home") << u"~/chats/"_qs << u"@/chats"_qs;
        QTest::addRow("another user's home is a name") << u"~bob"_qs << u"/shown/~bob"_qs;
        QTest::addRow("pasted with spaces around")
            << u"  /a b/c.confabo \n"_qs << u"/a b/c.confabo"_qs;
        QTest::addRow("file URL") << u"file:///data/a%20b.confabo"_qs << u"/data/a b.confabo"_qs;
        QTest::addRow("file URL naming localhost")
            << u"file://localhost/data/a.confabo"_qs << u"/data/a.confabo"_qs;
        // A host other than localhost is not this machine, so the path part is not used and the
        // result is empty.
        QTest::addRow("file URL of another host")
            << u"file://server/data/a.confabo"_qs << QString();
        QTest::addRow("nothing") << u"   "_qs << QString();
    }

    void typedLocationIsRead()
    {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        // Replaced here and not in the table, which keeps the rows free of the temporary home's
        // path. An "@" that belongs to an expected path would be replaced too.
        path.replace(u'@', QDir::homePath());
        QCOMPARE(TypedLocation::absolute(u"/shown"_qs, typed), path);
    }

    void typedLocationKinds()
    {
        const QDir home(m_home.path());
        QVERIFY(home.mkpath(u"kinds"_qs));
        QFile file(home.filePath(u"kinds/a.confabo"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(TypedLocation::kindOf(home.filePath(u"kinds"_qs)), TypedLocation::Folder);
        QCOMPARE(TypedLocation::kindOf(file.fileName()), TypedLocation::File);
        QCOMPARE(TypedLocation::kindOf(home.filePath(u"kinds/b.confabo"_qs)),
                 TypedLocation::Missing);
        // An empty path has a kind of its own, apart from Missing, which is for a path that names
        // something not there.
        QCOMPARE(TypedLocation::kindOf({}), TypedLocation::Nothing);
    }
};

QTEST_GUILESS_MAIN(TestSaveLocation)
#include "tst_savelocation.moc"
