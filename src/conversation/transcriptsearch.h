#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One occurrence of the searched text: the message list's row that shows it, and
// where in that row's shown text (shownText(), what the reader can select) it lies.
struct TranscriptMatch {
    int row = 0;
    int start = 0;
    int length = 0;
    friend bool operator==(const TranscriptMatch &, const TranscriptMatch &) = default;
};

// Every occurrence of query in the rows' shown texts, case-insensitively, in
// order. Occurrences never overlap: the search goes on after the end of each
// match, as editors do, so "aa" is found twice in "aaaaa" (at 0 and 2). Pure, so
// it can run on any thread.
QList<TranscriptMatch> findInRows(const QList<QString> &shownTexts, QStringView query);
