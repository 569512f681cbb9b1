#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/OutputPlacement.h"
#include "tests/harness/MountedImage.h"

namespace {

// Run once, right after the next rename that succeeds: what another program
// does in the instant between a file taking its name and whoever put it
// there looking at it again.
std::function<void()> afterNextRename;
// Run after every rename, and every mark put or taken away, that succeeds:
// the instants at which a run may end.
std::function<void()> afterEachStep;
// While set, what reaches the disk and what is renamed, in order: "file N"
// for the bytes of the file of inode N, "folder" for a folder's names,
// "rename" for a rename.
std::vector<std::string>* diskSteps = nullptr;

void stepped()
{
    if (afterEachStep)
        afterEachStep();
}

void renamed()
{
    if (diskSteps)
        diskSteps->push_back("rename");
    if (afterNextRename)
        std::exchange(afterNextRename, nullptr)();
    stepped();
}

}  // namespace

// The renames the placing code makes pass through these, so that a test can
// act between a rename and what follows it.
extern "C" int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned int Flags) noexcept
{
    using TRename = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<TRename>(::dlsym(RTLD_NEXT, "renameat2"));
    const int result = real(FromDir, From, ToDir, To, Flags);
    if (result == 0)
        renamed();
    return result;
}

extern "C" int renameat(int FromDir, const char* From, int ToDir, const char* To) noexcept
{
    using TRename = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<TRename>(::dlsym(RTLD_NEXT, "renameat"));
    const int result = real(FromDir, From, ToDir, To);
    if (result == 0)
        renamed();
    return result;
}

extern "C" int fsync(int Fd)
{
    using TSync = int (*)(int);
    static const auto real = reinterpret_cast<TSync>(::dlsym(RTLD_NEXT, "fsync"));
    const int result = real(Fd);
    struct stat st {};
    if (result == 0 && diskSteps && ::fstat(Fd, &st) == 0)
        diskSteps->push_back(S_ISDIR(st.st_mode) ? std::string("folder") : "file " + std::to_string(st.st_ino));
    return result;
}

extern "C" int fsetxattr(int Fd, const char* Name, const void* Value, size_t Size, int Flags) noexcept
{
    using TSet = int (*)(int, const char*, const void*, size_t, int);
    static const auto real = reinterpret_cast<TSet>(::dlsym(RTLD_NEXT, "fsetxattr"));
    const int result = real(Fd, Name, Value, Size, Flags);
    if (result == 0)
        stepped();
    return result;
}

extern "C" int fremovexattr(int Fd, const char* Name) noexcept
{
    using TRemove = int (*)(int, const char*);
    static const auto real = reinterpret_cast<TRemove>(::dlsym(RTLD_NEXT, "fremovexattr"));
    const int result = real(Fd, Name);
    if (result == 0)
        stepped();
    return result;
}

namespace {

// This thread without the powers that pass over files' permissions, while
// it lives (a test run as the administrator meets permissions as a user does).
class TPermissionsApply {
public:
    TPermissionsApply()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~TPermissionsApply()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }
    TPermissionsApply(const TPermissionsApply&) = delete;
    TPermissionsApply& operator=(const TPermissionsApply&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool dropped = false;
};

// A file made immutable while this lives, where the system lets the test.
class TImmutable {
public:
    explicit TImmutable(const QString& File) : fd(::open(QFile::encodeName(File).constData(), O_RDONLY | O_CLOEXEC))
    {
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            made = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~TImmutable()
    {
        int flags = 0;
        if (made && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    TImmutable(const TImmutable&) = delete;
    TImmutable& operator=(const TImmutable&) = delete;
    bool Made() const { return made; }

private:
    int fd;
    bool made = false;
};

class OutputPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return folder.filePath(name); }
    // A file saved as programs save it: written aside, then renamed over the name.
    void save(const QString& name, const QByteArray& bytes) const
    {
        QFile aside(path(QStringLiteral(".saving")));
        ASSERT_TRUE(aside.open(QIODevice::WriteOnly));
        aside.write(bytes);
        aside.close();
        ASSERT_EQ(::rename(QFile::encodeName(aside.fileName()).constData(), QFile::encodeName(path(name)).constData()), 0);
    }
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }

