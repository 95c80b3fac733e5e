#pragma once

#include <QString>
#include <QStringList>

// The text with every run of line breaks (CR, LF, VT, FF, NEL, U+2028, U+2029)
// made one space. Server text ends up in an "Error: " block of the transcript,
// where a line starting "User: " would pose as a message of its own.
QString oneLine(const QString &text);

// Why a call of the OpenRouter client failed: a failure the client detects
// itself, a transport failure (no connection, time-out, a reply cut short) or
// an unreadable success answer. text() is what the person reads.
class ApiError {
public:
    enum class Kind {
        ApiError,           // "API error: " and the detail
        ProviderError,      // "Provider error: " and the detail; the next providers are tried
        AllProvidersFailed, // every preferred provider gave a provider error
        Flagged,            // the input was refused by moderation; no other provider is tried
        EmptyResponse,
        MissingApiKey,
        Transport, // the text as given
        Decoding,  // the text as given
    };

    static ApiError apiError(const QString &detail);
    static ApiError providerError(const QString &detail);
    static ApiError allProvidersFailed(const QStringList &providers, const QString &lastError);
    static ApiError flagged(const QString &detail);
    static ApiError emptyResponse();
    static ApiError missingApiKey();
    static ApiError transport(const QString &text);
    static ApiError decoding(const QString &text);

    Kind kind() const { return m_kind; }
    // Always one line.
    QString text() const;

    friend bool operator==(const ApiError &, const ApiError &) = default;

private:
    explicit ApiError(Kind kind, const QString &detail = {}, QStringList providers = {});

    Kind m_kind;
    QString m_detail; // also the last error of AllProvidersFailed
    QStringList m_providers;
};
