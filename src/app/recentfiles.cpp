/*
 * Keeps the list in memory and mirrors it to an INI file. Edits work on a copy that goes through
 * one function, which trims, compares, saves and signals; clearing bypasses it and always signals.
 */
#include "recentfiles.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
constexpr char recentFilesKey[] = "recentFiles";
}

RecentFiles::RecentFiles(QString stateFile, QObject *parent)
    : QObject(parent), m_stateFile(std::move(stateFile))
{
    m_files = QSettings(m_stateFile, QSettings::IniFormat)
                  .value(QLatin1StringView(recentFilesKey))
                  .toStringList();
}

QString RecentFiles::defaultStateFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/state.ini");
}

void RecentFiles::note(const QString &path)
{
    QStringList files = m_files;
    files.removeAll(path);
    files.prepend(path);
    store(files);
}

void RecentFiles::rename(const QString &from, const QString &to)
{
    QStringList files = m_files;
    // Done before the lookup, since removing an entry shifts the positions after it. With [B, A],
    // renaming A to B leaves [A], then [B], with no duplicate.
    files.removeAll(to);
    const qsizetype at = files.indexOf(from);
    if (at < 0)
        files.prepend(to);
    else
        files[at] = to;
    store(files);
}

void RecentFiles::store(QStringList files)
{
    while (files.size() > maximumCount)
        files.removeLast();
    // Noting the file already in front changes nothing, so neither the disk nor the listeners are
    // bothered.
    if (files == m_files)
        return;
    m_files = files;
    QSettings(m_stateFile, QSettings::IniFormat)
        .setValue(QLatin1StringView(recentFilesKey), m_files);
    emit changed();
}

void RecentFiles::clear()
{
    m_files.clear();
    QSettings(m_stateFile, QSettings::IniFormat).remove(QLatin1StringView(recentFilesKey));
    emit changed();
}
