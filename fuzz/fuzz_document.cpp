#include "confabodocument.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

// Any bytes: read as a conversation file, then written and read again, which
// must give the same document and the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto library = [] { return BotSnapshots{}; };
    const std::optional<ConfaboDocument> document = ConfaboDocument::fromContents(bytes, library);
    if (!document)
        return 0;
    const QByteArray written = document->encode();
    const std::optional<ConfaboDocument> again = ConfaboDocument::fromContents(written, library);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *document);
    FUZZ_CHECK(again->encode() == written);
    return 0;
}
