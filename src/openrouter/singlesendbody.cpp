/*
 * Serves a byte array as a device that only moves forward: each read advances m_offset and nothing
 * sets it back.
 */
#include "singlesendbody.h"

#include <algorithm>
#include <cstring>

SingleSendBody::SingleSendBody(QByteArray bytes, QObject *parent)
    : QIODevice(parent), m_bytes(std::move(bytes))
{
    // Opened at once, ready for reading. Unbuffered keeps QIODevice from reading ahead, so
    // m_offset advances only by what was asked for.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SingleSendBody::bytesAvailable() const
{
    return (m_bytes.size() - m_offset) + QIODevice::bytesAvailable();
}

bool SingleSendBody::atEnd() const
{
    return m_offset == m_bytes.size() && QIODevice::atEnd();
}

qint64 SingleSendBody::readData(char *data, qint64 maxSize)
{
    if (m_offset == m_bytes.size())
        return -1; // the end, as for a closed socket
    const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - m_offset);
    std::memcpy(data, m_bytes.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}
