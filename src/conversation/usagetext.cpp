#include "usagetext.h"
#include "costtext.h"

#include <QCoreApplication>
#include <QStringList>

namespace UsageText {

namespace {

QString tokens(qint64 count, const QLocale &locale)
{
    return QCoreApplication::translate("UsageText", "%1 tokens").arg(locale.toString(count));
}

} // namespace

QString line(const ReplyUsage &usage, const QLocale &locale)
{
    QStringList parts;
    if (!usage.model.isEmpty())
        parts.append(usage.model.section(u'/', -1));
    if (!usage.provider.isEmpty())
        parts.append(usage.provider);
    if (usage.totalTokens() > 0)
        parts.append(tokens(usage.totalTokens(), locale));
    if (usage.cost)
        parts.append(formatCost(*usage.cost));
    return parts.join(QStringLiteral(" · "));
}

QString detail(const ReplyUsage &usage, const QLocale &locale)
{
    return QCoreApplication::translate("UsageText",
                                       "Prompt: %1 (%2 cached) · Completion: %3 (%4 reasoning)")
        .arg(tokens(usage.promptTokens, locale), locale.toString(usage.cachedTokens),
             tokens(usage.completionTokens, locale), locale.toString(usage.reasoningTokens));
}

QString total(qint64 tokenCount, double dollars, const QLocale &locale)
{
    return QCoreApplication::translate("UsageText", "Since this window opened: %1 · %2")
        .arg(tokens(tokenCount, locale), formatCost(dollars));
}

} // namespace UsageText
