#pragma once

#include <QObject>
#include <QTimer>

// Stops the text caret blinking once the person has left the keyboard and mouse
// alone for a while, as desktop toolkits do: an idle window then draws nothing.
// The caret stays visible; the next key or click brings the blinking back.
class CaretBlink : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 10000;

    explicit CaretBlink(int timeoutMs = defaultTimeoutMs, QObject *parent = nullptr);
    ~CaretBlink() override;

    bool isBlinking() const { return m_blinking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();
    void resume();

    QTimer m_timer;
    int m_flashTime;
    bool m_blinking = true;
};
