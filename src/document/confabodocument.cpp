#include "confabodocument.h"
#include "strictutf8.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

DocumentError corruptFile(const QString &path)
{
    return {DocumentError::CorruptFile,
            QObject::tr("The file “%1” couldn’t be opened because it isn’t in the correct format.")
                .arg(QFileInfo(path).fileName())};
}

} // namespace

ConfaboDocument ConfaboDocument::createNew(const BotSnapshots &libraryBots)
{
    ConfaboDocument document;
    document.bots = libraryBots;
    document.activeBotId = libraryBots.isEmpty() ? QUuid::createUuid() : libraryBots.first().id;
    return document;
}

std::optional<ConfaboDocument> ConfaboDocument::fromContents(const QByteArray &bytes,
                                                             const SnapshotProvider &librarySnapshots)
{
    if (std::optional<DocumentContent> content = DocumentContent::decode(bytes))
        return ConfaboDocument{std::move(content->bots), content->activeBotId,
                               std::move(content->messages)};

    std::optional<QString> text = strictUtf8(bytes);
    if (!text)
        return std::nullopt;
    ConfaboDocument document = createNew(librarySnapshots ? librarySnapshots() : BotSnapshots{});
    document.messages = std::move(*text);
    return document;
}

DocumentReadResult ConfaboDocument::readFile(const QString &path,
                                                      const SnapshotProvider &librarySnapshots)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {std::nullopt, corruptFile(path)};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                DocumentError{DocumentError::ReadFailed,
                              QObject::tr("The file “%1” couldn’t be opened: %2")
                                  .arg(info.fileName(), file.errorString())}};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt,
                DocumentError{DocumentError::ReadFailed,
                              QObject::tr("The file “%1” couldn’t be read: %2")
                                  .arg(info.fileName(), file.errorString())}};

    std::optional<ConfaboDocument> document = fromContents(bytes, librarySnapshots);
    if (!document)
        return {std::nullopt, corruptFile(path)};
    return {std::move(document), std::nullopt};
}

QByteArray ConfaboDocument::encode() const
{
    return DocumentContent{bots, activeBotId, messages}.encode();
}

std::optional<DocumentError> ConfaboDocument::writeFile(const QString &path) const
{
    const QByteArray bytes = encode();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return std::nullopt;
    return DocumentError{DocumentError::WriteFailed,
                         QObject::tr("The document “%1” couldn’t be saved: %2")
                             .arg(QFileInfo(path).fileName(), file.errorString())};
}
