#include "conversationsearch.h"
#include "confabodocument.h"
#include "filestamp.h"
#include "jsonstringreader.h"
#include "payloadreader.h"
#include "textmatcher.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <simdjson.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The query, compiled once for every file of a search.
struct Query {
    explicit Query(const SearchRequest &request)
        : matcher(request.query, request.wholeWord), plain(request.query, false),
          wholeWord(request.wholeWord), hitLimit(request.hitLimit)
    {
    }
    TextMatcher matcher;
    TextMatcher plain; // what the window's own find counts
    bool wholeWord;
    int hitLimit;
};

// The code point at s[at..], and its length in bytes (1 for a broken byte).
int codePointAt(std::string_view s, qsizetype at, char32_t &c)
{
    const auto b = static_cast<unsigned char>(s[size_t(at)]);
    const int length = b < 0xc0 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    if (at + length > qsizetype(s.size()) || length == 1) {
        c = b;
        return 1;
    }
    c = b & (0x7f >> length);
    for (int i = 1; i < length; ++i)
        c = c << 6 | (static_cast<unsigned char>(s[size_t(at + i)]) & 0x3f);
    return length;
}

// The start of the code point that ends at at.
qsizetype backOne(std::string_view s, qsizetype at)
{
    qsizetype before = at - 1;
    while (before > 0 && (static_cast<unsigned char>(s[size_t(before)]) & 0xc0) == 0x80)
        --before;
    return before;
}

// "User: ", "Assistant: " or "Error: " opening the line at at: its role, else null.
const char *roleAt(std::string_view t, qsizetype at, qsizetype &prefixLength)
{
    static constexpr std::pair<std::string_view, const char *> prefixes[] = {
        {"User: ", "User"}, {"Assistant: ", "Assistant"}, {"Error: ", "Error"}};
    const std::string_view rest = t.substr(size_t(at));
    for (const auto &[prefix, role] : prefixes) {
        if (rest.starts_with(prefix)) {
            prefixLength = qsizetype(prefix.size());
            return role;
        }
    }
    return nullptr;
}

// The first line at or after from (a line's start) that opens a block, or the end.
qsizetype nextBlock(std::string_view t, qsizetype from)
{
    const qsizetype size = qsizetype(t.size());
    qsizetype prefixLength = 0;
    while (from < size) {
        if (roleAt(t, from, prefixLength))
            return from;
        const void *feed = memchr(t.data() + from, '\n', size_t(size - from));
        if (!feed)
            return size;
        from = static_cast<const char *>(feed) - t.data() + 1;
    }
    return size;
}

// Runs of white space become one blank, so that the context is one line.
QString oneLine(std::string_view bytes)
{
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    QString line;
    line.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (!c.isSpace())
            line += c;
        else if (!line.endsWith(QLatin1Char(' ')))
            line += QLatin1Char(' ');
    }
    return line;
}

SearchHit hitAt(std::string_view t, qsizetype contentStart, qsizetype contentEnd,
                const TextMatcher::Match &match)
{
    constexpr int before = 40;
    constexpr int after = 80;
    qsizetype from = match.start;
    for (int i = 0; i < before && from > contentStart; ++i)
        from = backOne(t, from);
    qsizetype to = match.start + match.length;
    for (int i = 0; i < after && to < contentEnd; ++i) {
        char32_t c = 0;
        to += codePointAt(t, to, c);
    }
    const QString ellipsis = QStringLiteral("\u2026");
    QString head = oneLine(t.substr(size_t(from), size_t(match.start - from)));
    if (from > contentStart)
        head.prepend(ellipsis);
    const QString found = oneLine(t.substr(size_t(match.start), size_t(match.length)));
    QString tail = oneLine(
        t.substr(size_t(match.start + match.length), size_t(to - match.start - match.length)));
    if (to < contentEnd)
        tail.append(ellipsis);
    SearchHit hit;
    hit.context = head + found + tail;
    hit.matchStart = int(head.size());
    hit.matchLength = int(found.size());
    return hit;
}

