/*
 * Sorts an argument into plain path or URL, then lets a URL through only if it is a file URL on
 * this host with an absolute path. Accepted paths come back absolute and cleaned.
 */
#include "localfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

using namespace Qt::StringLiterals;

LocalFile refused(const QString &argument)
{
    return {{},
            QCoreApplication::translate("LocalFile",
                                        "“%1” is not a local file: Confabo opens only files "
                                        "on this computer.")
                .arg(argument)};
}

} // namespace

LocalFile localFileOf(const QString &argument)
{
    // "scheme://…" or "file:…"; anything else is a path, even with a colon in it.
    static const QRegularExpression urlLike(u"^[A-Za-z][A-Za-z0-9+.-]*://"_s);
    const bool fileScheme = argument.startsWith("file:"_L1, Qt::CaseInsensitive);
    // "notes:draft.txt" has no "://" and stays a path, made absolute against the working folder.
    if (!fileScheme && !urlLike.match(argument).hasMatch())
        return {QDir::cleanPath(QDir::current().absoluteFilePath(argument)), {}};
    const QUrl url(argument);
    if (!url.isValid() || url.scheme().compare("file"_L1, Qt::CaseInsensitive) != 0)
        return refused(argument);
    const QString host = url.host();
    if (!host.isEmpty() && host.compare("localhost"_L1, Qt::CaseInsensitive) != 0)
        return refused(argument);
    // Decoding turns "%20" back into a space. "file:notes.txt" gets this far with the relative
    // path "notes.txt" and is refused.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/'))
        return refused(argument);
    return {QDir::cleanPath(path), {}};
}
