#include "fuzzcheck.h"
#include "markdownparser.h"
#include "markdownrenderer.h"

#include <QByteArray>
#include <QUrl>

#include <cctype>
#include <cstddef>
#include <cstdint>

// Any text as a message body. The rich text holds only our own tags, properly
// nested, links only to http, https and mailto targets, and a link that shows
// its target (an autolink or a bare URL) goes exactly where it says.

namespace {

QString unescaped(QStringView html)
{
    QString text = html.toString();
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Percent-decoded, so that an escape and the character it stands for compare
// equal; a "%" without two hexadecimal digits after it stands for itself.
QString decoded(const QString &url)
{
    const QByteArray utf8 = url.toUtf8();
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    QByteArray bytes;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '%' && i + 2 < utf8.size() && hex(utf8[i + 1]) && hex(utf8[i + 2])) {
            bytes += char(utf8.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            bytes += utf8[i];
        }
    }
    return QString::fromUtf8(bytes);
}

void checkTags(const QString &html)
{
    static const QString wrapper = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    FUZZ_CHECK(html.startsWith(wrapper) && html.endsWith(u"</span>"));
    const QStringView body =
        QStringView(html).sliced(wrapper.size(), html.size() - wrapper.size() - 7);
    QList<QStringView> open;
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
        if (tag.startsWith(u'/')) {
            FUZZ_CHECK(!open.isEmpty() && open.takeLast() == tag.sliced(1));
            continue;
        }
        if (tag.startsWith(u"a href=\"")) {
            FUZZ_CHECK(tag.endsWith(u'"') && tag.size() > 9);
            const QStringView href = tag.sliced(8, tag.size() - 9);
            FUZZ_CHECK(!href.contains(u'"') && !href.contains(u'<'));
            FUZZ_CHECK(isAllowedLinkUrl(QUrl(unescaped(href))));
            FUZZ_CHECK(!open.contains(u"a")); // no link inside a link
            open.append(u"a");
            continue;
        }
        FUZZ_CHECK(tag == u"b" || tag == u"i" || tag == u"s" || tag == u"code");
        open.append(tag);
    }
    FUZZ_CHECK(open.isEmpty());
}

void checkShownTargets(QStringView markdown)
{
    const markdown::Parser parser(markdown);
    for (const markdown::Piece &piece : parser.pieces()) {
        if (piece.kind != markdown::Piece::AutoLink || piece.extra < 0)
            continue;
        const QString shown = decoded(markdown.sliced(piece.start, piece.length).toString());
        const QString target = decoded(parser.hrefs()[piece.extra]);
        FUZZ_CHECK(target.compare(shown, Qt::CaseInsensitive) == 0 ||
                   target.compare(QStringLiteral("mailto:") + shown, Qt::CaseInsensitive) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markdown =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkTags(renderInlineMarkdown(markdown));
    checkShownTargets(markdown);
    return 0;
}
