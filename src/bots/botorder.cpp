#include "bot.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

// Surrogates (D800-DFFF) sort below E000-FFFF in UTF-16 but above them as code points.
char16_t codePointKey(char16_t unit)
{
    if (unit >= 0xD800)
        return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
    return unit;
}

} // namespace

bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return codePointKey(x) < codePointKey(y);
    }
    return a.size() < b.size();
}

void sortLocalizedStandard(QList<Bot> &bots)
{
    // The C locale's collation is code-unit order; fall back to English rules there.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    collator.setIgnorePunctuation(false);
    std::stable_sort(bots.begin(), bots.end(), [&collator](const Bot &x, const Bot &y) {
        return collator.compare(x.name, y.name) < 0;
    });
}
