/*
 * Stores window geometry in an INI file as a list of entries per path, newest first, plus one size
 * shared by all windows. Each call opens its own QSettings on that file, so nothing is cached in
 * the object. A lookup falls back from the path's entry to the shared size, then to no answer.
 */
#include "windowplaces.h"

#include <QSettings>

namespace {

constexpr char arrayKey[] = "windows";
constexpr char lastSizeKey[] = "lastWindowSize";

struct Entry {
    QString path;
    QPoint position;
    QSize size;
};

QList<Entry> readEntries(QSettings &settings)
{
    QList<Entry> entries;
    const int count = settings.beginReadArray(QLatin1StringView(arrayKey));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        entries.append({settings.value(QStringLiteral("path")).toString(),
                        settings.value(QStringLiteral("position")).toPoint(),
                        settings.value(QStringLiteral("size")).toSize()});
    }
    settings.endArray();
    return entries;
}

} // namespace

WindowPlaces::WindowPlaces(QString stateFile) : m_stateFile(std::move(stateFile)) {}

std::optional<WindowPlaces::Place> WindowPlaces::placeFor(const QString &path) const
{
    QSettings settings(m_stateFile, QSettings::IniFormat);
    if (!path.isEmpty()) {
        for (const Entry &entry : readEntries(settings)) {
            // Paths are compared as plain strings, so two spellings of one file count as different
            // files.
            if (entry.path == path && entry.size.isValid())
                return Place{entry.position, entry.size, true};
        }
    }
    const QSize last = settings.value(QLatin1StringView(lastSizeKey)).toSize();
    // A missing key reads as an invalid size, which is how a first run ends here.
    if (!last.isValid() || last.isEmpty())
        return std::nullopt;
    return Place{{}, last, false};
}

void WindowPlaces::remember(const QString &path, QPoint framePosition, QSize size)
{
    // Checked before anything is written, so an unusable size cannot replace a good one.
    if (!size.isValid() || size.isEmpty())
        return;
    QSettings settings(m_stateFile, QSettings::IniFormat);
    settings.setValue(QLatin1StringView(lastSizeKey), size);
    if (path.isEmpty())
        return;
    QList<Entry> entries = readEntries(settings);
    // Removing before prepending keeps one entry per path and moves it to the front: with A, B, C
    // stored, remembering C gives C, A, B.
    entries.removeIf([&](const Entry &entry) { return entry.path == path; });
    entries.prepend({path, framePosition, size});
    // The oldest go: a window not opened for long has no place worth keeping.
    entries.resize(std::min<qsizetype>(entries.size(), maximumCount));
    // Writing a shorter list over a longer one would leave the surplus entries' keys in the file.
    settings.remove(QLatin1StringView(arrayKey));
    settings.beginWriteArray(QLatin1StringView(arrayKey), int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("path"), entries[i].path);
        settings.setValue(QStringLiteral("position"), entries[i].position);
        settings.setValue(QStringLiteral("size"), entries[i].size);
    }
    settings.endArray();
}
