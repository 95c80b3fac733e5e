/*
 * Parses an answer's bytes into JSON, checks its members and words the failure when something does
 * not fit. parse, expect and required report trouble by throwing Undecodable; the decode template
 * catches it and has failure build the ApiError. When parse throws, decode first tries
 * withLoneSurrogatesReplaced and starts over with the repaired body, if there was anything to
 * repair.
 */
#include "replydecoding.h"
#include "httpexchange.h"
#include "jsonstringreader.h"
#include "utf8text.h"
#include <QCoreApplication>

namespace ReplyDecoding {

namespace {

// Counted in UTF-16 units of the cleaned-up text, not in bytes of the body.
constexpr qsizetype excerptLength = 200;

// The decoder's words reach the person inside an error message, in their language.
QString typeName(JsonType type)
{
    switch (type) {
    case JsonType::object:
        return QCoreApplication::translate("ReplyDecoding", "an object");
    case JsonType::array:
        return QCoreApplication::translate("ReplyDecoding", "an array");
    case JsonType::string:
        return QCoreApplication::translate("ReplyDecoding", "a string");
    case JsonType::integer:
        return QCoreApplication::translate("ReplyDecoding", "an integer");
    }
    Q_UNREACHABLE();
}

bool hasType(const nlohmann::json &value, JsonType type)
{
    switch (type) {
    case JsonType::object:
        return value.is_object();
    case JsonType::array:
        return value.is_array();
    case JsonType::string:
        return value.is_string();
    case JsonType::integer:
        // nlohmann stores large positive integers as unsigned. One above INT64_MAX, such as
        // 9223372036854775808, would not fit a qint64, so it does not pass as an integer.
        return value.is_number_integer() &&
               !(value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX);
    }
    Q_UNREACHABLE();
}

QString describe(const nlohmann::json &value)
{
    if (value.is_null())
        return QCoreApplication::translate("ReplyDecoding", "null");
    if (value.is_object())
        return QCoreApplication::translate("ReplyDecoding", "an object");
    if (value.is_array())
        return QCoreApplication::translate("ReplyDecoding", "an array");
    if (value.is_string())
        return QCoreApplication::translate("ReplyDecoding", "a string");
    if (value.is_boolean())
        return QCoreApplication::translate("ReplyDecoding", "a boolean");
    // Of the values JSON can hold only numbers are left here, and dump writes them as JSON does.
    return QCoreApplication::translate("ReplyDecoding", "the number %1")
        .arg(QString::fromStdString(value.dump()));
}

// One line, so that an answer cannot pose as further messages of the transcript.
QString excerpt(const QByteArray &body)
{
    // A UTF-8 character takes at most four bytes, so 800 bytes are enough for 200 characters and a
    // huge body is not converted whole. simplified() turns line breaks and runs of spaces into
    // single spaces.
    QString text = QString::fromUtf8(body.left(excerptLength * 4)).simplified();
    if (text.size() > excerptLength)
        text = text.left(excerptLength) + u'…';
    return text;
}

// Treats a null member like a missing one, so callers test a single pointer. The pointer leads
// into object and is valid only as long as that is.
const nlohmann::json *member(const nlohmann::json &object, const JsonPath &path)
{
    const auto it = object.find(path.key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

} // namespace

void expect(const nlohmann::json &value, const JsonPath &path, JsonType type)
{
    if (!hasType(value, type))
        throw Undecodable{QCoreApplication::translate("ReplyDecoding", "%1 is %2, expected %3")
                              .arg(path.toString(), describe(value), typeName(type))};
}

// Builds the text from the root down by recursion, for example "message.content[2].text". A path
// only points to its parent, so every ancestor must still be alive when this runs.
QString JsonPath::toString() const
{
    QString own =
        index >= 0 ? QStringLiteral("[%1]").arg(index) : QString::fromUtf8(key.data(), key.size());
    // A root with neither key nor index adds nothing, not even a leading dot.
    if (!parent || (parent->key.empty() && parent->index < 0))
        return own;
    return parent->toString() + (index >= 0 ? own : u'.' + own);
}

nlohmann::json parse(const QByteArray &body)
{
    if (body.isEmpty())
        throw Undecodable{QCoreApplication::translate("ReplyDecoding", "it is empty")};
    // Checked ahead of the JSON parser so that bad bytes get a reason of their own.
    if (!Utf8Text::decode(body))
        throw Undecodable{
            QCoreApplication::translate("ReplyDecoding", "it is not valid UTF-8 text")};
    // The parser itself takes any depth without recursing, but every reader keeps
    // to one bound. A container opening too deep is dropped, not built (depth counts
    // the containers around it).
    bool tooDeep = false;
    // The outermost container opens at depth 0, so exactly maxJsonDepth levels pass and the next
    // one is refused. Returning false only drops that container and parsing goes on, hence the
    // flag.
    const auto depthCheck = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                       const nlohmann::json &) {
        using Event = nlohmann::json::parse_event_t;
        if ((event != Event::object_start && event != Event::array_start) || depth < maxJsonDepth)
            return true;
        tooDeep = true;
        return false;
    };
    // The final false turns the parser's exceptions off; a syntax error then yields a discarded
    // value. That is tested first, so a body both broken and too deep is reported as invalid JSON.
    nlohmann::json json = nlohmann::json::parse(body.cbegin(), body.cend(), depthCheck, false);
    if (json.is_discarded())
        throw Undecodable{QCoreApplication::translate("ReplyDecoding", "it is not valid JSON")};
    // The value is well formed by now but lacks the dropped container, so it must not reach a
    // reader.
    if (tooDeep)
        throw Undecodable{
            QCoreApplication::translate("ReplyDecoding",
                                        "its arrays and objects nest more than %1 levels deep")
                .arg(maxJsonDepth)};
    // The path's key doubles as wording: a body of [] gives "the answer is an array, expected an
    // object".
    expect(json, JsonPath{nullptr, "the answer"}, JsonType::object);
    return json;
}

const nlohmann::json &required(const nlohmann::json &object, const JsonPath &path, JsonType type)
{
    // The last key of the path is also the key looked up, so path must end in a name and not an
    // index. A null member is found here and then fails in expect as "is null", not as missing.
    const auto it = object.find(path.key);
    if (it == object.end())
        throw Undecodable{
            QCoreApplication::translate("ReplyDecoding", "%1 is missing").arg(path.toString())};
    expect(*it, path, type);
    return *it;
}

const nlohmann::json *optional(const nlohmann::json &object, const JsonPath &path, JsonType type)
{
    const nlohmann::json *value = member(object, path);
    if (value)
        expect(*value, path, type);
    return value;
}

QString text(const nlohmann::json &string)
{
    // get_ref throws nlohmann's own exception for anything but a string, and decode catches only
    // Undecodable, so callers check the type first.
    const auto &bytes = string.get_ref<const std::string &>();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

namespace {

// Reads four hex digits, either case, as one UTF-16 unit: "d83D" gives 0xd83d. Anything else gives
// -1. The caller must make sure that four bytes are there.
int hexUnit(const char *p)
{
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        // Setting bit 0x20 turns an upper-case letter into its lower-case form, so one range
        // covers both.
        const int digit = QChar::fromLatin1(p[i]).isDigit()              ? p[i] - '0'
                          : (p[i] | 0x20) >= 'a' && (p[i] | 0x20) <= 'f' ? (p[i] | 0x20) - 'a' + 10
                                                                         : -1;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

} // namespace

// Copies the body token by token, tracking whether it is inside a string, because escapes have
// meaning only there. It does not validate: malformed input is copied through for the parser to
// judge.
std::optional<QByteArray> withLoneSurrogatesReplaced(const QByteArray &body)
{
    QByteArray out;
    bool inString = false, replaced = false;
    const char *p = body.constData(), *end = p + body.size();
    out.reserve(body.size());
    while (p < end) {
        // An escaped quote never gets here, since the branch below consumes it together with its
        // backslash.
        if (*p == '"') {
            inString = !inString;
        } else if (inString && *p == '\\' && end - p >= 2) {
            if (p[1] != 'u' || end - p < 6) {
                out.append(p, 2);
                p += 2;
                continue;
            }
            const int unit = hexUnit(p + 2);
            const bool paired = QChar::isHighSurrogate(char16_t(unit)) && end - p >= 12 &&
                                p[6] == '\\' && p[7] == 'u' &&
                                QChar::isLowSurrogate(char16_t(hexUnit(p + 8)));
            if (paired) {
                out.append(p, 12);
                p += 12;
            } else if (unit >= 0 && QChar::isSurrogate(char16_t(unit))) {
                // As long as the six bytes it replaces, so out never outgrows its reservation.
                out.append("\\ufffd");
                replaced = true;
                p += 6;
            } else {
                out.append(p, 6);
                p += 6;
            }
            continue;
        }
        out.append(*p++);
    }
    // Returning nothing also ends the recursion in decode: a repaired body has no lone surrogate
    // left, so it is not repaired again.
    return replaced ? std::optional(out) : std::nullopt;
}

// Prefers the API's own error message when the body parsed and has one; otherwise gives the reason
// with an excerpt of the body. parsed is null when there is no JSON to look into.
ApiError failure(const QByteArray &body, const nlohmann::json *parsed, const QString &reason)
{
    if (parsed && parsed->is_object()) {
        const nlohmann::json *error = member(*parsed, JsonPath{nullptr, "error"});
        const nlohmann::json *message =
            error && error->is_object() ? member(*error, JsonPath{nullptr, "message"}) : nullptr;
        if (message && message->is_string()) {
            const nlohmann::json *code = member(*error, JsonPath{nullptr, "code"});
            QString text =
                QCoreApplication::translate("ReplyDecoding", "The API answered with an error: %1")
                    .arg(ReplyDecoding::text(*message));
            // A code may be a number or a string. Taking the string's text instead of its dump
            // avoids quotation marks, so 402 and "402" read the same.
            if (code && (code->is_number() || code->is_string()))
                text += QCoreApplication::translate("ReplyDecoding", " (code %1)")
                            .arg(code->is_string() ? ReplyDecoding::text(*code)
                                                   : QString::fromStdString(code->dump()));
            return ApiError::decoding(text);
        }
    }
    QString text =
        QCoreApplication::translate("ReplyDecoding", "Could not read the API's answer: %1.")
            .arg(reason);
    if (!body.isEmpty())
        text += QCoreApplication::translate("ReplyDecoding", " The answer began: %1")
                    .arg(excerpt(body));
    return ApiError::decoding(text);
}

} // namespace ReplyDecoding
