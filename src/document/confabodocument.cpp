#include "confabodocument.h"
#include "hugepages.h"
#include "utf8text.h"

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

std::optional<ConfaboDocument>
ConfaboDocument::fromContents(const QByteArray &bytes, const SnapshotProvider &librarySnapshots)
{
    if (std::optional<ConfaboDocument> payload = decode(bytes))
        return payload;

    std::optional<QString> text = Utf8Text::decode(bytes);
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
        return {std::nullopt, DocumentError{DocumentError::ReadFailed,
                                            QObject::tr("The file “%1” couldn’t be opened: %2")
                                                .arg(info.fileName(), file.errorString())}};
    // One allocation sized from the file, with the room the JSON reader looks past the end.
    QByteArray bytes;
    bytes.reserve(file.size() + readPadding);
    bytes.resize(file.size());
    preferHugePages(bytes.data(), bytes.size());
    const qint64 read = file.read(bytes.data(), bytes.size());
    if (read >= 0) {
        bytes.resize(read);
        bytes += file.readAll(); // whatever was added since; nothing as a rule
    }
    if (read < 0 || file.error() != QFileDevice::NoError)
        return {std::nullopt, DocumentError{DocumentError::ReadFailed,
                                            QObject::tr("The file “%1” couldn’t be read: %2")
                                                .arg(info.fileName(), file.errorString())}};

    std::optional<ConfaboDocument> document = fromContents(bytes, librarySnapshots);
    if (!document)
        return {std::nullopt, corruptFile(path)};
    return {std::move(document), std::nullopt};
}

std::optional<DocumentError> ConfaboDocument::writeFile(const QString &path) const
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && encodeTo(file) && file.commit())
        return std::nullopt;
    return DocumentError{DocumentError::WriteFailed,
                         QObject::tr("The document “%1” couldn’t be saved: %2")
                             .arg(QFileInfo(path).fileName(), file.errorString())};
}
