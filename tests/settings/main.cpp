#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

int runPreferencesTests(int argc, char **argv);
int runKeychainStoreTests(int argc, char **argv);
int runSystemAppearanceTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // The shared preferences land under ~/.qttest, never beside the person's own.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    int failures = runPreferencesTests(argc, argv);
    failures += runKeychainStoreTests(argc, argv);
    failures += runSystemAppearanceTests(argc, argv);
    return failures;
}
