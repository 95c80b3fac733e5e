#pragma once

#include "livedocument.h"
#include "messagelistmodel.h"

// A message list model following a document of its own. setTranscript changes
// the document as the app does: text that extends the transcript is appended,
// anything else replaces it (as a reload from disk does).
struct FollowedDocument {
    FollowedDocument() { model.setDocument(&document); }

    void setTranscript(const QString &text)
    {
        const QString &now = document.messages();
        if (text.size() > now.size() && text.startsWith(now)) {
            document.appendMessages(text.sliced(now.size()));
            return;
        }
        ConfaboDocument value = document.value();
        value.messages = text;
        document.replaceValue(std::move(value));
    }

    LiveDocument document;
    MessageListModel model;
};
