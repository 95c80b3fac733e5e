#include "savelocation.h"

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
        QTest::addRow("absolute path glued to the folder") << "file:///data/docs"
                                                           << "file:///data/docs//data/other/x"
                                                           << "/data/other/x.confabo";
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
        QTest::addRow("an existing folder")
            << "file:///" << QUrl::fromLocalFile(home).toString() << "";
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
        if (chosen.startsWith(u"file:"))
            QCOMPARE(SaveLocation::target(QUrl(folder), QUrl(chosen)), expected);
    }

    void dialogsStartBesideTheDocumentOrInDocuments()
    {
        QCOMPARE(SaveLocation::startFolder(u"/data/chats/a.confabo"_qs), u"/data/chats"_qs);
        QCOMPARE(SaveLocation::startFolder(u"file:///data/chats/a.confabo"_qs), u"/data/chats"_qs);
        QCOMPARE(SaveLocation::startFolder({}), QDir::homePath()); // no Documents folder yet
        QVERIFY(QDir(m_home.path()).mkpath(u"Documents"_qs));
        QCOMPARE(SaveLocation::startFolder({}), m_home.filePath(u"Documents"_qs));
        QCOMPARE(SaveLocation::suggestionFor({}, u"Untitled 2"_qs),
                 QUrl::fromLocalFile(m_home.filePath(u"Documents/Untitled 2.confabo"_qs)));
        QCOMPARE(SaveLocation::suggestionFor(u"/data/chats/a.confabo"_qs, u"a.confabo"_qs),
                 QUrl::fromLocalFile(u"/data/chats/a.confabo"_qs));
    }
};

QTEST_GUILESS_MAIN(TestSaveLocation)
#include "tst_savelocation.moc"
