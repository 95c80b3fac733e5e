#pragma once

#include <QtGlobal>

class QString;

class QObject;
class QQuickItem;

// Every place the app leans on Qt Quick's insides: the C++ class names behind
// MenuItem, MenuBarItem and Popup, what a menu bar title does when triggered, and
// the object names inside Qt's own file dialog. Each was checked on the Qt below;
// on any other Qt they answer "not there" and the callers keep Qt's own behaviour
// until someone checks them again and widens the range (tst_qtworkarounds first).
namespace QtWorkarounds {

// The Qt these were read against and tested on.
constexpr bool checked =
    QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

// The item of a Popup (a Menu) that receives the keys no entry takes: the parent
// of its content item. Pinned by tst_appwindows::menuKeysMoveAsOnTheDesktop.
QQuickItem *popupItemOf(QObject *popup);

// A Menu's entry that can be chosen: a MenuItem, not a separator or another item.
// Pinned by tst_appwindows::menuKeysMoveAsOnTheDesktop ("Up steps over a separator").
bool isMenuItem(const QObject *item);

// Closes `menu` as a click on its menu bar title does, so the bar knows it is
// closed. False, having done nothing, when the menu does not hang off a bar title.
// Pinned by tst_appwindows::escapeLetsGoOfTheMenuBar and clickAfterEscapeOpensTheNextMenu.
bool closeThroughMenuBarTitle(QObject *menu);

// The visible name field of Qt's own file dialog in `window`; null when a native
// dialog showed instead. Pinned by tst_endtoend::fallbackSaveDialogSavesWhereItShows.
QQuickItem *fileDialogNameField(QObject *window);

// The popup of Qt's own file dialog that holds `field` (it has accept()); null if
// none. Pinned by tst_endtoend::fallbackSaveDialogSavesWhereItShows (Return saves).
QObject *fileDialogAround(const QQuickItem *field);

// The built-in file dialog titled `title` in `window` (the visible one if there are
// several); null when a native one showed. Its header (the column holding the path bar) and its
// file list. Pinned by tst_appwindows::openDialogTakesATypedPath.
QObject *fileDialogTitled(QObject *window, const QString &title);
QQuickItem *fileDialogHeader(QObject *dialog);
QQuickItem *fileDialogList(QObject *dialog);

} // namespace QtWorkarounds
