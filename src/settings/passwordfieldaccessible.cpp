/*
 * Gives assistive tools an interface for text inputs that hide their text, with mask characters in
 * place of the content. The factory registered by install() makes it for inputs that are hiding
 * text and declines the rest, leaving those to other factories. Declined inputs are watched, and
 * when one starts hiding its text its old interface is dropped so that the next query reaches the
 * factory again. The interface reads the item's properties on each call, and whatever returns the
 * content goes through masked().
 */
#include "passwordfieldaccessible.h"

#include "settingsqtworkarounds.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// TextInput.echoMode values.
constexpr int normalEcho = 0;
// In this mode the field draws nothing, so masked() withholds even the length.
constexpr int noEcho = 1;

// Every mode but normal counts as hiding, including the one that shows text while it is edited.
bool hidesText(const QObject *input)
{
    return input->property("echoMode").toInt() != normalEcho;
}

// QML sets echoMode after Qt Quick has made the field's interface, so a field
// that starts hiding its text drops the interface it has, and the next query
// makes ours.
class EchoModeWatcher : public QObject {
    Q_OBJECT
public:
    static EchoModeWatcher *instance()
    {
        // Never deleted, so it outlives the inputs; Qt drops each connection when its input is
        // destroyed.
        static auto *watcher = new EchoModeWatcher;
        return watcher;
    }

    void watch(QObject *input)
    {
        const QMetaObject *type = input->metaObject();
        // The signal is found by name at run time, so the input's C++ class need not be known
        // here. This connect() overload then needs the slot as a QMetaMethod too.
        const QMetaMethod changed =
            type->property(type->indexOfProperty("echoMode")).notifySignal();
        const QMetaMethod slot =
            metaObject()->method(metaObject()->indexOfSlot("echoModeChanged()"));
        // The factory may meet the same input more than once; a repeated connection is refused, so
        // the slot runs once per change.
        QObject::connect(input, changed, this, slot, Qt::UniqueConnection);
    }

public slots:
    void echoModeChanged()
    {
        QObject *input = sender();
        if (!input || !hidesText(input))
            return;
        // The query may itself go through the factory and return our interface, which the cast
        // below leaves in place.
        QAccessibleInterface *current = QAccessible::queryAccessibleInterface(input);
        if (current && !dynamic_cast<PasswordFieldAccessible *>(current))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
};

QAccessibleInterface *passwordFieldFactory(const QString & /*className*/, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Compares class names along the inheritance chain, so types derived from the text input match
    // as well.
    if (!item || !item->inherits("QQuickTextInput"))
        return nullptr;
    if (!hidesText(item)) {
        EchoModeWatcher::instance()->watch(item);
        // Null passes the object on to the next factory.
        return nullptr;
    }
    return new PasswordFieldAccessible(item);
}

QRect globalRect(const QQuickItem *item, const QRectF &local)
{
    const QRectF scene = item->mapRectToScene(local);
    const QQuickWindow *window = item->window();
    const QPoint origin = window ? window->mapToGlobal(QPoint(0, 0)) : QPoint();
    // Rounds outwards to whole pixels before moving to screen coordinates: 10.4 to 15.6 becomes 10
    // to 16. Without a window the scene position is returned as it is.
    return scene.toAlignedRect().translated(origin);
}

} // namespace

PasswordFieldAccessible::PasswordFieldAccessible(QQuickItem *input) : QAccessibleObject(input) {}

void PasswordFieldAccessible::install()
{
    // Factories are asked last-installed first, and Qt Quick installs its own once
    // it is in use: moving ours to the end again keeps it ahead.
    QAccessible::removeFactory(passwordFieldFactory);
    QAccessible::installFactory(passwordFieldFactory);
}

QQuickItem *PasswordFieldAccessible::input() const
{
    return qobject_cast<QQuickItem *>(object());
}

QString PasswordFieldAccessible::masked() const
{
    // The item is null once the field has been destroyed, so this and the other methods check it
    // before use.
    const QQuickItem *item = input();
    if (!item || item->property("echoMode").toInt() == noEcho)
        return {};
    // With the text "abc" and the mask "*" the result is "***"; an unset mask character falls back
    // to U+25CF.
    const QString mask = item->property("passwordCharacter").toString();
    const QChar maskChar = mask.isEmpty() ? QChar(0x25CF) : mask.front();
    // One mask per UTF-16 unit, as TextInput draws it; the text itself never leaves here.
    return QString(item->property("text").toString().size(), maskChar);
}

void *PasswordFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a void pointer and casts it back to the interface asked for. Each base may
    // sit at its own address, so the cast must name exactly that type.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return QAccessibleObject::interface_cast(type);
}

QWindow *PasswordFieldAccessible::window() const
{
    const QQuickItem *item = input();
    return item ? item->window() : nullptr;
}

QAccessibleInterface *PasswordFieldAccessible::parent() const
{
    const QQuickItem *item = input();
    if (!item)
        return nullptr;
    // The walk ends below the window's content item; if no ancestor lists the field, the window
    // itself is the parent.
    const QQuickItem *content = item->window() ? item->window()->contentItem() : nullptr;
    // The nearest ancestor that counts the field among its children, as Qt Quick
    // skips items that have nothing to say to a screen reader.
    for (QQuickItem *up = item->parentItem(); up && up != content; up = up->parentItem()) {
        QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(up);
        if (candidate && candidate->indexOfChild(this) >= 0)
            return candidate;
    }
    return item->window() ? QAccessible::queryAccessibleInterface(item->window()) : nullptr;
}