    QTemporaryDir folder;
};

// Each way moves the file to a free name, and to a name something stands at
// (a file, a link to nowhere) never: both stay as they were.
TEST_F(OutputPlacementTest, EveryWayOfMovingRefusesATakenName)
{
    for (const TNoReplaceWay way : {TNoReplaceWay::Rename, TNoReplaceWay::Link, TNoReplaceWay::Placeholder}) {
        SCOPED_TRACE(int(way));
        for (const QString& name : files())
            QFile::remove(path(name));
        ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("out.mpg"), "output"));
        ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("users.mpg"), "the user's"));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("link.mpg"))));
        int error = 0;
        for (const QString& taken : {QStringLiteral("users.mpg"), QStringLiteral("link.mpg")}) {
            EXPECT_FALSE(MoveWithoutReplacing(path(QStringLiteral("out.mpg")), path(taken), error, way)) << taken.toStdString();
            EXPECT_EQ(error, EEXIST);
        }
        EXPECT_EQ(contents(QStringLiteral("users.mpg")), "the user's");
        EXPECT_EQ(QFileInfo(path(QStringLiteral("link.mpg"))).symLinkTarget(), path(QStringLiteral("nowhere")));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
        EXPECT_EQ(contents(QStringLiteral("out.mpg")), "output");

        EXPECT_TRUE(MoveWithoutReplacing(path(QStringLiteral("out.mpg")), path(QStringLiteral("free.mpg")), error, way));
        EXPECT_EQ(files().join(u' ').toStdString(), "free.mpg link.mpg users.mpg");
        EXPECT_EQ(contents(QStringLiteral("free.mpg")), "output");
    }
}

// A taken name sends the output to the first free numbered name that no
// other output of the run is to get; the file an earlier conversion left is
// replaced only while it is as that conversion left it.
TEST_F(OutputPlacementTest, ATakenNameIsKeptAndTheOutputNumbered)
{
    const auto numbered = [this](int n) { return path(QStringLiteral("film_(%1).mpg").arg(n)); };
    struct Case {
        const char* Name;
        bool PartLeft;         // the name holds the part an earlier conversion left, marked
        bool SavedOver;        // the user saved at the name after that (or, without a part, during the run)
        const char* Other;     // another output's name in the run, or null
        const char* Placed;    // where the output goes
        const char* Files;
    } cases[] = {
        {"the name free", false, false, nullptr, "film.mpg", "film.mpg film_(1).mpg"},
        {"the user's file there", false, true, nullptr, "film_(2).mpg", "film.mpg film_(1).mpg film_(2).mpg"},
        {"the user's file there, the next name another output's", false, true, "film_(2).mpg", "film_(3).mpg",
         "film.mpg film_(1).mpg film_(3).mpg"},
        {"the earlier part there, as it was left", true, false, nullptr, "film.mpg", "film.mpg film_(1).mpg"},
        {"the earlier part saved over by the user", true, true, nullptr, "film_(2).mpg",
         "film.mpg film_(1).mpg film_(2).mpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& name : files())
            QFile::remove(path(name));
        // film_(1).mpg stands from before: a numbered name can be taken too.
        ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("film_(1).mpg"), "older"));
        ASSERT_NO_FATAL_FAILURE(save(QStringLiteral(".film.part-1.mpg"), "the output"));
        TOutputPlacement placement;
        placement.NumberedName = numbered;
        if (c.PartLeft) {
            ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("film.mpg"), "the earlier part"));
            placement.Replaceable = TOutputMark::Of(path(QStringLiteral("film.mpg")));
            ASSERT_TRUE(placement.Replaceable.has_value());
        }
        if (c.SavedOver) {
            ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("film.mpg"), "the user's"));
        }
        const QString other = c.Other ? path(QString::fromLatin1(c.Other)) : QString();
        int error = -1;
        const String placed = PlaceOutput(path(QStringLiteral(".film.part-1.mpg")), path(QStringLiteral("film.mpg")),
                                          placement, [&](const String& name) { return name == other; }, error);
        EXPECT_EQ(placed.toStdString(), path(QString::fromLatin1(c.Placed)).toStdString());
        EXPECT_EQ(error, 0);
        EXPECT_EQ(contents(QString::fromLatin1(c.Placed)), "the output");
        if (c.SavedOver) {
            EXPECT_EQ(contents(QStringLiteral("film.mpg")), "the user's");
        }
        EXPECT_EQ(contents(QStringLiteral("film_(1).mpg")), "older");
        EXPECT_EQ(files().join(u' ').toStdString(), c.Files);
    }
    // Without a rule for numbers a taken name is an error, and the output
    // stays where it was written.
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral(".film.part-2.mpg"), "another output"));
    int error = 0;
    EXPECT_TRUE(PlaceOutput(path(QStringLiteral(".film.part-2.mpg")), path(QStringLiteral("film.mpg")), TOutputPlacement{},
                            {}, error)
                    .isEmpty());
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(contents(QStringLiteral(".film.part-2.mpg")), "another output");
}

