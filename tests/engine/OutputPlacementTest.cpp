#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "engine/OutputPlacement.h"

namespace {

// Run once, right after the next rename that succeeds: what another program
// does in the instant between a file taking its name and whoever put it
// there looking at it again.
std::function<void()> afterNextRename;

void renamed()
{
    if (afterNextRename)
        std::exchange(afterNextRename, nullptr)();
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

namespace {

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

}  // namespace
