#include "streamedblocks.h"
#include "formattedmarkdown.h"

namespace StreamedBlocks {

qsizetype blockEnd(QStringView text)
{
    QChar fence;
    qsizetype fenceLength = 0; // 0 outside a fence
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            return -1; // the last line is not whole yet
        const QStringView line = text.sliced(start, end - start).trimmed();
        qsizetype run = 0;
        if (line.startsWith(u"```") || line.startsWith(u"~~~")) {
            while (run < line.size() && line[run] == line[0])
                ++run;
        }
        if (run > 0 && fenceLength == 0) {
            fence = line[0];
            fenceLength = run;
        } else if (run >= fenceLength && fenceLength > 0 && line[0] == fence &&
                   line.sliced(run).trimmed().isEmpty()) {
            fenceLength = 0;
        } else if (line.isEmpty() && fenceLength == 0 && start > 0) {
            return end + 1 < text.size() ? end + 1 : -1;
        }
        start = end + 1;
    }
}

QString richText(QStringView blocks)
{
    QString html;
    for (const FormattedSegment &segment : renderFormattedMarkdown(blocks)) {
        if (segment.kind == FormattedSegment::Text)
            html += segment.richText;
        else
            html +=
                QStringLiteral("<pre>") + segment.code.toHtmlEscaped() + QStringLiteral("</pre>");
    }
    return html;
}

} // namespace StreamedBlocks
