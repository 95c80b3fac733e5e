#include "transcriptfinder.h"
#include "transcriptsearch.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QList<ChatMessage> messagesOf(const QStringList &contents)
{
    QList<ChatMessage> messages;
    for (const QString &content : contents)
        messages.append({QUuid::createUuid(), QStringLiteral("User"), content});
    return messages;
}

} // namespace

// Finding text in a transcript, the pure search and the find bar's state.
class TestTranscriptFinder : public QObject {
    Q_OBJECT

private slots:
    void findsEveryOccurrence_data()
    {
        QTest::addColumn<QStringList>("contents");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<TranscriptMatch>>("matches");
        QTest::addRow("across messages, in order")
            << QStringList{u"a cat"_qs, u"no"_qs, u"cat cat"_qs} << u"cat"_qs
            << QList<TranscriptMatch>{{0, 2}, {2, 0}, {2, 4}};
        QTest::addRow("ignores case")
            << QStringList{u"Straße STRASSE"_qs} << u"straße"_qs << QList<TranscriptMatch>{{0, 0}};
        QTest::addRow("no overlap")
            << QStringList{u"aaaa"_qs} << u"aa"_qs << QList<TranscriptMatch>{{0, 0}, {0, 2}};
        QTest::addRow("empty query finds nothing")
            << QStringList{u"text"_qs} << QString() << QList<TranscriptMatch>{};
        QTest::addRow("absent") << QStringList{u"text"_qs} << u"q"_qs << QList<TranscriptMatch>{};
    }
    void findsEveryOccurrence()
    {
        QFETCH(QStringList, contents);
        QFETCH(QString, query);
        QFETCH(QList<TranscriptMatch>, matches);
        QCOMPARE(findInMessages(messagesOf(contents), query), matches);
    }

    void stepsThroughMatchesAndWrapsAround()
    {
        TranscriptFinder finder;
        finder.setTranscript(u"User: one needle\n\nAssistant: needle, needle\n\nUser: none"_qs);
        finder.setQuery(u"NEEDLE"_qs);
        QTRY_COMPARE(finder.count(), 3);
        QCOMPARE(finder.current(), 0);
        QCOMPARE(finder.currentMessage(), 0);
        finder.next();
        QCOMPARE(finder.currentMessage(), 1);
        QCOMPARE(finder.currentOccurrence(), 0);
        finder.next();
        QCOMPARE(finder.currentOccurrence(), 1);
        finder.next();
        QCOMPARE(finder.current(), 0);
        finder.previous();
        QCOMPARE(finder.current(), 2);
        finder.setQuery({});
        QCOMPARE(finder.count(), 0);
        QCOMPARE(finder.currentMessage(), -1);
    }

    // A new search starts at the reader's place and wraps to the top past the last match.
    void firstMatchIsAtTheOrigin_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("message");
        QTest::addRow("no origin: the top") << -1 << 0;
        QTest::addRow("on a match") << 2 << 2;
        QTest::addRow("between matches: the next") << 1 << 2;
        QTest::addRow("past the last: wraps") << 4 << 0;
    }
    void firstMatchIsAtTheOrigin()
    {
        QFETCH(int, origin);
        QFETCH(int, message);
        TranscriptFinder finder;
        finder.setTranscript(u"User: x\n\nAssistant: b\n\nUser: x\n\nAssistant: x\n\nUser: e"_qs);
        finder.setOrigin(origin);
        finder.setQuery(u"x"_qs);
        QTRY_COMPARE(finder.count(), 3);
        QCOMPARE(finder.currentMessage(), message);
    }

    // A reply appended while the bar is open keeps the place on the current message.
    void newTextKeepsTheCurrentMessage()
    {
        TranscriptFinder finder;
        const QString text = u"User: a x\n\nAssistant: b x\n\nUser: c x"_qs;
        finder.setTranscript(text);
        finder.setQuery(u"x"_qs);
        QTRY_COMPARE(finder.count(), 3);
        finder.next();
        finder.setTranscript(text + u"\n\nAssistant: d x"_qs);
        QTRY_COMPARE(finder.count(), 4);
        QCOMPARE(finder.currentMessage(), 1);
    }

    // Only the answer for the latest query counts, however the workers finish.
    void staleAnswersAreDropped()
    {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += u"User: alpha beta %1\n\n"_qs.arg(i);
        TranscriptFinder finder;
        finder.setTranscript(text);
        QSignalSpy results(&finder, &TranscriptFinder::resultsChanged);
        finder.setQuery(u"alpha"_qs);
        finder.setQuery(u"beta 7"_qs);
        QTRY_VERIFY(!finder.isBusy());
        QCOMPARE(results.count(), 1);
        QCOMPARE(finder.count(), 111); // 7, 70-79, 700-799
        QCOMPARE(finder.query(), u"beta 7"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTranscriptFinder)

#include "tst_transcriptfinder.moc"
