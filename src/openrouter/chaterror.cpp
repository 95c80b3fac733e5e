/*
 * Builds the client's own failures and words them for the user. The named factories all go through
 * one private constructor, which flattens the detail with oneLine(), so a stored detail holds no
 * line break when errorDescription() puts it into a translated sentence. Provider names are kept
 * as given.
 */
#include "chaterror.h"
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
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i])) {
            result += text[i];
            continue;
        }
        // One space stands for the whole run: "a\r\n\nb" becomes "a b". A break at either end of
        // the text leaves its space too, as nothing is trimmed.
        result += u' ';
        while (i + 1 < text.size() && isLineBreak(text[i + 1]))
            ++i;
    }
    return result;
}

ChatError::ChatError(Kind kind, const QString &detail, QStringList providers)
    : m_kind(kind), m_detail(oneLine(detail)), m_providers(std::move(providers))
{
}

ChatError ChatError::apiError(const QString &detail)
{
    return ChatError(Kind::apiError, detail);
}

ChatError ChatError::providerError(const QString &detail)
{
    return ChatError(Kind::providerError, detail);
}

ChatError ChatError::allProvidersFailed(const QStringList &providers, const QString &lastError)
{
    return ChatError(Kind::allProvidersFailed, lastError, providers);
}

ChatError ChatError::emptyResponse()
{
    return ChatError(Kind::emptyResponse);
}

ChatError ChatError::missingAPIKey()
{
    return ChatError(Kind::missingAPIKey);
}

QString ChatError::errorDescription() const
{
    switch (m_kind) {
    case Kind::apiError:
        return QCoreApplication::translate("ChatError", "API error: %1").arg(m_detail);
    case Kind::providerError:
        return QCoreApplication::translate("ChatError", "Provider error: %1").arg(m_detail);
    case Kind::allProvidersFailed:
        // Both values go into one arg() call, so a "%2" inside a provider name is not taken for a
        // placeholder.
        return QCoreApplication::translate("ChatError", "All providers failed (%1). Last error: %2")
            .arg(m_providers.join(QStringLiteral(", ")), m_detail);
    case Kind::emptyResponse:
        return QCoreApplication::translate("ChatError", "Empty response from API");
    case Kind::missingAPIKey:
        return QCoreApplication::translate("ChatError", "Set your API key in Settings");
    }
    // Each Kind returns above; a new one needs its own case, since getting here is undefined
    // behaviour.
    Q_UNREACHABLE();
}
