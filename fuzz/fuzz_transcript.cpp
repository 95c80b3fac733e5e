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
    const QList<ChatMessage> messages = parseMessages(QStringView(transcript));
    // The messages an open window holds, in the transcript's own storage, are the same.
    const QList<ChatMessage> shared = parseSharedMessages(transcript);
    FUZZ_CHECK(shared.size() == messages.size());
    FUZZ_CHECK(countMessages(transcript) == messages.size());
    for (qsizetype i = 0; i < shared.size() && i < messages.size(); ++i) {
        FUZZ_CHECK(shared[i].role == messages[i].role);
        FUZZ_CHECK(shared[i].content == messages[i].content);
    }
    for (const ChatMessage &message : messages) {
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
