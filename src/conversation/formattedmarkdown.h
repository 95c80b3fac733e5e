#pragma once

#include "formattedstretches.h"

#include <QList>
#include <QString>
#include <QStringView>

// Replies rendered from CommonMark blocks, with GFM tables, task lists and
// strikethrough, for the Formatted view. The same contract as the inline view:
// raw HTML is shown as text, images show their description and never load, and
// links are made only for the targets isAllowedLinkUrl accepts.
//
// A reply becomes a run of segments, each shown as one row: rich text for the
// blocks between code blocks, and each code block fenced at the margin on its
// own, so that it can scroll sideways and be copied. Long text is cut into
// segments between blocks, as long messages are cut into pieces. Where the cuts
// fall is read from the lines alone (formattedstretches.h): no reply is parsed
// until one of its rows is shown.
struct FormattedSegment {
    enum Kind { Text, Code };
    Kind kind = Text;
    QString richText; // Text: the blocks as rich text
    QString code;     // Code: its lines as written, without the last line break
    QString language; // Code: the first word of the fence's info string
};

QList<FormattedSegment> renderFormattedMarkdown(QStringView markdown,
                                                qsizetype segmentLimit = 4096);

// The segment one stretch of markdown (formattedStretches) is rendered to, as
// renderFormattedMarkdown renders it: each stretch is rendered on its own.
FormattedSegment renderFormattedStretch(QStringView markdown, const FormattedStretch &stretch);

// The kinds of the segments renderFormattedMarkdown makes, in order, found
// without parsing: a list of replies is laid out before any is shown.
QList<FormattedSegment::Kind> formattedSegmentKinds(QStringView markdown,
                                                    qsizetype segmentLimit = 4096);

// What a text view holds once it loaded a Text segment's rich text, position for
// position: the positions find selects in.
QString formattedShownText(const QString &richText);
