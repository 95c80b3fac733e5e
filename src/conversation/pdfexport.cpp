/*
 * Writes a transcript as an A4 PDF in two passes. The first parses the messages and appends them
 * through one cursor to a single QTextDocument; the second paints that document page by page, each
 * page a slice of one tall layout with a numbered footer below it. The document gets its paint
 * device and page size before any text, so layout and painting share the writer's units. Both
 * passes check for cancelling and report progress on one scale.
 */
#include "chatmessage.h"
#include "transcriptblocks.h"
#include "transcriptexport.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The share of the progress bar that building the laid-out text takes; drawing
// the pages takes the rest.
constexpr double buildShare = 0.4;

QColor roleColor(const QString &role)
{
    if (role == u"User")
        return QColor(0x1f, 0x5f, 0xbf);
    if (role == u"Assistant")
        return QColor(0x3d, 0x44, 0x4c);
    // Any role other than the two above ends here, so an unknown one looks like an error.
    return QColor(0xb7, 0x1c, 0x1c);
}

// Lines of a paragraph stay one block, so that a right-to-left paragraph is
// ordered and aligned as one.
QString asOneBlock(QStringView text)
{
    QString joined = text.toString();
    // A plain newline would start a new block when inserted; the line separator only breaks the
    // line, so "a\nb" is one block of two lines.
    joined.replace(u'\n', QChar::LineSeparator);
    return joined;
}

// Appends at a cursor that stays at the document's end. Call title() first, on an empty document:
// it fills the block that is already there, while message() opens new ones.
class PdfBuilder {
public:
    explicit PdfBuilder(QTextDocument &document) : m_cursor(&document)
    {
        m_text.setFontPointSize(11);
        // Copied before the code settings, so anything set on m_text above this line applies to
        // code too.
        m_code = m_text;
        m_code.setFontFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        m_code.setFontStyleHint(QFont::Monospace);
        m_code.setFontPointSize(9.5);
    }

    void title(const QString &text)
    {
        QTextCharFormat format = m_text;
        format.setFontPointSize(16);
        format.setFontWeight(QFont::Bold);
        QTextBlockFormat block = paragraphFormat();
        block.setBottomMargin(12);
        // Formats the document's first block instead of inserting one, which would leave an empty
        // paragraph above the title.
        m_cursor.setBlockFormat(block);
        m_cursor.insertText(text, format);
    }

    void message(const ChatMessage &message)
    {
        QTextCharFormat heading = m_text;
        heading.setFontPointSize(9.5);
        heading.setFontWeight(QFont::Bold);
        heading.setForeground(roleColor(message.role));
        QTextBlockFormat block = paragraphFormat();
        block.setTopMargin(14);
        // The second argument becomes the new block's character format, and the insertText below,
        // given no format, takes it up. Body and code blocks work the same way.
        m_cursor.insertBlock(block, heading);
        m_cursor.insertText(exportSpeaker(message.role).toUpper());

        QTextCharFormat body = m_text;
        if (message.role == u"Error")
            body.setForeground(roleColor(message.role));
        for (const TranscriptBlock &piece : transcriptBlocks(message.content)) {
            if (piece.kind == TranscriptBlock::Code) {
                QTextBlockFormat code;
                // Code reads left to right whatever the text around it.
                code.setLayoutDirection(Qt::LeftToRight);
                code.setBackground(QColor(0xee, 0xf0, 0xf3));
                code.setTopMargin(4);
                code.setBottomMargin(4);
                code.setLeftMargin(6);
                code.setRightMargin(6);
                m_cursor.insertBlock(code, m_code);
                // As one block, the code has one background and one pair of outer margins; a block
                // per line would repeat the margins between lines.
                m_cursor.insertText(asOneBlock(piece.text));
            } else {
                m_cursor.insertBlock(paragraphFormat(), body);
                m_cursor.insertText(asOneBlock(piece.text));
            }
        }
    }

private:
    static QTextBlockFormat paragraphFormat()
    {
        QTextBlockFormat format;
        // Each paragraph takes its direction from its own first strong letter.
        format.setLayoutDirection(Qt::LayoutDirectionAuto);
        format.setTopMargin(3);
        format.setBottomMargin(3);
        format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        return format;
    }

    QTextCursor m_cursor;
    QTextCharFormat m_text;
    QTextCharFormat m_code;
};

} // namespace

// Returns false when cancelled or when the painter cannot begin or end. Nothing already written to
// the device is taken back.
bool writePdf(const ConfaboDocument &document, const QString &title, QIODevice &device,
              const ExportControl &control)
{
    const QList<ChatMessage> messages = parseMessages(document.messages);
    QPdfWriter writer(&device);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Confabo"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 16, 18, 12), QPageLayout::Millimeter);

    QTextDocument text;
    // Without this, fonts would be measured for the screen while the page size below is in the
    // writer's pixels, and the text would come out at the wrong size.
    text.documentLayout()->setPaintDevice(&writer);
    text.setDocumentMargin(0);
    QFont footerFont;
    footerFont.setPointSizeF(8.5);
    const QFontMetricsF footerMetrics(footerFont, &writer);
    // Only the size is used, as the painter's origin already lies at the corner inside the
    // margins.
    const QRectF body = writer.pageLayout().paintRectPixels(writer.resolution());
    // The footer fills the lowest 1 of these 2.5 line heights and the rest is a gap. With a height
    // of 100 and a body of 10000, text ends at 9750 and the footer starts at 9900.
    const double footerHeight = footerMetrics.height() * 2.5;
    const QSizeF page(body.width(), body.height() - footerHeight);
    text.setPageSize(page);

    PdfBuilder builder(text);
    builder.title(title);
    // Limits the reports for long transcripts: 1000 messages give a step of 10, so 100 reports.
    // The minimum of 1 keeps the modulo below from dividing by zero.
    const qsizetype step = std::max<qsizetype>(1, messages.size() / 100);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (control.isCancelled())
            return false;
        if (i % step == 0)
            control.report(buildShare * double(i) / double(messages.size()));
        builder.message(messages[i]);
    }

    // Needs the complete layout, since the first footer already shows the total.
    const int pages = text.pageCount();
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int p = 0; p < pages; ++p) {
        if (control.isCancelled()) {
            painter.end();
            return false;
        }
        control.report(buildShare + (1 - buildShare) * double(p) / double(pages));
        // The painter begins on a first page of its own, so a new one is needed only from the
        // second on.
        if (p > 0)
            writer.newPage();
        painter.save();
        // Moves the page's slice up to the origin. With a page height of 9750, p = 2 shifts by
        // 19500, and the rectangle below limits drawing to 19500 through 29250.
        painter.translate(0, -p * page.height());
        text.drawContents(&painter, QRectF(QPointF(0, p * page.height()), page));
        // Undoes the shift, because the footer is placed in page coordinates.
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(QColor(0x6a, 0x73, 0x7d));
        painter.drawText(
            QRectF(0, body.height() - footerMetrics.height(), body.width(), footerMetrics.height()),
            Qt::AlignHCenter | Qt::AlignBottom,
            QCoreApplication::translate("TranscriptExport", "Page %1 of %2").arg(p + 1).arg(pages));
    }
    control.report(1);
    return painter.end();
}
