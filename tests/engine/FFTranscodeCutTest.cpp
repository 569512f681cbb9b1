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
#include "fuzz/FuzzContainers.h"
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

// Asks a peek (named `what`) about the file through a reader that fails
// the test for every request outside the file, and gives up after
// ReadLimit.
bool ask(const char* what, const TVirtualFile& file, const std::function<bool(const TCutReadAt&, int64_t)>& peek)
{
    const int64_t size = file.size();
    int reads = 0;
    const TCutReadAt readAt = [&](int64_t pos, uint8_t* data, int count) {
        if (++reads > ReadLimit) {
            if (reads == ReadLimit + 1)
                ADD_FAILURE() << what << ": more than " << ReadLimit << " reads of a file of " << size << " bytes";
            return false;
        }
        if (pos < 0 || count <= 0 || count > 8 || pos > size - count) {
            ADD_FAILURE() << what << ": read of " << count << " bytes at " << pos << " in a file of " << size
                          << " bytes";
            return false;
        }
        for (int i = 0; i < count; ++i)
            data[i] = file.at(pos + i);
        return true;
    };
    return peek(readAt, size);
}

bool pastEnd(const char* format, const TVirtualFile& file)
{
    return ask(format, file,
               [format](const TCutReadAt& readAt, int64_t size) { return containerPastEnd(format, readAt, size); });
}

bool inFragments(const TVirtualFile& file)
{
    return ask("fragments", file, mp4InFragments);
}

