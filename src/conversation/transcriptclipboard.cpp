/*
 * Puts a message's content or a given text on the system clipboard as plain text, and reads its
 * text back. Messages take the same path as selections.
 */
#include "transcriptclipboard.h"
#include "messagelistmodel.h"

#include <QClipboard>
#include <QGuiApplication>

TranscriptClipboard::TranscriptClipboard(QObject *parent) : QObject(parent) {}

// A null model or an index outside the list leaves the clipboard as it was.
void TranscriptClipboard::copyMessage(const MessageListModel *model, int messageIndex)
{
    if (model && messageIndex >= 0 && messageIndex < model->count())
        copyText(model->message(messageIndex).content);
}

void TranscriptClipboard::copyText(const QString &text)
{
    // Rich text selections carry paragraph separators; the clipboard wants line feeds.
    QString plain = text;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(plain);
}

QString TranscriptClipboard::text()
{
    return QGuiApplication::clipboard()->text();
}
