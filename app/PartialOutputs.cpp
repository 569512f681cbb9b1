#include "app/PartialOutputs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed when it goes.
struct TFd {
    int Fd;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Whether the file Name in the open folder Dir is an unfinished output that
// nobody writes: it bears the mark, and its lock can be had. Held holds the
// lock taken then.
bool abandonedPart(int Dir, const QByteArray& Name, TFd& Held, struct stat& Opened, bool& Unmarkable)
{
    Unmarkable = false;
    Held.Fd = ::openat(Dir, Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Held.Fd < 0 || ::fstat(Held.Fd, &Opened) != 0 || !S_ISREG(Opened.st_mode))
        return false;
    if (!TUnfinishedOutput::Marked(Held.Fd)) {
        // Held by a running conversion (another window's), it is no one's to judge.
        Unmarkable = TUnfinishedOutput::Unmarkable(Held.Fd) && ::flock(Held.Fd, LOCK_SH | LOCK_NB) == 0;
        return false;
    }
    int locked;
    while ((locked = ::flock(Held.Fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return locked == 0;
}

}  // namespace

bool IsPartialOutputName(const String& FileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.part-[0-9a-f]{1,8}(\\.[A-Za-z0-9]+)?$"));
    return pattern.match(FileName).hasMatch();
}

QStringList RemoveUnfinishedOutputs(const String& Folder, QStringList* Unmarked)
{
    QStringList removed;
    const TFd dir{::open(Utf8FileName(Folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (dir.Fd < 0)
        return removed;
    // Unsorted: a folder of thousands of inputs is read at every Convert,
    // on the main thread, for the few names that may be parts.
    const QStringList names = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const String& name : names) {
        if (!IsPartialOutputName(name))
            continue;
        const QByteArray local = Utf8FileName(name);
        TFd part{-1};
        struct stat opened {};
        bool unmarkable = false;
        if (!abandonedPart(dir.Fd, local, part, opened, unmarkable)) {
            if (unmarkable && Unmarked)
                *Unmarked << name;
            continue;
        }
        // Removed only while the name still holds the file looked at.
        struct stat now {};
        if (::fstatat(dir.Fd, local.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev &&
            now.st_ino == opened.st_ino && ::unlinkat(dir.Fd, local.constData(), 0) == 0)
            removed << name;
    }
    removed.sort();
    if (Unmarked)
        Unmarked->sort();
    return removed;
}