// A user's file saved at the output's name in the instant after the output
// took it (with Overwrite Files on or off) is never taken for the output:
// the mark the placing gives is the output's own file's, which no longer
// has a name, so that the next run replaces nothing of the user's.
TEST_F(OutputPlacementTest, AFileSavedOverThePlacedOutputTheInstantAfterIsNotTakenForIt)
{
    for (const bool numbered : {true, false}) {
        SCOPED_TRACE(numbered ? "Overwrite Files off" : "Overwrite Files on");
        const QString film = path(QStringLiteral("film.mpg"));
        QFile::remove(film);
        int error = -1;
        const auto part = TUnfinishedOutput::Make(film, [&] { return path(QStringLiteral(".film.part-1.mpg")); },
                                                  error);
        ASSERT_NE(part, nullptr) << error;
        struct stat output {};
        ASSERT_EQ(::stat(QFile::encodeName(part->Name()).constData(), &output), 0);
        TOutputPlacement placement;
        if (numbered)
            placement.NumberedName = [this](int n) { return path(QStringLiteral("film_(%1).mpg").arg(n)); };
        afterNextRename = [this] { save(QStringLiteral("film.mpg"), "the user's"); };
        const TUnfinishedOutput::TPlaced placed = part->Place(placement, {}, true, error);
        EXPECT_FALSE(afterNextRename) << "the output was not placed by a rename";
        afterNextRename = nullptr;
        EXPECT_EQ(error, 0);
        EXPECT_EQ(placed.Name.toStdString(), film.toStdString());
        EXPECT_EQ(contents(QStringLiteral("film.mpg")), "the user's");
        ASSERT_TRUE(placed.Mark.has_value());
        EXPECT_EQ(placed.Mark->Inode, uint64_t(output.st_ino)) << "the mark is not the output's";
        EXPECT_NE(placed.Mark, TOutputMark::Of(film)) << "the user's file is taken for the output";
    }
}

