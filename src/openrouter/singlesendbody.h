#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read once only. Qt's HTTP stack silently sends a
// request again when the connection ends before an answer; with this body it
// cannot rewind, so it reports an error instead and a POST is never billed twice.
// Give it to the manager with QNetworkRequest::DoNotBufferUploadDataAttribute.
class SingleSendBody : public QIODevice {
    Q_OBJECT
public:
    explicit SingleSendBody(QByteArray bytes, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;
    // Refuses, quietly: QIODevice::reset() would warn about seeking a sequential device.
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qsizetype m_offset = 0;
};
