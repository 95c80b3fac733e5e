#pragma once

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// A realistic transcript of about `bytes` UTF-8 bytes: alternating user and
// assistant turns with multi-line replies, code, lists and some non-ASCII text.
inline QString makeTranscript(qsizetype bytes)
{
    static const QString user = QStringLiteral(
        "Could you explain how a hash map handles collisions, and what happens when it grows? "
        "I'd like a short example in C++ too.");
    static const QString reply = QStringLiteral(
        "Sure! A hash map stores entries in buckets chosen by `hash(key) % capacity`.\n\n"
        "When two keys land in the same bucket there are two classic strategies:\n"
        "1. **Separate chaining**: each bucket holds a small list.\n"
        "2. **Open addressing**: probe the next slots until a free one is found.\n\n"
        "```cpp\nstd::unordered_map<std::string, int> ages{{\"Zoë\", 31}, {\"José\", 42}};\n"
        "ages[\"Ana\"] = 27; // may trigger a rehash\n```\n\n"
        "When the load factor passes a threshold (often 0.75 or 1.0) the table grows, usually "
        "doubling, and every entry is rehashed into the new buckets. See "
        "https://en.cppreference.com/"
        "w/cpp/container/unordered_map for details — it's *amortised* O(1).");
    QString text;
    text.reserve(bytes + reply.size() * 2);
    qsizetype utf8 = 0;
    while (utf8 < bytes) {
        const QString &part = text.isEmpty() ? QString() : QStringLiteral("\n\n");
        text += part + QStringLiteral("User: ") + user + QStringLiteral("\n\nAssistant: ") + reply;
        utf8 += user.size() + reply.size() + 25;
    }
    return text;
}

// A reply of about `bytes` UTF-16 units: prose in paragraphs or, with spaces
// false, one unbroken word.
inline QString replyText(qsizetype bytes, bool spaces)
{
    const QString unit = spaces ? QStringLiteral("A sentence of an answer that goes on. ")
                                : QStringLiteral("unbroken");
    QString reply;
    reply.reserve(bytes + 1024);
    while (reply.size() < bytes) {
        reply += unit.repeated(spaces ? 20 : 100);
        if (spaces)
            reply += QStringLiteral("\n\n");
    }
    return reply;
}

// The floor every figure is read against: copying the same bytes into a buffer already in use.
inline void measureCopyFloor(benchmark::State &state, const QByteArray &bytes)
{
    std::vector<char> target(size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
