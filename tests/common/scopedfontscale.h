#pragma once

#include <QFont>
#include <QGuiApplication>

// Scales the application font while it lives, as a larger desktop font would.
class ScopedFontScale {
public:
    explicit ScopedFontScale(double scale) : m_desktop(QGuiApplication::font())
    {
        QFont font = m_desktop;
        font.setPointSizeF(m_desktop.pointSizeF() * scale);
        QGuiApplication::setFont(font);
    }
    ~ScopedFontScale() { QGuiApplication::setFont(m_desktop); }
    Q_DISABLE_COPY_MOVE(ScopedFontScale)

private:
    QFont m_desktop;
};
