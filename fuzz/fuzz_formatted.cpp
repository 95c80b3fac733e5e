/*
 * Decodes arbitrary bytes as UTF-8, renders them as formatted Markdown and checks the segments
 * that come back. Code segments are compared line by line with the source text, while the others
 * go through a small tag scanner that keeps a stack of open elements. Nothing is kept between
 * runs, so an input gives its result on its own.
 */
#include "formattedmarkdown.h"
#include "fuzzcheck.h"
#include "markdownrenderer.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

// Any text as a formatted reply. The rich text holds only our own tags, properly
// nested, links only to allowed targets and never a link in a link; every code
// block's lines come from the text as written; the count made without
// rendering agrees with the rendering.

namespace {

QString unescaped(QStringView html)
{
    QString text = html.toString();
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // The ampersand goes last, so that "&amp;lt;" ends as the text "&lt;" and is not unescaped
    // twice into "<".
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

bool isBlockOrSpan(QStringView tag)
{
    static const char16_t *const names[] = {u"p",   u"h1",   u"h2", u"h3",        u"h4", u"h5",
                                            u"h6",  u"ul",   u"li", u"b",         u"i",  u"s",
                                            u"pre", u"code", u"tr", u"blockquote"};
    for (const char16_t *name : names) {
        if (tag == QStringView(name))
            return true;
    }
    return false;
}

// The element a start tag opens, or nothing when the tag is not one of ours.
QStringView opened(QStringView tag)
{
    if (isBlockOrSpan(tag))
        return tag;
    if (tag.startsWith(u"ol start=\"") && tag.endsWith(u'"')) {
        // The prefix is 10 characters and the closing quote one more: for ol start="12", 13 long,
        // the slice is the two characters "12".
        for (QChar c : tag.sliced(10, tag.size() - 11))
            FUZZ_CHECK(c.isDigit());
        return u"ol";
    }
    if (tag.startsWith(u"table ") && !tag.contains(u'<'))
        return u"table";
    for (QStringView cell : {QStringView(u"th"), QStringView(u"td")}) {
        if (!tag.startsWith(cell))
            continue;
        // Comparing the whole remainder keeps longer names out: "thead" leaves "ead" and is
        // refused.
        const QStringView rest = tag.sliced(2);
        if (rest.isEmpty() || rest == u" align=\"left\"" || rest == u" align=\"center\"" ||
            rest == u" align=\"right\"")
            return cell;
    }
    return {};
}

void checkRichText(const QString &html)
{
    // These views point into html or at literals, so html must stay unchanged during the scan.
    QList<QStringView> open;
    const QStringView body(html);
    for (qsizetype pos = 0; pos < body.size();) {
        const qsizetype tagStart = body.indexOf(u'<', pos);
        const QStringView text = body.sliced(pos, (tagStart < 0 ? body.size() : tagStart) - pos);
        FUZZ_CHECK(!text.contains(u'>') && !text.contains(u'"') && !text.contains(QChar(0)));
        if (tagStart < 0)
            break;
        const qsizetype tagEnd = body.indexOf(u'>', tagStart);
        FUZZ_CHECK(tagEnd > tagStart);
        const QStringView tag = body.sliced(tagStart + 1, tagEnd - tagStart - 1);
        pos = tagEnd + 1;
        if (tag == u"hr /" || tag == u"br /")
            continue;
        if (tag.startsWith(u'/')) {
            // The pop happens inside the check, so its condition must be evaluated for the stack
            // to stay right.
            FUZZ_CHECK(!open.isEmpty() && open.takeLast() == tag.sliced(1));
            continue;
        }
        if (tag.startsWith(u"a href=\"")) {
            // Longer than 9 means a target that is not empty: a href="x" is 10 long and yields
            // "x".
            FUZZ_CHECK(tag.endsWith(u'"') && tag.size() > 9);
            const QStringView href = tag.sliced(8, tag.size() - 9);
            FUZZ_CHECK(!href.contains(u'"') && !href.contains(u'<'));
            FUZZ_CHECK(isAllowedLinkUrl(QUrl(unescaped(href))));
            FUZZ_CHECK(!open.contains(u"a"));
            open.append(u"a");
            continue;
        }
        const QStringView element = opened(tag);
        FUZZ_CHECK(!element.isEmpty());
        open.append(element);
    }
    FUZZ_CHECK(open.isEmpty());
}

void checkCode(const QString &code, const QString &markdown)
{
    for (QStringView line : QStringView(code).split(u'\n')) {
        // Trimmed, so a difference in indentation or trailing space does not count as a mismatch.
        const QStringView content = line.trimmed();
        if (!content.isEmpty() && !content.contains(QChar(0xFFFD)))
            FUZZ_CHECK(markdown.contains(content));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markdown =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<FormattedSegment> segments = renderFormattedMarkdown(markdown, 256);
    // Holds for empty input too: at least one segment is expected.
    FUZZ_CHECK(!segments.isEmpty());
    // The limit must equal the one given to the renderer, or the two lists could differ.
    const QList<FormattedSegment::Kind> kinds = formattedSegmentKinds(markdown, 256);
    FUZZ_CHECK(kinds.size() == segments.size());
    for (qsizetype i = 0; i < kinds.size(); ++i)
        FUZZ_CHECK(kinds[i] == segments[i].kind);
    for (const FormattedSegment &segment : segments) {
        if (segment.kind == FormattedSegment::Code)
            checkCode(segment.code, markdown);
        else
            checkRichText(segment.richText);
    }
    return 0;
}
