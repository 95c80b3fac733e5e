#include "chaterror.h"

ChatError::ChatError(Kind kind, QString detail, QStringList providers)
    : m_kind(kind), m_detail(std::move(detail)), m_providers(std::move(providers))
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
        return QStringLiteral("API error: ") + m_detail;
    case Kind::providerError:
        return QStringLiteral("Provider error: ") + m_detail;
    case Kind::allProvidersFailed:
        return QStringLiteral("All providers failed (") + m_providers.join(QStringLiteral(", ")) +
               QStringLiteral("). Last error: ") + m_detail;
    case Kind::emptyResponse:
        return QStringLiteral("Empty response from API");
    case Kind::missingAPIKey:
        return QStringLiteral("Set your API key in Settings");
    }
    Q_UNREACHABLE();
}
