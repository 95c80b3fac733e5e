#include "transcriptfinder.h"

#include <QtConcurrent/QtConcurrentRun>

TranscriptFinder::TranscriptFinder(QObject *parent) : QObject(parent) {}

// A search still running finishes on its own; nothing waits for it.
TranscriptFinder::~TranscriptFinder() = default;

void TranscriptFinder::setTranscript(const QString &transcript)
{
    if (transcript.constData() == m_transcript.constData() || transcript == m_transcript)
        return;
    m_transcript = transcript;
    m_messages.reset();
    emit transcriptChanged();
    search();
}

void TranscriptFinder::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    search();
}

int TranscriptFinder::currentMessage() const
{
    return m_current < 0 ? -1 : m_matches[m_current].message;
}

int TranscriptFinder::currentOccurrence() const
{
    if (m_current < 0)
        return -1;
    int occurrence = 0;
    for (int i = m_current - 1; i >= 0 && m_matches[i].message == m_matches[m_current].message; --i)
        ++occurrence;
    return occurrence;
}

void TranscriptFinder::search()
{
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher.release()->deleteLater(); // its answer is for an older question
    }
    if (m_query.isEmpty()) {
        accept({});
        return;
    }
    m_watcher = std::make_unique<QFutureWatcher<Answer>>();
    connect(m_watcher.get(), &QFutureWatcherBase::finished, this, [this] {
        Answer answer = m_watcher->result();
        m_watcher.release()->deleteLater();
        emit busyChanged();
        accept(std::move(answer));
    });
    m_watcher->setFuture(QtConcurrent::run(
        [transcript = m_transcript, query = m_query, parsed = m_messages]() -> Answer {
            QList<ChatMessage> messages = parsed ? *parsed : parseMessages(transcript);
            QList<TranscriptMatch> matches = findInMessages(messages, query);
            return {std::move(messages), std::move(matches)};
        }));
    emit busyChanged();
}

void TranscriptFinder::accept(Answer answer)
{
    // Stay on the message that was current, or the first match after it; with
    // none, start from the reader's place.
    const int from = m_current >= 0 ? currentMessage() : m_origin;
    if (!answer.messages.isEmpty())
        m_messages = std::make_shared<const QList<ChatMessage>>(std::move(answer.messages));
    m_matches = std::move(answer.matches);
    int current = m_matches.isEmpty() ? -1 : 0;
    if (from >= 0) {
        for (int i = 0; i < m_matches.size(); ++i) {
            if (m_matches[i].message >= from) {
                current = i;
                break;
            }
        }
    }
    m_current = current;
    emit resultsChanged();
    emit currentChanged(); // the same index may now be another match
}

void TranscriptFinder::setOrigin(int origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    emit originChanged();
}

void TranscriptFinder::setCurrent(int current)
{
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged();
}

void TranscriptFinder::next()
{
    if (!m_matches.isEmpty())
        setCurrent((m_current + 1) % int(m_matches.size()));
}

void TranscriptFinder::previous()
{
    if (!m_matches.isEmpty())
        setCurrent((m_current - 1 + int(m_matches.size())) % int(m_matches.size()));
}