// The folder still there, but its path no longer to be looked up when the
// output is placed (a folder above it made unsearchable during the run):
// the output takes its name in the folder it was written in, as asked, and
// is never thrown away for it.
TEST_F(OutputPlacementTest, AnOutputIsPlacedInItsFolderWhosePathCannotBeLookedUp)
{
    const QString above = path(QStringLiteral("above")), real = above + QStringLiteral("/films");
    ASSERT_TRUE(QDir().mkpath(real));
    // The folder named as it is, and through a link to it: the link's
    // target cannot be looked up either, and the folder did not move.
    const QString link = path(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(real, link));
    for (const auto& [inner, overwrite] : {std::pair{real, false}, std::pair{real, true}, std::pair{link, false}}) {
        SCOPED_TRACE((overwrite ? "Overwrite Files on, " : "Overwrite Files off, ") + inner.toStdString());
        const QString film = inner + QStringLiteral("/film.mpg");
        QFile::remove(film);
        int error = -1;
        const auto part = TUnfinishedOutput::Make(film, [&] { return inner + QStringLiteral("/.film.part-1.mpg"); }, error);
        ASSERT_NE(part, nullptr) << error;
        {
            QFile f(part->WritePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the output") == 10);
        }
        TOutputPlacement placement;
        placement.NumberedName = [&](int n) { return inner + QStringLiteral("/film_(%1).mpg").arg(n); };
        placement.Overwrite = overwrite;
        TUnfinishedOutput::TPlaced placed;
        ASSERT_TRUE(QFile::setPermissions(above, QFileDevice::Permissions()));
        {
            const TPermissionsApply asAUser;
            struct stat st {};
            if (::stat(QFile::encodeName(inner).constData(), &st) == 0) {
                QFile::setPermissions(above, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                GTEST_SKIP() << "permissions do not apply to this test's process";
            }
            placed = part->Place(placement, {}, true, error);
        }
        ASSERT_TRUE(QFile::setPermissions(above, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        EXPECT_EQ(error, 0);
        EXPECT_FALSE(placed.FolderGone);
        EXPECT_EQ(placed.Name.toStdString(), film.toStdString());
        EXPECT_TRUE(placed.Moves.empty()) << "told as moved to " << placed.Moves.front().Written.toStdString();
        QFile f(film);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "the output");
        EXPECT_EQ(QDir(inner).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(), "film.mpg");
    }
}

// With Overwrite Files on, a whole output whose name holds a file that
// cannot be replaced (made immutable) is kept at the next numbered name,
// and says why; the file stays as it was.
TEST_F(OutputPlacementTest, WithOverwriteAFileThatCannotBeReplacedKeepsTheOutputAtTheNextName)
{
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("film.mpg"), "the user's"));
    const TImmutable fixed(path(QStringLiteral("film.mpg")));
    if (!fixed.Made())
        GTEST_SKIP() << "no file can be made immutable here";
    int error = -1;
    const auto part = TUnfinishedOutput::Make(path(QStringLiteral("film.mpg")),
                                              [&] { return path(QStringLiteral(".film.part-1.mpg")); }, error);
    ASSERT_NE(part, nullptr) << error;
    {
        QFile f(part->WritePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the output") == 10);
    }
    TOutputPlacement placement;
    placement.NumberedName = [this](int n) { return path(QStringLiteral("film_(%1).mpg").arg(n)); };
    placement.Overwrite = true;
    const TUnfinishedOutput::TPlaced placed = part->Place(placement, {}, true, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(placed.Name.toStdString(), path(QStringLiteral("film_(1).mpg")).toStdString());
    const std::vector<TOutputMove> told{TOutputMove{path(QStringLiteral("film.mpg")), path(QStringLiteral("film_(1).mpg")),
                                                    TOutputMoveKind::CannotReplace}};
    EXPECT_TRUE(placed.Moves == told);
    EXPECT_EQ(contents(QStringLiteral("film.mpg")), "the user's");
    EXPECT_EQ(contents(QStringLiteral("film_(1).mpg")), "the output");
    EXPECT_EQ(files().join(u' ').toStdString(), "film.mpg film_(1).mpg");
}

// With Overwrite Files on and the user's file at the name, a run may end at
// any instant of the placing: after every rename and every mark put or
// taken away, each hidden file in the folder is either the output, bearing
// the part's mark or (from before it takes any name) the finished
// output's, or the user's file under the name that says it was replaced;
// the name holds the user's file or the whole output.
TEST_F(OutputPlacementTest, WithOverwriteEveryInstantOfThePlacingLeavesFilesALaterRunKnows)
{
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("film.mpg"), "the user's"));
    int error = -1;
    const auto part = TUnfinishedOutput::Make(path(QStringLiteral("film.mpg")),
                                              [&] { return path(QStringLiteral(".film.part-1f.mpg")); }, error);
    ASSERT_NE(part, nullptr) << error;
    {
        QFile f(part->WritePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the output") == 10);
    }
    std::vector<std::string> instants;
    afterEachStep = [&] {
        std::string seen = "film.mpg: " + contents(QStringLiteral("film.mpg")).toStdString();
        for (const QString& name : files()) {
            if (!name.startsWith(u'.'))
                continue;
            const int fd = ::open(QFile::encodeName(path(name)).constData(), O_RDONLY | O_CLOEXEC);
            const bool part = fd >= 0 && TUnfinishedOutput::PartMark(fd) == TUnfinishedOutput::TPartMark::Own;
            const bool finished = fd >= 0 && TUnfinishedOutput::FinishedMark(fd) == TUnfinishedOutput::TPartMark::Own;
            if (fd >= 0)
                ::close(fd);
            seen += "; " + name.toStdString() + ": " +
                    (part ? "the part" : finished ? "the finished output" : contents(name).toStdString());
        }
        instants.push_back(seen);
    };
    TOutputPlacement placement;
    placement.NumberedName = [this](int n) { return path(QStringLiteral("film_(%1).mpg").arg(n)); };
    placement.Overwrite = true;
    const TUnfinishedOutput::TPlaced placed = part->Place(placement, {}, true, error);
    afterEachStep = nullptr;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(placed.Name.toStdString(), path(QStringLiteral("film.mpg")).toStdString());
    const auto wholly = [](const std::string& instant) {
        return instant == "film.mpg: the user's; .film.part-1f.mpg: the part"
               || instant == "film.mpg: the user's; .film.part-1f.mpg: the finished output"
               || instant == "film.mpg: the user's; .film.prev-1f.mpg: the finished output"
               || instant == "film.mpg: the output; .film.prev-1f.mpg: the user's"
               || instant == "film.mpg: the output";
    };
    for (const std::string& instant : instants)
        EXPECT_TRUE(wholly(instant)) << instant;
    EXPECT_FALSE(instants.empty());
    EXPECT_EQ(files().join(u' ').toStdString(), "film.mpg");
    EXPECT_EQ(contents(QStringLiteral("film.mpg")), "the output");
}

// A finished conversion that cannot take its name (its folder made
// read-only, or immutable by the administrator; with Overwrite Files on and
// off) is never thrown away: it stays whole where it was written, says
// where, and bears the mark of a finished conversion, which no clean-up
// takes for an unfinished one. A stopped conversion's output has no such
// mark and is not kept.
TEST_F(OutputPlacementTest, AFinishedConversionThatCannotTakeItsNameIsKeptWholeAndMarkedFinished)
{
    const QString films = path(QStringLiteral("films"));
    ASSERT_TRUE(QDir().mkpath(films));
    const QString film = films + QStringLiteral("/film.mpg");
    for (const bool immutable : {false, true})
        for (const bool overwrite : {false, true})
            for (const bool whole : {true, false}) {
                SCOPED_TRACE(std::string(immutable ? "folder immutable, " : "folder read-only, ") +
                             (overwrite ? "Overwrite Files on, " : "Overwrite Files off, ") + (whole ? "finished" : "stopped"));
                for (const QString& name : QDir(films).entryList(QDir::Files | QDir::Hidden))
                    QFile::remove(films + u'/' + name);
                int error = -1;
                const auto part =
                    TUnfinishedOutput::Make(film, [&] { return films + QStringLiteral("/.film.part-1.mpg"); }, error);
                ASSERT_NE(part, nullptr) << error;
                {
                    QFile f(part->WritePath());
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the output") == 10);
                }
                TOutputPlacement placement;
                placement.NumberedName = [&](int n) { return films + QStringLiteral("/film_(%1).mpg").arg(n); };
                placement.Overwrite = overwrite;
                TUnfinishedOutput::TPlaced placed;
                if (immutable) {
                    const TImmutable fixed(films);
                    if (!fixed.Made())
                        GTEST_SKIP() << "no folder can be made immutable here";
                    placed = part->Place(placement, {}, whole, error);
                } else {
                    ASSERT_TRUE(QFile::setPermissions(films, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                    {
                        const TPermissionsApply asAUser;
                        placed = part->Place(placement, {}, whole, error);
                    }
                    ASSERT_TRUE(QFile::setPermissions(films, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner));
                    if (error == 0)
                        GTEST_SKIP() << "permissions do not apply to this test's process";
                }
                EXPECT_EQ(error, immutable ? EPERM : EACCES);
                EXPECT_TRUE(placed.Name.isEmpty());
                EXPECT_FALSE(placed.Swapped);
                const QString at = films + QStringLiteral("/.film.part-1.mpg");
                EXPECT_EQ(placed.Kept.toStdString(), whole ? at.toStdString() : std::string());
                EXPECT_EQ(QDir(films).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(), ".film.part-1.mpg");
                QFile kept(at);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), "the output");
                EXPECT_EQ(TUnfinishedOutput::FinishedMark(kept.handle()),
                          whole ? TUnfinishedOutput::TPartMark::Own : TUnfinishedOutput::TPartMark::None);
                EXPECT_EQ(TUnfinishedOutput::PartMark(kept.handle()),
                          whole ? TUnfinishedOutput::TPartMark::None : TUnfinishedOutput::TPartMark::Own);
            }
}

// The output's bytes reach the disk before it takes any name, and the
// folder's names once it has its own: once each, with Overwrite Files off
// and on (the user's file at the name), and for an output placed by its path.
TEST_F(OutputPlacementTest, AnOutputReachesTheDiskBeforeItTakesItsNameAndItsNameAfter)
{
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way == 0 ? "Overwrite Files off" : way == 1 ? "Overwrite Files on" : "placed by its path");
        for (const QString& name : files())
            QFile::remove(path(name));
        ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("film.mpg"), "the user's"));
        const QString film = path(QStringLiteral("film.mpg"));
        TOutputPlacement placement;
        placement.NumberedName = [this](int n) { return path(QStringLiteral("film_(%1).mpg").arg(n)); };
        placement.Overwrite = way == 1;
        int error = -1;
        struct stat output {};
        std::vector<std::string> steps;
        if (way < 2) {
            const auto part = TUnfinishedOutput::Make(film, [&] { return path(QStringLiteral(".film.part-1.mpg")); }, error);
            ASSERT_NE(part, nullptr) << error;
            {
                QFile f(part->WritePath());
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the output") == 10);
            }
            ASSERT_EQ(::stat(QFile::encodeName(part->Name()).constData(), &output), 0);
            diskSteps = &steps;
            EXPECT_FALSE(part->Place(placement, {}, true, error).Name.isEmpty());
        } else {
            ASSERT_NO_FATAL_FAILURE(save(QStringLiteral(".film.part-2.mpg"), "the output"));
            ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral(".film.part-2.mpg"))).constData(), &output), 0);
            diskSteps = &steps;
            EXPECT_FALSE(PlaceOutput(path(QStringLiteral(".film.part-2.mpg")), film, placement, {}, error).isEmpty());
        }
        diskSteps = nullptr;
        EXPECT_EQ(error, 0);
        std::string seen;
        for (const std::string& step : steps)
            seen += step + "; ";
        const std::string bytes = "file " + std::to_string(output.st_ino);
        const auto first = [&](const std::string& step) { return std::find(steps.begin(), steps.end(), step) - steps.begin(); };
        const auto last = [&](const std::string& step) { return std::find(steps.rbegin(), steps.rend(), step).base() - steps.begin() - 1; };
        EXPECT_EQ(std::count(steps.begin(), steps.end(), bytes), 1) << seen;
        EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string("folder")), 1) << seen;
        EXPECT_LT(first(bytes), first("rename")) << seen;
        EXPECT_GT(first("folder"), last("rename")) << seen;
    }
}

