/*
 * Hands a text item's document its line width, the item's width less its side paddings, once this
 * helper's own QML properties are set.
 */
#include "textwidthahead.h"

#include <QQuickTextDocument>
#include <QTextDocument>

void TextWidthAhead::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit targetChanged();
}

void TextWidthAhead::componentComplete()
{
    if (!m_target)
        return;
    auto *document = m_target->property("textDocument").value<QQuickTextDocument *>();
    if (!document || !document->textDocument())
        return;
    const qreal padding =
        m_target->property("leftPadding").toReal() + m_target->property("rightPadding").toReal();
    // An item no wider than its paddings has no room for text, so its document is left alone.
    if (m_target->width() > padding)
        document->textDocument()->setTextWidth(m_target->width() - padding);
}
