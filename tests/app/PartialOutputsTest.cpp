// What the clean-up at Convert finds of earlier runs in a real folder, as
// the engine's placing left it: whole conversions that could not take
// their names are put there and named, never removed; unfinished parts
// are removed; what cannot be told is named and kept. On the file systems
// of the user's media too: FAT32 and exFAT (no marks, no links, no rename
// that refuses to replace) and ext4 without times of birth.
#include "app/PartialOutputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/harness/MountedImage.h"
#include "tests/harness/RunTool.h"

namespace {

// In a process made to end as a crash would: whether to end it at once,
// before the rename of From to To that the placing is about to make.
std::function<bool(const char* From, const char* To)> endBeforeRename;

}  // namespace

// The placing's last rename of a file system without a rename that refuses
// to replace passes through this, so that a test can end the process there.
extern "C" int renameat(int FromDir, const char* From, int ToDir, const char* To) noexcept
{
    using TRename = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<TRename>(::dlsym(RTLD_NEXT, "renameat"));
    if (endBeforeRename && endBeforeRename(From, To))
        ::_exit(0);
    return real(FromDir, From, ToDir, To);
}

namespace {

using TMark = TUnfinishedOutput::TPartMark;

class PartialOutputsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    QString in(const QString& Name) const { return films + u'/' + Name; }
    QStringList files() const { return QDir(films).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }
    QByteArray contents(const QString& Name) const
    {
        QFile f(in(Name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& Name, const QByteArray& Bytes) const
    {
        QFile f(in(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size());
    }
    // A part of the output Name written with Bytes, as a conversion makes it.
    std::unique_ptr<TUnfinishedOutput> part(const QString& Name, const QString& Part, const QByteArray& Bytes) const
    {
        int error = -1;
        auto made = TUnfinishedOutput::Make(in(Name), [&] { return in(Part); }, error);
        EXPECT_NE(made, nullptr) << error;
        if (made) {
            QFile f(made->WritePath());
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size());
        }
        return made;
    }
    TMark mark(const QString& Name, TMark (*Kind)(int)) const
    {
        QFile f(in(Name));
        return f.open(QIODevice::ReadOnly) ? Kind(f.handle()) : TMark::None;
    }
    // Mounts a file system of Kind on the films' folder, or says why not.
    std::string mount(vorlane::test::TMountedImage::TKind Kind)
    {
        if (::geteuid() != 0)
            return "only the administrator mounts a file system here";
        image = std::make_unique<vorlane::test::TMountedImage>(Kind, home.filePath(QStringLiteral("media.img")), films);
        return image->Unavailable().toStdString();
    }

    QTemporaryDir home;
    const QString films = [this] {
        const QString folder = home.filePath(QStringLiteral("films"));
        QDir().mkpath(folder);
        return folder;
    }();
    std::unique_ptr<vorlane::test::TMountedImage> image;
};

// A whole conversion an earlier run kept hidden (its name was not to be
// had) is put at its name when that is free, beside a file put there
// since at the next numbered name, and named again while its folder cannot
// be written; it is never removed. An unfinished part nobody writes is
// removed, one being written stays.
TEST_F(PartialOutputsTest, AWholeConversionLeftHiddenIsPutAtItsNameNeverRemoved)
{
    struct Case {
        const char* Name;
        bool UsersFileThere;
        bool FolderFixed;
        const char* Files;  // the folder's names after the clean-up
    } cases[] = {
        {"its name free", false, false, ".film.part-b.mpg film.mpg"},
        {"the user's file at its name", true, false, ".film.part-b.mpg film.mpg film_(1).mpg"},
        {"the folder cannot be changed", false, true, ".film.part-a.mpg .film.part-b.mpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& name : files())
            QFile::remove(in(name));
        {
            const auto whole = part(QStringLiteral("film.mpg"), QStringLiteral(".film.part-a.mpg"), "the whole film");
            ASSERT_NE(whole, nullptr);
            // The name is another output's of its run: it stays where it is.
            int error = 0;
            const TUnfinishedOutput::TPlaced placed =
                whole->Place(TOutputPlacement{}, [](const String&) { return true; }, true, error);
            ASSERT_EQ(placed.Kept.toStdString(), in(QStringLiteral(".film.part-a.mpg")).toStdString());
            const auto unfinished = part(QStringLiteral("other.mpg"), QStringLiteral(".other.part-c.mpg"), "half");
            ASSERT_NE(unfinished, nullptr);
        }
        const auto writing = part(QStringLiteral("film.mpg"), QStringLiteral(".film.part-b.mpg"), "being written");
        if (c.UsersFileThere) {
            ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("film.mpg"), "the user's"));
        }
        if (c.FolderFixed) {
            const vorlane::test::TToolRun fix = vorlane::test::RunTool(QStringLiteral("chattr"), {QStringLiteral("+i"), films},
                                                                       QProcess::MergedChannels);
            if (!fix.Finished || fix.ExitCode != 0)
                GTEST_SKIP() << "no folder can be made immutable here: " << fix.Output.toStdString();
        }
        const TLeftOutputs left = RemoveUnfinishedOutputs(films);
        if (c.FolderFixed)
            vorlane::test::RunTool(QStringLiteral("chattr"), {QStringLiteral("-i"), films});
        EXPECT_EQ(files().join(u' ').toStdString(), c.FolderFixed ? std::string(c.Files) + " .other.part-c.mpg" : c.Files);
        EXPECT_TRUE(left.Unmarked.isEmpty() && left.Unprovable.isEmpty() && left.Replaced.isEmpty());
        if (c.FolderFixed) {
            ASSERT_EQ(left.Kept.size(), 1u);
            EXPECT_EQ(left.Kept.front().Hidden.toStdString(), ".film.part-a.mpg");
            EXPECT_EQ(left.Kept.front().Error, EPERM);
            EXPECT_TRUE(left.Placed.empty());
            EXPECT_EQ(contents(QStringLiteral(".film.part-a.mpg")), "the whole film");
            continue;
        }
        EXPECT_EQ(left.Removed.join(u' ').toStdString(), ".other.part-c.mpg");
        const QString placedAt = in(c.UsersFileThere ? QStringLiteral("film_(1).mpg") : QStringLiteral("film.mpg"));
        ASSERT_EQ(left.Placed.size(), 1u);
        EXPECT_EQ(left.Placed.front().Hidden.toStdString(), ".film.part-a.mpg");
        EXPECT_EQ(left.Placed.front().Placed.toStdString(), placedAt.toStdString());
        EXPECT_EQ(contents(QFileInfo(placedAt).fileName()), "the whole film");
        EXPECT_EQ(mark(QFileInfo(placedAt).fileName(), &TUnfinishedOutput::FinishedMark), TMark::None);
        if (c.UsersFileThere) {
            EXPECT_EQ(contents(QStringLiteral("film.mpg")), "the user's");
        }
        EXPECT_TRUE(left.Kept.empty() && left.Empty.empty());
    }
}

// An output at its name that still bears the part's mark (a run ended the
// instant it took its name) loses it at the next look, so that no later
// clean-up takes it for a part once it is renamed like one. The output a
// stopped conversion left at its name is named at every look until it goes.
TEST_F(PartialOutputsTest, AnOutputAtItsNameLosesThePartsMarkAndAStoppedOneIsNamed)
{
    {
        const auto placedOnly = part(QStringLiteral("film.mpg"), QStringLiteral(".film.part-1.mpg"), "the whole film");
        ASSERT_NE(placedOnly, nullptr);
        ASSERT_TRUE(QFile::rename(in(QStringLiteral(".film.part-1.mpg")), in(QStringLiteral("film.mpg"))));
        const auto stopped = part(QStringLiteral("clip.mpg"), QStringLiteral(".clip.part-2.mpg"), "half a clip");
        ASSERT_NE(stopped, nullptr);
        int error = 0;
        ASSERT_FALSE(stopped->Place(TOutputPlacement{}, {}, false, error).Name.isEmpty()) << error;
    }
    ASSERT_EQ(mark(QStringLiteral("film.mpg"), &TUnfinishedOutput::PartMark), TMark::Own);
    for (int look = 1; look <= 2; ++look) {
        SCOPED_TRACE(look);
        const TLeftOutputs left = RemoveUnfinishedOutputs(films);
        EXPECT_EQ(left.Stopped.join(u' ').toStdString(), "clip.mpg");
        EXPECT_TRUE(left.Removed.isEmpty());
    }
    EXPECT_EQ(mark(QStringLiteral("film.mpg"), &TUnfinishedOutput::PartMark), TMark::None);
    // Renamed by the user to a part's name, it is the user's.
    ASSERT_TRUE(QFile::rename(in(QStringLiteral("film.mpg")), in(QStringLiteral(".film.part-9.mpg"))));
    const TLeftOutputs left = RemoveUnfinishedOutputs(films);
    EXPECT_TRUE(left.Removed.isEmpty());
    EXPECT_EQ(contents(QStringLiteral(".film.part-9.mpg")), "the whole film");
}

// On ext4 made with 128-byte inodes no time of birth tells a part from a
// copy restored at its name: a part nobody writes is named and kept.
TEST_F(PartialOutputsTest, APartWhoseMarkCannotBeProvenIsNamedAndKept)
{
    if (const std::string why = mount(vorlane::test::TMountedImage::TKind::Ext4WithoutBirth); !why.empty())
        GTEST_SKIP() << why;
    {
        const auto left = part(QStringLiteral("film.mpg"), QStringLiteral(".film.part-1.mpg"), "half a film");
        ASSERT_NE(left, nullptr);
    }
    const TLeftOutputs left = RemoveUnfinishedOutputs(films);
    EXPECT_EQ(left.Unprovable.join(u' ').toStdString(), ".film.part-1.mpg");
    EXPECT_TRUE(left.Removed.isEmpty());
    EXPECT_EQ(contents(QStringLiteral(".film.part-1.mpg")), "half a film");
}

// On FAT32 and exFAT the output takes its name by a rename over an empty
// file made there first. A crash between the two, with Overwrite Files off
// (the name free) and on (the user's file there), leaves the whole output
// under a hidden name that says it is whole: the next run puts it at the
// next free name and names the empty file, and tells the user to remove
// only the part of a conversion that never finished.
TEST_F(PartialOutputsTest, OnFatAndExFatACrashAsTheOutputTakesItsNameLeavesItNamedWhole)
{
    using TKind = vorlane::test::TMountedImage::TKind;
    for (const TKind kind : {TKind::Fat32, TKind::ExFat})
        for (const bool overwrite : {false, true}) {
            SCOPED_TRACE(std::string(kind == TKind::Fat32 ? "FAT32, " : "exFAT, ") +
                         (overwrite ? "Overwrite Files on" : "Overwrite Files off"));
            image.reset();
            if (const std::string why = mount(kind); !why.empty())
                GTEST_SKIP() << why;
            if (overwrite) {
                ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("film.mpg"), "the user's"));
            }
            const QByteArray film(100000, 'f');
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const auto whole = part(QStringLiteral("film.mpg"), QStringLiteral(".film.part-1.mpg"), film);
                const auto unfinished = part(QStringLiteral("clip.mpg"), QStringLiteral(".clip.part-2.mpg"), "half");
                endBeforeRename = [](const char* From, const char* To) {
                    return QByteArray(From).contains(".done-") && QByteArray(To).endsWith("film.mpg");
                };
                TOutputPlacement placement;
                placement.NumberedName = [this](int n) { return in(QStringLiteral("film_(%1).mpg").arg(n)); };
                placement.Overwrite = overwrite;
                int error = 0;
                if (whole)
                    whole->Place(placement, {}, true, error);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not ended at the rename; " << files().join(u' ').toStdString();
            const QString done = QStringLiteral(".film.done-1-186a0.mpg");
            EXPECT_EQ(files().join(u' ').toStdString(),
                      (QStringLiteral(".clip.part-2.mpg ") + done + QStringLiteral(" film.mpg")).toStdString());
            EXPECT_EQ(contents(QStringLiteral("film.mpg")), overwrite ? QByteArray("the user's") : QByteArray());

            const TLeftOutputs left = RemoveUnfinishedOutputs(films);
            const QString placedAt = in(QStringLiteral("film_(1).mpg"));
            ASSERT_EQ(left.Placed.size(), 1u);
            EXPECT_EQ(left.Placed.front().Hidden.toStdString(), done.toStdString());
            EXPECT_EQ(left.Placed.front().Placed.toStdString(), placedAt.toStdString());
            EXPECT_EQ(contents(QStringLiteral("film_(1).mpg")), film);
            if (overwrite) {
                EXPECT_TRUE(left.Empty.empty());
            } else {
                ASSERT_EQ(left.Empty.size(), 1u);
                EXPECT_EQ(left.Empty.front().Name.toStdString(), in(QStringLiteral("film.mpg")).toStdString());
                EXPECT_EQ(left.Empty.front().Whole.toStdString(), placedAt.toStdString());
            }
            EXPECT_EQ(left.Unmarked.join(u' ').toStdString(), ".clip.part-2.mpg");
            EXPECT_TRUE(left.Removed.isEmpty() && left.Kept.empty());
        }
}

}  // namespace
