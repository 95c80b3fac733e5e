#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The File menu's recent documents, newest first, kept in the app's state file
// (not with the preferences: nobody chooses them).
class RecentFiles : public QObject {
    Q_OBJECT

public:
    static constexpr int maximumCount = 10;

    // Reads the list from stateFile, an INI file.
    explicit RecentFiles(QString stateFile, QObject *parent = nullptr);

    // $XDG_DATA_HOME/Confabo/state.ini, beside the recovery folder.
    static QString defaultStateFile();

    QStringList files() const { return m_files; }
    // Moves path to the front, dropping the oldest beyond maximumCount.
    void note(const QString &path);
    void clear();
    // The file moved: its entry follows it, in its place.
    void rename(const QString &from, const QString &to);

signals:
    void changed();

private:
    void store(QStringList files);

    QString m_stateFile;
    QStringList m_files;
};
