#include "typedlocation.h"
#include "qtworkarounds.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>

QString TypedLocation::absolute(const QString &shownFolder, const QString &typed)
{
    QString path = typed.trimmed();
    if (path.startsWith(u"file:")) {
        const QUrl url(path);
        // A pasted file://localhost/… is as local as file:///…; another host is not.
        if (!url.host().isEmpty() && url.host() != u"localhost")
            return {};
        path = url.path();
    }
    if (path.isEmpty())
        return {};
    if (path == u"~" || path.startsWith(u"~/"))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path))
        path = shownFolder + u'/' + path;
    return QDir::cleanPath(path);
}

QString TypedLocation::pathOf(const QUrl &shownFolder, const QString &typed)
{
    return absolute(shownFolder.toLocalFile(), typed);
}

TypedLocation::Kind TypedLocation::kindOf(const QString &path)
{
    if (path.isEmpty())
        return Nothing;
    const QFileInfo info(path);
    if (info.isDir())
        return Folder;
    return info.exists() ? File : Missing;
}

QQuickItem *TypedLocation::addToBuiltIn(QObject *window, const QString &title, QQuickItem *field)
{
    QObject *dialog = QtWorkarounds::fileDialogTitled(window, title);
    QQuickItem *header = QtWorkarounds::fileDialogHeader(dialog);
    QQuickItem *list = QtWorkarounds::fileDialogList(dialog);
    if (!field || !header || !list)
        return nullptr;
    // The header lays out its children top to bottom: the last one is under the path
    // bar. The field stays owned by the dialog that declared it.
    if (field->parentItem() != header)
        field->setParentItem(header);
    return list;
}
