#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QThreadPool;

// One place a query was found: the message (its index among the transcript's
// messages) and the match in a line of context around it.
struct SearchHit {
    int messageIndex = 0;
    QString role;       // "User", "Assistant" or "Error"
    QString context;    // the message's text around the match, on one line
    int matchStart = 0; // the match in context, in UTF-16 units
    int matchLength = 0;
    // How many plain (case-insensitive, not whole-word) matches of the query come
    // before this one in its message: where the window's own find finds it.
    int occurrence = 0;
};

// What one file gave: its hits (the first hitLimit of hitCount), or why it could
// not be read.
struct SearchFileResult {
    QString path;
    QDateTime modified;
    bool open = false; // searched as it stands in its window
    QList<SearchHit> hits;
    int hitCount = 0;
    QString problem; // set when the file could not be read
};

struct SearchRequest {
    QString query;
    bool wholeWord = false;
    QStringList files;   // searched as they are
    QStringList folders; // every conversation file in them and below
    // The transcripts of open documents, by canonical path: searched instead of their files.
    QHash<QString, QString> openTranscripts;
    int hitLimit = 50;
};

// Searches conversation files for a query, files in parallel. Pure but for
// reading the files, so any thread may run it.
namespace ConversationSearch {
// The files to search: the request's files and the conversations in its folders,
// each once, by canonical path.
QStringList filesOf(const SearchRequest &request);
// Searches one file (or its open transcript): a conversation payload, or UTF-8
// text read as a transcript.
SearchFileResult searchFile(const QString &path, const SearchRequest &request);
// Searches every file of filesOf(request), calling found for each from the thread
// that searched it, until cancelled. Returns the bytes searched. Threads from
// pool help (none when it is null); the calling thread works too.
qint64 run(const SearchRequest &request, const std::atomic<bool> &cancelled,
           const std::function<void(SearchFileResult)> &found, QThreadPool *pool);
} // namespace ConversationSearch
