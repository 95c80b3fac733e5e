/*
 * Checks how Preferences stores settings in an INI file and derives scale, zoom, font design and
 * colour scheme from them. Most tests write through one object and read back through a second one
 * or through plain QSettings, which shows what was stored rather than what the first object
 * remembers. Values are stored as given, even unknown or out of range, and are interpreted when
 * read. All but the shared instance work on a file in a temporary directory that is removed before
 * each test.
 */
#include "preferences.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPreferences : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file() const { return m_dir.filePath(u"Confabo.conf"_qs); }

private slots:
    // The shared preferences land under ~/.qttest, never beside the person's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before every test function and every data row, so each starts from the defaults.
    void init() { QFile::remove(file()); }

    void defaultsAreReadButNeverWritten()
    {
        Preferences prefs(file());
        QCOMPARE(prefs.fontChoice(), u"system"_qs);
        QCOMPARE(prefs.themeChoice(), u"dark"_qs);
        QCOMPARE(prefs.fontSize(), 15.0);
        QCOMPARE(prefs.defaultBotId(), QString());
        QCOMPARE(prefs.openRouterBaseURL(), u"https://openrouter.ai"_qs);
        QCOMPARE(prefs.uiScale(), 1.0);
        QCOMPARE(prefs.zoomText(), u"Zoom: 100%"_qs);
        QCOMPARE(prefs.colorScheme(), Preferences::Dark);
        QCOMPARE(prefs.fontDesign(), Preferences::SystemDesign);
        QCOMPARE(prefs.replyFormatting(), u"asWritten"_qs);
        QVERIFY(!prefs.formattedReplies());
        QVERIFY(!prefs.streamReplies());
        // One step in and one out go from 15 to 16 and back. The size ends at its default but has
        // now been set, so it is the one key that may appear in the file.
        prefs.zoomIn();
        prefs.zoomOut();
        // prefs is still alive and no event loop has run, so the change must have been written out
        // at once.
        QVERIFY(QFile::exists(file()));
        QSettings raw(file(), QSettings::IniFormat);
        QCOMPARE(raw.allKeys(), QStringList{u"fontSize"_qs});
    }

    void storesValuesUnchangedAndNotifies()
    {
        Preferences prefs(file());
        QSignalSpy sizeSpy(&prefs, &Preferences::fontSizeChanged);
        QSignalSpy themeSpy(&prefs, &Preferences::themeChoiceChanged);
        prefs.setFontSize(30);
        prefs.setThemeChoice(u"purple"_qs);
        prefs.setDefaultBotId(u"not a uuid"_qs);
        QCOMPARE(sizeSpy.count(), 1);
        QCOMPARE(themeSpy.count(), 1);

        // Another reader of the same file sees the stored values, unclamped.
        Preferences other(file());
        QCOMPARE(other.fontSize(), 30.0);
        // The scale is the size over the default of 15: 30 / 15 = 2.0, shown as 200 percent.
        QCOMPARE(other.uiScale(), 2.0);
        QCOMPARE(other.zoomPercent(), 200);
        QCOMPARE(other.themeChoice(), u"purple"_qs);
        // An unknown theme follows the system. The dark default applies only when nothing is
        // stored.
        QCOMPARE(other.colorScheme(), Preferences::FollowSystem);
        QCOMPARE(other.defaultBotId(), u"not a uuid"_qs);
    }

    void replyFormattingIsExact_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("formatted");
        QTest::addRow("formatted") << u"formatted"_qs << true;
        QTest::addRow("as written") << u"asWritten"_qs << false;
        // The match is case-sensitive: the text is stored as it is but does not switch formatting
        // on.
        QTest::addRow("capitalised") << u"Formatted"_qs << false;
        QTest::addRow("unknown") << u"markdown"_qs << false;
    }

    void replyFormattingIsExact()
    {
        QFETCH(QString, value);
        QFETCH(bool, formatted);
        Preferences prefs(file());
        QSignalSpy spy(&prefs, &Preferences::replyFormattingChanged);
        prefs.setReplyFormatting(value);
        // The "as written" row sets what is already the default, so the signal is expected even
        // when the value stays the same.
        QCOMPARE(spy.count(), 1);
        Preferences other(file());
        QCOMPARE(other.replyFormatting(), value);
        QCOMPARE(other.formattedReplies(), formatted);
    }

    void streamRepliesIsStoredAsWords()
    {
        Preferences prefs(file());
        QSignalSpy spy(&prefs, &Preferences::streamRepliesChanged);
        prefs.setStreamReplies(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(QSettings(file(), QSettings::IniFormat).value("streamReplies").toString(),
                 u"true"_qs);
        QVERIFY(Preferences(file()).streamReplies());
        prefs.setStreamReplies(false);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!Preferences(file()).streamReplies());
        // Anything but the word itself leaves streaming off.
        QSettings(file(), QSettings::IniFormat).setValue("streamReplies", u"yes"_qs);
        // The temporary QSettings above writes its value when it is destroyed at the end of its
        // statement, so this new reader finds it.
        QVERIFY(!Preferences(file()).streamReplies());
    }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("afterIn");
        QTest::addColumn<double>("afterOut");
        QTest::addRow("default") << 15.0 << 16.0 << 14.0;
        QTest::addRow("at maximum") << 24.0 << 24.0 << 23.0;
        QTest::addRow("at minimum") << 10.0 << 11.0 << 10.0;
        // A step is limited only in its own direction. Zooming in from 30 gives 31, cut to the
        // maximum of 24, while zooming out gives 29 and is left there although it is still above
        // the range. The row below mirrors this: 4 goes up to 5, but 3 is raised to the minimum of
        // 10.
        QTest::addRow("above range") << 30.0 << 24.0 << 29.0;
        QTest::addRow("below range") << 4.0 << 5.0 << 10.0;
        QTest::addRow("fraction") << 12.5 << 13.5 << 11.5;
        // A size that is not a number counts as the default 15, so the steps lead to 16 and 14.
        QTest::addRow("not a number") << qQNaN() << 16.0 << 14.0;
    }
    void zoomSteps()
    {
        QFETCH(double, start);
        QFETCH(double, afterIn);
        QFETCH(double, afterOut);
        Preferences prefs(file());
        prefs.setFontSize(start);
        prefs.zoomIn();
        QCOMPARE(prefs.fontSize(), afterIn);
        // Starts again from the same size, so that zooming out is not measured from the result of
        // zooming in.
        prefs.setFontSize(start);
        prefs.zoomOut();
        QCOMPARE(prefs.fontSize(), afterOut);
    }

    void zoomPercentTruncates()
    {
        // Size over 15, in percent, with the fraction cut off: 10 gives 66.67 and so 66, 16 gives
        // 106.67 and so 106. Even results such as 80 for size 12 must not slip to one below
        // through floating-point error.
        const QList<int> expected{66,  73,  80,  86,  93,  100, 106, 113,
                                  120, 126, 133, 140, 146, 153, 160};
        for (int size = 10; size <= 24; ++size)
            QCOMPARE(Preferences::zoomPercentFor(size), expected.at(size - 10));
    }

    // An infinite size would make the scale infinite too, so the derived values fall back to 1.0
    // and 100 percent.
    void nonFiniteSizeKeepsWindowUsable()
    {
        Preferences prefs(file());
        prefs.setFontSize(qInf());
        QCOMPARE(prefs.uiScale(), 1.0);
        QCOMPARE(prefs.zoomPercent(), 100);
    }

    void choicesMapToDesignsAndSchemes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Preferences::FontDesign>("design");
        QTest::addColumn<Preferences::ColorScheme>("scheme");
        QTest::addRow("system/auto")
            << u"system"_qs << Preferences::SystemDesign << Preferences::FollowSystem;
        QTest::addRow("serif") << u"serif"_qs << Preferences::SerifDesign
                               << Preferences::FollowSystem;
        QTest::addRow("monospace")
            << u"monospace"_qs << Preferences::MonospacedDesign << Preferences::FollowSystem;
        QTest::addRow("dark") << u"dark"_qs << Preferences::SystemDesign << Preferences::Dark;
        QTest::addRow("light") << u"light"_qs << Preferences::SystemDesign << Preferences::Light;
        QTest::addRow("case matters")
            << u"Serif"_qs << Preferences::SystemDesign << Preferences::FollowSystem;
        QTest::addRow("case matters too")
            << u"Dark"_qs << Preferences::SystemDesign << Preferences::FollowSystem;
    }
    // Each word goes through both mappings. A word that one of them does not know gets its
    // fallback there: "dark" is no font, so it gives SystemDesign, and "serif" is no theme, so it
    // gives FollowSystem.
    void choicesMapToDesignsAndSchemes()
    {
        QFETCH(QString, value);
        QFETCH(Preferences::FontDesign, design);
        QFETCH(Preferences::ColorScheme, scheme);
        QCOMPARE(Preferences::fontDesignFor(value), design);
        QCOMPARE(Preferences::colorSchemeFor(value), scheme);
    }

    // Works on the shared file, not the temporary one, and init does not remove it. Test mode must
    // be on before this runs, as it redirects the location used here.
    void sharedInstanceFollowsXdgConfigHome()
    {
        Preferences::instance()->setThemeChoice(u"light"_qs);
        const QString expected =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            u"/Confabo/Confabo.conf"_qs;
        QSettings raw(expected, QSettings::IniFormat);
        QCOMPARE(raw.value(u"themeChoice"_qs).toString(), u"light"_qs);
    }
};

QTEST_MAIN(TestPreferences)

#include "tst_preferences.moc"
