#pragma once

#include <QByteArray>
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

struct TintedSymbol;

// One symbol of the app's icon set, named by what it shows ("sparkle", "gear",
// "arrow-up-in-circle", ...), drawn in one colour at the item's size. Some
// symbols also get their outer shape filled at a lower opacity, the layered look
// of a filled symbol. Unknown names draw nothing.
class SymbolImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY nameChanged)

public:
    explicit SymbolImage(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isValid() const { return m_symbol != nullptr; }

    void paint(QPainter *painter) override;

    // The symbol's SVG text drawn in the colour (its alpha left to the painter);
    // empty for an unknown name.
    static QByteArray svgFor(const QString &name, const QColor &color);

signals:
    void nameChanged();
    void colorChanged();

private:
    void reload();

    QString m_name;
    QColor m_color = Qt::black;
    // Shared by every item with this symbol and tint; taken on the GUI thread,
    // drawn by paint() while that thread waits.
    std::shared_ptr<TintedSymbol> m_symbol;
};
