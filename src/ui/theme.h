#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colours of the app's windows for the dark and the light scheme, in one
// place. A window makes one, sets `dark` from its colour scheme, and its views
// bind to the named colours. Tones stay readable on both backgrounds.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY darkChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
    Q_PROPERTY(QColor orange READ orange NOTIFY darkChanged)
    Q_PROPERTY(QColor red READ red NOTIFY darkChanged)
    Q_PROPERTY(QColor purple READ purple NOTIFY darkChanged)
    Q_PROPERTY(QColor link READ link NOTIFY darkChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY darkChanged)
    // Derived tints: the user and error row bands, the message field's fill and outline.
    Q_PROPERTY(QColor userRowBackground READ userRowBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor errorRowBackground READ errorRowBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor fieldBackground READ fieldBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder NOTIFY darkChanged)

public:
    struct Palette {
        QColor background, primary, secondary, tertiary, accent, orange, red, purple, link, separator;
    };

    explicit Theme(QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QColor background() const { return palette().background; }
    QColor primary() const { return palette().primary; }
    QColor secondary() const { return palette().secondary; }
    QColor tertiary() const { return palette().tertiary; }
    QColor accent() const { return palette().accent; }
    QColor orange() const { return palette().orange; }
    QColor red() const { return palette().red; }
    QColor purple() const { return palette().purple; }
    QColor link() const { return palette().link; }
    QColor separator() const { return palette().separator; }
    QColor userRowBackground() const { return tinted(primary(), 0.04); }
    QColor errorRowBackground() const { return tinted(red(), 0.06); }
    QColor fieldBackground() const { return tinted(primary(), 0.08); }
    QColor fieldBorder() const { return tinted(primary(), 0.15); }

    // The colour at the given opacity, on top of any it already has.
    Q_INVOKABLE static QColor tinted(const QColor &color, double opacity);

    static const Palette &darkPalette();
    static const Palette &lightPalette();

signals:
    void darkChanged();

private:
    const Palette &palette() const { return m_dark ? darkPalette() : lightPalette(); }

    bool m_dark = true;
};
