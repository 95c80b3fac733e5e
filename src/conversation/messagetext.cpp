/*
 * Gives rendered message text its look and opens the links in it. The styled call works on the
 * rich text before a view takes it; the other calls change the view's live QTextDocument in place.
 * The QQuickTextDocument overloads unwrap that document and pass it on, and a null one is ignored.
 * Nothing is kept in the object: each call reads what it needs from the document.
 */
#include "messagetext.h"

#include "markdownrenderer.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <optional>

MessageText::MessageText(QObject *parent) : QObject(parent) {}

QString MessageText::monospaceFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString MessageText::styled(const QString &richText, const QColor &linkColor, double lineSpacing,
                            const QColor &codeBackground, const QColor &quoteColor)
{
    return styleRenderedMarkdown(richText, linkColor, lineSpacing, codeBackground, quoteColor);
}

void MessageText::clearLineBreakBackgrounds(QQuickTextDocument *document)
{
    if (document)
        clearLineBreakBackgrounds(document->textDocument());
}

void MessageText::clearLineBreakBackgrounds(QTextDocument *document)
{
    if (!document)
        return;
    const bool undo = document->isUndoRedoEnabled();
    bool changed = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextCharFormat format = block.charFormat();
        if (!format.hasProperty(QTextFormat::BackgroundBrush))
            continue;
        // Switching undo off also empties the undo stack, so it waits for the first block that
        // needs clearing.
        if (!changed)
            document->setUndoRedoEnabled(false); // a fix of the view, not an edit to undo
        changed = true;
        format.clearBackground();
        // Replaces only the format of the block's own break. The characters in the block keep
        // theirs, so a code span keeps its band.
        QTextCursor(block).setBlockCharFormat(format);
    }
    if (changed)
        document->setUndoRedoEnabled(undo);
}

void MessageText::setLineSpacing(QQuickTextDocument *document, double lineSpacing)
{
    if (document)
        setLineSpacing(document->textDocument(), lineSpacing);
}

void MessageText::setLineSpacing(QTextDocument *document, double lineSpacing)
{
    if (!document)
        return;
    const bool undo = document->isUndoRedoEnabled();
    std::optional<QTextCursor> edit;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // Blocks with another height type were not spaced by the renderer and stay as they are.
        // When no block passes this test, no edit opens and nothing is laid out again.
        if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight ||
            qFuzzyCompare(format.lineHeight(), lineSpacing))
            continue;
        if (!edit) {
            document->setUndoRedoEnabled(false); // a look of the view, not an edit to undo
            // One edit for all blocks: the document is laid out again once, not per block.
            edit.emplace(document);
            edit->beginEditBlock();
        }
        format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
        edit->setPosition(block.position());
        // This replaces the block's whole format, so it gets a copy of the block's own one with
        // just the height changed; margins and the rest survive.
        edit->setBlockFormat(format);
    }
    if (edit) {
        // Pairs with beginEditBlock, and comes before undo is restored so that the setting does
        // not change inside an open edit.
        edit->endEditBlock();
        document->setUndoRedoEnabled(undo);
    }
}

void MessageText::setIndentWidth(QQuickTextDocument *document, double width)
{
    if (document && document->textDocument() &&
        !qFuzzyCompare(document->textDocument()->indentWidth(), width))
        document->textDocument()->setIndentWidth(width);
}

bool MessageText::openLink(const QString &url)
{
    // The renderer only makes allowed links; a link that reaches here otherwise
    // did not come from it.
    const QUrl parsed(url, QUrl::StrictMode);
    // The check comes first, so a refused address never reaches the desktop. False means either
    // refused or not opened.
    return isAllowedLinkUrl(parsed) && QDesktopServices::openUrl(parsed);
}
