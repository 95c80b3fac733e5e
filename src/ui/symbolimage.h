#pragma once

#include <QByteArray>
#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One symbol of the app's icon set, named by meaning ("sparkle", "gear",
// "arrow.up.circle.fill", ...), drawn in one colour at the item's size.
// Names ending in ".fill" also get their outer shape filled at a lower
// opacity, the layered look of a filled symbol. Unknown names draw nothing.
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
    bool isValid() const { return !m_svg.isEmpty(); }

    void paint(QPainter *painter) override;

    // The symbol's SVG text drawn in the colour (its alpha left to the painter);
    // empty for an unknown name.
    static QByteArray svgFor(const QString &name, const QColor &color);

    // The symbol's file as a qrc URL, for places that take an image source
    // (a Controls button's icon, tinted by its icon.color); empty when unknown.
    Q_INVOKABLE static QUrl sourceUrl(const QString &name);

signals:
    void nameChanged();
    void colorChanged();

private:
    void reload();

    QString m_name;
    QColor m_color = Qt::black;
    QByteArray m_svg; // made on the GUI thread, read by paint() while that thread waits
};
