/*
 * Answers from whichever alternative the variant holds: a Described carries its kind and text, a
 * ChatError words itself.
 */
#include "chatfailure.h"

ChatFailure::Kind ChatFailure::kind() const
{
    if (const auto *described = std::get_if<Described>(&m_value))
        return described->kind;
    return Kind::chatError;
}

QString ChatFailure::text() const
{
    if (const auto *described = std::get_if<Described>(&m_value))
        return described->text;
    return std::get<ChatError>(m_value).errorDescription();
}
