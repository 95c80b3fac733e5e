#include "costtext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr int centDecimals = 2;
// Beyond this an amount is shown as "less than" the smallest one written out.
constexpr int mostDecimals = 8;

// Decimals for two significant digits, at least the cents.
int decimalsFor(double magnitude)
{
    if (magnitude >= 1.0 || magnitude == 0.0)
        return centDecimals;
    const int leadingZeros = -int(std::floor(std::log10(magnitude))) - 1;
    return std::clamp(leadingZeros + 2, centDecimals, mostDecimals);
}

} // namespace

QString formatCost(double dollars)
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    if (!std::isfinite(dollars))
        return {};
    const QString symbol = QStringLiteral("$");
    const double magnitude = std::abs(dollars);
    const double smallest = std::pow(10.0, -mostDecimals);
    if (magnitude > 0.0 && magnitude < smallest / 2)
        return QStringLiteral("<") + locale.toCurrencyString(smallest, symbol, mostDecimals);

    int decimals = decimalsFor(magnitude);
    // Zeros past the cents say nothing (0.0020, or 0.0999 rounded to 0.100).
    const QString plain = QString::number(magnitude, 'f', decimals);
    qsizetype trailingZeros = 0;
    while (trailingZeros < decimals - centDecimals &&
           plain.at(plain.size() - 1 - trailingZeros) == u'0')
        ++trailingZeros;
    decimals -= int(trailingZeros);
    return locale.toCurrencyString(dollars, symbol, decimals);
}
