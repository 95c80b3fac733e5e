#include "qtworkarounds.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

// What the app reads of Qt Quick's insides still holds on this Qt: the first
// thing to run when the checked range is widened to a new Qt.
class TestQtWorkarounds : public QObject {
    Q_OBJECT

private slots:
    void menuInsidesAreAsRead()
    {
        if (!QtWorkarounds::checked)
            QSKIP("not checked on this Qt: the menus keep Qt's own behaviour");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Item {
                property Menu menu: Menu {
                    MenuItem { text: "One" }
                    MenuSeparator {}
                    Item {}
                }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *menu = root->property("menu").value<QObject *>();
        QVERIFY(menu);
        const auto entry = [menu](int index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item),
                                      Q_ARG(int, index));
            return item;
        };
        QVERIFY(QtWorkarounds::isMenuItem(entry(0)));
        QVERIFY(!QtWorkarounds::isMenuItem(entry(1)));
        QVERIFY(!QtWorkarounds::isMenuItem(entry(2)));
        QVERIFY(!QtWorkarounds::isMenuItem(nullptr));

        QQuickItem *popupItem = QtWorkarounds::popupItemOf(menu);
        QVERIFY(popupItem);
        QCOMPARE(menu->property("contentItem").value<QQuickItem *>()->parentItem(), popupItem);
        // A menu not opened from a bar title is left alone.
        QVERIFY(!QtWorkarounds::closeThroughMenuBarTitle(menu));
        QCOMPARE(QtWorkarounds::fileDialogNameField(root.get()), nullptr);
    }
};

QTEST_MAIN(TestQtWorkarounds)
#include "tst_qtworkarounds.moc"
