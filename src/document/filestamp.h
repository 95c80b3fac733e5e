#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a document last knew of its file: which file it is (device and inode, so
// hard links and symlinks count as one file), and its size, time and content hash
// as last read or written. A save compares the file with it before writing.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    QByteArray hash; // of the bytes read or written; empty when not known

    bool isNull() const { return size < 0; }
    bool sameFile(const FileStamp &other) const
    {
        return !isNull() && device == other.device && inode == other.inode;
    }
    // Same file, size and time: nobody wrote it since (the hash is not compared).
    bool looksUnchanged(const FileStamp &other) const
    {
        return sameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
    }

    // The file at path, symlinks followed; nothing when there is none. No hash.
    static std::optional<FileStamp> of(const QString &path);
    // The same for an open file descriptor.
    static std::optional<FileStamp> ofDescriptor(int fd);
    // The hash of bytes, as stamps keep it.
    static QByteArray hashOf(QByteArrayView bytes);
    // The hash of the file's current contents; empty when it cannot be read.
    static QByteArray hashOfFile(const QString &path);
};

// Why the file on disk is not what the document last read or wrote, if it is not.
enum class FileChange { None, Changed, Missing };
// Compares the file at path with what was last known of it; reads the file to
// compare hashes only when its size or time moved. When only those moved, known
// takes the file's new inode, size and time.
FileChange compareWithDisk(const QString &path, FileStamp &known);
