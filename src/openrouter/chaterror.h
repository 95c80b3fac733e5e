#pragma once

#include <QString>
#include <QStringList>

// The text with every run of line breaks (CR, LF, VT, FF, NEL, U+2028, U+2029)
// made one space. Server text ends up in an "Error: " block of the transcript,
// where a line starting "User: " would pose as a message of its own.
QString oneLine(const QString &text);

// A failure the OpenRouter client detects itself. errorDescription() is the
// text the user reads in the transcript.
class ChatError {
public:
    enum class Kind { apiError, providerError, allProvidersFailed, emptyResponse, missingAPIKey };

    static ChatError apiError(const QString &detail);
    static ChatError providerError(const QString &detail);
    static ChatError allProvidersFailed(const QStringList &providers, const QString &lastError);
    static ChatError emptyResponse();
    static ChatError missingAPIKey();

    Kind kind() const { return m_kind; }
    // The detail of apiError and providerError.
    QString detail() const { return m_detail; }
    // The payload of allProvidersFailed.
    QStringList providers() const { return m_providers; }
    QString lastError() const { return m_detail; }

    QString errorDescription() const;

    friend bool operator==(const ChatError &, const ChatError &) = default;

private:
    explicit ChatError(Kind kind, const QString &detail = {}, QStringList providers = {});

    Kind m_kind;
    QString m_detail; // also lastError of allProvidersFailed
    QStringList m_providers;
};
