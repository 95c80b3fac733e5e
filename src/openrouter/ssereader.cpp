/*
 * Cuts the incoming bytes into lines, gathers their data fields and calls back at each blank line.
 * Between calls m_line keeps an unfinished line and m_data the open event, so finish must be
 * called at the end to flush both.
 */
#include "ssereader.h"

void SseReader::feed(QByteArrayView bytes, const Event &event)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        // The LF of a CRLF must not count as a blank line, which would end the event early. The
        // flag is a member because the pair may be split between two calls.
        const bool lfOfCRLF = c == '\n' && m_afterCR && i == start && m_line.isEmpty();
        m_afterCR = c == '\r';
        if (!lfOfCRLF) {
            if (m_line.isEmpty()) {
                line(bytes.sliced(start, i - start), event);
            } else {
                m_line += bytes.sliced(start, i - start);
                line(m_line, event);
                m_line.clear();
            }
        }
        start = i + 1;
    }
    if (start < bytes.size()) {
        m_afterCR = false;
        m_line += bytes.sliced(start);
    }
}

void SseReader::finish(const Event &event)
{
    if (!m_line.isEmpty()) {
        line(m_line, event);
        m_line.clear();
    }
    dispatch(event);
}

void SseReader::line(QByteArrayView text, const Event &event)
{
    if (text.isEmpty())
        return dispatch(event);
    if (text.front() == ':')
        return; // a comment, such as the service's keep-alive
    const qsizetype colon = text.indexOf(':');
    const QByteArrayView field = colon < 0 ? text : text.first(colon);
    if (field != "data")
        return;
    QByteArrayView value = colon < 0 ? QByteArrayView() : text.sliced(colon + 1);
    if (value.startsWith(' '))
        value = value.sliced(1);
    // Several data lines form one event: "data: a" and "data: b" give "a\nb". The flag also lets
    // an empty data line count.
    if (m_hasData)
        m_data += '\n';
    m_data += value;
    m_hasData = true;
}

void SseReader::dispatch(const Event &event)
{
    if (!m_hasData)
        return;
    const QByteArray data = std::exchange(m_data, {});
    m_hasData = false;
    event(data);
}
