#include "transcriptsearch.h"

QList<TranscriptMatch> findInRows(const QList<QString> &shownTexts, QStringView query)
{
    QList<TranscriptMatch> matches;
    if (query.isEmpty())
        return matches;
    for (qsizetype row = 0; row < shownTexts.size(); ++row) {
        const QStringView text = shownTexts[row];
        qsizetype from = 0;
        // Case folding here is one UTF-16 unit for one, so a match is as long as the query.
        while ((from = text.indexOf(query, from, Qt::CaseInsensitive)) >= 0) {
            matches.append({int(row), int(from), int(query.size())});
            from += query.size();
        }
    }
    return matches;
}
