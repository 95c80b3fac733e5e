/*
 * Pins down the conversation file format and the transcript held in memory. Documents are encoded
 * to JSON and read back; bytes that are almost a payload must open as plain text with the
 * library's bots, and bytes that aren't UTF-8 must give no document. Further tests cover real
 * files, new documents and the text form of ids. The last three append turns to a LiveDocument
 * whose text has other holders and compare buffer addresses to see whether it was copied. In
 * those, the order in which holders are made and released is part of the test.
 */
#include "confabodocument.h"
#include "documentqtworkarounds.h"
#include "jsonstringreader.h"
#include "livedocument.h"
#include "uuidtext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QUuid botId = QUuid::fromString(u"5e0e8a4c-3f0b-4d8a-9c1e-2b7a6f4d9e10");
// Ends in letters, so its upper and lower case forms differ as text and must still read as one id.
const QUuid otherId = QUuid::fromString(u"00000000-0000-4000-8000-0000000000ab");

// Alpha, with otherId, comes first on purpose for the checks below: a plain-text or new document
// is expected to make the library's first bot the active one.
BotSnapshots library()
{
    return {BotSnapshot{otherId, QStringLiteral("Alpha"), QStringLiteral("a/b"), QString()},
            BotSnapshot{botId, QStringLiteral("Beta"), QStringLiteral("c"), QStringLiteral("p")}};
}

