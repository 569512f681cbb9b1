#include "engine/OutputPlacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t nanoseconds(const timespec& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The error codes by which a file system says it lacks a way, not that the
// way failed.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Whether the file at Name is the one Mark tells of, as it was written.
// What a rename changes (the time of last change) is not looked at.
bool sameWrittenFile(const QByteArray& Name, const TOutputMark& Mark)
{
    struct stat st {};
    return ::lstat(Name.constData(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_dev) == Mark.Device &&
           uint64_t(st.st_ino) == Mark.Inode && int64_t(st.st_size) == Mark.Size &&
           nanoseconds(st.st_mtim) == Mark.ModifiedNs;
}

// Puts Written in the place of the file at Target while that file is the
// one Mark tells of. The two are exchanged in one step, and what came out
// is looked at: a file that took Target's name between the look before and
// the exchange is put back.
bool replaceIfStill(const String& Written, const String& Target, const TOutputMark& Mark)
{
    if (TOutputMark::Of(Target) != Mark)
        return false;
    const QByteArray written = Utf8FileName(Written), target = Utf8FileName(Target);
    if (::renameat2(AT_FDCWD, written.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
        // A file system that cannot exchange: the file was looked at just now.
        return unsupported(errno) && ::rename(written.constData(), target.constData()) == 0;
    }
    if (sameWrittenFile(written, Mark))
        return ::unlink(written.constData()) == 0 || errno == ENOENT;
    ::renameat2(AT_FDCWD, written.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
    return false;
}

}  // namespace

std::optional<TOutputMark> TOutputMark::Of(const String& FileName)
{
    struct stat st {};
    if (FileName.isEmpty() || ::lstat(Utf8FileName(FileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return TOutputMark{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), nanoseconds(st.st_ctim),
                       nanoseconds(st.st_mtim)};
}

bool MoveWithoutReplacing(const String& From, const String& To, int& Error, TNoReplaceWay First)
{
    const QByteArray from = Utf8FileName(From), to = Utf8FileName(To);
    Error = 0;
    if (First == TNoReplaceWay::Rename) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (!unsupported(errno)) {
            Error = errno;
            return false;
        }
    }
    if (First != TNoReplaceWay::Placeholder) {
        // A link is made only where no name stands; the first name then goes.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return true;
        }
        if (!unsupported(errno) && errno != EPERM) {
            Error = errno;
            return false;
        }
    }
    // A file system without either (some network and foreign ones): the
    // name is taken by a file made only where none stands, which the rename
    // then replaces; the rename follows at once.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Error = errno;
        return false;
    }
    struct stat made {};
    ::fstat(fd, &made);
    ::close(fd);
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    Error = errno;
    // Only the empty file made here goes.
    struct stat now {};
    if (::lstat(to.constData(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
        ::unlink(to.constData());
    return false;
}

String PlaceOutput(const String& Written, const String& Target, const TOutputPlacement& Placement,
                   const std::function<bool(const String&)>& Taken, int& Error)
{
    if (MoveWithoutReplacing(Written, Target, Error))
        return Target;
    if (Error != EEXIST || !Placement.NumberedName)
        return String();
    if (Placement.Replaceable && replaceIfStill(Written, Target, *Placement.Replaceable)) {
        Error = 0;
        return Target;
    }
    // A bound only a rule that gives the same name again would reach.
    for (int n = 1; n <= 1000000; ++n) {
        const String name = Placement.NumberedName(n);
        if (Taken && Taken(name))
            continue;
        if (MoveWithoutReplacing(Written, name, Error))
            return name;
        if (Error != EEXIST)
            return String();
    }
    return String();
}
