#include "atomicwrite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes straight to a descriptor, hashing what it writes and keeping errno, which
// QFile's error text loses on the way ("Unknown error" for a full disk).
class DescriptorSink : public QIODevice {
public:
    explicit DescriptorSink(int fd) : m_fd(fd), m_hash(QCryptographicHash::Sha1)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    int lastError() const { return m_error; }
    QByteArray hash() const { return m_hash.result(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : ENOSPC;
                return -1;
            }
            done += n;
        }
        m_hash.addData(QByteArrayView(data, size));
        return size;
    }

private:
    int m_fd;
    int m_error = 0;
    QCryptographicHash m_hash;
};

mode_t defaultMode()
{
    // The process's umask, read without changing it (umask() would race other threads).
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(022);
    }();
    return 0666 & ~mask;
}

QString failure(int error)
{
    return fileErrorText(error ? error : EIO);
}

} // namespace

QString fileErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QCoreApplication::translate("AtomicWrite", "No space left on device");
    case EDQUOT:
        return QCoreApplication::translate("AtomicWrite", "The disk quota is used up");
    case EROFS:
        return QCoreApplication::translate("AtomicWrite", "The disk is read-only");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("AtomicWrite", "The folder is read-only");
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("AtomicWrite", "The folder no longer exists");
    case EIO:
        return QCoreApplication::translate("AtomicWrite",
                                           "The disk reported an input/output error");
    default: {
        char buffer[256];
        return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
    }
    }
}

AtomicWrite writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &fill)
{
    // Through a symlink to its target, so the link stays a link.
    const QFileInfo link(path);
    const QString target = link.isSymLink() && !link.canonicalFilePath().isEmpty()
                               ? link.canonicalFilePath()
                               : link.absoluteFilePath();
    const QFileInfo info(target);
    struct stat existing {};
    const QByteArray targetName = QFile::encodeName(target);
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : defaultMode();

    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        tempName =
            QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                              QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(),
                                                            8, 16, QLatin1Char('0')));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return {failure(errno), {}};
    }
    if (fd < 0)
        return {failure(EEXIST), {}};

    int error = 0;
    DescriptorSink sink(fd);
    if (!fill(sink))
        error = sink.lastError() ? sink.lastError() : EIO;
    else if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        error = errno;
    const std::optional<FileStamp> stamp = FileStamp::ofDescriptor(fd);
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(tempName.constData(), targetName.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(tempName.constData());
        return {failure(error), {}};
    }
    // The new name must reach the disk too, or a crash could bring back the old file.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    AtomicWrite result;
    if (stamp)
        result.stamp = *stamp;
    result.stamp.hash = sink.hash();
    return result;
}
