#pragma once

#include "botsnapshot.h"
#include "filestamp.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// Hands a document the library's bots without the document layer knowing the library.
using SnapshotProvider = std::function<BotSnapshots()>;

// Why a conversation could not be opened or saved, in words for the user.
class QIODevice;
class JsonWriter;

struct DocumentError {
    enum Kind { CorruptFile, ReadFailed, WriteFailed };
    Kind kind;
    QString message;
};

// The conversation document value: copying it copies everything.
struct ConfaboDocument {
    BotSnapshots bots;
    QUuid activeBotId;
    QString messages;

    friend bool operator==(const ConfaboDocument &, const ConfaboDocument &) = default;

    // A new, empty conversation holding the library's bots, the first one active.
    static ConfaboDocument createNew(const BotSnapshots &libraryBots);

    // Reads a file's bytes: the JSON payload, or else the UTF-8 text as a transcript.
    // Bytes that are neither give nothing (a corrupt file).
    static std::optional<ConfaboDocument> fromContents(const QByteArray &bytes,
                                                       const SnapshotProvider &librarySnapshots);

    // The bytes as a transcript, when they are UTF-8.
    static std::optional<ConfaboDocument> fromText(const QByteArray &bytes,
                                                   const SnapshotProvider &librarySnapshots);
    // Why bytes that are not a payload look like a damaged conversation (a
    // conversation's name, or JSON), with where; empty for other text.
    static QString damageOf(const QByteArray &bytes, const QString &path);

    // Reads a file from disk; a directory or undecodable bytes are a corrupt file.
    static struct DocumentReadResult readFile(const QString &path,
                                              const SnapshotProvider &librarySnapshots);

    // The JSON payload: compact, keys in file order, "/" as "\/", UTF-8 unescaped.
    QByteArray encode() const;
    // Everything before the transcript's text, its opening quote included.
    void encodeHead(JsonWriter &json) const;
    // Every key required with its type; unknown keys ignored. Nothing unless the
    // bytes are exactly one JSON object, white space aside.
    static std::optional<ConfaboDocument> decode(const QByteArray &bytes);
    // Bytes the reader may look at past the end: a caller that leaves this much
    // capacity after the data (as readFile does) spares decode a copy.
    static constexpr qsizetype readPadding = 64;

    // Replaces the file atomically: a failed write leaves the old file whole.
    std::optional<DocumentError> writeFile(const QString &path) const;
    // The same, with the stamp of the file written (empty on failure).
    std::optional<DocumentError> writeFile(const QString &path, FileStamp &written) const;
    // Writes what encode() gives, the transcript a slice of this many units at a
    // time, so that a long one needs neither a second copy nor fresh memory.
    bool encodeTo(QIODevice &device, qsizetype sliceUnits = 256 * 1024) const;
};

struct DocumentReadResult {
    std::optional<ConfaboDocument> document;
    std::optional<DocumentError> error; // set exactly when document is not
    FileStamp stamp = {};               // the file as read
    // Set when the bytes were not a conversation and were read as plain text: why,
    // for a file that looks like a damaged conversation, else empty.
    std::optional<QString> readAsText = {};
};

// The file name extension of conversation documents, without the dot.
inline constexpr char16_t confaboFileSuffix[] = u"confabo";
