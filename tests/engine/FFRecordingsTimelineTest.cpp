// The recordings' timeline on its own: where each recording of a file of
// recordings joined end to end goes, the pictures and frames of sound
// counted in a packet read unparsed, and what damaged bytes may not do.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "engine/FFRecordingsTimeline.h"
#include "fuzz/FuzzTimeline.h"
#include "tests/harness/Mutation.h"
#include "tests/harness/RunTool.h"

namespace {

// Three recordings of pictures (40 ms) and sound (20 ms) whose clocks start
// at 1 s each, the sound 20 ms before the pictures and lasting `sound` of
// each recording's 0.2 s; with `held`, each recording's last picture comes
// after the next one's first sound, as a parser hands it on.
std::vector<int64_t> recordingStarts(double sound, bool held, std::vector<int64_t>& soundStarts)
{
    TRecordingsTimeline timeline;
    timeline.AddStream(0, TTimelineStream{true, 40000, 0});
    timeline.AddStream(1, TTimelineStream{false, 20000, 0});
    std::vector<int64_t> pictureStarts;
    std::vector<TTimelinePacket> late;
    const auto place = [&](TTimelinePacket p, std::vector<int64_t>* starts) {
        const int64_t shift = timeline.Place(p);
        if (starts)
            starts->push_back(p.DecodeAt + shift);
    };
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < int(sound * 50); ++i)
            place({1, 980000 + i * 20000, 980000 + i * 20000, 20000, 100}, i == 0 ? &soundStarts : nullptr);
        for (const TTimelinePacket& p : late)
            place(p, nullptr);
        late.clear();
        for (int i = 0; i < 5; ++i) {
            const TTimelinePacket p{0, 1000000 + i * 40000, 1000000 + i * 40000, 40000, 500};
            if (held && i == 4)
                late.push_back(p);
            else
                place(p, i == 0 ? &pictureStarts : nullptr);
        }
    }
    return pictureStarts;
}

}  // namespace

// Each recording starts where every stream of the one before ends, its
// sound with its pictures as in the recording itself (20 ms before them),
// whether the sound outlasts the pictures or ends first, and whether a
// picture comes after the next recording's first sound.
TEST(FFRecordingsTimelineTest, EachRecordingStartsAfterTheOneBeforeWithItsSoundBesideItsPictures)
{
    const struct {
        const char* Name;
        double Sound;  // s of each recording's 0.2 s
        bool Held;
        int64_t Length;  // of a recording on the timeline, µs
    } cases[] = {{"sound as long", 0.22, false, 220000},
                 {"sound outlasting", 0.3, false, 300000},
                 {"sound half as long", 0.1, false, 200000},
                 {"a picture held", 0.22, true, 220000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int64_t> sound;
        const std::vector<int64_t> pictures = recordingStarts(c.Sound, c.Held, sound);
        ASSERT_EQ(pictures.size(), 3u);
        ASSERT_EQ(sound.size(), 3u);
        for (size_t r = 0; r < 3; ++r) {
            EXPECT_EQ(pictures[r] - sound[r], 20000) << "recording " << r;
            EXPECT_EQ(pictures[r] - pictures[0], int64_t(r) * c.Length) << "recording " << r;
        }
    }
}

// The pictures and frames of sound in packets the tool wrote, read whole
// and cut anywhere: a packet holds the frames starting in it.
TEST(FFRecordingsTimelineTest, CountsThePicturesAndFramesOfSoundInAPacket)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* Name;
        const char* Args;
        int Frames;
        bool Pictures;
    } cases[] = {{"pictures.m2v", "-f lavfi -i testsrc2=s=64x48:r=25:d=0.4 -c:v mpeg2video -bf 2", 10, true},
                 {"sound.mp2", "-f lavfi -i sine=r=44100:d=0.5 -c:a mp2", 20, false},
                 {"sound.mp3", "-f lavfi -i sine=r=44100:d=0.5 -c:a libmp3lame -q:a 2 -write_xing 0", 21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = dir.filePath(QString::fromLatin1(c.Name));
        const vorlane::test::TToolRun run = vorlane::test::RunTool(
            QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                  QStringLiteral("error"), QStringLiteral("-y")}
                                          << QString::fromLatin1(c.Args).split(QLatin1Char(' ')) << name);
        ASSERT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto count = [&](qsizetype from, qsizetype to) {
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData()) + from;
            return c.Pictures ? mpegVideoPictures(data, int(to - from)) : mpegAudioFrames(data, int(to - from));
        };
        EXPECT_EQ(count(0, bytes.size()), c.Frames);
        // Cut in two anywhere, the halves hold them all between them.
        for (const qsizetype cut : {bytes.size() / 3, bytes.size() / 2 + 7})
            EXPECT_EQ(count(0, cut) + count(cut, bytes.size()), c.Frames) << "cut at " << cut;
    }
}

// Mutants of the starting inputs: the timeline keeps its promises (every
// stream's placed times run on, the counts fit the bytes, the length is no
// less than nothing) whatever the bytes.
TEST(FFRecordingsTimelineTest, FixedSeedMutations)
{
    std::vector<QByteArray> seeds;
    for (const std::string& seed : FuzzTimelineSeeds())
        seeds.push_back(QByteArray::fromStdString(seed));
    const auto check = [](const QByteArray& mutant) {
        const std::string broken =
            FuzzTimelineRun(reinterpret_cast<const uint8_t*>(mutant.constData()), size_t(mutant.size()));
        ASSERT_TRUE(broken.empty()) << broken << " (" << mutant.toHex().toStdString() << ")";
    };
    vorlane::test::ForEachMutation(seeds, 1582, 4000, check);
    for (const QByteArray& seed : seeds)
        vorlane::test::ForEachTruncation(seed, check);
}