// Maps the matches in the transcript t to its messages, as parseMessages splits it:
// a match counts only inside a message's trimmed text.
void searchTranscript(std::string_view t, const Query &query, SearchFileResult &result)
{
    const std::vector<TextMatcher::Match> matches = query.matcher.findAll(t);
    const qsizetype size = qsizetype(t.size());
    size_t m = 0;
    int message = -1;
    for (qsizetype block = nextBlock(t, 0); block < size && m < matches.size();) {
        qsizetype prefixLength = 0;
        const char *role = roleAt(t, block, prefixLength);
        const void *feed = memchr(t.data() + block, '\n', size_t(size - block));
        const qsizetype next =
            feed ? nextBlock(t, static_cast<const char *>(feed) - t.data() + 1) : size;
        qsizetype start = block + prefixLength;
        qsizetype end = next < size ? next - 1 : size;
        char32_t c = 0;
        for (int length = 0; start < end; start += length) {
            length = codePointAt(t, start, c);
            if (!QChar::isSpace(c))
                break;
        }
        while (end > start) {
            const qsizetype last = backOne(t, end);
            codePointAt(t, last, c);
            if (!QChar::isSpace(c))
                break;
            end = last;
        }
        while (m < matches.size() && matches[m].start < block)
            ++m; // before the first block, or running out of the one before
        if (start < end) {
            ++message;
            int earlier = 0;
            for (; m < matches.size() && matches[m].start < next; ++m) {
                const TextMatcher::Match &match = matches[m];
                if (match.start < start || match.start + match.length > end)
                    continue;
                if (result.hits.size() < query.hitLimit) {
                    SearchHit hit = hitAt(t, start, end, match);
                    hit.messageIndex = message;
                    hit.role = QString::fromLatin1(role);
                    hit.occurrence =
                        query.wholeWord ? int(query.plain.countIn(t, start, match.start)) : earlier;
                    result.hits.append(std::move(hit));
                }
                ++earlier;
                ++result.hitCount;
            }
        }
        block = next;
    }
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A file's bytes, as ConfaboDocument::readFile would take them.
void searchBytes(const char *data, qsizetype size, const Query &query, SearchFileResult &result)
{
    qsizetype first = 0;
    while (first < size && isJsonSpace(data[first]))
        ++first;
    if (first < size && data[first] == '{') {
        thread_local std::string transcript;
        if (std::optional<PayloadReader::Parts> parts = PayloadReader::readParts(data, size)) {
            bool decoded = true;
            // An earlier "messages" key must still be a good string (rare).
            for (size_t i = 0; i + 1 < parts->messageTokens.size() && decoded; ++i)
                decoded = parts->messageTokens[i].empty() ||
                          JsonStringReader::decode(parts->messageTokens[i]).has_value();
            if (decoded && JsonStringReader::decodeUtf8(parts->messageTokens.back(), transcript)) {
                searchTranscript(transcript, query, result);
                return;
            }
        }
    }
    if (!simdjson::validate_utf8(data, size_t(size))) {
        result.problem = QCoreApplication::translate("ConversationSearch",
                                                     "It isn’t a conversation or a text file.");
        return;
    }
    const QString damage =
        ConfaboDocument::damageOf(QByteArray::fromRawData(data, size), result.path);
    if (!damage.isEmpty()) {
        result.problem =
            QCoreApplication::translate("ConversationSearch", "It is a damaged conversation: %1.")
                .arg(damage);
        return;
    }
    searchTranscript(std::string_view(data, size_t(size)), query, result);
}

// Reads the whole file into buffer (with the padding the JSON reader needs) and
// returns its size; a file that changes while it is read is read again.
std::optional<qsizetype> readWhole(const QString &path, std::vector<char> &buffer,
                                   SearchFileResult &result)
{
    if (QFileInfo(path).isDir()) {
        result.problem = QCoreApplication::translate("ConversationSearch", "It is a folder.");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.problem =
            QCoreApplication::translate("ConversationSearch", "It couldn’t be opened: %1")
                .arg(file.errorString());
        return std::nullopt;
    }
    constexpr qsizetype padding = ConfaboDocument::readPadding;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<FileStamp> before = FileStamp::ofDescriptor(file.handle());
        if (!before || !file.seek(0))
            break;
        qsizetype size = 0;
        for (;;) {
            // Room for one byte more than expected, so that growth shows.
            const qsizetype wanted = std::max(before->size, size) + 1 + padding;
            if (qsizetype(buffer.size()) < wanted)
                buffer.resize(size_t(wanted + wanted / 4));
            const qint64 read =
                file.read(buffer.data() + size, qint64(buffer.size()) - size - padding);
            if (read < 0) {
                result.problem =
                    QCoreApplication::translate("ConversationSearch", "It couldn’t be read: %1")
                        .arg(file.errorString());
                return std::nullopt;
            }
            if (read == 0)
                break;
            size += read;
        }
        const std::optional<FileStamp> after = FileStamp::ofDescriptor(file.handle());
        if (after && after->size == before->size && after->modifiedNs == before->modifiedNs &&
            size == after->size) {
            result.modified = QDateTime::fromMSecsSinceEpoch(after->modifiedNs / 1000000);
            std::memset(buffer.data() + size, 0, size_t(padding));
            return size;
        }
    }
    result.problem =
        QCoreApplication::translate("ConversationSearch", "It kept changing while it was read.");
    return std::nullopt;
}

