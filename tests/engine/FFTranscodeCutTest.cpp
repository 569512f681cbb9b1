// The container peeks of the cut report, on byte heads made here: their
// answers for whole, cut and unknown files, and that no bytes of any origin
// make them read outside the file or walk without end.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/FFTranscodeCut.h"
#include "tests/harness/Mutation.h"

namespace {

// A file of `Size` bytes that starts with `Head`; the bytes after it repeat
// `Tail` (zeros when empty), so that a file of gigabytes costs nothing.
struct TVirtualFile {
    QByteArray Head;
    int64_t Size;  // -1: the head's size
    QByteArray Tail;

    TVirtualFile(QByteArray head, int64_t size = -1, QByteArray tail = {})
        : Head(std::move(head)), Size(size), Tail(std::move(tail))
    {
    }

    int64_t size() const { return Size < 0 ? Head.size() : Size; }
    uint8_t at(int64_t pos) const
    {
        if (pos < Head.size())
            return uint8_t(Head[qsizetype(pos)]);
        return Tail.isEmpty() ? 0 : uint8_t(Tail[qsizetype((pos - Head.size()) % Tail.size())]);
    }
};

// Far more reads than a sound answer needs for any file.
constexpr int ReadLimit = 1 << 20;

// Asks the format's peek about the file through a reader that fails the
// test for every request outside the file, and gives up after ReadLimit.
bool pastEnd(const char* format, const TVirtualFile& file)
{
    const int64_t size = file.size();
    int reads = 0;
    const TCutReadAt readAt = [&](int64_t pos, uint8_t* data, int count) {
        if (++reads > ReadLimit) {
            if (reads == ReadLimit + 1)
                ADD_FAILURE() << format << ": more than " << ReadLimit << " reads of a file of " << size << " bytes";
            return false;
        }
        if (pos < 0 || count <= 0 || count > 8 || pos > size - count) {
            ADD_FAILURE() << format << ": read of " << count << " bytes at " << pos << " in a file of " << size
                          << " bytes";
            return false;
        }
        for (int i = 0; i < count; ++i)
            data[i] = file.at(pos + i);
        return true;
    };
    return containerPastEnd(format, readAt, size);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint8_t(v)));
    return b;
}

// A Matroska head: the EBML header (its size in one byte, then as many
// bytes of content), then the segment's identifier and its size as given.
QByteArray mkvHead(const QByteArray& segmentSize, int headerContent = 4)
{
    return bytes({0x1A, 0x45, 0xDF, 0xA3, 0x80 | headerContent}) + QByteArray(headerContent, '\x42') +
           bytes({0x18, 0x53, 0x80, 0x67}) + segmentSize;
}

// An eight-byte size field.
QByteArray size8(uint64_t value)
{
    QByteArray b = bytes({0x01});
    for (int shift = 48; shift >= 0; shift -= 8)
        b.append(char((value >> shift) & 0xFF));
    return b;
}

QByteArray riff(uint32_t length, const char* kind = "AVI ")
{
    return QByteArray("RIFF") + bytes({int(length & 0xFF), int(length >> 8 & 0xFF), int(length >> 16 & 0xFF),
                                      int(length >> 24)}) +
           QByteArray(kind);
}

// `count` transport packets of `packet` bytes, each with its sync byte.
QByteArray tsPackets(int packet, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i) {
        QByteArray p(packet, '\x11');
        p[packet == 192 ? 4 : 0] = '\x47';
        b += p;
    }
    return b;
}

// The head of a Matroska file: 5 + 4 + 4 + 8 bytes before the segment.
constexpr int64_t MkvHeadSize = 21;

