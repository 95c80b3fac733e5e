#pragma once

#include "apierror.h"

#include <utility>
#include <variant>

// What a call of the client delivers: its value, or why it failed.
template <typename T> class Result {
public:
    Result(T value) : m_value(std::move(value)) {}        // NOLINT: implicit by design
    Result(ApiError error) : m_value(std::move(error)) {} // NOLINT

    bool ok() const { return m_value.index() == 0; }
    const T &value() const { return std::get<0>(m_value); }
    // Moves the value out, so that a reply of megabytes is not kept twice.
    T takeValue() { return std::move(std::get<0>(m_value)); }
    const ApiError &error() const { return std::get<1>(m_value); }

private:
    std::variant<T, ApiError> m_value;
};
