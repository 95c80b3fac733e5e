#include "transcriptsearch.h"

QList<TranscriptMatch> findInMessages(const QList<ChatMessage> &messages, QStringView query)
{
    QList<TranscriptMatch> matches;
    if (query.isEmpty())
        return matches;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QStringView content = messages[i].content;
        qsizetype from = 0;
        while ((from = content.indexOf(query, from, Qt::CaseInsensitive)) >= 0) {
            matches.append({int(i), int(from)});
            from += query.size();
        }
    }
    return matches;
}
