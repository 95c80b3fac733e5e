/*
 * Turns the body of an endpoint list into the sorted model catalogue in three steps: decode each
 * entry, fold entries with the same model id into one, sort by name. A decoding failure ends the
 * chain and is returned in place of a list. The steps work on their arguments and locals, with no
 * state kept between calls, which lets buildCatalogue run on a pool thread.
 */
#include "modelcatalogue.h"
#include "replydecoding.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace {

std::optional<std::string> optionalText(const nlohmann::json &object,
                                        const ReplyDecoding::JsonPath &path)
{
    // A null pointer means there is no such text; otherwise the text is copied out, since the JSON
    // does not outlive the decoding.
    const nlohmann::json *value =
        ReplyDecoding::optional(object, path, ReplyDecoding::JsonType::string);
    return value ? std::optional(value->get<std::string>()) : std::nullopt;
}

ZDREndpoint decodeEndpoint(const nlohmann::json &json, const ReplyDecoding::JsonPath &path)
{
    using namespace ReplyDecoding;
    expect(json, path, JsonType::object);
    ZDREndpoint endpoint;
    endpoint.modelId = text(required(json, path / "model_id", JsonType::string));
    endpoint.modelName = text(required(json, path / "model_name", JsonType::string));
    // Left unset when absent, which stays distinct from 0 until modelOf.
    if (const nlohmann::json *context = optional(json, path / "context_length", JsonType::integer))
        endpoint.contextLength = context->get<qint64>();
    const JsonPath pricingPath = path / "pricing";
    const nlohmann::json &pricing = required(json, pricingPath, JsonType::object);
    endpoint.promptPrice = optionalText(pricing, pricingPath / "prompt");
    endpoint.completionPrice = optionalText(pricing, pricingPath / "completion");
    return endpoint;
}

OpenRouterModel modelOf(const ZDREndpoint &endpoint)
{
    // A missing length becomes 0, which loses to a positive one in the fold. A missing price is
    // parsed as "0".
    return OpenRouterModel{endpoint.modelId, endpoint.modelName, endpoint.contextLength.value_or(0),
                           parsePrice(endpoint.promptPrice.value_or("0")),
                           parsePrice(endpoint.completionPrice.value_or("0"))};
}

} // namespace

Result<std::vector<ZDREndpoint>> decodeEndpoints(const QByteArray &body)
{
    using namespace ReplyDecoding;
    return decode<std::vector<ZDREndpoint>>(body, [](const nlohmann::json &json) {
        const JsonPath root;
        const JsonPath dataPath = root / "data";
        const nlohmann::json &data = required(json, dataPath, JsonType::array);
        std::vector<ZDREndpoint> endpoints;
        endpoints.reserve(data.size());
        // The same index picks the entry and extends the path, so an error names the entry it came
        // from.
        for (size_t i = 0; i < data.size(); ++i)
            endpoints.push_back(decodeEndpoint(data[i], dataPath[qsizetype(i)]));
        return endpoints;
    });
}

QList<OpenRouterModel> foldEndpoints(const std::vector<ZDREndpoint> &endpoints)
{
    // First-seen order, so that equal names come out the same way every time.
    QList<OpenRouterModel> models;
    // Holds positions and not pointers, because append may move the list's storage.
    QHash<QString, qsizetype> indexOf;
    for (const ZDREndpoint &endpoint : endpoints) {
        const OpenRouterModel next = modelOf(endpoint);
        const auto found = indexOf.constFind(next.id);
        if (found == indexOf.cend()) {
            indexOf.insert(next.id, models.size());
            models.append(next);
            continue;
        }
        // Take two endpoints of one id, the first with length 8000, prompt price 3 and completion
        // price 5, the second with 32000, 2 and 6. The entry ends with 32000, 2 and 5, a mix that
        // neither endpoint offers.
        OpenRouterModel &model = models[*found];
        model.name = next.name;
        model.contextLength = std::max(model.contextLength, next.contextLength);
        if (next.promptPrice < model.promptPrice)
            model.promptPrice = next.promptPrice;
        if (next.completionPrice < model.completionPrice)
            model.completionPrice = next.completionPrice;
    }
    return models;
}

void sortModelsByName(QList<OpenRouterModel> &models)
{
    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stability matters: names that differ only in case compare equal and keep the first-seen
    // order of foldEndpoints.
    std::stable_sort(models.begin(), models.end(),
                     [&collator](const OpenRouterModel &a, const OpenRouterModel &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
}

Result<QList<OpenRouterModel>> buildCatalogue(const QByteArray &body)
{
    const Result<std::vector<ZDREndpoint>> endpoints = decodeEndpoints(body);
    if (!endpoints.ok())
        return endpoints.error();
    // Folding comes first, since it settles which name a model is sorted by.
    QList<OpenRouterModel> models = foldEndpoints(endpoints.value());
    sortModelsByName(models);
    return models;
}
