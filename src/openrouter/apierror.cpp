/*
 * Makes the errors of the client and the words a person reads for them. The named factories are
 * the way in, because the constructor is private; it folds the detail to one line, and text later
 * puts the wording of the kind around it.
 */
#include "apierror.h"
#include <QCoreApplication>

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QString oneLine(const QString &text)
{
    // Only line breaks are folded: "a\r\n\nb" becomes "a b", but "a\n b" keeps both spaces. A
    // break at either end also leaves a space.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i])) {
            result += text[i];
            continue;
        }
        result += u' ';
        // Stops on the last break of the run; the loop's own step then moves past it.
        while (i + 1 < text.size() && isLineBreak(text[i + 1]))
            ++i;
    }
    return result;
}

// Each factory ends here, so a stored detail has no line breaks, and details that differ only in
// CR LF against LF compare equal.
ApiError::ApiError(Kind kind, const QString &detail, QStringList providers)
    : m_kind(kind), m_detail(oneLine(detail)), m_providers(std::move(providers))
{
}

ApiError ApiError::apiError(const QString &detail)
{
    return ApiError(Kind::ApiError, detail);
}

ApiError ApiError::providerError(const QString &detail)
{
    return ApiError(Kind::ProviderError, detail);
}

ApiError ApiError::allProvidersFailed(const QStringList &providers, const QString &lastError)
{
    // The last error takes the place of the detail and is folded like one.
    return ApiError(Kind::AllProvidersFailed, lastError, providers);
}

ApiError ApiError::flagged(const QString &detail)
{
    return ApiError(Kind::Flagged, detail);
}

ApiError ApiError::emptyResponse()
{
    return ApiError(Kind::EmptyResponse);
}

ApiError ApiError::missingApiKey()
{
    return ApiError(Kind::MissingApiKey);
}

ApiError ApiError::transport(const QString &text)
{
    return ApiError(Kind::Transport, text);
}

ApiError ApiError::decoding(const QString &text)
{
    return ApiError(Kind::Decoding, text);
}

QString ApiError::text() const
{
    switch (m_kind) {
    case Kind::ApiError:
        return QCoreApplication::translate("ApiError", "API error: %1").arg(m_detail);
    case Kind::ProviderError:
        return QCoreApplication::translate("ApiError", "Provider error: %1").arg(m_detail);
    case Kind::AllProvidersFailed:
        return QCoreApplication::translate("ApiError", "All providers failed (%1). Last error: %2")
            .arg(m_providers.join(QStringLiteral(", ")), m_detail);
    case Kind::Flagged:
        return QCoreApplication::translate("ApiError", "Your message was flagged by moderation: %1")
            .arg(m_detail);
    case Kind::EmptyResponse:
        return QCoreApplication::translate("ApiError", "Empty response from API");
    case Kind::MissingApiKey:
        return QCoreApplication::translate("ApiError", "Set your API key in Settings");
    // These details are complete sentences of their own, so no prefix is added.
    case Kind::Transport:
    case Kind::Decoding:
        return m_detail;
    }
    // The switch has no default, which lets the compiler warn about a new Kind without a case.
    // Getting here is undefined behaviour, so a new Kind needs its text above.
    Q_UNREACHABLE();
}
