#include "transcriptfinder.h"

#include "formattedmarkdown.h"

#include "markdownrenderer.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>
#include <utility>

TranscriptFinder::TranscriptFinder(QObject *parent) : QObject(parent) {}

// A search still running finishes on its own; nothing waits for it.
TranscriptFinder::~TranscriptFinder() = default;

void TranscriptFinder::setModel(MessageListModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_shown.reset();
    // The model says transcriptChanged after every change to its rows.
    if (m_model)
        connect(m_model, &MessageListModel::transcriptChanged, this, &TranscriptFinder::search);
    emit modelChanged();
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

TranscriptFinder::Answer TranscriptFinder::run(QList<MessageListModel::RowSource> sources,
                                               const QString &query,
                                               const std::shared_ptr<const ShownRows> &previous)
{
    auto shown = std::make_shared<ShownRows>();
    shown->texts.reserve(sources.size());
    // Formatted rows not shown yet are rendered here, once per message.
    const QChar *renderedMessage = nullptr;
    QList<FormattedSegment> segments;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const MessageListModel::RowSource &source = sources[i];
        // The same string, not merely equal text: a reply growing in the last row
        // leaves every other row's string as it was, and costs one row's rendering.
        const bool same = previous && i < previous->sources.size() &&
                          previous->sources[i].message.constData() == source.message.constData() &&
                          previous->sources[i].message.size() == source.message.size() &&
                          previous->sources[i].start == source.start &&
                          previous->sources[i].length == source.length &&
                          previous->sources[i].shown == source.shown &&
                          previous->sources[i].segment == source.segment;
        if (same) {
            shown->texts.append(previous->texts[i]);
            continue;
        }
        if (source.shown == MessageListModel::RowSource::Inline) {
            shown->texts.append(shownText(source.markdown()));
            continue;
        }
        QString rendered = source.rendered;
        if (rendered.isNull()) {
            if (renderedMessage != source.message.constData()) {
                segments = renderFormattedMarkdown(source.message);
                renderedMessage = source.message.constData();
            }
            if (source.segment < segments.size()) {
                const FormattedSegment &segment = segments[source.segment];
                rendered = segment.kind == FormattedSegment::Code ? segment.code : segment.richText;
            }
        }
        shown->texts.append(source.shown == MessageListModel::RowSource::Code
                                ? rendered
                                : formattedShownText(rendered));
    }
    shown->sources = std::move(sources);
    QList<TranscriptMatch> matches = findInRows(shown->texts, query);
    return {std::move(shown), std::move(matches)};
}

void TranscriptFinder::search()
{
    if (m_query.isEmpty() || !m_model) {
        dropRunningSearch();
        // The rows kept for the next query share the transcript's storage: held
        // past the search, they would make its next growth copy it whole.
        m_shown.reset();
        accept({});
        return;
    }
    if (m_watcher) {
        // One search at a time: a burst of keystrokes or of streamed text waits
        // for the running one, then searches once for the latest.
        m_searchAgain = true;
        return;
    }
    start();
    emit busyChanged();
}

void TranscriptFinder::start()
{
    m_watcher = std::make_unique<QFutureWatcher<Answer>>();
    connect(m_watcher.get(), &QFutureWatcherBase::finished, this, [this] {
        Answer answer = m_watcher->result();
        m_watcher.release()->deleteLater();
        // Its rows stay right for their sources even when the answer is stale.
        m_shown = answer.shown;
        if (std::exchange(m_searchAgain, false) && m_model) {
            start();
            return;
        }
        emit busyChanged();
        accept(std::move(answer.matches));
    });
    m_watcher->setFuture(
        QtConcurrent::run(&TranscriptFinder::run, m_model->rowSources(), m_query, m_shown));
}

void TranscriptFinder::dropRunningSearch()
{
    m_searchAgain = false;
    if (!m_watcher)
        return;
    m_watcher->disconnect(this);
    m_watcher.release()->deleteLater();
    emit busyChanged();
}

void TranscriptFinder::accept(QList<TranscriptMatch> matches)
{
    // Stay on the match that was current, or go to the first one after it; with
    // none, start from the reader's place. Past the last match, wrap to the top.
    const std::optional<TranscriptMatch> was =
        m_current >= 0 ? std::optional(m_matches[m_current]) : std::nullopt;
    const std::pair from = was ? std::pair(was->row, was->start) : std::pair(m_origin, 0);
    m_matches = std::move(matches);
    const auto at = std::find_if(m_matches.cbegin(), m_matches.cend(), [&](const auto &match) {
        return std::pair(match.row, match.start) >= from;
    });
    const int first = m_matches.isEmpty()      ? -1
                      : at == m_matches.cend() ? 0
                                               : int(at - m_matches.cbegin());
    const int current = was ? first : skipFrom(first);
    const bool moved = current != m_current || (was && *was != m_matches[current]);
    m_current = current;
    emit resultsChanged();
    // Only a match that moved is shown again: text streaming into the transcript
    // must not pull the view back to it.
    if (moved)
        emit currentChanged();
}

void TranscriptFinder::setOrigin(int origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    emit originChanged();
}

int TranscriptFinder::skipFrom(int first)
{
    // Taken by the first answer with matches only.
    if (first < 0)
        return first;
    int current = first;
    for (; m_skip > 0 && current + 1 < m_matches.size() && m_matches[current + 1].row < m_skipEnd;
         --m_skip)
        ++current;
    m_skip = 0;
    return current;
}

void TranscriptFinder::startAt(int row, int endRow, int skip)
{
    setOrigin(row);
    m_skip = skip;
    m_skipEnd = endRow;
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
