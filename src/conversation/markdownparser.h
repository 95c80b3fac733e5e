#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <unordered_set>
#include <vector>

// The inline Markdown parser behind renderInlineMarkdown: splits a text into
// pieces (plain ranges, code spans, delimiter runs, links) and pairs the
// emphasis and strikethrough delimiters with the usual CommonMark rules.
// Block syntax is never recognised, so it stays in the text as written.
namespace markdown {

struct Piece {
    enum Kind { Text, Code, Delimiter, LinkStart, LinkEnd, AutoLink };
    Kind kind = Text;
    qsizetype start = 0;  // source range shown (Text, Code, AutoLink)
    qsizetype length = 0;
    int delimiter = -1;   // index into Parser::delimiters() for Delimiter pieces
    QString href;         // LinkStart, LinkEnd, AutoLink: empty when shown as plain text
};

struct DelimiterRun {
    QChar character;
    int piece = -1;
    int length = 0;        // characters not yet turned into tags
    int originalLength = 0;
    bool canOpen = false;
    bool canClose = false;
    int previous = -1;     // neighbours on the delimiter stack
    int next = -1;
    QString closeTags;     // written before the remaining characters
    QString openTags;      // written after them
};

class Parser {
public:
    explicit Parser(QStringView text);

    const std::vector<Piece> &pieces() const { return m_pieces; }
    const std::vector<DelimiterRun> &delimiters() const { return m_delimiters; }

private:
    struct Bracket {
        int piece;
        int delimiterBottom; // top of the delimiter stack when the bracket was seen
    };

    void parse();
    void flushText(qsizetype end);
    void addPiece(Piece::Kind kind, qsizetype start, qsizetype length, QString href = {});
    qsizetype handleBackticks(qsizetype pos);
    qsizetype handleDelimiterRun(qsizetype pos);
    qsizetype handleCloseBracket(qsizetype pos);
    qsizetype handleAutolink(qsizetype pos);
    qsizetype handleBareUrl(qsizetype pos);
    void processEmphasis(int bottom);
    void removeDelimiter(int index);

    QStringView m_text;
    qsizetype m_textStart = 0; // start of the plain text not yet made a piece
    std::vector<Piece> m_pieces;
    std::vector<DelimiterRun> m_delimiters;
    std::vector<Bracket> m_brackets;
    int m_lastDelimiter = -1;
    std::unordered_set<qsizetype> m_unclosedBacktickRuns; // lengths with no closer left
};

// Scanners over the source text; each returns nothing when the construct is not there.
struct LinkTail {
    qsizetype end;        // just after the closing parenthesis
    QString destination;  // backslash escapes removed
};
std::optional<LinkTail> scanLinkTail(QStringView text, qsizetype open);

struct Autolink {
    qsizetype end;        // just after '>'
    QString href;
};
std::optional<Autolink> scanAutolink(QStringView text, qsizetype open);

// Length of a bare http:// or https:// URL at pos, trailing punctuation excluded, or 0.
qsizetype scanBareUrl(QStringView text, qsizetype pos);

// Length of the run of backticks at pos.
qsizetype backtickRunLength(QStringView text, qsizetype pos);

// Whether the backtick run at pos opens a line (after at most three blanks) and is
// three or more long: a code fence, which stays literal.
bool isFenceRun(QStringView text, qsizetype pos, qsizetype length);

bool isAsciiPunctuation(QChar c);

} // namespace markdown
