/*
 * Restacks a control's visible content children so that sibling order matches their horizontal
 * place in the scene. It is a single pass over the positions at the time of the call, so a later
 * layout change needs another call.
 */
#include "taborder.h"

#include <QQmlListReference>
#include <QQuickItem>

#include <algorithm>

void TabOrder::followPositions(QObject *control)
{
    const QQmlListReference items(control, "contentChildren");
    QList<QQuickItem *> shown;
    for (qsizetype i = 0; i < items.count(); ++i) {
        auto *item = qobject_cast<QQuickItem *>(items.at(i));
        if (item && item->isVisible() && item->parentItem())
            shown.append(item);
    }
    if (shown.size() < 2)
        return;
    // Scene coordinates make items under different parents comparable.
    const auto x = [](const QQuickItem *item) { return item->mapToScene(QPointF()).x(); };
    // Stable, so items at the same x keep their list order.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const QQuickItem *a, const QQuickItem *b) { return x(a) < x(b); });
    // Tab walks an item's children in their stacking order; only siblings can move.
    for (qsizetype i = 1; i < shown.size(); ++i) {
        if (shown[i]->parentItem() == shown[i - 1]->parentItem())
            shown[i]->stackAfter(shown[i - 1]);
    }
}
