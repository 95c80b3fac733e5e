#pragma once

#include "openroutermodel.h"
#include "result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The zero-data-retention endpoint list and its fold into the model catalogue.

// One model as served by one provider.
struct ZDREndpoint {
    QString modelId;
    QString modelName;
    std::optional<qint64> contextLength;
    std::optional<std::string> promptPrice; // the API's decimal texts
    std::optional<std::string> completionPrice;
};

Result<std::vector<ZDREndpoint>> decodeEndpoints(const QByteArray &body);

// One entry per model id: the last endpoint's name, the largest context length,
// and each price the lowest of its endpoints, the two taken independently.
QList<OpenRouterModel> foldEndpoints(const std::vector<ZDREndpoint> &endpoints);

// By name, ignoring case, in the user's locale.
void sortModelsByName(QList<OpenRouterModel> &models);

// Decodes, folds and sorts an answer of the endpoint list.
Result<QList<OpenRouterModel>> buildCatalogue(const QByteArray &body);
