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

// The program's names: its outputs' extensions are those the output
// profiles give.
const QRegularExpression& leftName()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(part|prev)-[0-9a-f]{1,8}\\.(mpg|m1v|m2v)$"));
    return pattern;
}

int lock(int Fd, int Operation)
{
    int locked;
    while ((locked = ::flock(Fd, Operation)) != 0 && errno == EINTR) {
    }
    return locked;
}

}  // namespace

bool IsPartialOutputName(const String& FileName)
{
    return leftName().match(FileName).hasMatch();
}

TLeftOutputs RemoveUnfinishedOutputs(const String& Folder)
{
    TLeftOutputs left;
    const TFd dir{::open(Utf8FileName(Folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (dir.Fd < 0)
        return left;
    // Unsorted: a folder of thousands of inputs is read at every Convert,
    // on the main thread, for the few names that may be parts.
    const QStringList names = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const String& name : names) {
        const QRegularExpressionMatch match = leftName().match(name);
        if (!match.hasMatch())
            continue;
        const QByteArray local = Utf8FileName(name);
        struct stat opened {};
        const TFd file{::openat(dir.Fd, local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (file.Fd < 0 || ::fstat(file.Fd, &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        const TUnfinishedOutput::TPartMark mark = TUnfinishedOutput::PartMark(file.Fd);
        if (mark != TUnfinishedOutput::TPartMark::Own) {
            // Held by a running conversion (another window's), it is no one's
            // to judge; a file replaced is held by nobody.
            if (lock(file.Fd, LOCK_SH | LOCK_NB) != 0)
                continue;
            if (mark == TUnfinishedOutput::TPartMark::Unprovable)
                left.Unprovable << name;
            else if (TUnfinishedOutput::Unmarkable(file.Fd))
                left.Unmarked << name;
            else if (match.captured(1) == QLatin1String("prev"))
                left.Replaced << name;
            continue;
        }
        // An unfinished output nobody writes: its lock can be had. Removed
        // only while the name still holds the file looked at.
        struct stat now {};
        if (lock(file.Fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir.Fd, local.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == opened.st_dev && now.st_ino == opened.st_ino && ::unlinkat(dir.Fd, local.constData(), 0) == 0)
            left.Removed << name;
    }
    for (QStringList* list : {&left.Removed, &left.Unmarked, &left.Unprovable, &left.Replaced})
        list->sort();
    return left;
}
