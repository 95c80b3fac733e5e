#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// One message of a transcript. Ids are drawn anew on every parse, so they
// identify a message within one parse result only.
struct ChatMessage {
    QUuid id;
    QString role;    // "User", "Assistant" or "Error"
    QString content; // trimmed, never empty
};

enum class MessageRole { User, Assistant, Error };

// "User: ", "Assistant: " or "Error: ".
QStringView transcriptPrefix(MessageRole role);

// A block of this role as appended to a transcript ("User: " and the text),
// after a blank line unless it opens the transcript.
QString transcriptBlock(MessageRole role, QStringView text, bool opensTranscript = false);

// Splits a transcript into its "User: ", "Assistant: " and "Error: " blocks.
// Pure and linear in the length of the text.
QList<ChatMessage> parseMessages(QStringView transcript);
// The same messages, of the transcript from `from` on, their texts held in the
// transcript's own storage (see QtWorkarounds::sharedSlice): an open
// conversation's messages, or a request's, cost no second copy of its text.
QList<ChatMessage> parseSharedMessages(const QString &transcript, qsizetype from = 0);
inline QList<ChatMessage> parseMessages(const QString &transcript)
{
    return parseSharedMessages(transcript);
}
// How many messages parseMessages finds, without making them.
qsizetype countMessages(QStringView transcript);

// Where parsing can resume when text is appended to transcript: the start of its
// last prefixed line that already ends with a line feed (lines before it can no
// longer change, and the blocks before it are closed), or -1 when there is none.
// Parsing from there gives exactly the messages of the whole text from that block on.
qsizetype appendResumePoint(QStringView transcript);

// The transcript up to the end of its messageIndex-th message's text (as
// parseMessages counts them), for a conversation taken on from there; the whole
// transcript when there is no such message.
QStringView transcriptThrough(QStringView transcript, int messageIndex);

// Trims Unicode white space and line breaks at both ends.
QStringView trimmedWhitespace(QStringView text);
