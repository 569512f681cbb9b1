#include "app/PartialOutputs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
// profiles give. Captured: the output's base name, the kind of name (part,
// prev or done), a whole one's length, the extension.
const QRegularExpression& leftName()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(.+)\\.(?:(part|prev)-[0-9a-f]{1,8}|(done)-[0-9a-f]{1,8}-([0-9a-f]{1,16}))\\.(mpg|m1v|m2v)$"));
    return pattern;
}

bool outputExtension(const String& FileName)
{
    static const QRegularExpression pattern(QStringLiteral("\\.(mpg|m1v|m2v)$"));
    return pattern.match(FileName).hasMatch();
}

int lock(int Fd, int Operation)
{
    int locked;
    while ((locked = ::flock(Fd, Operation)) != 0 && errno == EINTR) {
    }
    return locked;
}

// Whether the file at Local in Dir bears any of the program's marks: one
// look at its attributes' names, as most files of a folder bear none.
bool bearsMarks(int Dir, const QByteArray& Local)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(Dir) + '/' + Local;
    char names[1024];
    const ssize_t size = ::llistxattr(self.constData(), names, sizeof names);
    return size > 0 && QByteArray::fromRawData(names, int(size)).contains("user.vorlane.");
}

bool emptyFile(const String& Path)
{
    const QFileInfo info(Path);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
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
        const QByteArray local = Utf8FileName(name);
        if (!match.hasMatch()) {
            // An output at its name: the marks of one not yet placed go (a
            // run ended the instant it took its name), so that no later look
            // takes it for a part; a stopped conversion's is named.
            if (!name.startsWith(u'.') && outputExtension(name) && bearsMarks(dir.Fd, local)) {
                const TFd file{::openat(dir.Fd, local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
                if (file.Fd < 0)
                    continue;
                TUnfinishedOutput::ForgetPlacingMarks(file.Fd);
                if (TUnfinishedOutput::StoppedMark(file.Fd) != TUnfinishedOutput::TPartMark::None)
                    left.Stopped << name;
            }
            continue;
        }
        struct stat opened {};
        const TFd file{::openat(dir.Fd, local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (file.Fd < 0 || ::fstat(file.Fd, &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // A whole conversion: marked so, or where no mark can be put, of the
        // length its name says.
        const TUnfinishedOutput::TPartMark finished = TUnfinishedOutput::FinishedMark(file.Fd);
        bool lengthOk = false;
        const bool wholeByName = !match.captured(3).isEmpty() &&
                                 match.captured(4).toLongLong(&lengthOk, 16) == int64_t(opened.st_size) && lengthOk &&
                                 TUnfinishedOutput::Unmarkable(file.Fd);
        if (finished == TUnfinishedOutput::TPartMark::Own || wholeByName) {
            // Held by a window that is placing it: that window's to place.
            if (lock(file.Fd, LOCK_EX | LOCK_NB) != 0)
                continue;
            const String base = Folder + u'/' + match.captured(1), extension = u'.' + match.captured(5);
            const String target = base + extension;
            TOutputPlacement rule;
            rule.NumberedName = [base, extension](int n) {
                return base + QStringLiteral("_(") + String::number(n) + u')' + extension;
            };
            int error = 0;
            const String placed = PlaceOutput(Folder + u'/' + name, target, rule, {}, error);
            if (placed.isEmpty()) {
                left.Kept.push_back(TLeftOutputs::TKeptWhole{name, error});
            } else {
                TUnfinishedOutput::ForgetPlacingMarks(file.Fd);
                left.Placed.push_back(TLeftOutputs::TPlacedWhole{name, placed});
            }
            if (placed != target && emptyFile(target))
                left.Empty.push_back(TLeftOutputs::TEmptyAtName{target, placed.isEmpty() ? Folder + u'/' + name : placed});
            continue;
        }
        const TUnfinishedOutput::TPartMark mark =
            finished == TUnfinishedOutput::TPartMark::Unprovable ? finished : TUnfinishedOutput::PartMark(file.Fd);
        if (mark != TUnfinishedOutput::TPartMark::Own) {
            // Held by a running conversion (another window's), it is no one's
            // to judge; a file replaced is held by nobody.
            if (lock(file.Fd, LOCK_SH | LOCK_NB) != 0)
                continue;
            if (mark == TUnfinishedOutput::TPartMark::Unprovable)
                left.Unprovable << name;
            else if (TUnfinishedOutput::Unmarkable(file.Fd))
                left.Unmarked << name;
            else if (match.captured(2) == QLatin1String("prev"))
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
    for (QStringList* list : {&left.Removed, &left.Unmarked, &left.Unprovable, &left.Replaced, &left.Stopped})
        list->sort();
    std::sort(left.Placed.begin(), left.Placed.end(), [](const auto& a, const auto& b) { return a.Hidden < b.Hidden; });
    std::sort(left.Kept.begin(), left.Kept.end(), [](const auto& a, const auto& b) { return a.Hidden < b.Hidden; });
    return left;
}
