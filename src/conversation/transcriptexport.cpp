/*
 * Turns a conversation's messages into Markdown or HTML, and writes an export in any of the
 * formats to a file. The two writers here take the same path: parse the messages, then for each
 * one report progress, ask whether to stop, and send it to a sink over the device; what flushing
 * the sink returns is their result. exportToFile picks the writer and runs it inside an atomic
 * write, then tells a cancelled export from a failed one.
 */
#include "transcriptexport.h"

#include "atomicwrite.h"
#include "chatmessage.h"
#include "exportsink.h"
#include "transcriptblocks.h"

#include <QCoreApplication>

namespace {

// Reports about a hundred times in all, however long the conversation.
class Progress {
public:
    // The step is a hundredth of the total, rounded down: 250 messages give 2, so every second one
    // reports. Below 100 the division gives 0, and the floor of 1 keeps the modulo in advance from
    // dividing by zero.
    Progress(const ExportControl &control, qsizetype total)
        : m_control(control), m_step(std::max<qsizetype>(1, total / 100)), m_total(total)
    {
    }
    // False once the export is to stop.
    bool advance(qsizetype done)
    {
        if (done % m_step == 0)
            m_control.report(double(done) / double(std::max<qsizetype>(1, m_total)));
        return !m_control.isCancelled();
    }

private:
    // Held by reference, so the control must outlive this object; each writer keeps it within one
    // call.
    const ExportControl &m_control;
    qsizetype m_step;
    qsizetype m_total;
};

// A heading's text made literal: a file name's "*" or "_" is not markup. ("-" or
// "." would only matter at the start of a line.)
QString markdownLiteral(QStringView text)
{
    QString escaped;
    for (const QChar c : text) {
        // The backslash is in the set as well, so one already in the title is not read as an
        // escape for what follows.
        if (QStringView(u"\\`*_[]<>#~").contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// Each line gets its own mark, a bare one when it is empty, since an unmarked blank line would end
// the quote. Empty content still gives one bare mark.
void writeQuoted(ExportSink &out, QStringView content)
{
    qsizetype start = 0;
    while (start <= content.size()) {
        qsizetype end = content.indexOf(u'\n', start);
        if (end < 0)
            end = content.size();
        const QStringView line = content.sliced(start, end - start);
        out << (line.isEmpty() ? u">" : u"> ") << line << u"\n";
        start = end + 1;
    }
}

QString htmlEscaped(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

// Sections are coloured by the classes user, assistant and error, which roleClass makes from the
// role names, so the two must change together. The dark block redefines just the variables; the
// rules after it serve both schemes.
const char16_t htmlStyle[] = uR"(
:root { color-scheme: light dark; --page: #ffffff; --text: #1f2328; --muted: #59636e;
  --user: #eef3fb; --assistant: #f6f8fa; --error: #fbeeee; --error-edge: #c62828;
  --code: #eaeef2; --rule: #d1d9e0; }
@media (prefers-color-scheme: dark) {
  :root { --page: #16181c; --text: #e6e8eb; --muted: #9aa3ad; --user: #1f2a3a;
    --assistant: #1f2226; --error: #3a1f22; --error-edge: #ef6b6b; --code: #2b3036;
    --rule: #3a4047; }
}
body { margin: 0; background: var(--page); color: var(--text);
  font: 16px/1.5 system-ui, sans-serif; }
main { max-width: 46rem; margin: 0 auto; padding: 2rem 1rem; }
h1 { font-size: 1.5rem; border-bottom: 1px solid var(--rule); padding-bottom: .5rem; }
section { margin: 1rem 0; padding: .75rem 1rem; border-radius: .5rem; }
section.user { background: var(--user); }
section.assistant { background: var(--assistant); }
section.error { background: var(--error); border-left: 4px solid var(--error-edge); }
h2 { margin: 0 0 .25rem; font-size: .85rem; color: var(--muted); text-transform: uppercase;
  letter-spacing: .05em; }
p { margin: .5rem 0; white-space: pre-wrap; overflow-wrap: anywhere; }
pre { margin: .5rem 0; padding: .75rem; background: var(--code); border-radius: .375rem;
  overflow-x: auto; font: 14px/1.4 ui-monospace, monospace; white-space: pre-wrap; }
)";

// Line breaks as <br>, for readers that ignore the style sheet's pre-wrap; a
// line feed beside them would count twice where it is honoured.
QString paragraphHtml(QStringView text)
{
    // Escaping comes first: done afterwards, it would turn the inserted breaks into visible text.
    return htmlEscaped(text).replace(u'\n', QStringLiteral("<br>"));
}

QString roleClass(const QString &role)
{
    return role.toLower();
}

} // namespace

// Case does not matter, and md is taken for markdown. An unknown or empty name gives nothing.
std::optional<ExportFormat> exportFormatNamed(QStringView name)
{
    if (name.compare(u"markdown", Qt::CaseInsensitive) == 0 ||
        name.compare(u"md", Qt::CaseInsensitive) == 0)
        return ExportFormat::Markdown;
    if (name.compare(u"html", Qt::CaseInsensitive) == 0)
        return ExportFormat::Html;
    if (name.compare(u"pdf", Qt::CaseInsensitive) == 0)
        return ExportFormat::Pdf;
    return std::nullopt;
}

QString exportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Markdown:
        return QStringLiteral("md");
    case ExportFormat::Html:
        return QStringLiteral("html");
    // Pdf leaves the switch for the return after it, so the function returns a value on every path
    // without a default case, which would silence the compiler's warning about an unhandled
    // format.
    case ExportFormat::Pdf:
        break;
    }
    return QStringLiteral("pdf");
}

bool writeMarkdown(const ConfaboDocument &document, const QString &title, QIODevice &device,
                   const ExportControl &control)
{
    const QList<ChatMessage> messages = parseMessages(document.messages);
    Progress progress(control, messages.size());
    ExportSink out(device);
    out << u"# " << markdownLiteral(title) << u"\n";
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // A stop gives the same false as a refused write; exportToFile asks the control again to
        // tell them apart.
        if (!progress.advance(i))
            return false;
        const ChatMessage &message = messages[i];
        if (message.role == u"Error") {
            // The bare mark after the name makes it a paragraph of its own, apart from the message
            // in the same quote.
            out << u"\n> **" << exportSpeaker(message.role) << u"**\n>\n";
            writeQuoted(out, message.content);
            // A fence left open inside a quote ends with the quote, so the check further down is
            // not needed here.
            continue;
        }
        out << u"\n## " << exportSpeaker(message.role) << u"\n\n" << message.content << u"\n";
        // An unclosed fence would turn every later turn into code.
        if (endsInsideFence(message.content))
            out << u"```\n";
    }
    // The loop's last report stays below 1 (3/4 for four messages), so the end is reported here.
    // It comes before the flush: the return value, not the progress, tells whether the bytes were
    // taken.
    control.report(1);
    return out.flush();
}

bool writeHtml(const ConfaboDocument &document, const QString &title, QIODevice &device,
               const ExportControl &control)
{
    const QList<ChatMessage> messages = parseMessages(document.messages);
    Progress progress(control, messages.size());
    ExportSink out(device);
    // The policy forbids scripts and every fetch, should anything slip through.
    out << u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           u"style-src 'unsafe-inline'\">\n"
           u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        << htmlEscaped(title) << u"</title>\n<style>" << htmlStyle
        << u"</style>\n</head>\n<body>\n<main>\n<h1 dir=\"auto\">" << htmlEscaped(title)
        << u"</h1>\n";
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (!progress.advance(i))
            return false;
        const ChatMessage &message = messages[i];
        out << u"<section class=\"" << roleClass(message.role) << u"\">\n<h2>"
            << htmlEscaped(exportSpeaker(message.role)) << u"</h2>\n";
        // The blocks are views into message.content, which messages keeps alive for the whole
        // loop. A fence left open arrives as an ordinary code block, so its tags are closed like
        // the others.
        for (const TranscriptBlock &block : transcriptBlocks(message.content)) {
            if (block.kind == TranscriptBlock::Code)
                out << u"<pre dir=\"ltr\"><code>" << htmlEscaped(block.text) << u"</code></pre>\n";
            else
                out << u"<p dir=\"auto\">" << paragraphHtml(block.text) << u"</p>\n";
        }
        out << u"</section>\n";
    }
    out << u"</main>\n</body>\n</html>\n";
    control.report(1);
    return out.flush();
}

std::optional<QString> exportToFile(const ConfaboDocument &document, const QString &title,
                                    ExportFormat format, const QString &path,
                                    const ExportControl &control)
{
    const AtomicWrite written = writeAtomically(path, [&](QIODevice &device) {
        switch (format) {
        case ExportFormat::Markdown:
            return writeMarkdown(document, title, device, control);
        case ExportFormat::Html:
            return writeHtml(document, title, device, control);
        case ExportFormat::Pdf:
            break;
        }
        return writePdf(document, title, device, control);
    });
    // A stop that came after the last byte is too late: the file is written.
    if (written.ok())
        return std::nullopt;
    // The cancelled callback must go on answering true once it has, or a stopped export would come
    // back with the write's error. A write that fails while a stop is pending counts as cancelled
    // too.
    if (control.isCancelled())
        return QString();
    return written.error;
}

// Roles are compared exactly, case included, and one that is neither User nor Assistant is headed
// as Error. The translation is for headings alone: roleClass takes the role itself, so the style
// sheet matches in every language.
QString exportSpeaker(const QString &role)
{
    if (role == u"User")
        return QCoreApplication::translate("TranscriptExport", "User");
    if (role == u"Assistant")
        return QCoreApplication::translate("TranscriptExport", "Assistant");
    return QCoreApplication::translate("TranscriptExport", "Error");
}
