#pragma once

#include <QIODevice>
#include <QString>
#include <QStringView>

// Text going out to a device as UTF-8, in large writes; remembers a refused write.
class ExportSink {
public:
    explicit ExportSink(QIODevice &device) : m_device(device) {}

    ExportSink &operator<<(QStringView text)
    {
        m_pending.append(text);
        if (m_pending.size() >= flushUnits)
            flush();
        return *this;
    }
    bool flush()
    {
        if (!m_pending.isEmpty() && m_ok)
            m_ok = m_device.write(m_pending.toUtf8()) >= 0;
        m_pending.clear();
        return m_ok;
    }

private:
    static constexpr qsizetype flushUnits = 64 * 1024;
    QIODevice &m_device;
    QString m_pending;
    bool m_ok = true;
};
