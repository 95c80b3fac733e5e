/*
 * Scans the raw arguments first and, only when they ask for an export, builds its own
 * QGuiApplication, parses them properly, reads one conversation and writes it in the chosen
 * format. Each check returns early with a message on stderr and an exit status: 2 for a wrong
 * command line, EXIT_FAILURE for a file that cannot be read or written. An empty result means that
 * no application object was created, so the caller is free to make one.
 */
#include "exportcommand.h"

#include "apptranslator.h"
#include "confabodocument.h"
#include "documentsession.h"
#include "transcriptexport.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

constexpr int usageError = 2;

// Works on argv because no application object exists yet. The 9 is the length of "--export=", so
// "--export=pdf" matches while "--exported" does not. After "--" everything is a file name, even
// one spelled "--export".
bool asksForExport(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--export") == 0 || std::strncmp(argv[i], "--export=", 9) == 0)
            return true;
    }
    return false;
}

bool namesPlatform(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

int fail(const QString &message, int status = EXIT_FAILURE)
{
    // The buffer behind qPrintable lives only to the end of this statement, so the pointer must
    // not be kept.
    std::fprintf(stderr, "confabo: %s\n", qPrintable(message));
    return status;
}

} // namespace

QCommandLineOption exportCommandOption()
{
    return QCommandLineOption(
        QStringLiteral("export"),
        QCoreApplication::translate(
            "ExportCommand",
            "Write the conversation FILE to OUTPUT as markdown, html or pdf, and exit. "
            "Needs no display and opens no window."),
        QStringLiteral("format"));
}

std::optional<int> runExportCommand(int argc, char *argv[])
{
    if (!asksForExport(argc, argv))
        return std::nullopt;
    // A PDF needs fonts and a painter, not a screen: a script may run where there is none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !namesPlatform(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor loads the platform plugin, so QT_QPA_PLATFORM has to be set before it. It
    // also takes Qt's own options, such as -platform, out of the arguments parsed below.
    QGuiApplication app(argc, argv);
    AppTranslator::install();

    QCommandLineParser parser;
    const QCommandLineOption exportOption = exportCommandOption();
    parser.addOption(exportOption);
    // Unlike process(), parse() does not exit by itself, so a bad option comes back as status 2.
    // Any option other than the export one is an error here.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText(), usageError);
    const QStringList files = parser.positionalArguments();
    // For a repeated option value() gives the last one: "--export=html --export=pdf" writes a PDF.
    const std::optional<ExportFormat> format = exportFormatNamed(parser.value(exportOption));
    if (!format)
        return fail(QCoreApplication::translate(
                        "ExportCommand", "Unknown export format “%1”: use markdown, html or pdf.")
                        .arg(parser.value(exportOption)),
                    usageError);
    if (files.size() != 2)
        return fail(
            QCoreApplication::translate(
                "ExportCommand", "--export needs the conversation FILE and the OUTPUT to write."),
            usageError);

    const QString input = DocumentSession::localPath(files[0]);
    const QString output = DocumentSession::localPath(files[1]);
    if (QFileInfo(input).isDir())
        return fail(
            QCoreApplication::translate("ExportCommand", "Cannot read “%1”: it is a folder.")
                .arg(files[0]));
    // A text file read as a transcript gets no bots: the export shows none.
    const DocumentReadResult read = ConfaboDocument::readFile(input, [] { return BotSnapshots(); });
    if (!read.document)
        return fail(read.error->message);
    // Has to come before the export writes anything: the output is compared with the stamp of the
    // file just read. Without a stamp for the output there is nothing to compare.
    const std::optional<FileStamp> target = FileStamp::of(output);
    if (target && target->sameFile(read.stamp))
        return fail(QCoreApplication::translate(
                        "ExportCommand", "“%1” is the conversation itself; choose another OUTPUT.")
                        .arg(files[1]));
    // A value here is the error text; an empty optional means the file was written.
    if (const std::optional<QString> error =
            exportToFile(*read.document, QFileInfo(input).fileName(), *format, output))
        return fail(QCoreApplication::translate("ExportCommand", "Cannot write “%1”: %2")
                        .arg(files[1], *error));
    return EXIT_SUCCESS;
}
