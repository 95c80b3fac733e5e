#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

int runPreferencesTests(int argc, char **argv);
int runApiKeyTests(int argc, char **argv);
int runSystemAppearanceTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // The shared preferences land under ~/.qttest, never beside the person's own.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    // The child run without a session bus checks the key holder alone.
    if (!qEnvironmentVariableIsEmpty("CONFABO_TEST_NO_SECRET_STORE"))
        return runApiKeyTests(argc, argv);
    int failures = runPreferencesTests(argc, argv);
    failures += runApiKeyTests(argc, argv);
    failures += runSystemAppearanceTests(argc, argv);
    return failures;
}
