#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Splits a server-sent event stream into its events as bytes arrive, in pieces
// cut anywhere (within a line, within a UTF-8 sequence). Comment lines (":" ...)
// and fields other than "data" are skipped.
class SseReader {
public:
    using Event = std::function<void(const QByteArray &data)>;

    // Calls event with the data of every event that bytes complete, in order.
    void feed(QByteArrayView bytes, const Event &event);
    // The stream ended: an event not closed by a blank line still counts.
    void finish(const Event &event);

private:
    void line(QByteArrayView text, const Event &event);
    void dispatch(const Event &event);

    QByteArray m_line;
    QByteArray m_data;
    bool m_hasData = false;
    bool m_afterCR = false; // a CR ended the last line; an LF right after it adds none
};
