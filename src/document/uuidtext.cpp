/*
 * Writes UUIDs as upper-case text without braces and reads them back. The QString overload of
 * parse only narrows its text and leaves the checking of digits and dashes to the byte overload.
 */
#include "uuidtext.h"

namespace UuidText {

QString toText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex)
            return std::nullopt;
    }
    // QUuid accepts the plain 36-character form once we know it is well formed.
    return QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
}

std::optional<QUuid> parse(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    // A character outside Latin-1 is lost or becomes a question mark here; either way the byte
    // overload refuses the text.
    const QByteArray latin = text.toLatin1();
    return parse(std::string_view(latin.constData(), size_t(latin.size())));
}

} // namespace UuidText
