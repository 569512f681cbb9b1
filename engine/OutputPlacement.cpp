#include "engine/OutputPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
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

std::optional<TOutputMark> markAt(int Dir, const QByteArray& Name)
{
    struct stat st {};
    if (Name.isEmpty() || ::fstatat(Dir, Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return TOutputMark{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), nanoseconds(st.st_ctim),
                       nanoseconds(st.st_mtim)};
}

// Whether the file at Name is the one Mark tells of, as it was written.
// What a rename changes (the time of last change) is not looked at.
bool sameWrittenFile(int Dir, const QByteArray& Name, const TOutputMark& Mark)
{
    const std::optional<TOutputMark> now = markAt(Dir, Name);
    return now && now->Device == Mark.Device && now->Inode == Mark.Inode && now->Size == Mark.Size &&
           now->ModifiedNs == Mark.ModifiedNs;
}

// Writes the open file's bytes to the disk, so that whatever name it takes
// next holds the whole file after a power cut as well.
void syncFile(int Fd)
{
    while (::fsync(Fd) != 0 && errno == EINTR) {
    }
}

void syncFile(int Dir, const QByteArray& Name)
{
    const int fd = ::openat(Dir, Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        syncFile(fd);
        ::close(fd);
    }
}

// Writes the open folder Dir's names to the disk: the name a file took in
// it by a rename outlives a power cut.
void syncFolder(int Dir)
{
    const int fd = Dir < 0 ? -1 : ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncFile(fd);
        ::close(fd);
    }
}

// A file in one folder and a name in another (or the same), each named
// relative to an open folder (AT_FDCWD for names of the working folder's).
struct TAt {
    int Dir;
    QByteArray Name;
};

enum class TReplaced { Yes, No, Swapped };

// Puts Written in the place of the file at Target while that file is the
// one Mark tells of. The two are exchanged in one step, and what came out
// is looked at: a file that took Target's name between the look before and
// the exchange is put back. Swapped when it could not be put back: the
// output is at Target then, and the other file at Written's name.
TReplaced replaceIfStill(const TAt& Written, const TAt& Target, const TOutputMark& Mark)
{
    if (markAt(Target.Dir, Target.Name) != Mark)
        return TReplaced::No;
    if (::renameat2(Written.Dir, Written.Name.constData(), Target.Dir, Target.Name.constData(), RENAME_EXCHANGE) != 0) {
        // A file system that cannot exchange: the file was looked at just now.
        return unsupported(errno) &&
                       ::renameat(Written.Dir, Written.Name.constData(), Target.Dir, Target.Name.constData()) == 0
                   ? TReplaced::Yes
                   : TReplaced::No;
    }
    if (sameWrittenFile(Written.Dir, Written.Name, Mark)) {
        ::unlinkat(Written.Dir, Written.Name.constData(), 0);
        return TReplaced::Yes;
    }
    if (::renameat2(Written.Dir, Written.Name.constData(), Target.Dir, Target.Name.constData(), RENAME_EXCHANGE) != 0)
        return TReplaced::Swapped;
    return TReplaced::No;
}

