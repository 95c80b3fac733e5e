/*
 * Runs two test suites under one QCoreApplication, the second even if the first fails, and exits
 * with their summed results.
 */
#include <QCoreApplication>
#include <QTest>

int runDocumentTests(int argc, char **argv);
int runTranscriptParserTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = runDocumentTests(argc, argv);
    failures += runTranscriptParserTests(argc, argv);
    return failures;
}
