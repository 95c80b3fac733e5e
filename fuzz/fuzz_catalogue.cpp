#include "fuzzcheck.h"
#include "modelcatalogue.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

// Any body as the endpoint list: a catalogue with one entry per model id, or a
// failure with words for the user.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<QList<OpenRouterModel>> result = buildCatalogue(body);
    if (!result.ok()) {
        FUZZ_CHECK(!result.error().text().isEmpty());
        return 0;
    }
    QSet<QString> ids;
    for (const OpenRouterModel &model : result.value()) {
        FUZZ_CHECK(!ids.contains(model.id));
        ids.insert(model.id);
        FUZZ_CHECK(!model.formattedPromptPrice().isEmpty());
    }
    return 0;
}
