#include "savelocation.h"
#include "qtworkarounds.h"

#include <QColor>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QQuickItem>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

Q_LOGGING_CATEGORY(lcConfaboDialogs, "confabo.dialogs", QtWarningMsg)

namespace {

const QString documentSuffix = QStringLiteral("confabo");

// A URL's local file or the text itself, with no cleaning: a doubled slash is a clue.
QString rawPath(const QString &pathOrUrl)
{
    if (pathOrUrl.startsWith(u"file:"))
        return QUrl(pathOrUrl).toLocalFile();
    return pathOrUrl;
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString SaveLocation::startFolder(const QString &documentPath)
{
    if (!documentPath.isEmpty())
        return QFileInfo(rawPath(documentPath)).absolutePath();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString SaveLocation::resolve(const QString &shownFolder, const QString &chosen,
                              const QString &suffix)
{
    const QString folder = withoutTrailingSlash(QDir::cleanPath(rawPath(shownFolder)));
    const QString path = rawPath(chosen).trimmed();
    if (path.isEmpty() || path.endsWith(u'/'))
        return {};

    // What the person typed: the part after the shown folder, or the bare name of a
    // file the dialog remembered from another folder.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QString typed;
    if (!folder.isEmpty() && path.startsWith(prefix))
        typed = path.mid(prefix.size());
    else if (!folder.isEmpty() && QDir::isAbsolutePath(path))
        typed = QFileInfo(path).fileName();
    else
        typed = path;

    typed = typed.trimmed();
    QString resolved;
    if (typed == u"~" || typed.startsWith(u"~/"))
        resolved = QDir::homePath() + typed.mid(1);
    else if (QDir::isAbsolutePath(typed))
        resolved = typed;
    else
        resolved = prefix + typed;
    resolved = QDir::cleanPath(resolved);

    const QFileInfo info(resolved);
    if (info.fileName().isEmpty() || info.isDir())
        return {};
    if (info.suffix().isEmpty())
        resolved += u'.' + suffix;
    return resolved;
}

QUrl SaveLocation::folderFor(const QString &documentPath)
{
    return QUrl::fromLocalFile(startFolder(documentPath));
}

QUrl SaveLocation::suggestionFor(const QString &documentPath, const QString &displayName)
{
    QString name =
        documentPath.isEmpty() ? displayName : QFileInfo(rawPath(documentPath)).fileName();
    if (QFileInfo(name).suffix().isEmpty())
        name += u'.' + documentSuffix;
    return QUrl::fromLocalFile(startFolder(documentPath) + u'/' + name);
}

QString SaveLocation::target(const QUrl &shownFolder, const QUrl &chosen)
{
    return resolve(shownFolder.toString(), chosen.toString());
}

QString SaveLocation::exportTarget(const QUrl &shownFolder, const QUrl &chosen,
                                   const QString &suffix)
{
    return resolve(shownFolder.toString(), chosen.toString(), suffix);
}

QUrl SaveLocation::exportSuggestion(const QString &documentPath, const QString &displayName,
                                    const QString &suffix)
{
    const QString name =
        documentPath.isEmpty() ? displayName : QFileInfo(rawPath(documentPath)).completeBaseName();
    return QUrl::fromLocalFile(startFolder(documentPath) + u'/' + name + u'.' + suffix);
}

bool SaveLocation::exists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool SaveLocation::focusNameField(QObject *window)
{
    QQuickItem *field = QtWorkarounds::fileDialogNameField(window);
    if (!field)
        return false;
    field->forceActiveFocus(Qt::PopupFocusReason);
    const QString name = field->property("text").toString();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 0),
                              Q_ARG(int, int(dot > 0 ? dot : name.size())));
    // Return in the name field saves, as the Save button does.
    if (QObject *dialog = QtWorkarounds::fileDialogAround(field)) {
        const QMetaObject *fieldType = field->metaObject();
        const QMetaObject *dialogType = dialog->metaObject();
        QObject::connect(field, fieldType->method(fieldType->indexOfSignal("accepted()")), dialog,
                         dialogType->method(dialogType->indexOfMethod("accept()")),
                         Qt::UniqueConnection);
    }
    // Keys typed before this went elsewhere; a driver of the app waits for this line.
    qCDebug(lcConfaboDialogs) << "save dialog: the name field has the keyboard";
    return true;
}

bool SaveLocation::isBuiltIn(QObject *dialog)
{
    // Qt's own implementation hangs its helper under the dialog object; a native
    // chooser's helper is another class. (An internal name, pinned by the tests.)
    if (!dialog)
        return false;
    const auto helpers = dialog->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
    return std::any_of(helpers.begin(), helpers.end(), [](const QObject *child) {
        return child->inherits("QQuickPlatformFileDialog");
    });
}

bool SaveLocation::applyPalette(QObject *window)
{
    auto *source = window ? window->property("palette").value<QObject *>() : nullptr;
    if (!source)
        return false;
    bool found = false;
    const bool dark = source->property("window").value<QColor>().lightnessF() < 0.5;
    const auto popups = window->findChildren<QObject *>();
    for (QObject *popup : popups) {
        if (!popup->inherits("QQuickFileDialogImpl"))
            continue;
        auto *palette = popup->property("palette").value<QObject *>();
        if (!palette)
            continue;
        found = true;
        // Every group: Qt draws the selected row with the disabled one at times.
        for (const char *group : {"active", "inactive", "disabled"}) {
            QObject *target = palette->property(group).value<QObject *>();
            QObject *from = source->property(group).value<QObject *>();
            if (!target || !from)
                continue;
            const QMetaObject *meta = from->metaObject();
            for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount();
                 ++i) {
                const QMetaProperty property = meta->property(i);
                if (property.metaType() == QMetaType::fromType<QColor>())
                    target->setProperty(property.name(), property.read(from));
            }
            // The selected row is drawn in this colour or in a pale tint of it: white
            // on a deep blue in the dark scheme, black on a light one in the light
            // scheme read at 4.5:1 or better either way (white on the accent did not).
            target->setProperty("highlight",
                                dark ? QColor(0x00, 0x50, 0xa8) : QColor(0xa8, 0xcd, 0xf5));
            target->setProperty("highlightedText", dark ? QColor(Qt::white) : QColor(Qt::black));
        }
    }
    // The path bar's own background is a plain white rectangle, whatever the palette.
    for (QObject *bar : popups) {
        if (!bar->inherits("QQuickFolderBreadcrumbBar"))
            continue;
        if (auto *background = bar->property("background").value<QObject *>()) {
            background->setProperty("color", source->property("base"));
            if (auto *border = background->property("border").value<QObject *>())
                border->setProperty("color", source->property("mid"));
        }
    }
    return found;
}
