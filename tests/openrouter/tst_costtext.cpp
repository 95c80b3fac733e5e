/*
 * Checks the text formatCost makes of a dollar amount, from tiny fractions of a cent to thousands,
 * and for values that are not finite. A table of amounts and expected texts feeds a single test
 * function, which formats each one while the default locale is German.
 */
#include "costtext.h"

#include <QTest>

#include <limits>

class TestCostText : public QObject {
    Q_OBJECT

private slots:
    void formatsAmounts_data()
    {
        QTest::addColumn<double>("dollars");
        QTest::addColumn<QString>("expected");

        QTest::addRow("free") << 0.0 << u"$0.00"_qs;
        QTest::addRow("a fraction of a cent") << 0.0021 << u"$0.0021"_qs;
        QTest::addRow("rounded to two digits") << 0.00213456 << u"$0.0021"_qs;
        QTest::addRow("a millionth and a bit") << 0.0000012 << u"$0.0000012"_qs;
        QTest::addRow("zero past the digits dropped") << 0.002 << u"$0.002"_qs;
        // Two significant digits of 0.0999 carry to 0.10, and that zero stays because cents are
        // written in full; 0.002 above loses its zero further out.
        QTest::addRow("rounding carries") << 0.0999 << u"$0.10"_qs;
        QTest::addRow("cents kept") << 0.5 << u"$0.50"_qs;
        QTest::addRow("over a cent") << 0.0126 << u"$0.013"_qs;
        QTest::addRow("dollars") << 12.346 << u"$12.35"_qs;
        QTest::addRow("thousands") << 1234.5 << u"$1,234.50"_qs;
        QTest::addRow("below what is written out") << 1e-10 << u"<$0.00000001"_qs;
        QTest::addRow("negative") << -0.0021 << u"-$0.0021"_qs;
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QString();
        QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << QString();
    }
    void formatsAmounts()
    {
        QFETCH(double, dollars);
        QFETCH(QString, expected);
        // The same in every language, as the API's prices are.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = formatCost(dollars);
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once.
        QLocale::setDefault(previous);
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(TestCostText)
#include "tst_costtext.moc"