TEST(FFTranscodeCutTest, HandMadeHeadsGiveTheirKnownAnswers)
{
    const struct {
        const char* Name;
        const char* Format;
        TVirtualFile File;
        bool Cut;
    } cases[] = {
        // Matroska: the segment's stated size against what is there.
        {"segment ends at the file's end", "matroska,webm", {mkvHead(size8(1000)), MkvHeadSize + 1000}, false},
        {"segment one byte past the end", "matroska,webm", {mkvHead(size8(1000)), MkvHeadSize + 999}, true},
        {"segment of a one-byte size, cut", "matroska,webm", {mkvHead(bytes({0x80 | 100})) + QByteArray(50, 0)}, true},
        {"segment of unknown size (eight bytes)", "matroska,webm", {mkvHead(size8((uint64_t(1) << 56) - 1)), 100},
         false},
        {"segment of unknown size (one byte)", "matroska,webm", {mkvHead(bytes({0xFF})), 100}, false},
        {"segment size cut in the middle", "matroska,webm", {mkvHead(size8(1000)).left(MkvHeadSize - 3)}, false},
        {"segment size near 2^56", "matroska,webm", {mkvHead(size8((uint64_t(1) << 56) - 2)), 1000}, true},
        {"segment in a file of 2^62 bytes", "matroska,webm", {mkvHead(size8(1000)), int64_t(1) << 62}, false},
        {"EBML header size past the end", "matroska,webm",
         {bytes({0x1A, 0x45, 0xDF, 0xA3}) + size8((uint64_t(1) << 56) - 2) + mkvHead(size8(1000000)), 1000},
         false},
        {"EBML header of unknown size", "matroska,webm",
         {bytes({0x1A, 0x45, 0xDF, 0xA3, 0xFF}) + mkvHead(size8(1000000)), 1000}, false},
        {"a zero byte where a number starts", "matroska,webm", {bytes({0x00, 0x45, 0xDF, 0xA3}), 1000}, false},
        {"no EBML header", "matroska,webm", {QByteArray("RIFF....AVI "), 1000}, false},
        {"empty file", "matroska,webm", {QByteArray()}, false},
        // AVI: the chain of RIFF chunks.
        {"one whole chunk", "avi", {riff(992), 1000}, false},
        {"one chunk cut", "avi", {riff(992), 999}, true},
        {"a chunk of odd length with its pad", "avi", {riff(991), 1000}, false},
        {"two whole chunks", "avi", {riff(92) + QByteArray(88, 0) + riff(92, "AVIX"), 200}, false},
        {"the second chunk cut", "avi", {riff(92) + QByteArray(88, 0) + riff(92, "AVIX"), 199}, true},
        {"a chunk of 4 GiB - 2, whole", "avi", {riff(0xFFFFFFFEu), int64_t(0xFFFFFFFEu) + 8}, false},
        {"a chunk of 4 GiB - 1 in a small file", "avi", {riff(0xFFFFFFFFu), 1000}, true},
        {"chunks of zero length to the end", "avi", {riff(0).left(8), 1 << 20, riff(0).left(8)}, false},
        {"zero-length chunks over a terabyte", "avi", {riff(0).left(8), int64_t(1) << 40, riff(0).left(8)}, false},
        {"a head shorter than a chunk header", "avi", {QByteArray("RIFF")}, false},
        // Transport streams: whole packets of three sizes.
        {"188-byte packets, whole", "mpegts", {tsPackets(188, 10)}, false},
        {"188-byte packets, cut", "mpegts", {tsPackets(188, 10).left(1800)}, true},
        {"192-byte packets, whole", "mpegts", {tsPackets(192, 10)}, false},
        {"192-byte packets, cut", "mpegts", {tsPackets(192, 10).left(1900)}, true},
        {"204-byte packets, whole", "mpegts", {tsPackets(204, 10)}, false},
        {"shorter than two packets of 204 bytes", "mpegts", {tsPackets(188, 2)}, false},
        // Containers that state no length of their own.
        {"an MP4 is left to its index", "mov,mp4,m4a,3gp,3g2,mj2", {riff(992), 999}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pastEnd(c.Format, c.File), c.Cut) << c.Name;
}

// Small whole files of each container, mutated by a fixed seed many
// thousand times and cut at every length: each reader answers every one of
// them without reading outside it.
TEST(FFTranscodeCutTest, FixedSeedMutationsOfContainerHeads)
{
    const QByteArray mkv = mkvHead(size8(40)) + QByteArray(40, '\x33');
    const QByteArray avi = riff(36) + QByteArray(32, '\x44') + riff(36, "AVIX") + QByteArray(32, '\x55');
    const std::vector<QByteArray> seeds = {mkv, avi, tsPackets(188, 5), tsPackets(192, 5), tsPackets(204, 4)};
    int cut = 0, whole = 0;
    auto askAll = [&](const QByteArray& data) {
        for (const char* format : {"matroska,webm", "avi", "mpegts"})
            (pastEnd(format, {data}) ? cut : whole)++;
    };
    vorlane::test::ForEachMutation(seeds, 1403, 4000, askAll);
    for (const QByteArray& seed : seeds)
        vorlane::test::ForEachTruncation(seed, askAll);
    // The mutants give both answers: the readers looked at them.
    EXPECT_GT(cut, 1000);
    EXPECT_GT(whole, 1000);
}

}  // namespace
