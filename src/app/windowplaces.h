#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

// Where each conversation window was and how big, kept per file in the app's
// state file, so that a file opens in the window it was closed in.
class WindowPlaces {
public:
    static constexpr int maximumCount = 50;

    struct Place {
        QPoint framePosition;
        QSize size;
        // False for a window without a file of its own: it takes the size alone.
        bool hasPosition = false;
    };

    explicit WindowPlaces(QString stateFile);

    // The file's window as it was closed; for an untitled window, or a file
    // without one, the size of the window closed last.
    std::optional<Place> placeFor(const QString &path) const;
    // Notes a window as it closes; an empty path notes only its size.
    void remember(const QString &path, QPoint framePosition, QSize size);

private:
    QString m_stateFile;
};
