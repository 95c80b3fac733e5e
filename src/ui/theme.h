#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// The colours of the app's windows for the dark and the light scheme, in one
// place. Views reach them as the attached `Theme` (Theme.primary, ...): a window
// sets its scheme with `Theme.dark`, and every item in it follows that window,
// so conversation windows and the desktop-following windows can differ.
// Tones stay readable on both backgrounds.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Theme is attached: set Theme.dark on a window, read Theme.primary anywhere")
    QML_ATTACHED(Theme)
    // Written on a window; in an item it reads the scheme of the item's window.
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
    // The controls' own palette: button faces, their bevels, text on the accent.
    Q_PROPERTY(QColor button READ button NOTIFY darkChanged)
    Q_PROPERTY(QColor buttonLight READ buttonLight NOTIFY darkChanged)
    Q_PROPERTY(QColor buttonDark READ buttonDark NOTIFY darkChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY darkChanged)
    // Derived tints: the user and error row bands, the message field's fill and
    // outline, the toast's panel, the bot editor's form sections.
    Q_PROPERTY(QColor userRowBackground READ userRowBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor errorRowBackground READ errorRowBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor fieldBackground READ fieldBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor toastBackground READ toastBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor panelBackground READ panelBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor panelBorder READ panelBorder NOTIFY darkChanged)

public:
    struct Palette {
        QColor background, primary, secondary, tertiary, accent, orange, red, purple, link,
            separator;
        QColor button, buttonLight, buttonDark, onAccent, toast;
    };

    // Attached to a window, it holds the window's scheme; attached to anything
    // inside one, it follows that window; without an owner it stands alone.
    explicit Theme(QObject *attachee = nullptr);

    static Theme *qmlAttachedProperties(QObject *object);

    bool dark() const;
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
    QColor button() const { return palette().button; }
    QColor buttonLight() const { return palette().buttonLight; }
    QColor buttonDark() const { return palette().buttonDark; }
    QColor onAccent() const { return palette().onAccent; }
    QColor userRowBackground() const { return tinted(primary(), 0.04); }
    QColor errorRowBackground() const { return tinted(red(), 0.06); }
    QColor fieldBackground() const { return tinted(primary(), 0.08); }
    QColor fieldBorder() const { return tinted(primary(), 0.15); }
    QColor toastBackground() const { return tinted(palette().toast, 0.92); }
    QColor panelBackground() const { return tinted(primary(), dark() ? 0.06 : 0.035); }
    QColor panelBorder() const { return tinted(primary(), 0.08); }

    // The colour at the given opacity, on top of any it already has.
    Q_INVOKABLE static QColor tinted(const QColor &color, double opacity);

    static const Palette &darkPalette();
    static const Palette &lightPalette();

signals:
    void darkChanged();

private:
    const Palette &palette() const { return dark() ? darkPalette() : lightPalette(); }
    void followWindow(QQuickWindow *window);

    bool m_dark = true;
    // The theme of the window this one's item is in; null for a window's own.
    QPointer<Theme> m_windowTheme;
};
