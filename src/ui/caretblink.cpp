#include "caretblink.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretBlink::CaretBlink(int timeoutMs, QObject *parent)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &CaretBlink::stop);
    // A desktop that turned blinking off has nothing for us to stop.
    if (m_flashTime <= 0)
        return;
    qApp->installEventFilter(this);
    m_timer.start();
}

CaretBlink::~CaretBlink()
{
    if (qApp)
        qApp->removeEventFilter(this);
    resume();
}

bool CaretBlink::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        resume();
        m_timer.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Text items restart their caret timers when the flash time changes; zero leaves
// the caret shown and still.
void CaretBlink::stop()
{
    if (!m_blinking)
        return;
    m_blinking = false;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CaretBlink::resume()
{
    if (m_blinking)
        return;
    m_blinking = true;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}
