/*
 * Pins down how a transcript is split into messages. A block starts at a line beginning with
 * "User: ", "Assistant: " or "Error: ", runs to the next such line and is trimmed; blocks left
 * empty yield no message. The same table drives the copying parser, the one that shares the
 * transcript's storage, the counter and the resume point, so they cannot drift apart. Further
 * tests cover who owns the text, cutting a transcript after a message, and message ids.
 */
#include "chatmessage.h"

#include <QSet>
#include <QTest>

using Expected = QList<QPair<QString, QString>>; // role, content

class TestTranscriptParser : public QObject {
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Expected>("expected");
        const QString U = u"User"_qs, A = u"Assistant"_qs, E = u"Error"_qs;

        QTest::addRow("empty") << QString() << Expected{};
        // The blanks to trim include a line separator, a no-break space and an ideographic space,
        // not just the ASCII ones.
        QTest::addRow("blanks and breaks") << u" \n\t\r\n \u2028\u00a0\u3000"_qs << Expected{};
        QTest::addRow("two blocks")
            << u"User: hi\n\nAssistant: hello"_qs << Expected{{U, u"hi"_qs}, {A, u"hello"_qs}};
        // An empty line does not end a block; only a line that starts with a prefix does.
        QTest::addRow("inner empty line kept")
            << u"User: line one\n\nline three\nAssistant: ok"_qs
            << Expected{{U, u"line one\n\nline three"_qs}, {A, u"ok"_qs}};
        QTest::addRow("text before first block dropped")
            << u"hello\nUser: hi"_qs << Expected{{U, u"hi"_qs}};
        // The blank is part of the prefix. Without it this is text before the first block, which
        // is dropped; in the next row the same line continues an open block.
        QTest::addRow("no blank after colon, alone") << u"User:hi"_qs << Expected{};
        QTest::addRow("no blank after colon, continuation")
            << u"User: a\nUser:b"_qs << Expected{{U, u"a\nUser:b"_qs}};
        // A prefix counts only in its exact case and at the very start of a line.
        QTest::addRow("indented and lower-case prefixes continue")
            << u"Assistant: a\n User: b\nuser: c"_qs << Expected{{A, u"a\n User: b\nuser: c"_qs}};
        QTest::addRow("empty block yields nothing")
            << u"User: \n\nAssistant: ok"_qs << Expected{{A, u"ok"_qs}};
        QTest::addRow("empty block at end")
            << u"User: hi\n\nAssistant: \n\n"_qs << Expected{{U, u"hi"_qs}};
        QTest::addRow("content trimmed") << u"User:   hi  "_qs << Expected{{U, u"hi"_qs}};
        QTest::addRow("only first prefix removed")
            << u"Error: API error: Unauthorized"_qs << Expected{{E, u"API error: Unauthorized"_qs}};
        // Only the ends are trimmed: "a\r\nb\r\n\r\n" becomes "a\r\nb", and the carriage return in
        // the middle stays.
        QTest::addRow("crlf: trailing cr trimmed, inner cr kept")
            << u"User: a\r\nb\r\n\r\nAssistant: c\r\n"_qs
            << Expected{{U, u"a\r\nb"_qs}, {A, u"c"_qs}};
        QTest::addRow("unicode separators trimmed")
            << u"User: \u00a0\u2003hi\u2029\u0085\u000b\u000c"_qs << Expected{{U, u"hi"_qs}};
        QTest::addRow("prefix line inside reply starts a block")
            << u"Assistant: say\nUser: this"_qs << Expected{{A, u"say"_qs}, {U, u"this"_qs}};
        // Only the start of the line is matched, so the second prefix is ordinary content of the
        // Error block.
        QTest::addRow("prefix order: first match wins")
            << u"Error: User: x"_qs << Expected{{E, u"User: x"_qs}};
        QTest::addRow("leading line feed") << u"\nUser: a"_qs << Expected{{U, u"a"_qs}};
        QTest::addRow("non-bmp content")
            << u"User: 𝄞 \U0001F600"_qs << Expected{{U, u"𝄞 \U0001F600"_qs}};
        QTest::addRow("prefix inside a line continues")
            << u"Assistant: write User: here\n\nUser: ok"_qs
            << Expected{{A, u"write User: here"_qs}, {U, u"ok"_qs}};
        // 23 characters repeated 50000 times, less the final line feed, make 1149999. It is
        // trimmed here because the parser would trim it too.
        const QString huge = u"a line of a long reply\n"_qs.repeated(50000).trimmed();
        QTest::addRow("huge message") << u"User: q\n\nAssistant: "_qs + huge + u"\n\nUser: next"_qs
                                      << Expected{{U, u"q"_qs}, {A, huge}, {U, u"next"_qs}};
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(Expected, expected);
        Expected actual;
        for (const ChatMessage &message : parseMessages(QStringView(text))) {
            QVERIFY(!message.content.isEmpty());
            actual.append({message.role, message.content});
        }
        QCOMPARE(actual, expected);
        // The counter has to follow the same rules as the parser, including leaving out the empty
        // blocks.
        QCOMPARE(countMessages(text), expected.size());