// An MP4's movie box with its header and a track; announcing fragments
// (holding an mvex box after the track) when asked.
QByteArray movieBox(bool fragments)
{
    return FuzzBoxOf("moov", FuzzBox("mvhd", 12) + FuzzBoxOf("trak", FuzzBox("tkhd", 12)) +
                                 (fragments ? FuzzBoxOf("mvex", FuzzBox("trex", 24)) : QByteArray()));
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
        {"segment ends at the file's end", "matroska,webm",
         {FuzzMkvHead(FuzzMkvSize8(1000)), MkvHeadSize + 1000}, false},
        {"segment one byte past the end", "matroska,webm", {FuzzMkvHead(FuzzMkvSize8(1000)), MkvHeadSize + 999}, true},
        {"segment of a one-byte size, cut", "matroska,webm",
         {FuzzMkvHead(FuzzBytes({0x80 | 100})) + QByteArray(50, 0)}, true},
        {"segment of unknown size (eight bytes)", "matroska,webm",
         {FuzzMkvHead(FuzzMkvSize8((uint64_t(1) << 56) - 1)), 100}, false},
        {"segment of unknown size (one byte)", "matroska,webm", {FuzzMkvHead(FuzzBytes({0xFF})), 100}, false},
        {"segment size cut in the middle", "matroska,webm",
         {FuzzMkvHead(FuzzMkvSize8(1000)).left(MkvHeadSize - 3)}, false},
        {"segment size near 2^56", "matroska,webm", {FuzzMkvHead(FuzzMkvSize8((uint64_t(1) << 56) - 2)), 1000}, true},
        {"segment in a file of 2^62 bytes", "matroska,webm",
         {FuzzMkvHead(FuzzMkvSize8(1000)), int64_t(1) << 62}, false},
        {"EBML header size past the end", "matroska,webm",
         {FuzzBytes({0x1A, 0x45, 0xDF, 0xA3}) + FuzzMkvSize8((uint64_t(1) << 56) - 2) +
              FuzzMkvHead(FuzzMkvSize8(1000000)),
          1000},
         false},
        {"EBML header of unknown size", "matroska,webm",
         {FuzzBytes({0x1A, 0x45, 0xDF, 0xA3, 0xFF}) + FuzzMkvHead(FuzzMkvSize8(1000000)), 1000}, false},
        {"a zero byte where a number starts", "matroska,webm", {FuzzBytes({0x00, 0x45, 0xDF, 0xA3}), 1000}, false},
        {"no EBML header", "matroska,webm", {QByteArray("RIFF....AVI "), 1000}, false},
        {"empty file", "matroska,webm", {QByteArray()}, false},
        // AVI: the chain of RIFF chunks.
        {"one whole chunk", "avi", {FuzzRiff(992), 1000}, false},
        {"one chunk cut", "avi", {FuzzRiff(992), 999}, true},
        {"a chunk of odd length with its pad", "avi", {FuzzRiff(991), 1000}, false},
        {"two whole chunks", "avi", {FuzzRiff(92) + QByteArray(88, 0) + FuzzRiff(92, "AVIX"), 200}, false},
        {"the second chunk cut", "avi", {FuzzRiff(92) + QByteArray(88, 0) + FuzzRiff(92, "AVIX"), 199}, true},
        {"a chunk of 4 GiB - 2, whole", "avi", {FuzzRiff(0xFFFFFFFEu), int64_t(0xFFFFFFFEu) + 8}, false},
        {"a chunk of 4 GiB - 1 in a small file", "avi", {FuzzRiff(0xFFFFFFFFu), 1000}, true},
        {"chunks of zero length to the end", "avi", {FuzzRiff(0).left(8), 1 << 20, FuzzRiff(0).left(8)}, false},
        {"zero-length chunks over a terabyte", "avi",
         {FuzzRiff(0).left(8), int64_t(1) << 40, FuzzRiff(0).left(8)}, false},
        {"a head shorter than a chunk header", "avi", {QByteArray("RIFF")}, false},
        // Transport streams: whole packets of three sizes.
        {"188-byte packets, whole", "mpegts", {FuzzTsPackets(188, 10)}, false},
        {"188-byte packets, cut", "mpegts", {FuzzTsPackets(188, 10).left(1800)}, true},
        {"192-byte packets, whole", "mpegts", {FuzzTsPackets(192, 10)}, false},
        {"192-byte packets, cut", "mpegts", {FuzzTsPackets(192, 10).left(1900)}, true},
        {"204-byte packets, whole", "mpegts", {FuzzTsPackets(204, 10)}, false},
        {"shorter than two packets of 204 bytes", "mpegts", {FuzzTsPackets(188, 2)}, false},
        {"188-byte packets and a recorder's padding", "mpegts", {FuzzTsPackets(188, 10) + QByteArray(500, 0)}, false},
        {"192-byte packets, cut in a time code", "mpegts", {FuzzTsPackets(192, 10) + FuzzBytes({0, 0, 0})}, true},
        {"192-byte packets padded past a time code", "mpegts", {FuzzTsPackets(192, 10) + QByteArray(5, 0)}, false},
        {"padding beyond the peek's reach", "mpegts", {FuzzTsPackets(188, 10), 1 << 20}, false},
        // Program streams: the packets after the last pack header.
        {"packs, whole", "mpeg", {FuzzPack(true, 0, {{0xE0, 100}}) + FuzzPack(true, 3, {{0xC0, 50}, {0xBE, 8}})},
         false},
        {"packs, the last packet cut", "mpeg",
         {FuzzPack(true, 0, {{0xE0, 100}}) + FuzzPack(true, 3, {{0xC0, 50}}).left(40)},
         true},
        {"packs, cut in the stuffing of a pack header", "mpeg",
         {FuzzPack(true, 0, {{0xE0, 100}}) + FuzzPack(true, 7, {{0xC0, 50}}).left(16)}, true},
        {"packs, cut in a packet's start code", "mpeg",
         {FuzzPack(true, 0, {{0xE0, 100}}) + FuzzBytes({0, 0, 1})}, true},
        // One or two zeros hold nothing of a packet: padding, or a cut on
        // the packet's edge that cannot be told.
        {"packs, then a zero byte", "mpeg", {FuzzPack(true, 0, {{0xE0, 100}}) + FuzzBytes({0})}, false},
        {"packs, then two zero bytes", "mpeg", {FuzzPack(true, 0, {{0xE0, 100}}) + FuzzBytes({0, 0})}, false},
        {"MPEG-1 packs, then a zero byte", "mpeg", {FuzzPack(false, 0, {{0xE0, 100}}) + FuzzBytes({0})}, false},
        {"MPEG-1 packs, then two zero bytes", "mpeg", {FuzzPack(false, 0, {{0xE0, 100}}) + FuzzBytes({0, 0})},
         false},
        {"packs, cut in a packet's length", "mpeg", {FuzzPack(false, 0, {{0xE0, 100}}) + FuzzBytes({0, 0, 1, 0xC0, 0})},
         true},
        {"packs and the program's end code", "mpeg", {FuzzPack(true, 0, {{0xE0, 100}}) + FuzzBytes({0, 0, 1, 0xB9, 7})},
         false},
        {"packs and bytes that are no packet", "mpeg", {FuzzPack(true, 0, {{0xE0, 100}}) + QByteArray(9, 0x55)}, false},
        {"a pack header whose markers are wrong", "mpeg",
         {FuzzPack(true, 0, {{0xE0, 100}}).replace(4, 1, "\x40") + QByteArray(9, 0x55)}, false},
        {"no pack header near the end", "mpeg", {FuzzPack(true, 0, {{0xE0, 100}}), 1 << 20}, false},
        // MP4: the chain of boxes.
        {"boxes, whole", "mov,mp4,m4a,3gp,3g2,mj2", {FuzzBox("ftyp", 8) + FuzzBox("mdat", 100)}, false},
        {"boxes, the last one cut", "mov,mp4,m4a,3gp,3g2,mj2", {FuzzBox("ftyp", 8) + FuzzBox("mdat", 100).left(50)},
         true},
        {"boxes, cut in a box's header", "mov,mp4,m4a,3gp,3g2,mj2", {FuzzBox("ftyp", 8) + FuzzBox("moof", 8).left(5)},
         true},
        // Bytes too few to be a box after a movie box that indexes every
        // sample are no cut; after fragments they are the next one's
        // header, cut.
        {"the index first, then four bytes", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + movieBox(false) + FuzzBox("mdat", 100) + FuzzBytes({0, 0, 0, 0})}, false},
        {"the index last, then seven bytes", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + FuzzBox("mdat", 100) + movieBox(false) + QByteArray("\x7f\x01\x02\x03" "abc", 7)},
         false},
        // Bytes after the last whole box that look like a box's header
        // state a size of their own making; a box holding samples or their
        // index that reaches past the end was cut.
        {"the index first, then a line of text", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + movieBox(false) + FuzzBox("mdat", 100) + QByteArray("converted at home\n")}, false},
        {"the index last, then a tagger's tag", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + FuzzBox("mdat", 100) + movieBox(false) + FuzzTagAtEnd("Holiday clip")}, false},
        {"fragments, then a tagger's tag", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + movieBox(true) + FuzzBox("moof", 12) + FuzzBox("mdat", 30) +
              FuzzTagAtEnd("Holiday clip")},
         false},
        {"the index first, the media data cut", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + movieBox(false) + FuzzBox("mdat", 100).chopped(1)}, true},
        {"the movie box cut", "mov,mp4,m4a,3gp,3g2,mj2", {FuzzBox("ftyp", 8) + movieBox(false).chopped(1)}, true},
        {"fragments, a fragment's box cut", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + movieBox(true) + FuzzBox("moof", 12) + FuzzBox("mdat", 30) +
              FuzzBox("moof", 12).left(12)},
         true},
        {"fragments announced, cut in a box's header", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + movieBox(true) + FuzzBox("moof", 12) + FuzzBox("mdat", 30) + FuzzBox("moof", 8).left(5)},
         true},
        {"a fragment, then a movie box that announces none, cut in a box's header", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + FuzzBox("moof", 12) + FuzzBox("mdat", 30) + movieBox(false) + FuzzBytes({0, 0, 0})},
         true},
        {"a 64-bit size, cut", "mov,mp4,m4a,3gp,3g2,mj2", {FuzzBox("ftyp", 8) + FuzzBox("mdat", 100, true).left(90)},
         true},
        {"a last box sized to the end", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + FuzzBox("mdat", 100).replace(0, 4, QByteArray(4, 0)), int64_t(1) << 40}, false},
        {"a box of a size below its header", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("ftyp", 8) + FuzzBytes({0, 0, 0, 4}) + "mdat", 1000}, false},
        {"boxes of a type no writer uses", "mov,mp4,m4a,3gp,3g2,mj2", {FuzzBox("ft\x01p", 100).left(50)}, false},
        {"boxes of eight bytes over a terabyte", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("free", 0), int64_t(1) << 40, FuzzBox("free", 0)}, false},
        {"more boxes than are read, the last cut", "mov,mp4,m4a,3gp,3g2,mj2",
         {FuzzBox("free", 0), (1 << 20) + 4, FuzzBox("free", 0)}, false},
        // Containers that state no length of their own.
        {"an MPEG elementary stream", "mpegvideo", {FuzzRiff(992), 999}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pastEnd(c.Format, c.File), c.Cut) << c.Name;
}

