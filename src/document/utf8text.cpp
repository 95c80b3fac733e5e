#include "utf8text.h"
#include "hugepages.h"

#include <QStringDecoder>

std::optional<QString> Utf8Text::decode(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // Never more UTF-16 units than UTF-8 bytes: one allocation sized from the input.
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    preferHugePages(text.data(), text.size() * qsizetype(sizeof(QChar)));
    const QChar *end = decoder.appendToBuffer(text.data(), bytes);
    if (decoder.hasError())
        return std::nullopt;
    text.resize(end - text.constData());
    return text;
}
