#pragma once

#include "chaterror.h"

#include <QString>

#include <utility>
#include <variant>

// Why a call of the OpenRouter client failed: a ChatError, a transport failure
// (no connection, time-out, a reply cut short) or an unreadable success reply.
class ChatFailure {
public:
    enum class Kind { chatError, transport, decoding };

    ChatFailure(ChatError error) : m_value(std::move(error)) {} // NOLINT: implicit by design
    static ChatFailure transport(const QString &text) { return ChatFailure(Kind::transport, text); }
    static ChatFailure decoding(const QString &text) { return ChatFailure(Kind::decoding, text); }

    Kind kind() const;
    // The ChatError, or nullptr for a transport or decoding failure.
    const ChatError *chatError() const { return std::get_if<ChatError>(&m_value); }

    // The text the transcript shows after "Error: ", always one line.
    QString text() const;

    friend bool operator==(const ChatFailure &, const ChatFailure &) = default;

private:
    struct Described {
        Kind kind;
        QString text;
        friend bool operator==(const Described &, const Described &) = default;
    };
    ChatFailure(Kind kind, const QString &text) : m_value(Described{kind, oneLine(text)}) {}

    std::variant<ChatError, Described> m_value;
};

// The reply of a call, or why it failed.
template <typename T> class ChatResult {
public:
    ChatResult(T value) : m_value(std::move(value)) {}               // NOLINT: implicit by design
    ChatResult(ChatFailure failure) : m_value(std::move(failure)) {} // NOLINT
    ChatResult(ChatError error) : m_value(ChatFailure(std::move(error))) {} // NOLINT

    bool ok() const { return m_value.index() == 0; }
    const T &value() const { return std::get<0>(m_value); }
    // Moves the value out, so that a reply of megabytes is not kept twice.
    T takeValue() { return std::move(std::get<0>(m_value)); }
    const ChatFailure &failure() const { return std::get<1>(m_value); }

private:
    std::variant<T, ChatFailure> m_value;
};
