#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

class QUrl;

// Message bodies as rich text. Inline Markdown is interpreted (emphasis,
// strong, code spans, strikethrough, links and autolinks); block syntax such as
// headings, lists, quotes and fences stays literal, and every blank and line
// break is kept. The text is escaped first, so no markup it contains is ever
// interpreted, and links are made only for http, https and mailto targets.
QString renderInlineMarkdown(QStringView markdown);

// The text a view of renderInlineMarkdown's output holds, position for position
// (line breaks as '\n'): what a reader sees and can select, without the markup.
QString shownText(QStringView markdown);

// Whether a link target may become a link and be opened.
bool isAllowedLinkUrl(const QUrl &url);

// Gives rendered text its on-screen look: the link colour, the extra space
// between lines, code spans in the fixed-pitch font on a faint band (when
// codeBackground is valid) and the quotes of formatted text in quoteColor (when
// valid). Kept apart so that a change of scheme or zoom does not render again.
QString styleRenderedMarkdown(const QString &richText, const QColor &linkColor, double lineSpacing,
                              const QColor &codeBackground = {}, const QColor &quoteColor = {});
