/*
 * Turns token counts and per-token prices into short display texts, and price texts into numbers.
 * The gadget's formatted getters only pass their own field to the free functions, which keep no
 * state.
 */
#include "openroutermodel.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>

QString OpenRouterModel::formattedContextLength() const
{
    return formatContextLength(contextLength);
}

QString OpenRouterModel::formattedPromptPrice() const
{
    return formatPricePerMillion(promptPrice);
}

QString OpenRouterModel::formattedCompletionPrice() const
{
    return formatPricePerMillion(completionPrice);
}

QString formatContextLength(qint64 tokens)
{
    // Integer division drops the rest rather than rounding: 131072 gives "131k", 999999 gives
    // "999k" and 1999999 gives "1M".
    if (tokens < 1'000'000)
        return QString::number(tokens / 1000) + u'k';
    return QString::number(tokens / 1'000'000) + u'M';
}

QString formatPricePerMillion(double pricePerToken)
{
    const double perMillion = pricePerToken * 1'000'000;
    if (perMillion == 0)
        return QCoreApplication::translate("OpenRouterModel", "free");
    if (perMillion < 0.01)
        return QStringLiteral("<$0.01");
    // to_chars rounds like printf's %.2f and %.1f but never writes a decimal comma.
    char digits[400]; // room for the largest double in fixed notation
    // Below one dollar cents matter, so 0.59 gives "$0.59"; from one dollar up a single decimal is
    // enough, so 15 gives "$15.0".
    const int precision = perMillion < 1 ? 2 : 1;
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, perMillion,
                                            std::chars_format::fixed, precision);
    if (error != std::errc())
        return QStringLiteral("-");
    return u'$' + QString::fromLatin1(digits, end - digits);
}

double parsePrice(std::string_view text)
{
    // from_chars takes no leading "+", which C's reading allows.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double value = 0;
    // from_chars stops at the first character it cannot use and still reports success, so end must
    // be compared too: "1.5x" gives 0, not 1.5.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return 0;
    return value;
}
