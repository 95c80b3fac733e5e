#include "menukeyboard.h"
#include "qtworkarounds.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include <algorithm>

namespace {

int entryCount(QObject *menu)
{
    return menu->property("count").toInt();
}

QQuickItem *entryAt(QObject *menu, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

QObject *subMenuOf(const QQuickItem *item)
{
    return item ? item->property("subMenu").value<QObject *>() : nullptr;
}

// Separators are not menu items; hidden and disabled entries cannot be chosen.
bool isSelectable(QObject *menu, int index)
{
    const QQuickItem *item = entryAt(menu, index);
    return QtWorkarounds::isMenuItem(item) && item->isEnabled() && item->isVisible();
}

void sendKey(QQuickItem *target, QEvent::Type type, int key)
{
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

void MenuKeyboard::attach(QObject *menu)
{
    if (!menu || menu->findChild<MenuKeyFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // Where Qt's insides are unknown the menu keeps Qt's own keys and width.
    QQuickItem *popupItem = QtWorkarounds::popupItemOf(menu);
    if (!popupItem)
        return;
    auto *filter = new MenuKeyFilter(menu, popupItem);
    // Entries come and go (recent files, bots): measured each time the menu opens.
    QObject::connect(menu, SIGNAL(aboutToShow()), filter, SLOT(fitMenu()));
    for (int i = 0; i < entryCount(menu); ++i)
        attach(subMenuOf(entryAt(menu, i)));
}

void MenuKeyboard::highlightFirst(QObject *menu)
{
    for (int i = 0; menu && i < entryCount(menu); ++i) {
        if (isSelectable(menu, i)) {
            menu->setProperty("currentIndex", i);
            return;
        }
    }
}

void MenuKeyboard::fitWidth(QObject *menu)
{
    if (!menu)
        return;
    qreal widest = 0;
    for (int i = 0; i < entryCount(menu); ++i) {
        if (const QQuickItem *item = entryAt(menu, i))
            widest = std::max(widest, item->implicitWidth());
    }
    const qreal padding =
        menu->property("leftPadding").toReal() + menu->property("rightPadding").toReal();
    menu->setProperty("width",
                      std::max(menu->property("implicitWidth").toReal(), widest + padding));
}

void MenuKeyFilter::fitMenu() const
{
    MenuKeyboard::fitWidth(m_menu);
}

QString MenuKeyboard::mnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

MenuKeyFilter::MenuKeyFilter(QObject *menu, QQuickItem *popupItem)
    : QObject(menu), m_menu(menu), m_popupItem(popupItem)
{
    popupItem->installEventFilter(this);
}

QQuickItem *MenuKeyFilter::entry(int index) const
{
    return entryAt(m_menu, index);
}

bool MenuKeyFilter::selectable(int index) const
{
    return isSelectable(m_menu, index);
}

void MenuKeyFilter::select(int index)
{
    m_menu->setProperty("currentIndex", index);
}

int MenuKeyFilter::nextSelectable(int from, int step) const
{
    const int count = entryCount(m_menu);
    for (int n = 1; n <= count; ++n) {
        const int index = ((from + n * step) % count + count) % count;
        if (selectable(index))
            return index;
    }
    return -1;
}

bool MenuKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_popupItem || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const int count = entryCount(m_menu);
    const int current = m_menu->property("currentIndex").toInt();
    int target = -1;
    switch (modifiers == Qt::NoModifier ? key->key() : Qt::Key_unknown) {
    case Qt::Key_Up:
        // From no entry, Up starts at the last one.
        target = nextSelectable(current < 0 ? count : current, -1);
        break;
    case Qt::Key_Down:
        target = nextSelectable(current < 0 ? -1 : current, 1);
        break;
    case Qt::Key_Home:
        target = nextSelectable(-1, 1);
        break;
    case Qt::Key_End:
        target = nextSelectable(count, -1);
        break;
    case Qt::Key_Escape:
        return closeThroughTitle();
    default:
        if ((modifiers & ~Qt::ShiftModifier) != Qt::NoModifier || key->text().size() != 1 ||
            !key->text()[0].isPrint())
            return false;
        return typeLetter(key->text().toLower());
    }
    if (target >= 0)
        select(target);
    return true;
}

// A menu of the bar closed by Escape behind the bar's back leaves the bar thinking
// it is still open while the pointer rests on its title: the next click on another
// title then did nothing. Closed as a click on its title closes it, the bar knows.
bool MenuKeyFilter::closeThroughTitle() const
{
    return QtWorkarounds::closeThroughMenuBarTitle(m_menu);
}

bool MenuKeyFilter::typeLetter(const QString &letter)
{
    QList<int> matches;
    for (int i = 0; i < entryCount(m_menu); ++i) {
        if (selectable(i) &&
            MenuKeyboard::mnemonic(entry(i)->property("text").toString()) == letter)
            matches << i;
    }
    if (matches.isEmpty())
        return false;
    if (matches.size() == 1) {
        run(matches.first());
        return true;
    }
    // Shared letters only move, to the next entry that has it.
    const int current = m_menu->property("currentIndex").toInt();
    const auto after = std::find_if(matches.cbegin(), matches.cend(),
                                    [current](int index) { return index > current; });
    select(after == matches.cend() ? matches.first() : *after);
    return true;
}

// As the keyboard runs an entry: Return on it, or the arrow that opens its submenu.
void MenuKeyFilter::run(int index)
{
    select(index);
    QQuickItem *item = entry(index);
    if (subMenuOf(item)) {
        const int open = m_popupItem->property("mirrored").toBool() ? Qt::Key_Left : Qt::Key_Right;
        sendKey(m_popupItem, QEvent::KeyPress, open);
        return;
    }
    sendKey(item, QEvent::KeyPress, Qt::Key_Return);
    sendKey(item, QEvent::KeyRelease, Qt::Key_Return);
}
