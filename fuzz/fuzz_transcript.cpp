#include "chatmessage.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

// Any text as a transcript: every message has a known role and trimmed,
// non-empty content that stands in the transcript in order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString transcript =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype from = 0;
    for (const ChatMessage &message : parseMessages(transcript)) {
        FUZZ_CHECK(message.role == u"User" || message.role == u"Assistant" ||
                   message.role == u"Error");
        FUZZ_CHECK(!message.content.isEmpty());
        FUZZ_CHECK(trimmedWhitespace(message.content) == message.content);
        const qsizetype at = transcript.indexOf(message.content, from);
        FUZZ_CHECK(at >= from);
        from = at + message.content.size();
    }
    return 0;
}
