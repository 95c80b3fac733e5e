/*
 * Checks which scene graph backend RenderBackend::choose() settles on, through both its return
 * value and the name QQuickWindow then reports. Each row of choice() sets one environment
 * variable, while noRenderNodeMeansSoftware() lets the machine's own devices decide. init() runs
 * ahead of every data row as well as every test function.
 */
#include "renderbackend.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

// The renderer choice is process-wide, so each case starts from Qt's default
// and clears the variables it set.
class TestRenderBackend : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "LIBGL_ALWAYS_SOFTWARE"})
            qunsetenv(name);
        QQuickWindow::setSceneGraphBackend(QString());
    }

    void choice_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("software");
        QTest::addRow("software GL forced")
            << QByteArray("LIBGL_ALWAYS_SOFTWARE") << QByteArray("1") << true;
        QTest::addRow("backend chosen by the person")
            << QByteArray("QT_QUICK_BACKEND") << QByteArray("rhi") << false;
        QTest::addRow("graphics API chosen by the person")
            << QByteArray("QSG_RHI_BACKEND") << QByteArray("opengl") << false;
    }

    void choice()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, software);
        qputenv(variable.constData(), value);
        QCOMPARE(RenderBackend::choose(), software);
        // Comparing two bools lets a row that expects false pass with any backend name but
        // "software", the empty one included.
        QCOMPARE(QQuickWindow::sceneGraphBackend() == QStringLiteral("software"), software);
    }

    // Without a GPU render node the only OpenGL here is a software rasterizer.
    void noRenderNodeMeansSoftware()
    {
        // Device nodes are neither plain files nor folders, so entryList() lists them only with
        // QDir::System.
        if (!QDir(QStringLiteral("/dev/dri"))
                 .entryList({QStringLiteral("renderD*")}, QDir::System)
                 .isEmpty())
            QSKIP("this machine has a GPU render node");
        QVERIFY(RenderBackend::choose());
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    }
};

QTEST_GUILESS_MAIN(TestRenderBackend)
#include "tst_renderbackend.moc"
