/*
 * Checks that theme colours are readable, that symbols draw in the requested tint and that links
 * open only for certain schemes. The helpers at the top compute a contrast ratio from two colours
 * and render a SymbolImage into a QImage without a window, so the tests can judge plain numbers
 * and pixels. Functions ending in _data fill a table, and Qt Test runs the function of the same
 * base name once for each of its rows. The link test swaps in its own URL handlers, so nothing is
 * handed to the desktop.
 */
#include "messagetext.h"
#include "symbolimage.h"
#include "theme.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

#include <cmath>

namespace {

// Undoes the sRGB gamma for one component in the range 0 to 1. Dark values lie on a straight
// segment and the rest on a power curve, with 0 mapping to 0 and 1 to 1.
double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Relative luminance from 0 for black to 1 for white, as the three weights add up to 1. Alpha is
// ignored, so a translucent colour has to go through over() first.
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The colour as seen on an opaque background.
QColor over(const QColor &top, const QColor &below)
{
    // A plain source-over mix: alpha 0 gives below and alpha 1 gives top. The result is opaque
    // because fromRgbF defaults alpha to 1, so it can serve as the background of another call.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 +
// 0.05). Taking the larger luminance as numerator makes it work for light text on dark as well as
// dark on light. The background must be opaque.
double contrast(const QColor &text, const QColor &background)
{
    const double a = luminance(over(text, background));
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// As the item paints itself in a window.
QImage draw(SymbolImage &item, int side)
{
    // paint() is called directly and no layout gives the item a size, so it is set here to match
    // the image.
    item.setSize(QSizeF(side, side));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the tests read alpha from the pixels the symbol
    // leaves alone.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

QImage draw(const QString &name, const QColor &color, int side)
{
    SymbolImage item;
    item.setName(name);
    item.setColor(color);
    return draw(item, side);
}

// The colours of the fully covered pixels.
QSet<QRgb> opaqueColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Edge pixels are antialiased, and their premultiplied colour is rounded when
            // converted back, so only full coverage gives an exact tint.
            if (image.pixelColor(x, y).alpha() == 255)
                colours.insert(image.pixelColor(x, y).rgb());
        }
    }
    return colours;
}

// QDesktopServices calls its handler by method name, so open() has to be a slot of a QObject with
// a meta-object.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class ThemeAndSymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void textIsReadable_data();
    void textIsReadable();
    void everySymbolDraws_data();
    void everySymbolDraws();
    void filledSymbolsAreLayered();
    void tintChangesRedrawInTheNewColour();
    void linksOpenOnlyForAllowedSchemes();
};

// Text colours against the window, and red against the error band it sits on.
void ThemeAndSymbolsTest::textIsReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<double>("minimum");
    // Eight colours in two schemes make sixteen rows. The minimum is stricter for the main text,
    // 7, than for accents, 3.
    for (const bool dark : {true, false}) {
        const char *scheme = dark ? "dark" : "light";
        QTest::addRow("%s primary", scheme) << dark << QByteArray("primary") << 7.0;
        QTest::addRow("%s secondary", scheme) << dark << QByteArray("secondary") << 4.5;
        QTest::addRow("%s tertiary", scheme) << dark << QByteArray("tertiary") << 3.0;
        QTest::addRow("%s red", scheme) << dark << QByteArray("red") << 4.5;
        QTest::addRow("%s orange", scheme) << dark << QByteArray("orange") << 4.5;
        QTest::addRow("%s link", scheme) << dark << QByteArray("link") << 4.5;
        QTest::addRow("%s accent", scheme) << dark << QByteArray("accent") << 3.0;
        QTest::addRow("%s purple", scheme) << dark << QByteArray("purple") << 3.0;
    }
}

void ThemeAndSymbolsTest::textIsReadable()
{
    QFETCH(bool, dark);
    QFETCH(QByteArray, colour);
    QFETCH(double, minimum);
    Theme theme;
    theme.setDark(dark);
    // The colour is looked up by property name, which lets one test body serve every row of the
    // table.
    const QColor text = theme.property(colour).value<QColor>();
    QColor background = theme.background();
    // Each colour is measured where it is shown: red on the error band, primary and secondary on
    // the user row, the others on the bare window. The band is blended onto the window first
    // because contrast() needs an opaque background.
    if (colour == "red")
        background = over(theme.errorRowBackground(), background);
    else if (colour == "primary" || colour == "secondary")
        background = over(theme.userRowBackground(), background);
    const double ratio = contrast(text, background);
    QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("contrast %1").arg(ratio)));
}