SearchFileResult searchOne(const QString &path, const Query &query,
                           const QHash<QString, QString> &open, std::atomic<qint64> &bytes)
{
    SearchFileResult result;
    result.path = path;
    if (const auto transcript = open.constFind(path); transcript != open.constEnd()) {
        result.open = true;
        result.modified = QFileInfo(path).lastModified();
        const QByteArray text = transcript->toUtf8();
        bytes += text.size();
        searchTranscript(std::string_view(text.constData(), size_t(text.size())), query, result);
        return result;
    }
    thread_local std::vector<char> buffer;
    if (const std::optional<qsizetype> size = readWhole(path, buffer, result)) {
        bytes += *size;
        searchBytes(buffer.data(), *size, query, result);
    }
    return result;
}

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

} // namespace

QStringList ConversationSearch::filesOf(const SearchRequest &request)
{
    QStringList files;
    QSet<QString> seen;
    const auto add = [&](const QString &path) {
        const QString file = canonical(path);
        if (!seen.contains(file)) {
            seen.insert(file);
            files.append(file);
        }
    };
    for (const QString &file : request.files)
        add(file);
    const QString pattern = QStringLiteral("*.") + QStringView(confaboFileSuffix).toString();
    for (const QString &folder : request.folders) {
        // Symlinked folders are not entered: no loop can hold the search.
        QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            add(it.next());
    }
    return files;
}

SearchFileResult ConversationSearch::searchFile(const QString &path, const SearchRequest &request)
{
    const Query query(request);
    std::atomic<qint64> bytes = 0;
    return searchOne(canonical(path), query, request.openTranscripts, bytes);
}

qint64 ConversationSearch::run(const SearchRequest &request, const std::atomic<bool> &cancelled,
                               const std::function<void(SearchFileResult)> &found,
                               QThreadPool *pool)
{
    const Query query(request);
    if (query.matcher.isEmpty())
        return 0;
    const QStringList files = filesOf(request);
    std::atomic<qint64> bytes = 0;
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        while (!cancelled) {
            const qsizetype i = next++;
            if (i >= files.size())
                return;
            SearchFileResult result = searchOne(files[i], query, request.openTranscripts, bytes);
            if (!cancelled)
                found(std::move(result));
        }
    };
    QList<QFuture<void>> helpers;
    for (int i = 1; pool && i < pool->maxThreadCount() && i < files.size(); ++i)
        helpers.append(QtConcurrent::run(pool, work));
    work();
    // A helper that has not started yet is run here instead of waited for.
    for (QFuture<void> &helper : helpers)
        helper.waitForFinished();
    return bytes;
}
