#include "theme.h"

Theme::Theme(QObject *parent) : QObject(parent) {}

void Theme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

QColor Theme::tinted(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}

const Theme::Palette &Theme::darkPalette()
{
    static const Palette palette{
        QColor(0x1e, 0x1e, 0x1e),
        QColor(255, 255, 255, 224),
        QColor(235, 235, 245, 153),
        QColor(235, 235, 245, 97),
        QColor(0x0a, 0x84, 0xff),
        QColor(0xff, 0x9f, 0x0a),
        QColor(0xff, 0x45, 0x3a),
        QColor(0xbf, 0x5a, 0xf2),
        QColor(0x40, 0x9c, 0xff),
        QColor(255, 255, 255, 31),
    };
    return palette;
}

// The light tones of red and orange are darker than the usual system ones, so
// that error bodies and the small orange hints keep a readable contrast on white.
const Theme::Palette &Theme::lightPalette()
{
    static const Palette palette{
        QColor(0xff, 0xff, 0xff),
        QColor(0, 0, 0, 224),
        QColor(60, 60, 67, 200),
        QColor(60, 60, 67, 153),
        QColor(0x00, 0x7a, 0xff),
        QColor(0xc9, 0x34, 0x00),
        QColor(0xd7, 0x00, 0x15),
        QColor(0x89, 0x44, 0xab),
        QColor(0x00, 0x68, 0xda),
        QColor(0, 0, 0, 31),
    };
    return palette;
}