void ThemeAndSymbolsTest::everySymbolDraws_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"sparkle", "plus", "person-in-circle", "warning-triangle",
                             "speech-bubbles", "gear", "arrow-up-in-circle", "arrow-out-of-square"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void ThemeAndSymbolsTest::everySymbolDraws()
{
    QFETCH(QString, name);
    const QColor colour(0x20, 0x90, 0xd0);
    // Parsing the SVG separately tells a malformed drawing from one that is valid but paints
    // nothing.
    QVERIFY(QSvgRenderer(SymbolImage::svgFor(name, colour)).isValid());

    const QImage image = draw(name, colour, 48);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++opaque;
                // A symbol may also have translucent layers; those pixels have alpha below 255 and
                // are not compared.
                QCOMPARE(pixel.rgb(), colour.rgb());
            }
        }
    }
    // The colour check passes trivially on an empty image, so some solid pixels are required, out
    // of 48 * 48 = 2304.
    QVERIFY2(opaque > 30, qPrintable(QString::number(opaque)));
}

void ThemeAndSymbolsTest::filledSymbolsAreLayered()
{
    // Inside the circle, off the arrow: the fill at its lower opacity.
    const QImage filled = draw(QStringLiteral("arrow-up-in-circle"), Qt::black, 240);
    // An alpha of 77 out of 255 is about 30% opacity. The tolerance accepts 63 to 91, which
    // excludes both an empty and a solid circle.
    QVERIFY2(std::abs(filled.pixelColor(60, 140).alpha() - 77) < 15,
             qPrintable(QString::number(filled.pixelColor(60, 140).alpha())));
    // An outline symbol stays empty inside.
    const QImage outline = draw(QStringLiteral("sparkle"), Qt::black, 240);
    QCOMPARE(outline.pixelColor(120, 120).alpha(), 0);

    // An unknown name gives an empty SVG and an invalid item.
    QVERIFY(SymbolImage::svgFor(QStringLiteral("no.such.symbol"), Qt::black).isEmpty());
    SymbolImage unknown;
    unknown.setName(QStringLiteral("no.such.symbol"));
    QVERIFY(!unknown.isValid());
}

// Symbols are parsed once per tint and shared: a new colour must not reuse the
// old drawing, nor change another item's.
void ThemeAndSymbolsTest::tintChangesRedrawInTheNewColour()
{
    const QColor blue(0x20, 0x90, 0xd0);
    const QColor red(0xd0, 0x30, 0x20);
    SymbolImage first;
    first.setName(QStringLiteral("gear"));
    first.setColor(blue);
    SymbolImage second;
    second.setName(QStringLiteral("gear"));
    second.setColor(blue);
    // Comparing with a set of one colour also fails for a blank drawing, whose set is empty.
    QCOMPARE(opaqueColours(draw(first, 48)), QSet<QRgb>{blue.rgb()});

    first.setColor(red);
    QCOMPARE(opaqueColours(draw(first, 48)), QSet<QRgb>{red.rgb()});
    // The second item is drawn again after the first changed colour, to show that its blue drawing
    // was not replaced.
    QCOMPARE(opaqueColours(draw(second, 48)), QSet<QRgb>{blue.rgb()});
    first.setName(QStringLiteral("plus"));
    // Both images have the same size and tint, so only the shape can make them differ.
    QVERIFY(draw(first, 48) != draw(QStringLiteral("gear"), red, 48));
}

void ThemeAndSymbolsTest::linksOpenOnlyForAllowedSchemes()
{
    UrlRecorder recorder;
    const QStringList schemes{"https", "mailto", "javascript", "file"};
    // The refused schemes get a handler too, so if openLink() let one through it would be recorded
    // here instead of starting a program.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    QVERIFY(MessageText::openLink(QStringLiteral("https://example.com/a?b=c")));
    QVERIFY(MessageText::openLink(QStringLiteral("mailto:me@example.com")));
    QVERIFY(!MessageText::openLink(QStringLiteral("javascript:alert(1)")));
    QVERIFY(!MessageText::openLink(QStringLiteral("file:///etc/passwd")));

    // Handlers are registered for the whole process and point at the local recorder, so they go
    // before it does.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // The exact list shows that each accepted link was opened once, in order, and that the refused
    // ones reached no handler.
    QCOMPARE(recorder.opened,
             (QList<QUrl>{QUrl("https://example.com/a?b=c"), QUrl("mailto:me@example.com")}));
}

QTEST_MAIN(ThemeAndSymbolsTest)

#include "tst_themeandsymbols.moc"
