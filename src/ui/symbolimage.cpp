#include "symbolimage.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace {

struct Symbol {
    QStringView name;
    QStringView file; // in icons/, from the Lucide set
    bool filled;
};

constexpr std::array<Symbol, 8> symbols{{
    {u"sparkle", u"sparkle", false},
    {u"plus", u"plus", false},
    {u"person.circle.fill", u"circle-user", true},
    {u"exclamationmark.triangle.fill", u"triangle-alert", true},
    {u"bubble.left.and.bubble.right", u"messages-square", false},
    {u"gear", u"settings", false},
    {u"arrow.up.circle.fill", u"circle-arrow-up", true},
    {u"arrow.up.right.square", u"square-arrow-up-right", false},
}};

const Symbol *findSymbol(QStringView name)
{
    for (const Symbol &symbol : symbols) {
        if (symbol.name == name)
            return &symbol;
    }
    return nullptr;
}

QString resourcePath(const Symbol &symbol)
{
    return QStringLiteral(":/Confabo/Ui/icons/%1.svg").arg(symbol.file);
}

// Fills the first shape of the drawing, the outline that the rest sits in.
void fillOuterShape(QByteArray &svg)
{
    const qsizetype circle = svg.indexOf("<circle");
    const qsizetype path = svg.indexOf("<path");
    qsizetype shape = circle < 0 ? path : (path < 0 ? circle : std::min(circle, path));
    if (shape < 0)
        return;
    shape = svg.indexOf(' ', shape);
    svg.insert(shape, R"( fill="currentColor" fill-opacity="0.3")");
}

} // namespace

SymbolImage::SymbolImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SymbolImage::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    reload();
    emit nameChanged();
}

void SymbolImage::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    reload();
    emit colorChanged();
}

void SymbolImage::reload()
{
    m_svg = svgFor(m_name, m_color);
    update();
}

QByteArray SymbolImage::svgFor(const QString &name, const QColor &color)
{
    const Symbol *symbol = findSymbol(name);
    if (!symbol)
        return {};
    QFile file(resourcePath(*symbol));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    if (symbol->filled)
        fillOuterShape(svg);
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return svg;
}

QUrl SymbolImage::sourceUrl(const QString &name)
{
    const Symbol *symbol = findSymbol(name);
    return symbol ? QUrl(QStringLiteral("qrc") + resourcePath(*symbol)) : QUrl();
}

void SymbolImage::paint(QPainter *painter)
{
    if (m_svg.isEmpty())
        return;
    QSvgRenderer renderer(m_svg);
    const qreal side = std::min(width(), height());
    painter->setOpacity(m_color.alphaF());
    renderer.render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}
