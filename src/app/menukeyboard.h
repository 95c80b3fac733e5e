#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQuickItem;

// The keys of a desktop menu that Qt Quick's Menu lacks: Up and Down wrap around,
// Home and End reach the ends, and an entry's underlined letter typed alone runs
// it, or moves between the entries when several share the letter.
class MenuKeyboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Gives a Menu and its submenus these keys; a second call changes nothing.
    Q_INVOKABLE static void attach(QObject *menu);
    // Highlights the first entry that can be chosen (a disabled one cannot).
    Q_INVOKABLE static void highlightFirst(QObject *menu);
    // Makes the menu as wide as its widest entry, text and shown key: the style's
    // menu keeps a fixed width and elides what does not fit (longer translations).
    static void fitWidth(QObject *menu);

    // The letter that a single "&" marks in an entry's text, in lower case; empty
    // when there is none ("&&" is a drawn "&").
    static QString mnemonic(const QString &text);
};

// Watches one menu's popup for the keys above.
class MenuKeyFilter : public QObject {
    Q_OBJECT

public:
    MenuKeyFilter(QObject *menu, QQuickItem *popupItem);

public slots:
    void fitMenu() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickItem *entry(int index) const;
    bool selectable(int index) const;
    void select(int index);
    // The next selectable entry from `from`, `step` apart, wrapping; -1 for none.
    int nextSelectable(int from, int step) const;
    bool typeLetter(const QString &letter);
    bool closeThroughTitle() const;
    void run(int index);

    QObject *m_menu;
    QQuickItem *m_popupItem;
};