// The field is a leaf: child(), childCount() and indexOfChild() have to agree on that.
QAccessibleInterface *PasswordFieldAccessible::child(int /*index*/) const
{
    return nullptr;
}

int PasswordFieldAccessible::childCount() const
{
    return 0;
}

int PasswordFieldAccessible::indexOfChild(const QAccessibleInterface * /*child*/) const
{
    return -1;
}

QString PasswordFieldAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
    case QAccessible::Description: {
        // Name and description come from the QML Accessible attached object and are empty when the
        // field has none.
        const QObject *attached = QtWorkarounds::accessibleAttachedOf(object());
        if (!attached)
            return {};
        return attached->property(type == QAccessible::Name ? "name" : "description").toString();
    }
    case QAccessible::Value:
        return masked();
    default:
        return {};
    }
}

QRect PasswordFieldAccessible::rect() const
{
    const QQuickItem *item = input();
    return item ? globalRect(item, QRectF(0, 0, item->width(), item->height())) : QRect();
}

QAccessible::Role PasswordFieldAccessible::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State PasswordFieldAccessible::state() const
{
    QAccessible::State state;
    const QQuickItem *item = input();
    if (!item) {
        // Tells the client that the field behind this interface is gone.
        state.invalid = true;
        return state;
    }
    state.passwordEdit = true;
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.editable = !item->property("readOnly").toBool();
    state.disabled = !item->isEnabled();
    // An item without a window counts as invisible too.
    state.invisible = !item->isVisible() || !item->window() || !item->window()->isVisible();
    return state;
}

QStringList PasswordFieldAccessible::actionNames() const
{
    return {setFocusAction()};
}

void PasswordFieldAccessible::doAction(const QString &actionName)
{
    if (actionName == setFocusAction() && input())
        input()->forceActiveFocus(Qt::OtherFocusReason);
}

QStringList PasswordFieldAccessible::keyBindingsForAction(const QString & /*actionName*/) const
{
    return {};
}

void PasswordFieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    // There is at most one selection, with index 0; any other index leaves both offsets at 0. A
    // count of 0 also covers a destroyed field, so object() is not null below.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = object()->property("selectionStart").toInt();
    *endOffset = object()->property("selectionEnd").toInt();
}

int PasswordFieldAccessible::selectionCount() const
{
    const QObject *item = object();
    if (!item)
        return 0;
    // Equal ends mean no selection: a bare cursor at 3 has both at 3.
    return item->property("selectionStart").toInt() != item->property("selectionEnd").toInt() ? 1
                                                                                              : 0;
}

void PasswordFieldAccessible::addSelection(int startOffset, int endOffset)
{
    // The field holds a single selection, so adding one replaces what was selected.
    setSelection(0, startOffset, endOffset);
}

void PasswordFieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0 && object())
        QMetaObject::invokeMethod(object(), "deselect");
}

void PasswordFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0 && object())
        QMetaObject::invokeMethod(object(), "select", Q_ARG(int, startOffset),
                                  Q_ARG(int, endOffset));
}

int PasswordFieldAccessible::cursorPosition() const
{
    return object() ? object()->property("cursorPosition").toInt() : 0;
}

void PasswordFieldAccessible::setCursorPosition(int position)
{
    if (object())
        object()->setProperty("cursorPosition", position);
}

QString PasswordFieldAccessible::text(int startOffset, int endOffset) const
{
    const QString mask = masked();
    // A start equal to the length is allowed and gives empty text. With five masks, 2 to 4 gives
    // two characters, and 3 to 9 is cut to the two that remain.
    if (startOffset < 0 || endOffset < startOffset || startOffset > mask.size())
        return {};
    return mask.mid(startOffset, endOffset - startOffset);
}

QString PasswordFieldAccessible::textAtOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    QString mask = masked();
    // Unlike the range version above, an offset equal to the length is refused: three masks allow
    // 0 to 2.
    if (offset < 0 || offset >= mask.size()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // Only single characters are told apart. For words, sentences and lines the whole mask is one
    // unit, so the positions of spaces in the real text do not show.
    if (boundaryType == QAccessible::CharBoundary) {
        *startOffset = offset;
        *endOffset = offset + 1;
        return mask.mid(offset, 1);
    }
    *startOffset = 0;
    *endOffset = static_cast<int>(mask.size());
    return mask;
}

int PasswordFieldAccessible::characterCount() const
{
    // Counts UTF-16 units, so a character outside the basic plane counts as two; it is 0 when the
    // echo mode shows nothing.
    return static_cast<int>(masked().size());
}

QRect PasswordFieldAccessible::characterRect(int offset) const
{
    QQuickItem *item = input();
    QRectF local;
    // Called by name like the selection methods; if the call fails, the rectangle is empty.
    if (!item || !QMetaObject::invokeMethod(item, "positionToRectangle",
                                            Q_RETURN_ARG(QRectF, local), Q_ARG(int, offset)))
        return {};
    return globalRect(item, local);
}

int PasswordFieldAccessible::offsetAtPoint(const QPoint & /*point*/) const
{
    // TextInput's positionAt() is reachable from QML only.
    return -1;
}

void PasswordFieldAccessible::scrollToSubstring(int /*startIndex*/, int /*endIndex*/) {}

QString PasswordFieldAccessible::attributes(int /*offset*/, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // No attributes, reported as one run over the whole text, so a client stepping through runs
    // reaches the end at once.
    return {};
}

#include "passwordfieldaccessible.moc"
