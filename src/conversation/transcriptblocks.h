#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A message body cut into what the exports lay out differently: paragraphs
// (runs of lines between blank lines) and fenced code blocks, whose lines are
// kept exactly. Only fences are recognised; all other Markdown stays text.
struct TranscriptBlock {
    enum Kind { Paragraph, Code };
    Kind kind = Paragraph;
    QStringView text; // a paragraph's lines, or the code between the fences
    QStringView info; // a code block's info string ("cpp"), trimmed
};

QList<TranscriptBlock> transcriptBlocks(QStringView content);

// Whether the content leaves a code fence open at its end, so that what
// follows it in a Markdown file would be read as code.
bool endsInsideFence(QStringView content);
