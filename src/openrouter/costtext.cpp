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
    // A refund, say: a minus sign rather than the accounting brackets of US English.
    if (dollars < 0)
        return u'-' + formatCost(-dollars);
    const QString symbol = QStringLiteral("$");
    const double smallest = std::pow(10.0, -mostDecimals);
    if (dollars > 0.0 && dollars < smallest / 2)
        return QStringLiteral("<") + locale.toCurrencyString(smallest, symbol, mostDecimals);

    int decimals = decimalsFor(dollars);
    // Zeros past the cents say nothing (0.0020, or 0.0999 rounded to 0.100).
    const QString plain = QString::number(dollars, 'f', decimals);
    qsizetype trailingZeros = 0;
    while (trailingZeros < decimals - centDecimals &&
           plain.at(plain.size() - 1 - trailingZeros) == u'0')
        ++trailingZeros;
    decimals -= int(trailingZeros);
    return locale.toCurrencyString(dollars, symbol, decimals);
}
