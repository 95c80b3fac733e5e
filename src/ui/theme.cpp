#include "theme.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace {

// The item or window an attached theme belongs to: popups, menus and other
// plain objects take the nearest one among their parents.
QObject *visualOwner(QObject *object)
{
    for (; object; object = object->parent()) {
        if (qobject_cast<QQuickItem *>(object) || qobject_cast<QQuickWindow *>(object))
            return object;
    }
    return nullptr;
}

} // namespace

Theme::Theme(QObject *attachee) : QObject(attachee)
{
    QObject *owner = visualOwner(attachee);
    if (auto *item = qobject_cast<QQuickItem *>(owner)) {
        // An item gets its window only once it is placed, and may move to another.
        connect(item, &QQuickItem::windowChanged, this, &Theme::followWindow);
        followWindow(item->window());
    } else if (owner && owner != attachee) {
        followWindow(qobject_cast<QQuickWindow *>(owner));
    }
}

Theme *Theme::qmlAttachedProperties(QObject *object)
{
    return new Theme(object);
}

void Theme::followWindow(QQuickWindow *window)
{
    const bool wasDark = dark();
    if (m_windowTheme)
        disconnect(m_windowTheme, nullptr, this, nullptr);
    m_windowTheme =
        window ? qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(window)) : nullptr;
    if (m_windowTheme)
        connect(m_windowTheme, &Theme::darkChanged, this, &Theme::darkChanged);
    if (dark() != wasDark)
        emit darkChanged();
}

bool Theme::dark() const
{
    return m_windowTheme ? m_windowTheme->dark() : m_dark;
}

void Theme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    const bool wasDark = this->dark();
    m_dark = dark;
    if (this->dark() != wasDark)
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
        QColor(0x1e, 0x1e, 0x1e),  QColor(255, 255, 255, 224), QColor(235, 235, 245, 153),
        QColor(235, 235, 245, 97), QColor(0x0a, 0x84, 0xff),   QColor(0xff, 0x9f, 0x0a),
        QColor(0xff, 0x45, 0x3a),  QColor(0xbf, 0x5a, 0xf2),   QColor(0x40, 0x9c, 0xff),
        QColor(255, 255, 255, 31), QColor(0x3a, 0x3a, 0x3c),   QColor(0x48, 0x48, 0x4a),
        QColor(0x1c, 0x1c, 0x1e),  QColor(Qt::white),          QColor(0x2c, 0x2c, 0x2e),
    };
    return palette;
}

// The light tones of red and orange are darker than the usual system ones, so
// that error bodies and the small orange hints keep a readable contrast on white.
const Theme::Palette &Theme::lightPalette()
{
    static const Palette palette{
        QColor(0xff, 0xff, 0xff), QColor(0, 0, 0, 224),     QColor(60, 60, 67, 200),
        QColor(60, 60, 67, 153),  QColor(0x00, 0x7a, 0xff), QColor(0xc9, 0x34, 0x00),
        QColor(0xd7, 0x00, 0x15), QColor(0x89, 0x44, 0xab), QColor(0x00, 0x68, 0xda),
        QColor(0, 0, 0, 31),      QColor(0xe5, 0xe5, 0xea), QColor(0xff, 0xff, 0xff),
        QColor(0xc7, 0xc7, 0xcc), QColor(Qt::white),        QColor(0xf2, 0xf2, 0xf7),
    };
    return palette;
}