// The bytes as text, a leading byte order mark included (QString::fromUtf8 drops it).
QString exactText(const QByteArray &bytes)
{
    // Without this flag the decoder drops a leading mark as well, and the plain-text tests could
    // not tell whether the document kept it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// So many arrays, one inside the other.
QByteArray nested(int levels)
{
    // For example, nested(2) is [[]]. The innermost array is empty, so the depth is exactly the
    // number of levels.
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

} // namespace

// QTest calls the slot ending in _data first, then runs the slot of the same name once for each
// row it added.
class TestDocument : public QObject {
    Q_OBJECT

private slots:
    void encodesCompactJsonInKeyOrder()
    {
        ConfaboDocument document;
        document.bots = {BotSnapshot{botId, QStringLiteral("Zoë \"Z\""),
                                     QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
                                     QStringLiteral("Line 1\nLine\t2 \\ </end>")}};
        document.activeBotId = botId;
        document.messages = QStringLiteral("User: héllo 👋\n\nAssistant: a/b");

        const QByteArray expected =
            "{\"bots\":[{\"id\":\"5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10\",\"name\":\"Zo\xc3\xab "
            "\\\"Z\\\"\","
            "\"model\":\"meta-llama\\/llama-3.3-70b-instruct\","
            "\"systemPrompt\":\"Line 1\\nLine\\t2 \\\\ <\\/end>\"}],"
            "\"activeBotId\":\"5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10\","
            "\"messages\":\"User: h\xc3\xa9llo \xf0\x9f\x91\x8b\\n\\nAssistant: a\\/b\"}";
        QCOMPARE(document.encode(), expected);
    }

    void roundTripsExactly_data()
    {
        QTest::addColumn<BotSnapshots>("bots");
        QTest::addColumn<QString>("messages");
        QTest::addRow("empty") << BotSnapshots{} << QString();
        // Bots are a list, not a map by id: two with one id both stay, in their order. The prompt
        // of two spaces must not be trimmed.
        QTest::addRow("two bots, same id")
            << BotSnapshots{{botId, "A", "m/1", ""}, {botId, "B", "m/2", "  "}}
            << QStringLiteral("User: x");
        // CRLF must not turn into a single line feed, and control characters must come back
        // unchanged.
        QTest::addRow("line endings and controls")
            << library() << QStringLiteral("User: a\r\nb\r\n\n\x01\x1f\x7f \u2028 \u0085\t");
        QTest::addRow("long text with slashes and quotes")
            << library()
            << QStringLiteral("Assistant: see https://example.com/a/b/c?d=\"e/f\" and "
                              "/usr/lib/x86_64-linux-gnu/ ")
                   .repeated(40);
        // The text has a backslash followed by n. Written without escaping the backslash, it would
        // come back as a line feed.
        QTest::addRow("non-ascii and escapes")
            << library() << QStringLiteral("Assistant: 日本語 \"q\" \\n \\/ / 𝄞 \u00e9");
        // A leading U+FEFF is text like any other, in every field.
        const QString bom = QStringLiteral("\uFEFF");
        QTest::addRow("byte order marks")
            << BotSnapshots{{botId, bom + "Name", bom + "m/1", bom + "Prompt"},
                            {botId, bom, bom, bom}}
            << bom + QStringLiteral("User: hi\uFEFF");
        // The strings are built from a count or a QChar, since converting a plain C string stops
        // at the first NUL.
        QTest::addRow("nul units")
            << BotSnapshots{{botId, QString(1, QChar(0)), "m", QString(3, QChar(0))}}
            << QStringLiteral("User: a") + QChar(0) + QStringLiteral("b");
        // The messages here are a null QString, which compares equal to an empty one, so the row
        // doesn't depend on which of the two is read back.
        QTest::addRow("empty fields") << BotSnapshots{{botId, "", "", ""}} << QString();
        QTest::addRow("crlf only") << library() << QStringLiteral("\r\n\r\n");
    }
    void roundTripsExactly()
    {
        QFETCH(BotSnapshots, bots);
        QFETCH(QString, messages);
        // The active id is otherId even in rows whose bots don't include it: it must be kept as
        // stored, not replaced by the id of a bot that exists.
        const ConfaboDocument document{bots, otherId, messages};
        const QByteArray encoded = document.encode();
        // Removes each \/ from a copy, since replace() changes its object in place; a slash still
        // left was written bare.
        QVERIFY2(!QByteArray(encoded).replace("\\/", "").contains('/'),
                 "every slash is written as \\/");
        // No library is passed, so the bots that come back can only be those in the bytes.
        const std::optional<ConfaboDocument> read = ConfaboDocument::fromContents(encoded, {});
        QVERIFY(read);
        QCOMPARE(*read, document);
    }

    // A file is written a slice of the transcript at a time; the bytes are those of
    // encode() wherever the slices end, a surrogate pair or an escape at the seam.
    void writesInSlicesAsEncoded_data()
    {
        QTest::addColumn<QString>("messages");
        QTest::addColumn<int>("slice");
        const QString clef = QStringLiteral("𝄞");
        // "User: a" has 7 units, so the pairs start at odd offsets and slices of 2 end inside each
        // of them: the first pair is units 7 and 8, and a slice ends after 7.
        QTest::addRow("pairs at every seam") << QStringLiteral("User: a") + clef.repeated(9) << 2;
        // Pairs start at 8 and slices of 3 end at 9, 12, 15 and so on, so cuts inside a pair take
        // turns with cuts between pairs.
        QTest::addRow("pairs, odd slices") << QStringLiteral("User: ab") + clef.repeated(9) << 3;
        // Surrogates without a partner, one of them at the very end, where no further slice can
        // complete it. The row asks only that both ways of writing agree.
        QTest::addRow("lone surrogates") << QStringLiteral("User: \xD800x\xDC00\xD800") << 2;
        QTest::addRow("escapes") << QStringLiteral("User: \"/\\\n\x01\t/\"") << 3;
        // 37 units repeated 500 times make 18,500, well over one slice of 4096.
        QTest::addRow("longer than one slice")
            << QStringLiteral("Assistant: see https://example.com/ \u00e9").repeated(500) << 4096;
        QTest::addRow("empty") << QString() << 2;
    }
    void writesInSlicesAsEncoded()
    {
        QFETCH(QString, messages);
        QFETCH(int, slice);
        const ConfaboDocument document{library(), botId, messages};
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(document.encodeTo(buffer, slice));
        QCOMPARE(buffer.data(), document.encode());
    }

    // Anything that is not a complete payload opens as a plain-text transcript.
    void fallsBackToPlainText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The quotes are part of the value, so the rows can put it straight into their JSON.
        const QByteArray id = "\"5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10\"";
        const QByteArray bot =
            "{\"id\":" + id + ",\"name\":\"n\",\"model\":\"m\",\"systemPrompt\":\"\"}";
        QTest::addRow("empty file") << QByteArray();
        QTest::addRow("plain text") << QByteArray("User: hi\r\n\r\nAssistant: hello\n");
        QTest::addRow("missing messages") << QByteArray("{\"bots\":[],\"activeBotId\":" + id + "}");
        QTest::addRow("null messages")
            << QByteArray("{\"bots\":[],\"activeBotId\":" + id + ",\"messages\":null}");
        QTest::addRow("number messages")
            << QByteArray("{\"bots\":[],\"activeBotId\":" + id + ",\"messages\":1}");
        // QUuid itself reads an id in braces, but a payload needs the bare form.
        QTest::addRow("braced uuid")
            << QByteArray("{\"bots\":[],\"activeBotId\":\"{5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10}\","
                          "\"messages\":\"\"}");
        QTest::addRow("bots not an array")
            << QByteArray("{\"bots\":{},\"activeBotId\":" + id + ",\"messages\":\"\"}");
        QTest::addRow("bot lacks systemPrompt") << QByteArray("{\"bots\":[{\"id\":" + id +
                                                              ",\"name\":\"n\",\"model\":\"m\"}],"
                                                              "\"activeBotId\":" +
                                                              id + ",\"messages\":\"\"}");
        QTest::addRow("bot name is a number")
            << QByteArray("{\"bots\":[{\"id\":" + id +
                          ",\"name\":1,\"model\":\"m\",\"systemPrompt\":\"\"}],"
                          "\"activeBotId\":" +
                          id + ",\"messages\":\"\"}");
        // The bot inside is complete; the value at the top has to be an object.
        QTest::addRow("array at top") << QByteArray("[" + bot + "]");
        QTest::addRow("trailing garbage")
            << QByteArray("{\"bots\":[],\"activeBotId\":" + id + ",\"messages\":\"\"} x");
        const QByteArray payload = "{\"bots\":[],\"activeBotId\":" + id + ",\"messages\":\"\"}";
        // White space may follow a payload, but a NUL is not white space.
        QTest::addRow("trailing nul") << payload + QByteArray(1, '\0');
        // The length is given because the text starts with a NUL; 12 takes in the literal's
        // closing NUL too.
        QTest::addRow("trailing nul and text") << payload + QByteArray("\0User: more", 12);
        QTest::addRow("second value") << payload + payload;
        // The mark is not skipped to get at the payload. The whole file becomes text, mark
        // included.
        QTest::addRow("byte order mark before payload") << "\xEF\xBB\xBF" + payload;
        // A key the document doesn't use may hold any value, but the value must still be
        // well-formed.
        QTest::addRow("malformed unknown value")
            << QByteArray("{\"x\":[1 2],\"bots\":[],\"activeBotId\":" + id + ",\"messages\":\"\"}");
        QTest::addRow("raw line feed in a string")
            << QByteArray("{\"bots\":[],\"activeBotId\":" + id + ",\"messages\":\"a\nb\"}");
        QTest::addRow("unpaired surrogate escape")
            << QByteArray("{\"bots\":[],\"activeBotId\":" + id + ",\"messages\":\"\\ud800\"}");
        // Nesting past the bound is not a payload, however deep and wherever it sits.
        QTest::addRow("nested 100,000 deep") << "{\"\":" + nested(100'000) + "}";
        QTest::addRow("bots nested 100,000 deep")
            << "{\"bots\":" + nested(100'000) + ",\"activeBotId\":" + id + ",\"messages\":\"\"}";
        // The outer object is one level and the arrays are maxJsonDepth more, one past the bound.
        // mid(1) drops the payload's opening brace so that "x" can go in front.
        QTest::addRow("one level too deep")
            << "{\"x\":" + nested(maxJsonDepth) + "," + payload.mid(1);
        // The top object, the bots array and the bot make three levels, and maxJsonDepth - 2
        // arrays bring the total to maxJsonDepth + 1. The next row counts the same way.
        QTest::addRow("one level too deep in a bot")
            << "{\"bots\":[{\"x\":" + nested(maxJsonDepth - 2) + "," + bot.mid(1) +
                   "],\"activeBotId\":" + id + ",\"messages\":\"\"}";
        QTest::addRow("one level too deep as a bot's name")
            << "{\"bots\":[{\"name\":" + nested(maxJsonDepth - 2) + "," + bot.mid(1) +
                   "],\"activeBotId\":" + id + ",\"messages\":\"\"}";
    }
    void fallsBackToPlainText()
    {
        QFETCH(QByteArray, bytes);
        int libraryReads = 0;
        // Counts its calls, so the test also shows that the library is asked once per document and
        // not once for each value taken from it.
        const auto provider = [&libraryReads] {
            ++libraryReads;
            return library();
        };
        const std::optional<ConfaboDocument> document =
            ConfaboDocument::fromContents(bytes, provider);
        QVERIFY(document);
        QCOMPARE(libraryReads, 1);
        QCOMPARE(document->messages, exactText(bytes));
        QCOMPARE(document->bots, library());
        QCOMPARE(document->activeBotId, otherId);
    }

    // The keys stand in another order than encode() writes them, and the id is in capitals. The
    // library offers two bots, but the payload's empty list counts as stored and is not filled up
    // from it.
    void keepsPayloadAsStored()
    {
        // White space around the value is still one payload.
        const QByteArray bytes =
            " \r\n{\"messages\":\"User: x\",\"activeBotId\":\"00000000-0000-4000-8000-"
            "0000000000AB\",\"bots\":[]}\n\t ";
        const auto document = ConfaboDocument::fromContents(bytes, [] { return library(); });
        QVERIFY(document);
        QVERIFY(document->bots.isEmpty());
        QCOMPARE(document->activeBotId, otherId);
        QCOMPARE(document->messages, QStringLiteral("User: x"));
    }

    // Escaped keys, the last of two equal keys, and bytes with no room after them.
    void readsPayloadDetails()
    {
        const QByteArray bytes =
            "{\"bots\":[],\"activeBotId\":\"00000000-0000-4000-8000-0000000000ab\","
            "\"messages\":\"first\",\"mes\\u0073ages\":\"User: \\/ last\"}";
        // fromRawData() wraps the bytes without copying them, so bytes must outlive the call.
        const auto document = ConfaboDocument::fromContents(
            QByteArray::fromRawData(bytes.constData(), bytes.size()), {});
        QVERIFY(document);
        QCOMPARE(document->messages, QStringLiteral("User: / last"));
        QCOMPARE(document->activeBotId, otherId);
    }

    // As deep as the bound allows, beside the payload's values and inside a bot.
    void readsPayloadNestedToTheBound()
    {
        // One object and maxJsonDepth - 1 arrays reach the bound exactly. Inside a bot three
        // levels are already open, which leaves maxJsonDepth - 3. One array more in either place
        // is refused in the rows above.
        const QByteArray bytes =
            "{\"x\":" + nested(maxJsonDepth - 1) +
            ",\"bots\":[{\"id\":\"00000000-0000-4000-8000-0000000000ab\",\"x\":" +
            nested(maxJsonDepth - 3) +
            ",\"name\":\"n\",\"model\":\"m\",\"systemPrompt\":\"\"}],"
            "\"activeBotId\":\"00000000-0000-4000-8000-0000000000ab\",\"messages\":\"User: hi\"}";
        const auto document = ConfaboDocument::fromContents(bytes, {});
        QVERIFY(document);
        QCOMPARE(document->messages, QStringLiteral("User: hi"));
        QCOMPARE(document->bots.size(), 1);
        QCOMPARE(document->bots.first().name, QStringLiteral("n"));
    }

    // The messages string as written in the file, and the text it gives (null: not a payload).
    void decodesStringEscapes_data()
    {
        // Goes between the quotes of the messages string unchanged. The raw string literals keep
        // each backslash as the file would have it.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addRow("short escapes")
            << QByteArray(R"(\"\\\/\b\f\n\r\t)") << u"\"\\/\b\f\n\r\t"_qs;
        // The last two escapes are a surrogate pair and give the single character U+1F600.
        QTest::addRow("unicode escapes")
            << QByteArray(R"(\u0041\u00e9\uFEFF\ud83d\ude00)") << u"A\u00e9\uFEFF\U0001F600"_qs;
        // In the string the escape takes bytes 14 to 19 and the raw sequences of two, three and
        // four bytes follow at 20 to 28. Reading in blocks must not lose or split any of them.
        QTest::addRow("utf-8 across blocks")
            << QByteArray(R"(0123456789abcd\u00e9)") + "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" +
                   QByteArray(20, 'x')
            << u"0123456789abcd\u00e9\u00e9\u20ac\U0001F600"_qs + QString(20, u'x');
        QTest::addRow("unknown escape") << QByteArray(R"(\x41)") << QString();
        QTest::addRow("short unicode escape") << QByteArray(R"(\u12)") << QString();
        // A plain x follows where the second half of the pair should be.
        QTest::addRow("high surrogate alone") << QByteArray(R"(\ud83dx)") << QString();
        QTest::addRow("low surrogate first") << QByteArray(R"(\ude00\ud83d)") << QString();
    }
    void decodesStringEscapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const QByteArray bytes =
            "{\"bots\":[],\"activeBotId\":\"00000000-0000-4000-8000-0000000000AB\","
            "\"messages\":\"" +
            json + "\"}";
        const auto document = ConfaboDocument::fromContents(bytes, {});
        QVERIFY(document);
        // Null marks a string that makes the payload invalid, and then the whole file is the text.
        // A row that expects an empty message would need an empty string that isn't null.
        QCOMPARE(document->messages, text.isNull() ? exactText(bytes) : text);
    }

    // With no bot to name, the active id is still a real one and not the null id.
    void plainTextWithEmptyLibraryNamesNoBot()
    {
        const auto document = ConfaboDocument::fromContents("hello", [] { return BotSnapshots{}; });
        QVERIFY(document);
        QVERIFY(document->bots.isEmpty());
        QVERIFY(!document->activeBotId.isNull());
        QCOMPARE(document->messages, QStringLiteral("hello"));
    }

    void plainTextKeepsByteOrderMark()
    {
        const auto document = ConfaboDocument::fromContents("\xEF\xBB\xBFUser: hi", {});
        QVERIFY(document);
        QCOMPARE(document->messages, QStringLiteral("\uFEFFUser: hi"));
        // Once encoded, the mark stands inside the messages string and no longer in front of the
        // JSON, so this time the bytes are read as a payload.
        const auto reopened = ConfaboDocument::fromContents(document->encode(), {});
        QVERIFY(reopened);
        QCOMPARE(*reopened, *document);
    }

    void rejectsBytesThatAreNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("latin-1") << QByteArray("User: caf\xe9");
        // The last character needs three bytes and has two.
        QTest::addRow("truncated sequence") << QByteArray("abc\xe2\x82");
        // A two-byte spelling of "/", which UTF-8 forbids.
        QTest::addRow("overlong slash") << QByteArray("\xc0\xaf");
        // These bytes would stand for U+D800, half of a surrogate pair and not a character of its
        // own.
        QTest::addRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        // The bad byte keeps this from being a payload, and it can't fall back to text either.
        QTest::addRow("json with bad string")
            << QByteArray("{\"bots\":[],\"activeBotId\":\"5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10\","
                          "\"messages\":\"\xff\"}");
    }
    void rejectsBytesThatAreNotUtf8()
    {
        QFETCH(QByteArray, bytes);
        // No document, rather than one with replacement characters, which would overwrite the
        // original bytes at the next save.
        QVERIFY(!ConfaboDocument::fromContents(bytes, [] { return library(); }));
    }

    // The file's lower case id is written in capitals, and keys the document has no field for are
    // gone after a save. Nothing follows the closing brace, not even a line feed.
    void readsFixtureAndRewritesItCanonically()
    {
        const auto result = ConfaboDocument::readFile(
            QStringLiteral(CONFABO_TEST_DATA "/lowercase-extra-keys.confabo"), {});
        QVERIFY(result.document);
        QVERIFY(!result.error);
        QCOMPARE(result.document->activeBotId, botId);
        QCOMPARE(result.document->bots.size(), 1);
        QCOMPARE(result.document->bots.first().model,
                 QStringLiteral("meta-llama/llama-3.3-70b-instruct"));
        QCOMPARE(result.document->messages, QStringLiteral("User: hi\n\nAssistant: hello"));

        const QByteArray saved = result.document->encode();
        QVERIFY(saved.contains("\"activeBotId\":\"5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10\""));
        QVERIFY(!saved.contains("color"));
        QVERIFY(!saved.contains("version"));
        QVERIFY(!saved.endsWith('\n'));
    }

    void readFileReportsCorruptAndMissingFiles()
    {
        QTemporaryDir dir;
        // A folder exists but holds no conversation, so it counts as corrupt; a path with nothing
        // there is a failed read.
        const auto folder = ConfaboDocument::readFile(dir.path(), {});
        QVERIFY(!folder.document);
        QCOMPARE(folder.error->kind, DocumentError::CorruptFile);

        const auto latin =
            ConfaboDocument::readFile(QStringLiteral(CONFABO_TEST_DATA "/latin1.txt"), {});
        QCOMPARE(latin.error->kind, DocumentError::CorruptFile);
        QVERIFY(latin.error->message.contains(u"latin1.txt"));

        const auto missing = ConfaboDocument::readFile(dir.filePath(u"nothing.confabo"_qs), {});
        QCOMPARE(missing.error->kind, DocumentError::ReadFailed);
    }

    void writeFileReplacesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"chat.confabo"_qs);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Much longer than the new contents: writing over it without cutting it off would leave
        // x's after the JSON.
        old.write(QByteArray(4096, 'x'));
        old.close();

        const ConfaboDocument document{library(), botId, QStringLiteral("User: hi")};
        // writeFile() returns the error, so an empty result means success.
        QVERIFY(!document.writeFile(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), document.encode());
        // Nothing else may stay in the folder, such as a temporary file from the save.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"chat.confabo"_qs});

        // Missing folders are not created on the way; the write fails and says so.
        const auto failed = document.writeFile(dir.filePath(u"no/such/folder/x.confabo"_qs));
        QVERIFY(failed);
        QCOMPARE(failed->kind, DocumentError::WriteFailed);
    }

    void newDocumentTakesLibraryBots()
    {
        const ConfaboDocument withBots = ConfaboDocument::createNew(library());
        QCOMPARE(withBots.bots, library());
        QCOMPARE(withBots.activeBotId, otherId);
        QVERIFY(withBots.messages.isEmpty());

        const ConfaboDocument empty = ConfaboDocument::createNew({});
        QVERIFY(empty.bots.isEmpty());
        QVERIFY(!empty.activeBotId.isNull());
        // Without a library each new document gets an id of its own, not a shared constant.
        QVERIFY(empty.activeBotId != ConfaboDocument::createNew({}).activeBotId);
    }

    void uuidText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addRow("upper") << u"5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10"_qs << true;
        QTest::addRow("lower") << u"5e0e8a4c-3f0b-4d8a-9c1e-2b7a6f4d9e10"_qs << true;
        QTest::addRow("mixed") << u"5e0E8a4C-3f0b-4D8a-9c1e-2b7a6F4d9e10"_qs << true;
        QTest::addRow("braces") << u"{5e0e8a4c-3f0b-4d8a-9c1e-2b7a6f4d9e10}"_qs << false;
        QTest::addRow("no dashes") << u"5e0e8a4c3f0b4d8a9c1e2b7a6f4d9e10"_qs << false;
        // Still 36 characters with four dashes, so neither the length nor the number of dashes
        // gives it away.
        QTest::addRow("dash moved") << u"5e0e8a4-c3f0b-4d8a-9c1e-2b7a6f4d9e10"_qs << false;
        QTest::addRow("non-hex") << u"5e0e8a4g-3f0b-4d8a-9c1e-2b7a6f4d9e10"_qs << false;
        QTest::addRow("short") << u"5e0e8a4c-3f0b-4d8a-9c1e-2b7a6f4d9e1"_qs << false;
        QTest::addRow("empty") << QString() << false;
        // 35 characters but 36 bytes in UTF-8, so a length taken in bytes would look right.
        QTest::addRow("non-ascii") << u"5e0e8a4c-3f0b-4d8a-9c1e-2b7a6f4d9eé"_qs << false;
    }
    void uuidText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<QUuid> parsed = UuidText::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        // The text form is in capitals whatever the case read. A parsed id exists only in the
        // valid rows.
        if (valid)
            QCOMPARE(UuidText::toText(*parsed), text.toUpper());
    }

    // Messages that share the transcript's storage do not make a turn copy it, and
    // two documents that share one storage never write into each other's text.
    void appendsBesideSharedMessages_data()
    {
        // Units reserved behind the text, which decide whether a turn can go in without a new
        // buffer.
        QTest::addColumn<qsizetype>("room");
        QTest::addColumn<QString>("firstTurn");
        QTest::addRow("room after the text") << qsizetype(4096) << u"\n\nUser: more"_qs;
        QTest::addRow("no room") << qsizetype(0) << u"\n\nUser: more"_qs;
        QTest::addRow("turn starting with a NUL") << qsizetype(4096) << u"\0User: more"_qs;
    }
    void appendsBesideSharedMessages()
    {
        QFETCH(qsizetype, room);
        QFETCH(QString, firstTurn);
        const QString start = u"User: one\n\nAssistant: two"_qs;
        QString text;
        // Reserved before the text is added, so the spare room belongs to the buffer the documents
        // go on to share.
        text.reserve(start.size() + room);
        text += start;
        ConfaboDocument value{library(), botId, text};
        // This and the reset of value below drop the test's own references, leaving both documents
        // and the parsed messages on the one buffer.
        text = QString();
        LiveDocument first(value);
        LiveDocument second(value);
        value = {};
        const QList<ChatMessage> messages = parseSharedMessages(first.messages());
        // Kept as an address to compare with, not as another holder of the text.
        const QChar *storage = first.messages().constData();

        first.appendMessages(firstTurn);
        QCOMPARE(first.messages(), start + firstTurn);
        // The turn must have gone in beside the other holders without a copy. The other rows ask
        // only for the right text, wherever it ends up.
        if (room > 0 && !firstTurn.startsWith(u'\0'))
            QCOMPARE(first.messages().constData(), storage);
        // second still ends after "two", where first may already have put its turn in the same
        // buffer. Its reply has to go elsewhere instead of over that turn.
        second.appendResponse(MessageRole::Assistant, u"other"_qs);
        QCOMPARE(second.messages(), start + u"\n\nAssistant: other"_qs);
        // Both documents are checked again after first has grown once more, and the messages
        // parsed at the start must still read as they did.
        first.appendResponse(MessageRole::Error, u"late"_qs);
        QCOMPARE(first.messages(), start + firstTurn + u"\n\nError: late"_qs);
        QCOMPARE(second.messages(), start + u"\n\nAssistant: other"_qs);
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].content, u"one"_qs);
        QCOMPARE(messages[1].content, u"two"_qs);
    }

    // A conversation read from its file takes its next turns where it lies, though
    // an open window's messages share its text.
    void openedTranscriptTakesTurnsInPlace()
    {
        // 200 questions and answers make 400 messages. trimmed() takes off the last blank line, so
        // the text ends with "answer".
        ConfaboDocument written{
            library(), botId,
            u"User: question\n\nAssistant: answer\n\n"_qs.repeated(200).trimmed()};
        const auto read = ConfaboDocument::fromContents(written.encode(), {});
        QVERIFY(read);
        written = {};
        LiveDocument document(*read);
        const QList<ChatMessage> messages = parseSharedMessages(document.messages());
        QCOMPARE(messages.size(), 400);
        const QChar *storage = document.messages().constData();
        // Shares the buffer too, so the turns below are appended while read, before and the parsed
        // messages all hold the text.
        const QString before = document.messages();
        document.appendMessages(u"\n\nUser: one more"_qs);
        // Longer than the room the file's escapes leave behind the decoded text.
        const QString answer = u"and its answer "_qs.repeated(100);
        document.appendResponse(MessageRole::Assistant, answer);
        QCOMPARE(document.messages().constData(), storage);
        QCOMPARE(document.messages(), before + u"\n\nUser: one more\n\nAssistant: "_qs + answer);
        QCOMPARE(messages.last().content, u"answer"_qs);
    }

    // A save holds the transcript while it writes: a reply appended meanwhile goes
    // after the saved text in place, and the save still reads exactly its own.
    void appendWhileSavedLeavesTheSavedText()
    {
        const QString a(100, u'a');
        LiveDocument document;
        document.appendMessages(u"User: "_qs + a);
        // Outgrowing its buffer leaves the transcript room for the turns that follow.
        document.appendResponse(MessageRole::Assistant, u"b"_qs);
        // Stands for the save: it shares the buffer and ends after "b", so the next turn may be
        // written behind its end but not within it.
        const QString saved = document.messages();
        document.appendResponse(MessageRole::User, u"c"_qs);
        QCOMPARE(saved, u"User: "_qs + a + u"\n\nAssistant: b"_qs);
        QCOMPARE(document.messages(), u"User: "_qs + a + u"\n\nAssistant: b\n\nUser: c"_qs);
        // The texts above must be right in any case; staying in one buffer is asked for only where
        // this flag is set.
        if (QtWorkarounds::sharedStringsChecked)
            QCOMPARE(document.messages().constData(), saved.constData()); // not copied

        // A shorter text on the same buffer must not write over a longer holder's.
        const QString longer = document.messages();
        // Puts back the shorter text while longer still reads on. Both share the first 120 units;
        // at unit 120 longer has "\n\nUser: c", just where the error would be written.
        ConfaboDocument reverted = document.value();
        reverted.messages = saved;
        document.replaceValue(reverted);
        document.appendResponse(MessageRole::Error, u"x"_qs);
        QCOMPARE(longer, u"User: "_qs + a + u"\n\nAssistant: b\n\nUser: c"_qs);
        QCOMPARE(document.messages(), u"User: "_qs + a + u"\n\nAssistant: b\n\nError: x"_qs);
        // The error can't have gone in place without spoiling longer, so the document must have
        // moved to a buffer of its own.
        QVERIFY(document.messages().constData() != saved.constData());
    }
};

// Runs the slots under a QCoreApplication, without a window system. The .moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDocument)

#include "tst_document.moc"
