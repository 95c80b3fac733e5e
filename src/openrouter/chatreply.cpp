/*
 * Decides from the text and finish reason alone whether a reply needs a remark.
 */
#include "chatreply.h"
#include "chatmessage.h"

#include <QCoreApplication>

QString ChatReply::note() const
{
    const bool cut = finishReason == u"length";
    // The transcript drops a reply of blanks, so it counts as empty.
    if (trimmedWhitespace(text).isEmpty())
        return cut ? QCoreApplication::translate(
                         "ChatReply", "The model sent an empty reply: it reached its output limit, "
                                      "and may have used its whole budget on reasoning.")
                   : QCoreApplication::translate("ChatReply", "The model sent an empty reply.");
    // Reached only when there is visible text, so an empty reply that hit the limit gets the
    // single message above, not both.
    if (cut)
        return QCoreApplication::translate(
            "ChatReply", "The reply above was cut off at the model's output limit.");
    return {};
}
