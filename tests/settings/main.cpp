#include <QGuiApplication>
#include <QTest>

int runPreferencesTests(int argc, char **argv);
int runKeychainStoreTests(int argc, char **argv);
int runSystemAppearanceTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int failures = runPreferencesTests(argc, argv);
    failures += runKeychainStoreTests(argc, argv);
    failures += runSystemAppearanceTests(argc, argv);
    return failures;
}