        // The messages held in the transcript's storage are the same, from any block on.
        // (A literal has no storage to share: the transcript is one read from a file.)
        text = QString(text.constData(), text.size());
        Expected shared;
        for (const ChatMessage &message : parseSharedMessages(text)) {
            // Both ends of the content must lie inside the transcript's buffer, which shows that
            // the text was shared and not copied.
            QVERIFY(message.content.constData() >= text.constData());
            QVERIFY(message.content.constData() + message.content.size() <=
                    text.constData() + text.size());
            shared.append({message.role, message.content});
        }
        QCOMPARE(shared, expected);
        const qsizetype resume = appendResumePoint(text);
        // At zero the tail would be the whole text, which has been compared already. Otherwise,
        // parsing from the offset must give the same messages as parsing the cut-off tail alone.
        if (resume > 0) {
            Expected tail;
            for (const ChatMessage &message : parseMessages(QStringView(text).sliced(resume)))
                tail.append({message.role, message.content});
            Expected sharedTail;
            for (const ChatMessage &message : parseSharedMessages(text, resume))
                sharedTail.append({message.role, message.content});
            QCOMPARE(sharedTail, tail);
        }
    }

    // Texts in the transcript's storage keep it alive, and writing to one copies
    // it rather than changing the transcript or another message.
    void sharedMessagesOutliveAndLeaveTheTranscript()
    {
        QList<ChatMessage> messages;
        QString text = u"User: one\n\nAssistant: two\n\nUser: three  "_qs;
        // A literal lives in static storage; detaching gives the transcript a buffer of its own
        // that the messages can share.
        text.detach();
        const QString original = text;
        messages = parseSharedMessages(text);
        QCOMPARE(messages.size(), 3);
        // The third message points straight at its place in the transcript; the trailing blanks
        // are left out by its length alone.
        QCOMPARE(messages[2].content.constData(), text.constData() + text.indexOf(u"three"));
        messages[0].content[0] = u'O';
        // In the shared buffer the third message comes after this one, so appending in place would
        // run towards its text.
        messages[1].content.append(u" and more");
        QCOMPARE(text, original);
        QCOMPARE(messages[2].content, u"three"_qs);
        text = QString();
        QCOMPARE(messages[0].content, u"One"_qs);
        QCOMPARE(messages[1].content, u"two and more"_qs);
        QCOMPARE(messages[2].content, u"three"_qs);
    }

    // A conversation taken on from a message keeps the text up to its end, as written.
    void transcriptThroughAMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("messageIndex");
        QTest::addColumn<QString>("expected");
        const QString text =
            u"note\nUser: one\n\nAssistant: two\nlines  \n\nUser: \n\nError: three\n"_qs;
        // Text before the first block belongs to no message, yet it is kept, because the result is
        // a piece of the original and not rebuilt from messages.
        QTest::addRow("first") << text << 0 << u"note\nUser: one"_qs;
        QTest::addRow("multi-line, trailing blanks dropped")
            << text << 1 << u"note\nUser: one\n\nAssistant: two\nlines"_qs;
        // The empty User block yields no message, so index 2 is the Error block. The empty block
        // itself stays in the text; only the final line feed goes.
        QTest::addRow("empty block not counted") << text << 2 << text.trimmed();
        // An index outside the messages gives the whole text untouched, even its last line feed.
        // Here the valid ones are 0 to 2.
        QTest::addRow("past the end") << text << 3 << text;
        QTest::addRow("before the start") << text << -1 << text;
    }
    void transcriptThroughAMessage()
    {
        QFETCH(QString, text);
        QFETCH(int, messageIndex);
        QFETCH(QString, expected);
        // The result is a view into text, so text has to stay alive and unchanged while it is
        // used.
        const QStringView through = transcriptThrough(text, messageIndex);
        QCOMPARE(through.toString(), expected);
        // The messages of the part are the first ones of the whole.
        const QList<ChatMessage> all = parseMessages(text);
        const QList<ChatMessage> part = parseMessages(through);
        // With three messages, index 1 leaves 1 + 1 = 2 of them, while 3 and -1 leave all three.
        QCOMPARE(part.size(),
                 messageIndex >= 0 && messageIndex < all.size() ? messageIndex + 1 : all.size());
        for (qsizetype i = 0; i < part.size(); ++i)
            QCOMPARE(part[i].content, all[i].content);
    }

    void drawsNewIdsOnEveryParse()
    {
        const QString text = u"User: a\n\nAssistant: b\n\nUser: c"_qs;
        const QList<ChatMessage> first = parseMessages(text);
        const QList<ChatMessage> second = parseMessages(text);
        QCOMPARE(first.size(), 3);
        QSet<QUuid> ids;
        for (qsizetype i = 0; i < first.size(); ++i) {
            QCOMPARE(second[i].role, first[i].role);
            QCOMPARE(second[i].content, first[i].content);
            ids << first[i].id << second[i].id;
        }
        // Three messages parsed twice give six different ids, so an id cannot be used to recognise
        // a message after parsing again.
        QCOMPARE(ids.size(), 6);
    }

    // The messages' texts share one buffer: each still outlives the transcript,
    // ends where it should for C APIs, and changes alone.
    void messagesAreStringsOfTheirOwn()
    {
        QList<ChatMessage> messages;
        {
            QString text = u"User: one\n\nAssistant: two\n\nUser: three  "_qs;
            messages = parseMessages(QStringView(text));
            // Overwriting the source before it goes out of scope would show up in messages that
            // still pointed into it.
            text.fill(u'x');
        }
        QCOMPARE(messages.size(), 3);
        // "two" fills positions 0 to 2, so the terminator belongs at 3, although another message's
        // text shares the buffer.
        QCOMPARE(messages[1].content.utf16()[3], u'\0');
        // These copies share their data with the messages changed next, so they show that each
        // change detaches first.
        const QList<ChatMessage> kept = messages;
        messages[0].content[0] = u'O';
        messages[1].content.append(u" and more");
        messages[2].content.chop(1);
        QCOMPARE(messages[0].content, u"One"_qs);
        QCOMPARE(messages[1].content, u"two and more"_qs);
        QCOMPARE(messages[2].content, u"thre"_qs);
        QCOMPARE(kept[0].content, u"one"_qs);
        QCOMPARE(kept[1].content, u"two"_qs);
        QCOMPARE(kept[2].content, u"three"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTranscriptParser)

#include "tst_transcriptparser.moc"
