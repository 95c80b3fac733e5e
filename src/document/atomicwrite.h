#pragma once

#include "filestamp.h"

#include <QString>

#include <functional>

class QIODevice;

// Replaces a file at once: the bytes go to a new file beside it, reach the disk,
// and only then take the file's name, so a failed or interrupted write leaves the
// old file whole. A symlink is kept and its target replaced; an existing file's
// permissions are kept.
struct AtomicWrite {
    QString error;   // why it failed, in words; empty on success
    FileStamp stamp; // the file as written, with the hash of its bytes

    bool ok() const { return error.isEmpty(); }
};

// fill writes the contents; it returns false when it had to stop.
AtomicWrite writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &fill);

// The cause of a failed file operation in words ("No space left on device").
QString fileErrorText(int error);
