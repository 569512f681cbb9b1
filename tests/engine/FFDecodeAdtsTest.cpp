// The frame counter of the clock reading, on streams of AAC frames the
// ffmpeg tool writes with headers of their own (their frames as ffprobe
// finds them) and on headers made byte by byte: it counts a packet that is
// whole frames, refuses one that is not, and no bytes make it read past the
// packet or count a frame the packet does not hold whole.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/FFDecodeAdts.h"
#include "fuzz/FuzzAdts.h"
#include "tests/harness/Mutation.h"
#include "tests/harness/RunTool.h"

namespace {

int framesIn(const QByteArray& packet)
{
    return adtsFrames(reinterpret_cast<const uint8_t*>(packet.constData()), int(packet.size()));
}

// A stream the tool wrote, and the size of each of its frames as ffprobe
// reads them.
struct TToolStream {
    const char* What;
    QByteArray Bytes;
    std::vector<int> Frames;

    // The packet of frames [from, to), as a transport stream carries
    // several in one.
    QByteArray run(int from, int to) const
    {
        int at = 0;
        for (int i = 0; i < from; ++i)
            at += Frames[size_t(i)];
        int length = 0;
        for (int i = from; i < to; ++i)
            length += Frames[size_t(i)];
        return Bytes.mid(at, length);
    }
};

// Bytes placed flush against a page no one may touch, so that a read past
// their end stops the test in every build, not only under the sanitizers.
class TGuardedBytes {
public:
    explicit TGuardedBytes(size_t capacity)
        : FPage(size_t(sysconf(_SC_PAGESIZE))), FSize((capacity + FPage - 1) / FPage * FPage)
    {
        FMapping = mmap(nullptr, FSize + FPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (FMapping == MAP_FAILED || mprotect(static_cast<uint8_t*>(FMapping) + FSize, FPage, PROT_NONE) != 0)
            FMapping = nullptr;
    }
    ~TGuardedBytes()
    {
        if (FMapping)
            munmap(FMapping, FSize + FPage);
    }
    TGuardedBytes(const TGuardedBytes&) = delete;
    TGuardedBytes& operator=(const TGuardedBytes&) = delete;

    // The frames counted in bytes that end at the guard page; -1 when they
    // do not fit.
    int framesIn(const QByteArray& bytes)
    {
        if (!FMapping || size_t(bytes.size()) > FSize)
            return -1;
        uint8_t* at = static_cast<uint8_t*>(FMapping) + FSize - size_t(bytes.size());
        std::memcpy(at, bytes.constData(), size_t(bytes.size()));
        return adtsFrames(at, int(bytes.size()));
    }

private:
    size_t FPage;
    size_t FSize;
    void* FMapping = nullptr;
};

class FFDecodeAdtsTest : public ::testing::Test {
protected:
    // A tone in one channel and noise in six (frames of a few hundred bytes,
    // so the length field's high bits are set), a fraction of a second each.
    static void SetUpTestSuite()
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const struct {
            const char* What;
            QStringList Source;
        } sources[] = {
            {"tone", {QStringLiteral("sine=frequency=440:sample_rate=44100:duration=0.2"), QStringLiteral("-ac"),
                      QStringLiteral("1"), QStringLiteral("-b:a"), QStringLiteral("64k")}},
            {"noise", {QStringLiteral("anoisesrc=sample_rate=48000:duration=0.1:amplitude=1"), QStringLiteral("-ac"),
                       QStringLiteral("6"), QStringLiteral("-b:a"), QStringLiteral("2000k")}},
        };
        for (const auto& source : sources) {
            const QString file = dir.filePath(QLatin1String(source.What) + QLatin1String(".aac"));
            const vorlane::test::TToolRun made = vorlane::test::RunTool(
                QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                      QStringLiteral("error"), QStringLiteral("-f"),
                                                      QStringLiteral("lavfi"), QStringLiteral("-i")} +
                                              source.Source +
                                              QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"),
                                                          QStringLiteral("-f"), QStringLiteral("adts"), file});
            ASSERT_TRUE(made.Finished && made.ExitCode == 0) << made.Output.constData();
            TToolStream stream{source.What, {}, {}};
            QFile read(file);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            stream.Bytes = read.readAll();
            const vorlane::test::TToolRun probed = vorlane::test::RunTool(
                QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("packet=size"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
            ASSERT_TRUE(probed.Finished && probed.ExitCode == 0);
            for (const QByteArray& line : probed.Output.split('\n'))
                if (!line.trimmed().isEmpty())
                    stream.Frames.push_back(line.trimmed().toInt());
            int total = 0;
            for (const int size : stream.Frames)
                total += size;
            // The tool's frames are the whole stream, headers included.
            ASSERT_GE(stream.Frames.size(), 4u);
            ASSERT_EQ(total, stream.Bytes.size());
            Streams.push_back(stream);
        }
    }
    static void TearDownTestSuite() { Streams.clear(); }

