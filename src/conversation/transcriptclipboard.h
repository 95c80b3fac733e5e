#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MessageListModel;

// Copying from the conversation window: a message as it stands in the
// transcript, the whole transcript, or selected text, as plain text.
class TranscriptClipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TranscriptClipboard(QObject *parent = nullptr);

    Q_INVOKABLE static void copyMessage(const MessageListModel *model, int messageIndex);
    Q_INVOKABLE static void copyText(const QString &text);
    // What the clipboard holds as text now.
    Q_INVOKABLE static QString text();
};
