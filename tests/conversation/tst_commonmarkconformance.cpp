#include "commonmarkexceptions.h"
#include "formattedmarkdown.h"
#include "markdownrenderer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

// The CommonMark examples of the inline sections (from the npm package
// commonmark-spec, see data/) against the inline renderer, and those of the
// block sections against the formatted one. Both sides are brought to one form
// first: our tags for theirs, blanks collapsed (we keep white space, they fold
// it), and links whose target we would never open as their text alone; for the
// inline renderer, paragraphs and <br /> as blanks too.

namespace {

// Both sides escape exactly these four in attributes.
QString unescaped(QString html)
{
    return html.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString normalisedHref(const QString &escaped)
{
    return QUrl(unescaped(escaped), QUrl::TolerantMode)
        .toString(QUrl::FullyEncoded)
        .toHtmlEscaped();
}

QString collapsedBlanks(QString html)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n]+"));
    return html.replace(blanks, QStringLiteral(" ")).trimmed();
}

// Links become <a href="…"> with a normalised target, or vanish (text kept)
// when their target may not be opened.
QString normalisedLinks(const QString &html)
{
    static const QRegularExpression link(
        QString::fromLatin1(R"re(<a href="([^"]*)"(?: title="[^"]*")?>(.*?)</a>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QString result;
    qsizetype last = 0;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += html.sliced(last, match.capturedStart() - last);
        const QString href = match.captured(1);
        const bool allowed = isAllowedLinkUrl(QUrl(unescaped(href)));
        if (allowed)
            result += QStringLiteral("<a href=\"%1\">").arg(normalisedHref(href));
        result += match.captured(2);
        if (allowed)
            result += QStringLiteral("</a>");
        last = match.capturedEnd();
    }
    return result + html.sliced(last);
}

QString normalisedReference(QString html)
{
    html.remove(QStringLiteral("<p>")).remove(QStringLiteral("</p>"));
    html.replace(QStringLiteral("<br />"), QStringLiteral(" "));
    html.replace(QStringLiteral("<em>"), QStringLiteral("<i>"))
        .replace(QStringLiteral("</em>"), QStringLiteral("</i>"));
    html.replace(QStringLiteral("<strong>"), QStringLiteral("<b>"))
        .replace(QStringLiteral("</strong>"), QStringLiteral("</b>"));
    return collapsedBlanks(normalisedLinks(html));
}

QString normalisedRendering(const QString &markdown)
{
    static const QString start = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    QString html = renderInlineMarkdown(markdown);
    if (html.startsWith(start) && html.endsWith(QStringLiteral("</span>")))
        html = html.sliced(start.size(), html.size() - start.size() - 7);
    return collapsedBlanks(normalisedLinks(html));
}

// Blocks: no blanks next to tags (they differ only in where lines are broken),
// and the list start and code language, which the rows show in their own way.
QString normalisedBlocks(QString html)
{
    static const QRegularExpression language(QStringLiteral(" class=\"language-[^\"]*\""));
    static const QRegularExpression blankAtTag(QStringLiteral(" ?(<[^>]*>) ?"));
    html.remove(language);
    html.replace(QStringLiteral("<ol start=\"1\">"), QStringLiteral("<ol>"));
    html = collapsedBlanks(normalisedLinks(html));
    return html.replace(blankAtTag, QStringLiteral("\\1"));
}

QString normalisedBlockReference(QString html)
{
    html.replace(QStringLiteral("<em>"), QStringLiteral("<i>"))
        .replace(QStringLiteral("</em>"), QStringLiteral("</i>"));
    html.replace(QStringLiteral("<strong>"), QStringLiteral("<b>"))
        .replace(QStringLiteral("</strong>"), QStringLiteral("</b>"));
    return normalisedBlocks(html);
}

// Named references are left to the rich text reader: read them as it does.
QString readReferences(const QString &html)
{
    static const QRegularExpression named(QStringLiteral("&([A-Za-z][A-Za-z0-9]*);"));
    QString result;
    qsizetype last = 0;
    for (auto it = named.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += html.sliced(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        if (name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot")
            result += match.captured(0);
        else
            result +=
                QTextDocumentFragment::fromHtml(match.captured(0)).toPlainText().toHtmlEscaped();
        last = match.capturedEnd();
    }
    return result + html.sliced(last);
}

// The segments as one document: a code row is the code block it was.
QString formattedRendering(const QString &markdown)
{
    QString html;
    for (const FormattedSegment &segment : renderFormattedMarkdown(markdown)) {
        if (segment.kind == FormattedSegment::Code)
            html +=
                QStringLiteral("<pre><code>%1\n</code></pre>").arg(segment.code.toHtmlEscaped());
        else
            html += segment.richText;
    }
    return normalisedBlocks(readReferences(html));
}

QJsonArray loadExamples(const char *name = "commonmark-inline-examples.json")
{
    QFile file(QStringLiteral(CONFABO_TEST_DATA "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("examples"))
        .toArray();
}

} // namespace

class CommonMarkConformanceTest : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void exceptionsNameExamples();
    void shownTextIsWhatTheViewHolds_data() { examples_data(); }
    void shownTextIsWhatTheViewHolds();
    void blockExamples_data();
    void blockExamples();
    void blockExceptionsNameExamples();
};

void CommonMarkConformanceTest::examples_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("exception");

    const QJsonArray all = loadExamples();
    QVERIFY2(all.size() > 250, "the vendored CommonMark examples are missing");
    for (const QJsonValue &value : all) {
        const QJsonObject example = value.toObject();
        const int number = example.value(QStringLiteral("number")).toInt();
        const char *reason = commonMarkException(number);
        QTest::addRow("%d %s", number,
                      qPrintable(example.value(QStringLiteral("section")).toString()))
            << example.value(QStringLiteral("markdown")).toString()
            << normalisedReference(example.value(QStringLiteral("html")).toString())
            << QString::fromUtf8(reason ? reason : "");
    }
}

void CommonMarkConformanceTest::examples()
{
    QFETCH(QString, markdown);
    QFETCH(QString, expected);
    QFETCH(QString, exception);
    const QString actual = normalisedRendering(markdown);
    if (exception.isEmpty()) {
        QCOMPARE(actual, expected);
    } else {
        // An exception that no longer differs is taken off the list.
        QVERIFY2(actual != expected,
                 qPrintable(QStringLiteral("now agrees; no longer an exception: ") + exception));
    }
}

// The find bar selects in the view at the positions it found in shownText: for
// every example, the view holds that text, line breaks aside.
void CommonMarkConformanceTest::shownTextIsWhatTheViewHolds()
{
    QFETCH(QString, markdown);
    QTextDocument document;
    document.setHtml(
        styleRenderedMarkdown(renderInlineMarkdown(markdown), Qt::blue, 4, QColor(0, 0, 0, 20)));
    QString held = document.toRawText();
    QString shown = shownText(markdown);
    for (QString *text : {&held, &shown})
        text->replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    QCOMPARE(held, shown);
}

// Every listed exception names an example that is there.
void CommonMarkConformanceTest::exceptionsNameExamples()
{
    QSet<int> numbers;
    for (const QJsonValue &value : loadExamples())
        numbers.insert(value.toObject().value(QStringLiteral("number")).toInt());
    for (int number : listedCommonMarkExceptions())
        QVERIFY2(numbers.contains(number), qPrintable(QString::number(number)));
}

void CommonMarkConformanceTest::blockExamples_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("exception");

    const QJsonArray all = loadExamples("commonmark-block-examples.json");
    QVERIFY2(all.size() > 250, "the vendored CommonMark block examples are missing");
    for (const QJsonValue &value : all) {
        const QJsonObject example = value.toObject();
        const int number = example.value(QStringLiteral("number")).toInt();
        const char *reason = commonMarkBlockException(number);
        QTest::addRow("%d %s", number,
                      qPrintable(example.value(QStringLiteral("section")).toString()))
            << example.value(QStringLiteral("markdown")).toString()
            << normalisedBlockReference(example.value(QStringLiteral("html")).toString())
            << QString::fromUtf8(reason ? reason : "");
    }
}

void CommonMarkConformanceTest::blockExamples()
{
    QFETCH(QString, markdown);
    QFETCH(QString, expected);
    QFETCH(QString, exception);
    const QString actual = formattedRendering(markdown);
    // The list lays replies out by their count, made without rendering.
    QList<FormattedSegment::Kind> kinds;
    for (const FormattedSegment &segment : renderFormattedMarkdown(markdown))
        kinds << segment.kind;
    QCOMPARE(formattedSegmentKinds(markdown), kinds);
    if (exception.isEmpty()) {
        QCOMPARE(actual, expected);
    } else {
        QVERIFY2(actual != expected,
                 qPrintable(QStringLiteral("now agrees; no longer an exception: ") + exception));
    }
}

void CommonMarkConformanceTest::blockExceptionsNameExamples()
{
    QSet<int> numbers;
    for (const QJsonValue &value : loadExamples("commonmark-block-examples.json"))
        numbers.insert(value.toObject().value(QStringLiteral("number")).toInt());
    for (int number : listedCommonMarkBlockExceptions())
        QVERIFY2(numbers.contains(number), qPrintable(QString::number(number)));
}

QTEST_MAIN(CommonMarkConformanceTest)

#include "tst_commonmarkconformance.moc"
