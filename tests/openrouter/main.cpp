/*
 * Runs two test entry points in turn under one application object and exits with the sum of their
 * results.
 */
#include <QCoreApplication>

int runChatServiceTests(int argc, char **argv);
int runModelServiceTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = runChatServiceTests(argc, argv);
    failures += runModelServiceTests(argc, argv);
    return failures;
}