// Copies the file From to a new file To made only where no name stands,
// for a move between two file systems; From goes once the copy is whole.
bool copyWithoutReplacing(const TAt& From, const TAt& To, int& Error)
{
    const int in = ::openat(From.Dir, From.Name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        Error = errno;
        return false;
    }
    struct stat st {};
    ::fstat(in, &st);
    const int out = ::openat(To.Dir, To.Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             st.st_mode & 0777);
    if (out < 0) {
        Error = errno;
        ::close(in);
        return false;
    }
    bool copied = true;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        // No copy in the kernel between these file systems: by reads and writes.
        char buffer[1 << 16];
        ssize_t got = 0;
        while (copied && ((got = ::read(in, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
            for (ssize_t done = 0; got > 0 && done < got;) {
                const ssize_t put = ::write(out, buffer + done, size_t(got - done));
                if (put < 0 && errno != EINTR) {
                    copied = false;
                    break;
                }
                done += put > 0 ? put : 0;
            }
        copied = copied && got == 0;
        break;
    }
    if (copied && ::fsync(out) != 0)
        copied = false;
    if (!copied)
        Error = errno != 0 ? errno : EIO;
    ::close(out);
    ::close(in);
    if (!copied) {
        ::unlinkat(To.Dir, To.Name.constData(), 0);
        return false;
    }
    ::unlinkat(From.Dir, From.Name.constData(), 0);
    return true;
}

bool moveWithoutReplacing(const TAt& From, const TAt& To, int& Error, TNoReplaceWay First)
{
    const char* from = From.Name.constData();
    const char* to = To.Name.constData();
    Error = 0;
    if (First == TNoReplaceWay::Rename) {
        if (::renameat2(From.Dir, from, To.Dir, to, RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EXDEV)
            return copyWithoutReplacing(From, To, Error);
        if (!unsupported(errno)) {
            Error = errno;
            return false;
        }
    }
    if (First != TNoReplaceWay::Placeholder) {
        // A link is made only where no name stands; the first name then goes.
        if (::linkat(From.Dir, from, To.Dir, to, 0) == 0) {
            ::unlinkat(From.Dir, from, 0);
            return true;
        }
        if (errno == EXDEV)
            return copyWithoutReplacing(From, To, Error);
        if (!unsupported(errno) && errno != EPERM) {
            Error = errno;
            return false;
        }
    }
    // A file system without either (some network and foreign ones): the
    // name is taken by a file made only where none stands, which the rename
    // then replaces; the rename follows at once.
    const int fd = ::openat(To.Dir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Error = errno;
        return false;
    }
    struct stat made {};
    ::fstat(fd, &made);
    ::close(fd);
    if (::renameat(From.Dir, from, To.Dir, to) == 0)
        return true;
    Error = errno;
    // Only the empty file made here goes.
    struct stat now {};
    if (::fstatat(To.Dir, to, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino)
        ::unlinkat(To.Dir, to, 0);
    if (Error == EXDEV)
        return copyWithoutReplacing(From, To, Error);
    return false;
}

// PlaceOutput's rule with the names relative to open folders: Target in
// the written file's folder, the numbered names in NamesDir.
String placeAt(const TAt& Written, const TAt& Target, int NamesDir, const std::function<QByteArray(const String&)>& InNames,
               const TOutputPlacement& Placement, const std::function<bool(const String&)>& Taken, int& Error,
               bool& Swapped)
{
    Swapped = false;
    if (moveWithoutReplacing(Written, Target, Error, TNoReplaceWay::Rename))
        return String::fromUtf8(Target.Name);
    if (Error != EEXIST || !Placement.NumberedName)
        return String();
    if (Placement.Replaceable) {
        const TReplaced replaced = replaceIfStill(Written, Target, *Placement.Replaceable);
        if (replaced == TReplaced::Yes) {
            Error = 0;
            return String::fromUtf8(Target.Name);
        }
        if (replaced == TReplaced::Swapped) {
            // The output stands at the name, the file that took it meanwhile
            // at the output's: neither is moved again, and the caller says so.
            Swapped = true;
            Error = EEXIST;
            return String();
        }
    }
    // A bound only a rule that gives the same name again would reach.
    for (int n = 1; n <= 1000000; ++n) {
        const String name = Placement.NumberedName(n);
        if (Taken && Taken(name))
            continue;
        if (moveWithoutReplacing(Written, TAt{NamesDir, InNames(name)}, Error, TNoReplaceWay::Rename))
            return name;
        if (Error != EEXIST)
            return String();
    }
    return String();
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
    return moveWithoutReplacing(TAt{AT_FDCWD, Utf8FileName(From)}, TAt{AT_FDCWD, Utf8FileName(To)}, Error, First);
}

String PlaceOutput(const String& Written, const String& Target, const TOutputPlacement& Placement,
                   const std::function<bool(const String&)>& Taken, int& Error)
{
    bool swapped = false;
    syncFile(AT_FDCWD, Utf8FileName(Written));
    const String placed = placeAt(TAt{AT_FDCWD, Utf8FileName(Written)}, TAt{AT_FDCWD, Utf8FileName(Target)}, AT_FDCWD,
                                  [](const String& name) { return Utf8FileName(name); }, Placement, Taken, Error,
                                  swapped);
    if (!placed.isEmpty()) {
        const int folder = ::open(Utf8FileName(QFileInfo(placed).path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        syncFolder(folder);
        if (folder >= 0)
            ::close(folder);
    }
    return placed;
}

// ---- TUnfinishedOutput ----

namespace {

// The program's marks: on its unfinished outputs, and on its outputs once
// placed. Each names the file it was put on and the process that put it.
constexpr const char* partMark = "user.vorlane.unfinished-output";
constexpr const char* outputMark = "user.vorlane.output";
// On a conversion that finished, from before it takes its name until it
// has it: no clean-up takes it for an unfinished one, whatever keeps it
// from its name. On the output a stopped conversion left at a name, for as
// long as it is there: a later start names it for the unfinished file it is.
constexpr const char* finishedMark = "user.vorlane.finished-output";
constexpr const char* stoppedMark = "user.vorlane.stopped-output";
// What the previous version put as the mark of an unfinished output.
constexpr char previousPartMark[] = "vorlane";

// The name the part takes while it replaces the file at its name: the one
// at which, exchanged with it, that file stands until it is removed, so
// that a run that ends there leaves it under a name that says what it is.
// Of the part's length; empty for a part not named as the engine names them.
QByteArray asideName(const QByteArray& Part)
{
    const qsizetype at = Part.lastIndexOf(".part-");
    return at <= 0 ? QByteArray() : Part.left(at) + ".prev-" + Part.mid(at + 6);
}

// The error codes by which a file system refuses to replace a file at a
// name (one made immutable, or not the user's in a shared folder) while it
// could take the output at another.
bool cannotReplace(int error)
{
    return error == EPERM || error == EACCES || error == EBUSY;
}

int openFolder(const String& Path)
{
    return ::open(Utf8FileName(Path.isEmpty() ? String(QLatin1String(".")) : Path).constData(),
                  O_PATH | O_DIRECTORY | O_CLOEXEC);
}

QByteArray baseName(const String& Path)
{
    return Utf8FileName(QFileInfo(Path).fileName());
}

int lockFile(int Fd, int Operation)
{
    int result;
    while ((result = ::flock(Fd, Operation)) != 0 && errno == EINTR) {
    }
    return result;
}

QByteArray firstLine(const char* File)
{
    // A process's status line is a few hundred bytes.
    char buffer[2048] = {};
    const int fd = ::open(File, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    return got > 0 ? QByteArray(buffer, int(got)).split('\n').first().trimmed() : QByteArray();
}

// When the process Pid started, in the system's ticks since its boot; -1
// when no such process lives. With the boot, a process's name that no
// later process of the same number shares.
int64_t processStart(int64_t Pid)
{
    const QByteArray stat = firstLine(("/proc/" + QByteArray::number(Pid) + "/stat").constData());
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return -1;
    // After the command's name: its state is the 3rd field, its start the 22nd.
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    bool ok = false;
    const int64_t start = fields.size() > 19 ? fields[19].toLongLong(&ok) : -1;
    return ok ? start : -1;
}

QByteArray thisBoot()
{
    static const QByteArray boot = firstLine("/proc/sys/kernel/random/boot_id");
    return boot;
}

// Who made a marked file: the boot, the process and its start.
struct TMaker {
    QByteArray Boot;
    int64_t Pid = 0;
    int64_t Start = -1;
    bool Lives() const { return Boot == thisBoot() && Start >= 0 && processStart(Pid) == Start; }
};

// The open file's own identity as a mark gives it: device, inode and time
// of birth (0 where the file system keeps none). A copy is another inode
// born later, whatever the copying kept of its times and attributes.
QByteArray identity(int Fd, bool* Born = nullptr)
{
    struct statx st {};
    if (::statx(Fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0)
        return QByteArray();
    const int64_t born = (st.stx_mask & STATX_BTIME) ? int64_t(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec : 0;
    if (Born)
        *Born = born != 0;
    return QByteArray::number(quint64(makedev(st.stx_dev_major, st.stx_dev_minor))) + ':' +
           QByteArray::number(quint64(st.stx_ino)) + ':' + QByteArray::number(qint64(born));
}

// Puts the mark Name on the open file Fd: its identity and this process.
bool putMark(int Fd, const char* Name)
{
    // Looked at each time: a process made by a fork is another maker.
    const QByteArray self =
        thisBoot() + ':' + QByteArray::number(qint64(::getpid())) + ':' + QByteArray::number(qint64(processStart(::getpid())));
    const QByteArray file = identity(Fd);
    if (file.isEmpty())
        return false;
    const QByteArray value = file + ':' + self;
    return ::fsetxattr(Fd, Name, value.constData(), size_t(value.size()), 0) == 0;
}

// The maker the mark Name on the open file Fd names, when the mark was put
// on this very file. Born tells whether the file system gave the file's time
// of birth: without it the mark names only a device and an inode, which a
// copy restored after the file was removed may get again.
std::optional<TMaker> markOn(int Fd, const char* Name, bool* Born = nullptr)
{
    char value[256] = {};
    const ssize_t size = ::fgetxattr(Fd, Name, value, sizeof value - 1);
    if (size <= 0)
        return std::nullopt;
    const QList<QByteArray> fields = QByteArray(value, int(size)).split(':');
    const QByteArray file = identity(Fd, Born);
    if (fields.size() != 6 || file.isEmpty() || fields.mid(0, 3).join(':') != file)
        return std::nullopt;
    TMaker maker{fields[3], fields[4].toLongLong(), fields[5].toLongLong()};
    return maker;
}

// The process of another window of the program that made the file Name in
// Dir and lives still; 0 when it is no such file.
int64_t otherWindowsOutput(int Dir, const QByteArray& Name)
{
    struct stat st {};
    if (::fstatat(Dir, Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const int fd = ::openat(Dir, Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const std::optional<TMaker> maker = markOn(fd, outputMark);
    ::close(fd);
    return maker && maker->Pid != int64_t(::getpid()) && maker->Lives() ? maker->Pid : 0;
}

}  // namespace

TUnfinishedOutput::~TUnfinishedOutput()
{
    // The lock goes with the descriptor.
    for (const int fd : {FFd, FFolder})
        if (fd >= 0)
            ::close(fd);
}

std::unique_ptr<TUnfinishedOutput> TUnfinishedOutput::Make(const String& Asked, const std::function<String()>& PartName,
                                                           int& Error, bool* FolderGone)
{
    std::unique_ptr<TUnfinishedOutput> part(new TUnfinishedOutput);
    part->FAsked = Asked;
    part->FTarget = baseName(Asked);
    part->FFolderName = QFileInfo(Asked).path();
    part->FFolder = openFolder(part->FFolderName);
    if (part->FFolder < 0) {
        Error = errno;
        if (FolderGone)
            *FolderGone = Error == ENOENT || Error == ENOTDIR;
        return nullptr;
    }
    part->FFolderMade = folderNow(part->FFolder);
    for (int tries = 0; part->FFd < 0; ++tries) {
        part->FName = PartName();
        part->FPart = baseName(part->FName);
        part->FFd = ::openat(part->FFolder, part->FPart.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             0666);
        if (part->FFd < 0 && (errno != EEXIST || tries >= 100)) {
            Error = errno;
            return nullptr;
        }
    }
    // Locked before it is marked: a clean-up that finds the mark finds the
    // lock too. A file system without extended attributes leaves the part
    // unmarked, which no clean-up then takes for its own.
    lockFile(part->FFd, LOCK_EX);
    putMark(part->FFd, partMark);
    Error = 0;
    return part;
}

TUnfinishedOutput::TPartMark TUnfinishedOutput::markKind(int Fd, const char* Name)
{
    bool born = false;
    if (!markOn(Fd, Name, &born))
        return TPartMark::None;
    return born ? TPartMark::Own : TPartMark::Unprovable;
}

TUnfinishedOutput::TPartMark TUnfinishedOutput::PartMark(int Fd)
{
    // The previous version's mark, a fixed word, goes with every copy.
    char value[sizeof previousPartMark] = {};
    if (::fgetxattr(Fd, partMark, value, sizeof value) == ssize_t(sizeof previousPartMark - 1) &&
        std::memcmp(value, previousPartMark, sizeof previousPartMark - 1) == 0)
        return TPartMark::Unprovable;
    return markKind(Fd, partMark);
}

TUnfinishedOutput::TPartMark TUnfinishedOutput::FinishedMark(int Fd)
{
    return markKind(Fd, finishedMark);
}

TUnfinishedOutput::TPartMark TUnfinishedOutput::StoppedMark(int Fd)
{
    return markKind(Fd, stoppedMark);
}

void TUnfinishedOutput::ForgetPlacingMarks(int Fd)
{
    for (const char* name : {partMark, finishedMark})
        if (markOn(Fd, name))
            ::fremovexattr(Fd, name);
}

QByteArray TUnfinishedOutput::FinishedName(const QByteArray& Part, int64_t Size)
{
    const qsizetype at = Part.lastIndexOf(".part-");
    const qsizetype dot = Part.lastIndexOf('.');
    if (at <= 0 || dot <= at || Size < 0)
        return QByteArray();
    return Part.left(at) + ".done-" + Part.mid(at + 6, dot - at - 6) + '-' + QByteArray::number(qint64(Size), 16) +
           Part.mid(dot);
}

void TUnfinishedOutput::markFinished()
{
    // Where a mark can be put, the finished conversion's replaces the
    // part's, in that order: at every instant one of them is there.
    if (putMark(FFd, finishedMark)) {
        ::fremovexattr(FFd, partMark);
        return;
    }
    if (!Unmarkable(FFd))
        return;
    // Where none can (FAT, exFAT), its name says it: a hidden name that
    // bears its length, which a later run finds again in the file.
    const QByteArray done = FinishedName(FPart, Size());
    int error = 0;
    if (!done.isEmpty() && moveWithoutReplacing(TAt{FFolder, FPart}, TAt{FFolder, done}, error, TNoReplaceWay::Rename))
        FPart = done;
}

bool TUnfinishedOutput::Unmarkable(int Fd)
{
    char value[1];
    return ::fgetxattr(Fd, partMark, value, 0) < 0 && (errno == ENOTSUP || errno == ENOSYS);
}

String TUnfinishedOutput::WritePath() const
{
    return QStringLiteral("/proc/self/fd/") + String::number(FFd);
}

int64_t TUnfinishedOutput::Size() const
{
    struct stat st {};
    return ::fstat(FFd, &st) == 0 ? int64_t(st.st_size) : -1;
}

String TUnfinishedOutput::folderNow(int Fd)
{
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(Fd);
    const ssize_t size = ::readlink(link.constData(), buffer, PATH_MAX);
    if (size <= 0)
        return String();
    // The system's name for the folder is its path while that path leads
    // to it: a removed folder has no links left, and its name then bears a
    // word the system adds, which a folder's own name may bear too.
    // A path that cannot be looked up now (a folder above made unsearchable
    // meanwhile) says nothing of the folder: it is still there, and is
    // reached by its descriptor.
    struct stat st {}, there {};
    buffer[size] = '\0';
    if (::fstat(Fd, &st) != 0 || st.st_nlink == 0)
        return String();
    if (::stat(buffer, &there) != 0)
        return errno == ENOENT || errno == ENOTDIR ? String() : String::fromUtf8(buffer, size);
    if (there.st_dev != st.st_dev || there.st_ino != st.st_ino)
        return String();
    return String::fromUtf8(buffer, size);
}

bool TUnfinishedOutput::stillAt(int Dir, const QByteArray& Name) const
{
    struct stat mine {}, there {};
    return ::fstat(FFd, &mine) == 0 && ::fstatat(Dir, Name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

void TUnfinishedOutput::Remove()
{
    if (stillAt(FFolder, FPart))
        ::unlinkat(FFolder, FPart.constData(), 0);
}

String TUnfinishedOutput::overwrite(const TOutputPlacement& Placement, const std::function<bool(const String&)>& Taken,
                                    int& Error, bool& Swapped, std::vector<TOutputMove>& Moves)
{
    Swapped = false;
    if (Taken && Taken(FAsked)) {
        // Replacing is for what stood at the name, never another output of
        // the run.
        Error = EEXIST;
        return String();
    }
    const TAt target{FFolder, FTarget};
    // The output kept beside a file it may not replace, at the next numbered name.
    const auto numbered = [&](TOutputMoveKind Kind, int64_t Other) {
        TOutputPlacement rule;
        rule.NumberedName = Placement.NumberedName;
        const String name = placeAt(TAt{FFolder, FPart}, target, FFolder, [](const String& n) { return baseName(n); },
                                    rule, Taken, Error, Swapped);
        if (!name.isEmpty())
            Moves.push_back(TOutputMove{FAsked, String(), Kind, Other});
        return name;
    };
    bool aside = false;
    // A bound only a name that changes at every look would reach.
    for (int tries = 0; tries < 100; ++tries) {
        if (moveWithoutReplacing(TAt{FFolder, FPart}, target, Error, TNoReplaceWay::Rename))
            return String::fromUtf8(FTarget);
        if (Error != EEXIST)
            return String();
        // Another window's output is no old file of the user's: this one
        // takes the next numbered name.
        if (const int64_t other = otherWindowsOutput(FFolder, FTarget); other != 0)
            return numbered(TOutputMoveKind::OtherWindows, other);
        // The part first takes the name that the file it replaces is to
        // stand at until it is removed: a run that ends in between leaves
        // there either the part, which bears its mark, or the file
        // replaced, which a later run names to the user.
        if (const QByteArray name = asideName(FPart); !aside && !name.isEmpty()) {
            int error = 0;
            aside = moveWithoutReplacing(TAt{FFolder, FPart}, TAt{FFolder, name}, error, TNoReplaceWay::Rename);
            if (aside)
                FPart = name;
        }
        // Exchanged in one step, and what came out looked at: another
        // window's output that took the name meanwhile is put back.
        if (::renameat2(FFolder, FPart.constData(), FFolder, FTarget.constData(), RENAME_EXCHANGE) != 0) {
            if (errno == ENOENT)
                continue;
            if (cannotReplace(errno))
                return numbered(TOutputMoveKind::CannotReplace, 0);
            if (!unsupported(errno)) {
                Error = errno;
                return String();
            }
            // A file system that cannot exchange: the file was looked at just now.
            if (::renameat(FFolder, FPart.constData(), FFolder, FTarget.constData()) != 0) {
                if (cannotReplace(errno))
                    return numbered(TOutputMoveKind::CannotReplace, 0);
                Error = errno;
                return String();
            }
            return String::fromUtf8(FTarget);
        }
        struct stat out {};
        const bool gotOut = ::fstatat(FFolder, FPart.constData(), &out, AT_SYMLINK_NOFOLLOW) == 0;
        if (gotOut && !S_ISDIR(out.st_mode) && otherWindowsOutput(FFolder, FPart) == 0) {
            ::unlinkat(FFolder, FPart.constData(), 0);
            return String::fromUtf8(FTarget);
        }
        if (::renameat2(FFolder, FPart.constData(), FFolder, FTarget.constData(), RENAME_EXCHANGE) != 0) {
            Swapped = true;
            Error = EEXIST;
            return String();
        }
        if (gotOut && S_ISDIR(out.st_mode)) {
            // A folder is never replaced.
            Error = EISDIR;
            return String();
        }
    }
    Error = EEXIST;
    return String();
}

TUnfinishedOutput::TPlaced TUnfinishedOutput::Place(const TOutputPlacement& Placement,
                                                    const std::function<bool(const String&)>& Taken, bool Whole,
                                                    int& Error)
{
    TPlaced placed;
    const String folder = folderNow(FFolder);
    if (folder.isEmpty()) {
        placed.FolderGone = true;
        Error = ENOENT;
        return placed;
    }
    bool swapped = false;
    // Its bytes reach the disk before it takes any name: after a power cut
    // a name holds the whole output or what it held before.
    syncFile(FFd);
    // A conversion that finished says so before it takes its name, so that
    // a run that ends in between, or a name it cannot take, never leaves it
    // for a later run to remove as unfinished. The placed output's mark
    // comes next, for other windows to see; the part's, or the finished
    // one's, goes only once the output has its name: a run that ends at any
    // instant in between leaves under a hidden name only a file that bears
    // one of them. A stopped conversion's output bears its own mark as long
    // as it stands at a name, for a later start to name it.
    if (Whole)
        markFinished();
    else
        putMark(FFd, stoppedMark);
    putMark(FFd, outputMark);
    String name;
    const auto inFolder = [](const String& numbered) { return baseName(numbered); };
    if (Placement.NumberedName && Placement.Overwrite && Whole) {
        name = overwrite(Placement, Taken, Error, swapped, placed.Moves);
    } else if (Placement.NumberedName) {
        name = placeAt(TAt{FFolder, FPart}, TAt{FFolder, FTarget}, FFolder, inFolder, Placement, Taken, Error, swapped);
    } else if (Taken && Taken(FAsked)) {
        // Replacing is for what stood at the name, never another output of
        // the run, whatever name or link leads to it.
        Error = EEXIST;
    } else if (::renameat(FFolder, FPart.constData(), FFolder, FTarget.constData()) == 0) {
        name = String::fromUtf8(FTarget);
    } else {
        Error = errno;
    }
    if (name.isEmpty()) {
        placed.Moves.clear();
        placed.Swapped = swapped;
        if (swapped) {
            placed.Name = folder + u'/' + String::fromUtf8(FPart);
        } else {
            ::fremovexattr(FFd, outputMark);
            ::fremovexattr(FFd, stoppedMark);
            // A finished conversion stays whole where it is, for the caller
            // to name and a later run to put at its name.
            if (Whole && stillAt(FFolder, FPart))
                placed.Kept = folder + u'/' + String::fromUtf8(FPart);
        }
        return placed;
    }
    ::fremovexattr(FFd, partMark);
    ::fremovexattr(FFd, finishedMark);
    // The name it took outlives a power cut: once per output.
    syncFolder(FFolder);
    // Where the output is: in the folder it was made in. The folder's name
    // as asked may lead elsewhere by now (renamed, moved, or a link
    // repointed): the output is then named by where the folder is.
    // A name that cannot be looked up now names the folder still while the
    // system's path for the folder is that name.
    struct stat made {}, named {};
    const String askedFolder = FFolderName.isEmpty() ? String(QLatin1String(".")) : FFolderName;
    bool sameFolder = ::fstat(FFolder, &made) == 0;
    if (sameFolder && ::stat(Utf8FileName(askedFolder).constData(), &named) == 0)
        sameFolder = made.st_dev == named.st_dev && made.st_ino == named.st_ino;
    else if (sameFolder)
        // The system's path for the folder unchanged since the part was made
        // tells that it was not moved, also when the name asked for leads
        // through a link whose target cannot be looked up now.
        sameFolder = errno != ENOENT && errno != ENOTDIR &&
                     (folder == QDir::cleanPath(QFileInfo(askedFolder).absoluteFilePath()) || folder == FFolderMade);
    const bool atTarget = name == String::fromUtf8(FTarget);
    const String nameOnly = QFileInfo(name).fileName();
    const String asked = QFileInfo(FAsked).path() + u'/' + nameOnly;
    placed.Name = sameFolder ? (atTarget ? FAsked : asked) : folder + u'/' + nameOnly;
    // The file as it was put there: the part itself, known by its own
    // descriptor, whatever stands at the name by now (a user may save there
    // the instant it appears, and that file must never be taken for the
    // output, even when the save already replaced it and left the part
    // with no name at all); or (moved between file systems, which only a
    // copy crosses) the copy, looked at at once.
    const QByteArray placedName = atTarget ? FTarget : baseName(name);
    struct stat st {};
    if (::fstat(FFd, &st) == 0 && (st.st_nlink > 0 || made.st_dev == st.st_dev))
        placed.Mark = TOutputMark{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                                  nanoseconds(st.st_ctim), nanoseconds(st.st_mtim)};
    else
        placed.Mark = markAt(FFolder, placedName);
    for (TOutputMove& move : placed.Moves)
        move.Written = placed.Name;
    if (!atTarget && placed.Moves.empty())
        placed.Moves.push_back(TOutputMove{FAsked, placed.Name,
                                           Placement.Overwrite && !Whole ? TOutputMoveKind::Unfinished
                                                                         : TOutputMoveKind::NameTaken});
    else if (atTarget && !sameFolder)
        placed.Moves.push_back(TOutputMove{FAsked, placed.Name, TOutputMoveKind::FolderMoved});
    Error = 0;
    return placed;
}
