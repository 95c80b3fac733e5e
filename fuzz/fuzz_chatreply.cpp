#include "chatwire.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

// Any body as a chat completion answer: a reply or a failure with words for the user.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<ChatReply> result = decodeChatReply(body);
    if (!result.ok())
        FUZZ_CHECK(!result.error().text().isEmpty());
    return 0;
}