    static std::vector<TToolStream> Streams;
};

std::vector<TToolStream> FFDecodeAdtsTest::Streams;

// Packets of whole frames count as ffprobe finds them; one that stops
// short of its last frame's end, or runs a byte into the next, is no
// packet of frames.
TEST_F(FFDecodeAdtsTest, CountsTheFramesTheToolFindsAndRefusesPacketsCutInAFrame)
{
    for (const TToolStream& stream : Streams) {
        const int n = int(stream.Frames.size());
        const struct {
            int From, To;
        } runs[] = {{0, n}, {0, 1}, {1, 2}, {n - 1, n}, {1, n - 1}};
        for (const auto& run : runs) {
            SCOPED_TRACE(testing::Message() << stream.What << ", frames " << run.From << " to " << run.To);
            const QByteArray packet = stream.run(run.From, run.To);
            EXPECT_EQ(framesIn(packet), run.To - run.From);
            EXPECT_EQ(framesIn(packet.chopped(1)), 0);
            if (run.To < n) {
                EXPECT_EQ(framesIn(stream.run(run.From, run.To + 1).chopped(stream.Frames[size_t(run.To)] - 1)), 0);
            }
        }
    }
}

TEST(FFDecodeAdtsHeaderTest, CountsWholeFramesOnly)
{
    const QByteArray frame = FuzzAdtsFrame(200);
    const QByteArray zeroLength = FuzzAdtsFrame(0) + FuzzAdtsFrame(200);
    const QByteArray mp3 = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(413, '\0');
    const struct {
        const char* What;
        QByteArray Packet;
        int Frames;
    } cases[] = {
        {"nothing", QByteArray(), 0},
        {"a bare header", FuzzAdtsFrame(7), 1},
        {"a header with a checksum and nothing after it", FuzzAdtsFrame(9, true), 1},
        {"a frame whose length needs the field's top bits", FuzzAdtsFrame(6000), 1},
        {"three frames, one with a checksum", frame + FuzzAdtsFrame(40, true) + frame, 3},
        {"six bytes of a header", frame.left(6), 0},
        {"a frame stating no length", zeroLength.left(7), 0},
        {"a frame stating no length before a whole one", zeroLength, 0},
        {"a frame stating less than its header", FuzzAdtsFrame(6) + frame, 0},
        {"a frame stating less than its header with a checksum", FuzzAdtsFrame(8, true).left(8) + frame, 0},
        {"a frame missing its last byte", frame.chopped(1), 0},
        {"whole frames then a cut one", frame + frame + frame.left(100), 0},
        {"whole frames then bytes of something else", frame + QByteArray(20, '\x11'), 0},
        {"a frame of another kind of sound", mp3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framesIn(c.Packet), c.Frames) << c.What;
}

// Mutants of the tool's packets (and of one with a checksum, which the tool
// does not write), each ending at a page no one may read: the count reads
// inside the packet, and a packet it counts is exactly its frames, so the
// same packet followed by a whole one counts that one more.
TEST_F(FFDecodeAdtsTest, FixedSeedMutationsOfRealPackets)
{
    std::vector<QByteArray> seeds;
    for (const TToolStream& stream : Streams)
        seeds.push_back(stream.Bytes);
    seeds.push_back(FuzzAdtsFrame(120, true) + FuzzAdtsFrame(300) + FuzzAdtsFrame(9, true));
    qsizetype largest = 0;
    for (const QByteArray& seed : seeds)
        largest = std::max(largest, seed.size());
    // Four steps of a mutant double it at most each.
    TGuardedBytes guarded(size_t(largest) * 16 + 64);
    const QByteArray after = Streams.front().run(0, 2);
    int counted = 0, refused = 0;
    auto check = [&](const QByteArray& mutant) {
        const int frames = guarded.framesIn(mutant);
        ASSERT_GE(frames, 0) << "a mutant of " << mutant.size() << " bytes does not fit the guarded buffer";
        // Each frame takes a header of 7 bytes at least.
        EXPECT_LE(qsizetype(frames) * 7, mutant.size());
        if (frames == 0) {
            ++refused;
            return;
        }
        ++counted;
        EXPECT_EQ(framesIn(mutant + after), frames + 2) << "a mutant of " << mutant.size() << " bytes counted "
                                                        << frames << " frames that run past it or short of it";
    };
    vorlane::test::ForEachMutation(seeds, 2207, 3000, check);
    for (const QByteArray& seed : seeds)
        vorlane::test::ForEachTruncation(seed, check);
    // The mutants give both answers: the counter read their headers.
    EXPECT_GT(counted, 1000);
    EXPECT_GT(refused, 1000);
}

}  // namespace
