/*
 * Builds stamps from stat results and tells whether a file's content differs from a remembered
 * stamp, trying the cheap checks (existence, metadata, size) before hashing the whole file.
 */
#include "filestamp.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace {

FileStamp fromStat(const struct stat &info)
{
    // The hash stays empty here, since stat knows nothing of the content.
    FileStamp stamp;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return fromStat(info);
}

std::optional<FileStamp> FileStamp::ofDescriptor(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return std::nullopt;
    return fromStat(info);
}

QByteArray FileStamp::hashOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QByteArray FileStamp::hashOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A read that fails midway gives an empty hash, which compareWithDisk reports as Changed.
    return hash.addData(&file) ? hash.result() : QByteArray();
}

FileChange compareWithDisk(const QString &path, FileStamp &known)
{
    std::optional<FileStamp> now = FileStamp::of(path);
    if (!now)
        return FileChange::Missing;
    // A null stamp offers nothing to compare, so an existing file then counts as None.
    if (known.isNull() || now->looksUnchanged(known))
        return FileChange::None;
    // Touched, or rewritten with the same bytes (a sync tool, an editor's save
    // without changes): only the content counts.
    if (known.hash.isEmpty() || now->size != known.size ||
        FileStamp::hashOfFile(path) != known.hash)
        return FileChange::Changed;
    // Without carrying the hash over, the next touch would be reported as Changed.
    now->hash = known.hash;
    known = *now;
    return FileChange::None;
}
