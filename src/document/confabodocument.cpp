#include "confabodocument.h"
#include "atomicwrite.h"
#include "hugepages.h"
#include "utf8text.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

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
    return fromText(bytes, librarySnapshots);
}

std::optional<ConfaboDocument> ConfaboDocument::fromText(const QByteArray &bytes,
                                                         const SnapshotProvider &librarySnapshots)
{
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

    DocumentReadResult result;
    if (const std::optional<FileStamp> stamp = FileStamp::ofDescriptor(file.handle()))
        result.stamp = *stamp;
    result.stamp.size = bytes.size();
    result.stamp.hash = FileStamp::hashOf(bytes);
    result.document = decode(bytes);
    if (!result.document) {
        result.document = fromText(bytes, librarySnapshots);
        // An empty file holds nothing to keep: it becomes a conversation.
        if (result.document && !bytes.isEmpty())
            result.readAsText = damageOf(bytes, path);
    }
    if (!result.document)
        result.error = corruptFile(path);
    return result;
}

QString ConfaboDocument::damageOf(const QByteArray &bytes, const QString &path)
{
    // Only what was meant as a conversation is damaged; any other text is just text.
    const bool named =
        path.endsWith(QStringLiteral(".") + QStringView(confaboFileSuffix).toString());
    if (!named && !bytes.trimmed().startsWith('{'))
        return {};
    QJsonParseError parse{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return QObject::tr("%1 at byte %2").arg(parse.errorString()).arg(parse.offset);
    if (!json.isObject())
        return QObject::tr("it holds no conversation");
    for (const char *key : {"bots", "activeBotId", "messages"}) {
        if (!json.object().contains(QLatin1String(key)))
            return QObject::tr("“%1” is missing").arg(QLatin1String(key));
    }
    return QObject::tr("a value has the wrong type");
}

std::optional<DocumentError> ConfaboDocument::writeFile(const QString &path) const
{
    FileStamp written;
    return writeFile(path, written);
}

std::optional<DocumentError> ConfaboDocument::writeFile(const QString &path,
                                                        FileStamp &written) const
{
    const AtomicWrite result =
        writeAtomically(path, [this](QIODevice &device) { return encodeTo(device); });
    written = result.stamp;
    if (result.ok())
        return std::nullopt;
    return DocumentError{DocumentError::WriteFailed,
                         QObject::tr("The document “%1” couldn’t be saved: %2")
                             .arg(QFileInfo(path).fileName(), result.error)};
}
