#include "messagetext.h"

#include "markdownrenderer.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QUrl>

MessageText::MessageText(QObject *parent) : QObject(parent) {}

QString MessageText::monospaceFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString MessageText::styled(const QString &richText, const QColor &linkColor, double lineSpacing,
                            const QColor &codeBackground)
{
    return styleRenderedMarkdown(richText, linkColor, lineSpacing, codeBackground);
}

bool MessageText::openLink(const QString &url)
{
    // The renderer only makes allowed links; a link that reaches here otherwise
    // did not come from it.
    const QUrl parsed(url, QUrl::StrictMode);
    return isAllowedLinkUrl(parsed) && QDesktopServices::openUrl(parsed);
}
