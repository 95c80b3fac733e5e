#include "symbolimage.h"

#include <QFile>
#include <QHash>
#include <QMutex>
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
    {u"person-in-circle", u"circle-user", true},
    {u"warning-triangle", u"triangle-alert", true},
    {u"speech-bubbles", u"messages-square", false},
    {u"gear", u"settings", false},
    {u"arrow-up-in-circle", u"circle-arrow-up", true},
    {u"arrow-out-of-square", u"square-arrow-up-right", false},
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

// A symbol parsed once for a tint. Windows may paint on render threads of their
// own, so drawing it is one at a time.
struct TintedSymbol {
    explicit TintedSymbol(const QByteArray &svg) : renderer(svg) {}
    QSvgRenderer renderer;
    QMutex painting;
};

namespace {

// Parsing the SVG is most of the cost of drawing a symbol; a handful of symbols
// in a handful of tints are ever shown, so they are kept for the process.
std::shared_ptr<TintedSymbol> tintedSymbol(const QString &name, const QColor &color)
{
    static QHash<QString, std::shared_ptr<TintedSymbol>> cache;
    const QString key = name + u'\n' + color.name(QColor::HexRgb);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QByteArray svg = SymbolImage::svgFor(name, color);
    std::shared_ptr<TintedSymbol> symbol =
        svg.isEmpty() ? nullptr : std::make_shared<TintedSymbol>(svg);
    cache.insert(key, symbol);
    return symbol;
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
    m_symbol = tintedSymbol(m_name, m_color);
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

void SymbolImage::paint(QPainter *painter)
{
    if (!m_symbol)
        return;
    const qreal side = std::min(width(), height());
    painter->setOpacity(m_color.alphaF());
    QMutexLocker lock(&m_symbol->painting);
    m_symbol->renderer.render(painter,
                              QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}
