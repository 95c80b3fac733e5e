#include "tst_conversation.h"

#include <QGuiApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int status = 0;
    {
        MarkdownRendererTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        CommonMarkConformanceTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        MessageListModelTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        ThemeAndSymbolsTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