// On a file system that keeps no time of birth (ext4 made with 128-byte
// inodes) the program's mark names only a device and an inode, which a copy
// restored after the file was removed may get again: the mark of a part
// made there, and of a finished conversion kept there, is not taken for the
// program's own.
TEST_F(OutputPlacementTest, AMarkWhereNoTimeOfBirthIsKeptIsNotTakenForTheProgramsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator mounts a file system here";
    const QString at = path(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(at));
    const vorlane::test::TMountedImage image(vorlane::test::TMountedImage::TKind::Ext4WithoutBirth,
                                              path(QStringLiteral("ext4.img")), at);
    if (!image.Unavailable().isEmpty())
        GTEST_SKIP() << image.Unavailable().toStdString();
    const QString film = at + QStringLiteral("/film.mpg");
    int error = -1;
    const auto part = TUnfinishedOutput::Make(film, [&] { return at + QStringLiteral("/.film.part-1.mpg"); }, error);
    ASSERT_NE(part, nullptr) << error;
    {
        QFile f(part->WritePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the output") == 10);
    }
    struct statx born {};
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(part->Name()).constData(), 0, STATX_BTIME, &born), 0);
    ASSERT_FALSE(born.stx_mask & STATX_BTIME) << "this file system keeps times of birth";
    QFile made(part->Name());
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(TUnfinishedOutput::PartMark(made.handle()), TUnfinishedOutput::TPartMark::Unprovable);
    // Kept whole where its name is another output's and no number is given.
    const TUnfinishedOutput::TPlaced placed = part->Place(TOutputPlacement{}, [&](const String&) { return true; }, true, error);
    EXPECT_EQ(placed.Kept.toStdString(), part->Name().toStdString());
    EXPECT_EQ(TUnfinishedOutput::FinishedMark(made.handle()), TUnfinishedOutput::TPartMark::Unprovable);
}

}  // namespace
