#include "startupdeferral.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class TestStartupDeferral : public QObject {
    Q_OBJECT
private slots:
    void waitsForTheFirstFrame();
    void runsFromTheEventLoopWithoutAWindow();
    void firstFrameTellsQmlOnce();
};

void TestStartupDeferral::waitsForTheFirstFrame()
{
    QQuickWindow window;
    window.resize(200, 100);
    int runs = 0;
    int framesBefore = 0;
    int frames = 0;
    connect(&window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
    StartupDeferral::afterFirstFrame([&] {
        ++runs;
        framesBefore = frames;
    });
    // Events handled before the window draws anything do not run it.
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
    window.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(framesBefore >= 1);
    // Once only, however many frames follow.
    const int seen = frames;
    window.update();
    QTRY_VERIFY(frames > seen);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

void TestStartupDeferral::runsFromTheEventLoopWithoutAWindow()
{
    bool ran = false;
    StartupDeferral::afterFirstFrame([&] { ran = true; });
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
}

// What QML waits on: false until the window has drawn, then true for good.
void TestStartupDeferral::firstFrameTellsQmlOnce()
{
    QQuickWindow window;
    window.resize(200, 100);
    FirstFrame first;
    QSignalSpy shown(&first, &FirstFrame::shownChanged);
    first.setWindow(&window);
    QCoreApplication::processEvents();
    QVERIFY(!first.isShown());
    window.show();
    QTRY_VERIFY(first.isShown());
    QCOMPARE(shown.count(), 1);
    // Later frames, and another window, leave it as it is.
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    QTRY_VERIFY(!swapped.isEmpty());
    QCoreApplication::processEvents();
    QQuickWindow other;
    first.setWindow(&other);
    QVERIFY(first.isShown());
    QCOMPARE(shown.count(), 1);
}

QTEST_MAIN(TestStartupDeferral)
#include "tst_startupdeferral.moc"
