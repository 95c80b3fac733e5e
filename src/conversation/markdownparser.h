#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// The inline Markdown parser behind renderInlineMarkdown: splits a text into
// pieces (plain ranges, code spans, delimiter runs, links) and pairs the
// emphasis and strikethrough delimiters with the usual CommonMark rules.
// Block syntax is never recognised, so it stays in the text as written; only a
// blank line ends a paragraph, and no inline construct crosses it.
namespace markdown {

// Kept small: a long message of delimiters makes one or two of these per few characters.
// Positions are 32-bit: the parser takes at most maxParsedLength characters.
struct Piece {
    enum Kind : quint8 { Text, Code, Delimiter, LinkStart, LinkEnd, AutoLink };
    qint32 start = 0; // source range shown (Text, Code, Delimiter, AutoLink)
    qint32 length = 0;
    qint32 extra =
        -1; // Delimiter: index into delimiters(); links: into hrefs(), -1 when shown as text
    Kind kind = Text;
};

// Longer texts are parsed up to here; the renderer shows the rest as plain text.
inline constexpr qsizetype maxParsedLength = 0x7fff0000;

// One pairing of an opening and a closing delimiter run, made into a tag.
struct Pairing {
    char16_t tag;        // 'i', 'b' or 's'
    int nextOpened = -1; // the pairing opened before this one by the same run
    int nextClosed = -1; // the pairing closed after this one by the same run
};

struct DelimiterRun {
    QChar character;
    bool canOpen = false;
    bool canClose = false;
    int length = 0; // characters not yet turned into tags
    int originalLength = 0;
    int previous = -1; // neighbours on the delimiter stack
    int next = -1;
    // Tags written before the remaining characters (closings, innermost first)
    // and after them (openings, outermost first).
    int firstClosed = -1;
    int lastClosed = -1;
    int lastOpened = -1;
};

// The parser's tables. They are reused by the next parser on the same thread,
// so that rendering one long message after another maps no fresh memory.
struct ParserStorage {
    std::vector<Piece> pieces;
    std::vector<DelimiterRun> delimiters;
    std::vector<Pairing> pairings;
};

class Parser {
public:
    explicit Parser(QStringView text);
    ~Parser();
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    const std::vector<Piece> &pieces() const { return m_pieces; }
    const std::vector<DelimiterRun> &delimiters() const { return m_delimiters; }
    const std::vector<Pairing> &pairings() const { return m_pairings; }
    const QStringList &hrefs() const { return m_hrefs; }
    qsizetype parsedLength() const { return m_text.size(); }

private:
    struct Bracket {
        int piece;
        int delimiterBottom; // top of the delimiter stack when the bracket was seen
    };

    void parse();
    void parseParagraph(qsizetype start, qsizetype end);
    void flushText(qsizetype end);
    void addPiece(Piece::Kind kind, qsizetype start, qsizetype length, int extra = -1);
    int addHref(const QString &target);
    int addShownHref(QStringView prefix, QStringView shown);
    qsizetype handleBackticks(qsizetype pos);
    qsizetype handleDelimiterRun(qsizetype pos);
    qsizetype handleCloseBracket(qsizetype pos);
    qsizetype handleAutolink(qsizetype pos);
    qsizetype handleBareUrl(qsizetype pos);
    void processEmphasis(int bottom);
    void removeDelimiter(int index);

    QStringView m_text;
    QStringView m_paragraph;   // the text up to the end of the paragraph being parsed
    qsizetype m_textStart = 0; // start of the plain text not yet made a piece
    std::unique_ptr<ParserStorage> m_storage;
    std::vector<Piece> &m_pieces;
    std::vector<DelimiterRun> &m_delimiters;
    std::vector<Pairing> &m_pairings;
    QStringList m_hrefs;
    std::vector<Bracket> m_brackets;
    int m_lastDelimiter = -1;
    std::unordered_set<qsizetype> m_unclosedBacktickRuns; // lengths with no closer left
};

// Scanners over the source text; each returns nothing when the construct is not there.
struct LinkTail {
    qsizetype end;       // just after the closing parenthesis
    QString destination; // backslash escapes removed
};
std::optional<LinkTail> scanLinkTail(QStringView text, qsizetype open);

struct Autolink {
    qsizetype end; // just after '>'
    bool email;    // the target is a mail address, to be opened with mailto:
};
std::optional<Autolink> scanAutolink(QStringView text, qsizetype open);

// Length of a bare http:// or https:// URL at pos, trailing punctuation excluded, or 0.
qsizetype scanBareUrl(QStringView text, qsizetype pos);

// Length of the run of backticks at pos.
qsizetype backtickRunLength(QStringView text, qsizetype pos);

// Whether the backtick run at pos opens a line (after at most three blanks), is
// three or more long and has no backtick after it on its line: a code fence,
// which stays literal.
bool isFenceRun(QStringView text, qsizetype pos, qsizetype length);

bool isAsciiPunctuation(QChar c);
inline bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}
inline bool isAsciiControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The start of the first line at or after lineStart that is not blank, or the text's size.
qsizetype skipBlankLines(QStringView text, qsizetype lineStart);

// Where the paragraph that starts at start ends: at the line ending before the
// next blank line, or at the text's end.
qsizetype paragraphEnd(QStringView text, qsizetype start);

// A shown URL in link target form: bytes outside the URL characters are
// percent-encoded, so that the target decodes to exactly what is shown.
QString percentEncodedShownUrl(QStringView shown);

} // namespace markdown
