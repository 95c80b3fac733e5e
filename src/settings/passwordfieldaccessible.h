#pragma once

#include <QAccessibleObject>
#include <QPointer>

class QQuickItem;

// What assistive technology sees of a TextInput that hides its text (a password
// or key field): a password text whose text is the drawn mask, never the secret.
// Qt Quick's own interface hands out the real text.
class PasswordFieldAccessible : public QAccessibleObject,
                                public QAccessibleActionInterface,
                                public QAccessibleTextInterface {
public:
    explicit PasswordFieldAccessible(QQuickItem *input);

    // Answers for TextInputs in a hiding echo mode from now on, ahead of Qt Quick's
    // own factory; call it again whenever a view with such a field is made.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    // Masks have no words or lines: anything but a character is all of them.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QQuickItem *input() const;
    QString masked() const;
};