// An MP4 written in fragments states no length of the whole: its movie
// box announces them, or a fragment comes first.
TEST(FFTranscodeCutTest, AnMp4InFragmentsIsToldByItsMovieBox)
{
    const struct {
        const char* Name;
        TVirtualFile File;
        bool Fragments;
    } cases[] = {
        {"the index first", {FuzzBox("ftyp", 8) + movieBox(false) + FuzzBox("mdat", 100)}, false},
        {"the index last", {FuzzBox("ftyp", 8) + FuzzBox("mdat", 100) + movieBox(false)}, false},
        {"fragments announced", {FuzzBox("ftyp", 8) + movieBox(true) + FuzzBox("moof", 12) + FuzzBox("mdat", 30)},
         true},
        {"fragments announced, no fragment left", {FuzzBox("ftyp", 8) + movieBox(true)}, true},
        {"a fragment first", {FuzzBox("ftyp", 8) + FuzzBox("moof", 12) + FuzzBox("mdat", 30)}, true},
        {"fragments announced in a movie box cut short", {FuzzBox("ftyp", 8) + movieBox(true).chopped(4)}, false},
        {"a box in the movie box larger than it",
         {FuzzBox("ftyp", 8) + FuzzBoxOf("moov", FuzzBytes({0, 0, 1, 0}) + "mvhd" + FuzzBox("mvex", 8))}, false},
        {"a box sized to the end before the movie box",
         {FuzzBox("ftyp", 8) + FuzzBox("mdat", 8).replace(0, 4, QByteArray(4, 0)) + movieBox(true)}, false},
        {"a movie box past a terabyte of free boxes",
         {FuzzBox("free", 0), int64_t(1) << 40, FuzzBox("free", 0)}, false},
        {"no boxes", {QByteArray("not a box at all")}, false},
        {"empty file", {QByteArray()}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inFragments(c.File), c.Fragments) << c.Name;
}

// Small whole files of each container, mutated by a fixed seed many
// thousand times and cut at every length: each reader answers every one of
// them without reading outside it.
TEST(FFTranscodeCutTest, FixedSeedMutationsOfContainerHeads)
{
    std::vector<QByteArray> seeds;
    for (const FuzzContainerFile& file : FuzzContainerFiles())
        seeds.push_back(file.Bytes);
    int cut = 0, whole = 0;
    int fragments = 0;
    auto askAll = [&](const QByteArray& data) {
        for (const char* format : {"matroska,webm", "avi", "mpegts", "mpeg", "mov,mp4,m4a,3gp,3g2,mj2"})
            (pastEnd(format, {data}) ? cut : whole)++;
        fragments += inFragments({data});
    };
    vorlane::test::ForEachMutation(seeds, 1403, 4000, askAll);
    for (const QByteArray& seed : seeds)
        vorlane::test::ForEachTruncation(seed, askAll);
    // The mutants give both answers: the readers looked at them.
    EXPECT_GT(cut, 1000);
    EXPECT_GT(whole, 1000);
    EXPECT_GT(fragments, 100);
}

}  // namespace
