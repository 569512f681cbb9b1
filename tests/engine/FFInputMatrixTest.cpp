// Inputs as users bring them, each converted to PAL DVD and NTSC VCD by the
// engine and by the ffmpeg tool with the same options: the engine converts
// whatever the tool converts, the authoring tools take what it writes
// without a word (or say the same of the tool's output: warnings, or a
// refusal where they end with an error), and its output is the tool's byte
// for byte or differs for a reason named with the case.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/FFLoad.h"
#include "engine/FFLog.h"
#include "engine/FFmpeg.h"
#include "fuzz/FuzzContainers.h"
#include "tests/engine/Authoring.h"
#include "tests/harness/RunTool.h"

namespace {

// Plain: made by the generator; Truncated: then cut half-way; Joined: three
// clips in a concat list; Copied: then its streams copied into the case's
// file with the case's further arguments, which set what only the container says.
enum class TMade { Plain, Truncated, Joined, Copied };

// How close the engine's output is to the tool's.
enum class TSame {
    Bytes,    // the same file
    Decoded,  // the same pictures and sound, decoded; the file differs for the reason given
};

struct TExpect {
    TSame Same = TSame::Bytes;
    const char* Why = nullptr;
};

struct TInputCase {
    const char* Name;
    const char* File;  // the generated input; its extension picks the container
    // The generator's arguments before the file name; {dir} is the test's folder.
    const char* Make;
    TMade How = TMade::Plain;
    TExpect Dvd, Vcd;
    // The copy's arguments (TMade::Copied); the duration the list gives
    // each clip (TMade::Joined), shorter than the clips when not given.
    const char* Then = nullptr;
    const char* InputOptions = nullptr;  // given to the engine and the tool before the input
    bool Numbered = false;               // each picture's grey level tells its number
};

const TExpect kSame{};

// A source whose picture n is a flat grey of level 16 + 3 × (n mod 64):
// the output tells which source picture stands at each of its times.
#define VORLANE_NUMBERED(rate, after) \
    "-f lavfi -i color=s=64x48:r=" rate ":d=4,geq=lum=16+3*mod(N\\,64):cb=128:cr=128" after \
    " -f lavfi -i sine=f=440:r=48000:d=4"
#define VORLANE_X264 " -c:v libx264 -preset ultrafast -c:a aac"

const char* const kPhoneClip =
    "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 -preset ultrafast "
    "-c:a aac";
const char* const kSquarePixels =
    "-f lavfi -i testsrc2=s=320x240:r=25:d=2,setsar=1 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 "
    "-preset ultrafast -c:a aac";

// Small pictures and a few seconds: the targets scale them up anyway.
const TInputCase kCases[] = {
    {"TsMp2", "in.ts",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v mpeg2video -c:a mp2 -ac 2",
     TMade::Plain, kSame, kSame},
    {"TsAc3", "in.ts",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 -preset ultrafast "
     "-c:a ac3 -ac 2",
     TMade::Plain, kSame, kSame},
    {"TsAac", "in.ts",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v libx264 -preset ultrafast "
     "-c:a aac",
     TMade::Plain, kSame, kSame},
    {"MpegPs", "in.mpg",
     "-f lavfi -i testsrc2=s=352x288:r=25:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v mpeg2video -c:a mp2",
     TMade::Plain, kSame, kSame},
    {"MkvTwoAudioAndSubtitles", "in.mkv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -f lavfi "
     "-i sine=f=880:r=44100:d=2 -i {dir}/subs.srt -map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset ultrafast "
     "-c:a:0 aac -c:a:1 ac3 -c:s srt",
     TMade::Plain, kSame, kSame},
    // The marked tracks: the smaller picture and the mono 880 Hz tone.
    {"MkvDefaultTracks", "in.mkv",
     "-f lavfi -i testsrc2=s=640x480:r=25:d=2 -f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi "
     "-i sine=f=440:r=48000:d=2 -f lavfi -i sine=f=880:r=48000:d=2 -map 0 -map 1 -map 2 -map 3 -c:v libx264 "
     "-preset ultrafast -c:a ac3 -ac:a:0 2 -ac:a:1 1 -disposition:v:0 0 -disposition:v:1 default "
     "-disposition:a:0 0 -disposition:a:1 default",
     TMade::Plain, kSame, kSame},
    // A cover picture larger than the video.
    {"Mp4WithCover", "in.mp4",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -f lavfi "
     "-i testsrc2=s=640x480:r=1:d=1 -map 0 -map 1 -map 2 -c:v:0 libx264 -preset ultrafast -c:v:1 mjpeg "
     "-frames:v:1 1 -disposition:v:1 attached_pic -c:a aac",
     TMade::Plain, kSame, kSame},
    {"WebmVp9Opus8kMono", "in.webm",
     "-f lavfi -i testsrc2=s=320x240:r=30000/1001:d=2 -f lavfi -i sine=f=440:r=8000:d=2 -c:v libvpx-vp9 "
     "-deadline realtime -cpu-used 8 -b:v 300k -c:a libopus -ar 8000 -ac 1",
     TMade::Plain, kSame, kSame},
    // Its decoder describes the colours (BT.601, limited range) that the
    // container leaves unsaid; a DVD's MPEG-2 header says them too.
    {"WebmVp8Vorbis", "in.webm",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v libvpx -deadline realtime "
     "-cpu-used 8 -b:v 300k -c:a libvorbis",
     TMade::Plain, kSame, kSame},
    // Its container tags BT.709 colours; its decoder describes the pictures
    // with the BT.601 matrix, as the format defines, and the DVD's MPEG-2
    // header says what the pictures are.
    {"WebmVp8TaggedBt709", "in.webm",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v libvpx -deadline realtime "
     "-cpu-used 8 -b:v 300k -colorspace bt709 -color_primaries bt709 -color_trc bt709 -c:a libvorbis",
     TMade::Plain, kSame, kSame},
    {"MovPcm", "in.mov",
     "-f lavfi -i testsrc2=s=320x240:r=30000/1001:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 "
     "-preset ultrafast -c:a pcm_s16le -ac 2",
     TMade::Plain, kSame, kSame},
    {"AviMpeg4Mp3", "in.avi",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v mpeg4 -c:a libmp3lame",
     TMade::Plain, kSame, kSame},
    {"AviDv", "in.avi",
     "-f lavfi -i testsrc2=s=720x576:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v dvvideo -pix_fmt yuv420p "
     "-c:a pcm_s16le -ac 2",
     TMade::Plain, kSame, kSame},
    {"Flv", "in.flv",
     "-f lavfi -i testsrc2=s=320x240:r=30000/1001:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v flv -c:a libmp3lame",
     TMade::Plain, kSame, kSame},
    {"Wmv", "in.wmv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v wmv2 -c:a wmav2",
     TMade::Plain, kSame, kSame},
    {"OggTheoraVorbis", "in.ogv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=44100:d=2 -c:v libtheora -c:a libvorbis",
     TMade::Plain, kSame, kSame},
    {"H264TenBit", "in.mp4",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 -preset ultrafast "
     "-pix_fmt yuv420p10le -c:a aac",
     TMade::Plain, kSame, kSame},
    {"HevcAc351", "in.mkv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx265 -preset ultrafast "
     "-x265-params log-level=error -c:a ac3 -ac 6",
     TMade::Plain, kSame, kSame},
    // More channels than the disc's encoder takes.
    {"MkvFlac71", "in.mkv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 -preset ultrafast "
     "-c:a flac -ac 8",
     TMade::Plain, kSame, kSame},
    {"FiftyP", "in.mp4",
     "-f lavfi -i testsrc2=s=320x240:r=50:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 -preset ultrafast "
     "-c:a aac",
     TMade::Plain, kSame,
     kSame},
    {"VariableFrameRate", "in.mkv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=4,select=lt(n\\,25)+not(mod(n\\,3)) -f lavfi -i sine=f=440:r=48000:d=4 "
     "-fps_mode passthrough -c:v libx264 -preset ultrafast -c:a aac",
     TMade::Plain,
     kSame, kSame},
    {"AudioTwoSecondsLate", "in.mkv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=4 -itsoffset 2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v libx264 "
     "-preset ultrafast -c:a aac",
     TMade::Plain, kSame, kSame},
    {"VideoOnly", "in.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -c:v libx264 -preset ultrafast", TMade::Plain,
     kSame, kSame},
    {"ConcatTimestampsBack", "in.ffconcat",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i sine=f=440:r=48000:d=3 -c:v libx264 -preset ultrafast "
     "-c:a aac",
     TMade::Joined, kSame, kSame},
    {"TruncatedMp4", "in.mp4",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=6 -f lavfi -i sine=f=440:r=48000:d=6 -c:v libx264 -preset ultrafast "
     "-c:a aac -movflags +faststart",
     TMade::Truncated, kSame, kSame},
    // Phones store the picture as the sensor lay and say in the display
    // matrix how to turn it.
    {"PhoneRotated90", "in.mp4", kPhoneClip, TMade::Copied, kSame, kSame, "-metadata:s:v:0 rotate=90"},
    {"PhoneRotated180", "in.mp4", kPhoneClip, TMade::Copied, kSame, kSame, "-metadata:s:v:0 rotate=180"},
    {"PhoneRotated270", "in.mov", kPhoneClip, TMade::Copied, kSame, kSame, "-metadata:s:v:0 rotate=270"},
    {"PhoneRotatedKeptAsStored", "in.mp4", kPhoneClip, TMade::Copied, kSame, kSame, "-metadata:s:v:0 rotate=90",
     "-noautorotate"},
    // 16:9 said only by the container, over square pixels in the picture.
    {"AspectInMatroskaOnly", "in.mkv", kSquarePixels, TMade::Copied, kSame, kSame, "-aspect 16:9"},
    {"AspectInMp4Only", "in.mp4", kSquarePixels, TMade::Copied, kSame, kSame, "-aspect 16:9"},
    // Pictures decoded ahead of their turn are still in the decoder when
    // the damaged last one is refused.
    {"TruncatedMp4BFrames", "in.mp4",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=6 -f lavfi -i sine=f=440:r=48000:d=6 -c:v libx264 -preset fast "
     "-c:a aac -movflags +faststart",
     TMade::Truncated, kSame, kSame},
    {"TruncatedMkv", "in.mkv",
     "-f lavfi -i testsrc2=s=320x240:r=25:d=6 -f lavfi -i sine=f=440:r=48000:d=6 -c:v libx264 -preset ultrafast "
     "-c:a aac",
     TMade::Truncated, kSame, kSame},
    // Rates the targets change: each picture stands where the tool puts it.
    {.Name = "Numbered25", .File = "in.mp4", .Make = VORLANE_NUMBERED("25", "") VORLANE_X264, .Dvd = kSame,
     .Vcd = kSame, .Numbered = true},
    {.Name = "Numbered10", .File = "in.mp4", .Make = VORLANE_NUMBERED("10", "") VORLANE_X264, .Dvd = kSame,
     .Vcd = kSame, .Numbered = true},
    {.Name = "Numbered12", .File = "in.mkv", .Make = VORLANE_NUMBERED("12", "") VORLANE_X264, .Dvd = kSame,
     .Vcd = kSame, .Numbered = true},
    {.Name = "Numbered23976", .File = "in.mp4", .Make = VORLANE_NUMBERED("24000/1001", "") VORLANE_X264,
     .Dvd = kSame, .Vcd = kSame, .Numbered = true},
    {.Name = "Numbered30", .File = "in.mkv", .Make = VORLANE_NUMBERED("30", "") VORLANE_X264, .Dvd = kSame,
     .Vcd = kSame, .Numbered = true},
    {.Name = "Numbered50", .File = "in.ts", .Make = VORLANE_NUMBERED("50", "") " -c:v mpeg2video -c:a mp2",
     .Dvd = kSame, .Vcd = kSame, .Numbered = true},
    {.Name = "Numbered60", .File = "in.mp4", .Make = VORLANE_NUMBERED("60", "") VORLANE_X264, .Dvd = kSame,
     .Vcd = kSame, .Numbered = true},
    // A recording whose pictures jump ahead after the 50th: the gap shows
    // the picture before it, never the one after.
    {.Name = "GapOfThreePictures", .File = "in.mp4",
     .Make = VORLANE_NUMBERED("25", ",setpts=(N+3*gte(N\\,50))/(25*TB)") " -fps_mode passthrough" VORLANE_X264,
     .Dvd = kSame, .Vcd = kSame, .Numbered = true},
    {.Name = "GapOfTwentyPictures", .File = "in.mkv",
     .Make = VORLANE_NUMBERED("25", ",setpts=(N+20*gte(N\\,50))/(25*TB)") " -fps_mode passthrough" VORLANE_X264,
     .Dvd = kSame, .Vcd = kSame, .Numbered = true},
    // Three clips, each said to last longer than it does: a gap at each seam.
    {.Name = "JoinedWithGaps", .File = "in.ffconcat", .Make = VORLANE_NUMBERED("25", "") VORLANE_X264,
     .How = TMade::Joined, .Dvd = kSame, .Vcd = kSame, .Then = "4.3", .Numbered = true},
};

struct TTarget {
    const char* Name;
    bool Dvd;
};
void PrintTo(const TInputCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TTarget kTargets[] = {{"pal-dvd", true}, {"ntsc-vcd", false}};

QByteArray readBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The middle of the first video packet that ends past offset, or -1.
qint64 cutInPicture(const QString& file, qint64 offset)
{
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pos,size"),
                                    QStringLiteral("-of"), QStringLiteral("compact=p=0"), file});
    for (const QString& line : QString::fromUtf8(run.Output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        qint64 pos = -1, size = -1;
        for (const QString& field : line.split(QLatin1Char('|'))) {
            if (field.startsWith(QLatin1String("pos=")))
                pos = field.mid(4).toLongLong();
            else if (field.startsWith(QLatin1String("size=")))
                size = field.mid(5).toLongLong();
        }
        if (pos >= 0 && size > 1 && pos + size > offset)
            return pos + size / 2;
    }
    return -1;
}

// The frequency (Hz) of the tone in the file's first audio stream, from the
// typical distance between its rising zero crossings; 0 without one.
double dominantTone(const QString& file)
{
    constexpr int rate = 48000;
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
         QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"), QStringLiteral("1"),
         QStringLiteral("-ar"), QString::number(rate), QStringLiteral("-f"), QStringLiteral("s16le"),
         QStringLiteral("-")});
    const auto* samples = reinterpret_cast<const int16_t*>(run.Output.constData());
    const qsizetype count = run.Output.size() / qsizetype(sizeof(int16_t));
    std::vector<qsizetype> periods;
    qsizetype lastRise = -1;
    bool high = true;
    for (qsizetype i = 0; i < count; ++i) {
        if (high && samples[i] < -1000) {
            high = false;
        } else if (!high && samples[i] > 1000) {
            high = true;
            if (lastRise >= 0)
                periods.push_back(i - lastRise);
            lastRise = i;
        }
    }
    if (periods.size() < 10)
        return 0;
    std::nth_element(periods.begin(), periods.begin() + qsizetype(periods.size() / 2), periods.end());
    return double(rate) / double(periods[periods.size() / 2]);
}

// A digest of one kind of stream's decoded content, its timing left out.
std::string decodedDigest(const QString& file, const char* stream)
{
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-i"), file, QStringLiteral("-map"),
                                   QStringLiteral("0:%1").arg(QLatin1String(stream)), QStringLiteral("-f"),
                                   QStringLiteral("md5"), QStringLiteral("-")});
    return run.Output.trimmed().toStdString();
}

// The source picture each decoded picture of the file shows, told by its
// grey level (see VORLANE_NUMBERED).
std::vector<int> pictureNumbers(const QString& file)
{
    constexpr int side = 8;
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
         QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-vf"),
         QStringLiteral("scale=%1:%1").arg(side), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-")});
    std::vector<int> numbers;
    for (qsizetype at = 0; at + side * side <= run.Output.size(); at += side * side) {
        double sum = 0;
        for (int i = 0; i < side * side; ++i)
            sum += uint8_t(run.Output[at + i]);
        numbers.push_back(int(std::lround((sum / (side * side) - 16.0) / 3.0)));
    }
    return numbers;
}

// The numbers around the first place where two sequences differ.
std::string firstDifference(const std::vector<int>& mine, const std::vector<int>& theirs)
{
    size_t at = 0;
    while (at < mine.size() && at < theirs.size() && mine[at] == theirs[at])
        ++at;
    if (at == mine.size() && at == theirs.size())
        return "the same pictures";
    auto around = [at](const std::vector<int>& v) {
        std::string text;
        for (size_t i = at > 3 ? at - 3 : 0; i < std::min(v.size(), at + 6); ++i)
            text += std::to_string(v[i]) + ' ';
        return text;
    };
    return "from output picture " + std::to_string(at) + ": engine " + around(mine) + "(" +
           std::to_string(mine.size()) + " pictures), tool " + around(theirs) + "(" + std::to_string(theirs.size()) +
           " pictures)";
}

QStringList words(const char* text, const QString& dir)
{
    QStringList list = QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : list)
        w.replace(QLatin1String("{dir}"), dir);
    return list;
}

// The libraries loaded, a folder of the test's own, and what the engine
// logs at warning level or above, for the tests that convert.
template <class TBase>
class TLoggedConversionTest : public TBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        ASSERT_TRUE(FDir.isValid());
        FLogger = std::make_unique<TFFLogger>(nullptr);
        FLogger->SetLogLevel(llWarning);
        FLogger->OnLog = TLogEvent::FromFunction([this](TObject*, uint32_t, TLogLevel level, const String& text) {
            const std::lock_guard guard(FLock);
            if (level <= llWarning)
                FLines << text;
        });
    }
    void TearDown() override
    {
        while (CheckSynchronize()) {
        }
        FLogger.reset();
        FFLoader()->UnloadLibs(EncoderLibraries);
    }
    // What was logged since the last call.
    QStringList takeLines()
    {
        while (CheckSynchronize()) {
        }
        const std::lock_guard guard(FLock);
        return std::exchange(FLines, {});
    }

    QTemporaryDir FDir;
    std::unique_ptr<TFFLogger> FLogger;
    std::mutex FLock;
    QStringList FLines;
};

class FFInputMatrixTest : public TLoggedConversionTest<::testing::TestWithParam<TInputCase>> {
protected:
    QString path(const QString& name) const { return FDir.filePath(name); }

    // Generates the case's input; its name, or empty when that failed.
    QString makeInput(const TInputCase& c)
    {
        const QString dir = FDir.path();
        if (!writeBytes(path(QStringLiteral("subs.srt")),
                       "1\n00:00:00,500 --> 00:00:01,500\nFirst words\n\n2\n00:00:02,000 --> 00:00:02,800\nLast words\n"))
            return {};
        auto generate = [&](const QString& name) {
            QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
            args << words(c.Make, dir) << QStringLiteral("-threads") << QStringLiteral("1") << name;
            const vorlane::test::TToolRun run =
                vorlane::test::RunTool(QStringLiteral("ffmpeg"), args, QProcess::MergedChannels);
            EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
            return run.Finished && run.ExitCode == 0;
        };
        const QString input = path(QString::fromLatin1(c.File));
        switch (c.How) {
        case TMade::Plain:
            return generate(input) ? input : QString();
        case TMade::Truncated: {
            // Cut half-way, in the middle of a picture, as a download
            // stopped or a recording broken off.
            const QString whole = path(QStringLiteral("whole") + QFileInfo(input).suffix().prepend(QLatin1Char('.')));
            if (!generate(whole))
                return {};
            const QByteArray bytes = readBytes(whole);
            const qint64 cut = cutInPicture(whole, bytes.size() / 2);
            return cut > 0 && writeBytes(input, bytes.left(cut)) ? input : QString();
        }
        case TMade::Copied: {
            const QString made = path(QStringLiteral("made") + QFileInfo(input).suffix().prepend(QLatin1Char('.')));
            if (!generate(made))
                return {};
            QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                             QStringLiteral("-y"), QStringLiteral("-i"), made, QStringLiteral("-map"),
                             QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy")};
            args << words(c.Then, dir) << input;
            const vorlane::test::TToolRun run =
                vorlane::test::RunTool(QStringLiteral("ffmpeg"), args, QProcess::MergedChannels);
            EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
            return run.Finished && run.ExitCode == 0 ? input : QString();
        }
        case TMade::Joined: {
            // Each clip is said to be shorter than it is: the next one starts
            // before the last one ended, so the timestamps go back. A case
            // may say they are longer: a gap at each seam.
            const QByteArray duration = c.Then ? QByteArray(c.Then) : QByteArray("2.2");
            QByteArray list = "ffconcat version 1.0\n";
            for (int i = 0; i < 3; ++i) {
                const QString clip = QStringLiteral("clip%1.mp4").arg(i);
                if (!generate(path(clip)))
                    return {};
                list += "file " + clip.toUtf8() + "\nduration " + duration + "\n";
            }
            return writeBytes(input, list) ? input : QString();
        }
        }
        return {};
    }

};

TEST_P(FFInputMatrixTest, TheEngineConvertsWhatTheToolConverts)
{
    const TInputCase& c = GetParam();
    const QString input = makeInput(c);
    ASSERT_FALSE(input.isEmpty());
    const bool joined = c.How == TMade::Joined;

    for (const TTarget& target : kTargets) {
        SCOPED_TRACE(target.Name);
        const QString tag = QString::fromLatin1(target.Name);
        const QString output = path(tag + QStringLiteral(".mpg"));
        const QString reference = path(tag + QStringLiteral("-tool.mpg"));

        QStringList toolArgs{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
        if (joined)
            toolArgs << QStringLiteral("-f") << QStringLiteral("concat");
        if (c.InputOptions)
            toolArgs << words(c.InputOptions, FDir.path());
        toolArgs << QStringLiteral("-i") << input << QStringLiteral("-target") << tag << QStringLiteral("-threads")
                 << QStringLiteral("1") << reference;
        const vorlane::test::TToolRun tool = vorlane::test::RunTool(QStringLiteral("ffmpeg"), toolArgs);
        const bool toolDone = tool.Finished && tool.ExitCode == 0 && !readBytes(reference).isEmpty();

        bool engineDone = false;
        String engineError;
        int64_t converted = -1, total = -1;  // the last progress report's, µs
        takeLines();
        {
            TCustomFFmpeg task;
            try {
                if (joined)
                    task.ParseOptions("-f concat");
                if (c.InputOptions)
                    task.ParseOptions(c.InputOptions);
                if (task.OpenInput(nullptr, input) < 0)
                    throw Exception(task.LastErrorText());
                task.ParseOptions(AnsiString("-target ") + target.Name + " -threads 1");
                if (task.OpenOutput(output) < 0)
                    throw Exception(task.LastErrorText());
                task.OnProgress = TProgressEvent::FromFunction(
                    [&](TObject*, int fileIndex, int, int, float, float, int64_t, int64_t current, int64_t all) {
                        if (fileIndex == -1) {
                            converted = current;
                            total = all;
                        }
                    });
                task.Start();
                engineDone = !task.Failed() && task.Finished();
                engineError = task.ErrorMessage();
            } catch (const Exception& e) {
                engineError = e.Message();
            }
        }
        const QStringList said = takeLines();

        const QByteArray mine = readBytes(output);
        const QByteArray theirs = readBytes(reference);
        const TExpect& expect = target.Dvd ? c.Dvd : c.Vcd;
        auto author = [&](const QString& file, const QString& name) {
            return target.Dvd
                       ? vorlane::test::dvdAuthoring(file, path(name + QStringLiteral("-dvd")), QStringLiteral("PAL"))
                       : vorlane::test::vcdImaging(file, QStringLiteral("vcd2"), path(name + QStringLiteral("-image")));
        };
        auto describe = [](const vorlane::test::TAuthoring& v) {
            if (v.Refused)
                return std::string("refuses");
            if (v.Warnings.isEmpty())
                return std::string("passes");
            return "passes with " + std::to_string(v.Warnings.size()) +
                   (v.Warnings.size() == 1 ? " warning (" : " warnings (") + v.Warnings.first().toStdString() + ")";
        };
        const vorlane::test::TAuthoring verdict = engineDone ? author(output, tag) : vorlane::test::TAuthoring{};
        // Where the engine's output is not clean, the tool's is judged too:
        // a refusal or a warning counts against the engine only where the
        // tool's own output has none.
        const bool toolJudged = engineDone && toolDone && !verdict.Clean();
        const vorlane::test::TAuthoring toolVerdict =
            toolJudged ? author(reference, tag + QStringLiteral("-tool")) : vorlane::test::TAuthoring{};
        std::cout << "[ matrix ] " << c.Name << " " << target.Name << ": tool " << (toolDone ? "ok" : "failed")
                  << ", engine " << (engineDone ? "ok" : "failed") << ", authoring "
                  << (!engineDone ? std::string("-") : describe(verdict))
                  << (toolJudged ? ", the tool's output: " + describe(toolVerdict) : std::string())
                  << ", bytes " << (engineDone && toolDone && mine == theirs ? "equal" : "differ")
                  << (expect.Why ? std::string(": ") + expect.Why : std::string()) << std::endl;

        if (toolDone) {
            ASSERT_TRUE(engineDone) << engineError.toStdString() << "\n" << said.join(QLatin1Char('\n')).toStdString();
        }
        if (!engineDone)
            continue;
        EXPECT_TRUE(!verdict.Refused || toolVerdict.Refused) << verdict.Said.toStdString();
        EXPECT_TRUE(verdict.Warnings.isEmpty() || !toolVerdict.Warnings.isEmpty() || toolVerdict.Refused)
            << verdict.Said.toStdString();
        EXPECT_EQ(mine.size() % (target.Dvd ? 2048 : 2324), 0) << mine.size();
        if (!toolDone)
            continue;
        // The same track, told by its tone.
        const double toolTone = dominantTone(reference);
        EXPECT_NEAR(dominantTone(output), toolTone, toolTone * 0.02);
        switch (expect.Same) {
        case TSame::Bytes:
            EXPECT_TRUE(mine == theirs) << "sizes " << mine.size() << " and " << theirs.size() << "; "
                                        << (c.Numbered ? firstDifference(pictureNumbers(output), pictureNumbers(reference))
                                                       : std::string());
            break;
        case TSame::Decoded:
            for (const char* stream : {"v", "a"})
                EXPECT_EQ(decodedDigest(output, stream), decodedDigest(reference, stream)) << stream << ": " << expect.Why;
            break;
        }

        // Only a file that ended before its header's end is reported short.
        const QString shortInput = QStringLiteral("the input ended at");
        const bool warned = std::any_of(said.cbegin(), said.cend(),
                                        [&](const QString& line) { return line.contains(shortInput); });
        EXPECT_EQ(warned, c.How == TMade::Truncated) << said.join(QLatin1Char('\n')).toStdString();
        if (c.How == TMade::Truncated) {
            // The file, what was converted and what its header states; the
            // program learns the same from the last progress report.
            const QString line = *std::find_if(said.cbegin(), said.cend(),
                                               [&](const QString& l) { return l.contains(shortInput); });
            EXPECT_TRUE(line.startsWith(input + QStringLiteral(": the input ended at 00:00:0"))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("of the 00:00:06."))) << line.toStdString();
            EXPECT_NEAR(double(total) / 1e6, 6.0, 0.1);
            EXPECT_LT(double(converted) / 1e6, 5.0);
            EXPECT_GT(double(converted) / 1e6, 1.5);
        }
        if (joined && !c.Then) {  // the clips overlap
            const bool raised = std::any_of(said.cbegin(), said.cend(), [](const QString& line) {
                return line.startsWith(QLatin1String("Non-monotonous DTS in output stream 0:"));
            });
            EXPECT_TRUE(raised) << said.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The program reads a source's streams with the decoder component before
// it offers the options: a broadcast recording's Layer II audio is there.
TEST(FFInputProbeTest, TheProbeFindsTheLayerTwoAudioOfATransportStream)
{
    ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("broadcast.ts"));
    const vorlane::test::TToolRun made = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"), words("-nostdin -v error -f lavfi -i testsrc2=s=320x240:r=25:d=1 -f lavfi "
                                        "-i sine=r=48000:d=1 -c:v mpeg2video -c:a mp2 -ac 2",
                                        dir.path())
                                      << input,
        QProcess::MergedChannels);
    ASSERT_EQ(made.ExitCode, 0) << made.Output.toStdString();
    {
        TFFDecoder decoder(nullptr);
        ASSERT_TRUE(decoder.LoadFile(input)) << decoder.LastError().toStdString();
        EXPECT_EQ(decoder.VideoStreamCount(), 1);
        EXPECT_EQ(decoder.AudioStreamCount(), 1);
        EXPECT_EQ(decoder.FirstAudioStream(), 1);
    }
    FFLoader()->UnloadLibs(EncoderLibraries);
}

// What the engine logs at warning level or above while it converts one input.
class FFInputWarningsTest : public TLoggedConversionTest<::testing::Test> {
protected:
    QString path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
    bool make(const char* args, const QString& file)
    {
        const vorlane::test::TToolRun run = vorlane::test::RunTool(
            QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                << words(args, FDir.path()) << file,
            QProcess::MergedChannels);
        EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        return run.Finished && run.ExitCode == 0;
    }
    // Converts; what was logged, or the error text when it failed.
    QStringList convert(const QString& input, const char* options)
    {
        {
            TCustomFFmpeg task;
            if (task.OpenInput(nullptr, input) < 0)
                return {task.LastErrorText()};
            task.ParseOptions(options);
            if (task.OpenOutput(path("out.mpg")) < 0)
                return {task.LastErrorText()};
            task.Start();
            EXPECT_TRUE(!task.Failed() && task.Finished()) << task.ErrorMessage().toStdString();
        }
        return takeLines();
    }

};

// A file cut short is reported however little of it is lost, with the
// length its container states or, where it states none (an MP4 written in
// fragments among them), as cut; a whole file is not, even where its sound
// ends a little after its pictures, its time stamps start late, it is two
// recordings joined end to end, it starts later than its stored pictures,
// a recorder padded it, bytes too few to be a box or only looking like a
// box's header (a tagger's tag, a line of text) follow an MP4, one or two
// zero bytes follow a program stream, or its sound, converted without it,
// outlasts its pictures.
TEST_F(FFInputWarningsTest, ACutFileIsReportedAndAWholeOneNot)
{
    const char* const av = "-f lavfi -i testsrc2=s=160x120:r=25:d=4 -f lavfi -i sine=f=440:r=48000:d=4.03";
    const char* const soundOutlasts = "-f lavfi -i testsrc2=s=160x120:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=4";
    const struct {
        const char* File;
        const char* Make;  // the generator's arguments after the sources
        const char* Sources = nullptr;  // nullptr: four seconds of pictures and sound
    } made[] = {
        {"whole.mp4", "-c:v libx264 -preset ultrafast -c:a aac -movflags +faststart"},
        {"whole.mkv", "-c:v libx264 -preset ultrafast -c:a aac"},
        {"whole.avi", "-c:v mpeg4 -c:a libmp3lame"},
        {"whole.ts", "-c:v mpeg2video -c:a mp2"},
        {"whole.mpg", "-c:v mpeg2video -c:a mp2 -f mpeg"},
        {"whole.vob", "-c:v mpeg2video -c:a mp2 -f vob"},
        {"late.mp4", "-c:v libx264 -preset ultrafast -c:a aac -output_ts_offset 10"},
        {"late.mkv", "-c:v libx264 -preset ultrafast -c:a aac -output_ts_offset 10"},
        {"late.ts", "-c:v mpeg2video -c:a mp2 -output_ts_offset 10"},
        // Its edit list starts it where the tool was asked to; its sample
        // table still holds the pictures before, from the only key frame.
        {"keyed.mp4", "-c:v libx264 -preset ultrafast -sc_threshold 0 -c:a aac"},
        {"edited.mp4", "-c copy", "-ss 1.5 -i {dir}/keyed.mp4"},
        {"longsound.mkv", "-c:v libx264 -preset ultrafast -c:a aac", soundOutlasts},
        {"longsound.webm", "-c:v libvpx -deadline realtime -cpu-used 8 -c:a libopus", soundOutlasts},
        {"longsound.flv", "-c:v flv -c:a libmp3lame", soundOutlasts},
        // Written in fragments, each with its own index: the header
        // states no length.
        {"fragments.mp4",
         "-c:v libx264 -preset ultrafast -c:a aac -g 25 -movflags frag_keyframe+empty_moov+default_base_moof"},
    };
    for (const auto& m : made)
        ASSERT_TRUE(make((std::string(m.Sources ? m.Sources : av) + " " + m.Make).c_str(), path(m.File))) << m.File;
    // Two recordings joined end to end: the first one's header is read.
    const QByteArray recording = readBytes(path("whole.ts"));
    ASSERT_TRUE(writeBytes(path("joined.ts"), recording + recording));
    // Padded with zeros to a disc's sector, no whole number of packets.
    ASSERT_TRUE(writeBytes(path("padded.ts"), recording + QByteArray(2048 - recording.size() % 2048, '\0')));
    // Whole MP4s, their index first or last, followed by bytes too few to
    // be a box.
    ASSERT_TRUE(writeBytes(path("trailed.mp4"), readBytes(path("whole.mp4")) + QByteArray(4, '\0')));
    ASSERT_TRUE(
        writeBytes(path("trailed-index-last.mp4"), readBytes(path("keyed.mp4")) + QByteArray("\x7f\x01\x02", 3)));
    ASSERT_TRUE(writeBytes(path("tagged.mp4"), readBytes(path("whole.mp4")) + FuzzTagAtEnd("Holiday clip")));
    ASSERT_TRUE(writeBytes(path("texted-index-last.mp4"), readBytes(path("keyed.mp4")) + "made on the old camera\n"));
    ASSERT_TRUE(
        writeBytes(path("tagged-fragments.mp4"), readBytes(path("fragments.mp4")) + FuzzTagAtEnd("Holiday clip")));
    for (const char* stream : {"mpg", "vob"})
        for (const int zeros : {1, 2})
            ASSERT_TRUE(writeBytes(FDir.filePath(QStringLiteral("zeros%1.%2").arg(zeros).arg(QLatin1String(stream))),
                                   readBytes(path("whole.") + QLatin1String(stream)) + QByteArray(zeros, '\0')));

    const char* const withSound = "-f mpeg -c:v mpeg1video -c:a mp2 -threads 1";
    const char* const noSound = "-f mpeg -c:v mpeg1video -an -threads 1";
    const struct {
        const char* File;
        int PerMille;       // of the file's bytes that are left
        const char* Said;   // what the report says after the time read; nullptr: no report
        const char* Options = nullptr;  // the conversion's; nullptr: with sound
    } cases[] = {
        {"whole.mp4", 1000, nullptr},
        {"whole.mp4", 990, " of the 00:00:04.0"},
        {"whole.mp4", 950, " of the 00:00:04.0"},
        {"whole.mp4", 600, " of the 00:00:04.0"},
        {"whole.mp4", 300, " of the 00:00:04.0"},
        {"whole.mkv", 1000, nullptr},
        {"whole.mkv", 950, " of the 00:00:04.0"},
        {"whole.mkv", 600, " of the 00:00:04.0"},
        // The total its header counts, not the length of what is left.
        {"whole.avi", 1000, nullptr},
        {"whole.avi", 950, " of the 00:00:04.0"},
        // A transport stream states no length: its last packet is cut short.
        {"whole.ts", 1000, nullptr},
        {"whole.ts", 950, ", where the file is cut short"},
        {"whole.ts", 600, ", where the file is cut short"},
        {"late.mp4", 1000, nullptr},
        {"late.mkv", 1000, nullptr},
        {"late.ts", 1000, nullptr},
        {"joined.ts", 1000, nullptr},
        {"padded.ts", 1000, nullptr},
        {"edited.mp4", 1000, nullptr},
        {"trailed.mp4", 1000, nullptr},
        {"trailed-index-last.mp4", 1000, nullptr},
        {"tagged.mp4", 1000, nullptr},
        {"tagged.mp4", 600, " of the 00:00:04.0"},
        {"texted-index-last.mp4", 1000, nullptr},
        {"tagged-fragments.mp4", 1000, nullptr},
        // A file in fragments states no length of its own either.
        {"fragments.mp4", 1000, nullptr},
        {"fragments.mp4", 600, ", where the file is cut short"},
        {"fragments.mp4", 300, ", where the file is cut short"},
        {"longsound.mkv", 1000, nullptr, noSound},
        {"longsound.webm", 1000, nullptr, noSound},
        {"longsound.flv", 1000, nullptr, noSound},
        // A program stream states no length either: its last pack
        // reaches past the file's end.
        {"whole.mpg", 1000, nullptr},
        {"zeros1.mpg", 1000, nullptr},
        {"zeros2.mpg", 1000, nullptr},
        {"whole.mpg", 990, ", where the file is cut short"},
        {"whole.mpg", 950, ", where the file is cut short"},
        {"whole.mpg", 600, ", where the file is cut short"},
        {"whole.mpg", 300, ", where the file is cut short"},
        {"whole.vob", 1000, nullptr},
        {"zeros1.vob", 1000, nullptr},
        {"zeros2.vob", 1000, nullptr},
        {"whole.vob", 990, ", where the file is cut short"},
        {"whole.vob", 950, ", where the file is cut short"},
        {"whole.vob", 600, ", where the file is cut short"},
        {"whole.vob", 300, ", where the file is cut short"},
        {"whole.vob", 600, ", where the file is cut short", noSound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + std::to_string(c.PerMille));
        const QByteArray bytes = readBytes(path(c.File));
        qsizetype keep = bytes.size() * c.PerMille / 1000;
        // Cut inside a transport stream's packet or a program stream's
        // pack, never on its edge.
        if (c.PerMille < 1000 && QByteArray(c.File).endsWith(".ts") && keep % 188 == 0)
            keep -= 94;
        if (c.PerMille < 1000 && (QByteArray(c.File).endsWith(".mpg") || QByteArray(c.File).endsWith(".vob")) &&
            keep % 2048 == 0)
            keep -= 1024;
        const QString input = path("in") + QFileInfo(QString::fromLatin1(c.File)).suffix().prepend(QLatin1Char('.'));
        ASSERT_TRUE(writeBytes(input, bytes.left(keep)));
        const QStringList said = convert(input, c.Options ? c.Options : withSound);
        const QStringList reports = said.filter(QStringLiteral("the input ended at"));
        if (!c.Said) {
            EXPECT_TRUE(reports.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_EQ(reports.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
        if (reports.size() != 1)
            continue;
        const QRegularExpression line(QLatin1Char('^') + QRegularExpression::escape(input) +
                                      QStringLiteral(": the input ended at 00:00:0[0-4]\\.\\d\\d") +
                                      QRegularExpression::escape(QString::fromLatin1(c.Said)));
        EXPECT_TRUE(line.match(reports[0]).hasMatch()) << reports[0].toStdString();
    }
}

// A file emptied while it is read (another program cutting it to nothing)
// is reported as one cut short is: with the length its header states or,
// where it states none, as cut.
TEST_F(FFInputWarningsTest, AFileEmptiedWhileReadIsReported)
{
    const char* const av = "-f lavfi -i testsrc2=s=160x120:r=25:d=20 -f lavfi -i sine=f=440:r=48000:d=20";
    const struct {
        const char* File;
        const char* Make;  // the generator's arguments after the sources
        const char* Said;  // what the report says after the time read
    } cases[] = {
        {"emptied.ts", "-c:v mpeg2video -c:a mp2", ", where the file is cut short"},
        {"emptied.mpg", "-c:v mpeg2video -c:a mp2 -f mpeg", ", where the file is cut short"},
        {"emptied.mp4", "-c:v libx264 -preset ultrafast -c:a aac -movflags +faststart", " of the 00:00:20.0"},
        {"emptied.mkv", "-c:v libx264 -preset ultrafast -c:a aac", " of the 00:00:20.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QString input = path(c.File);
        ASSERT_TRUE(make((std::string(av) + " " + c.Make).c_str(), input));
        bool emptied = false;
        {
            TCustomFFmpeg task;
            ASSERT_GE(task.OpenInput(nullptr, input), 0) << task.LastErrorText().toStdString();
            task.ParseOptions("-f mpeg -c:v mpeg1video -c:a mp2 -threads 1");
            ASSERT_GE(task.OpenOutput(path("out.mpg")), 0) << task.LastErrorText().toStdString();
            // Emptied once the first packets are converted.
            task.SetProgressInterval(0);
            task.OnProgress = TProgressEvent::FromFunction(
                [&](TObject*, int fileIndex, int, int, float, float, int64_t, int64_t, int64_t) {
                    if (fileIndex >= 0 && !emptied)
                        emptied = QFile::resize(input, 0);
                });
            task.Start();
            EXPECT_TRUE(!task.Failed() && task.Finished()) << task.ErrorMessage().toStdString();
        }
        ASSERT_TRUE(emptied);
        const QStringList said = takeLines();
        const QStringList reports = said.filter(QStringLiteral("the input ended at"));
        ASSERT_EQ(reports.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
        const QRegularExpression line(QLatin1Char('^') + QRegularExpression::escape(input) +
                                      QStringLiteral(": the input ended at 00:00:\\d\\d\\.\\d\\d") +
                                      QRegularExpression::escape(QString::fromLatin1(c.Said)));
        EXPECT_TRUE(line.match(reports[0]).hasMatch()) << reports[0].toStdString();
    }
}

// A rate that MPEG-1 lists but refuses to encode is changed with a word.
TEST_F(FFInputWarningsTest, ARateTheEncoderRefusesIsChangedWithAWarning)
{
    const struct {
        const char* Rate;     // the source's
        const char* Options;  // the output's
        const char* Said;     // the warning, empty for none
    } cases[] = {
        {"15", "-f mpeg -c:v mpeg1video -an",
         "The encoder mpeg1video takes the frame rate nearest 15/1 only with \"-strict unofficial\"; the output has "
         "the rate 24000/1001"},
        {"10", "-f mpeg -c:v mpeg1video -an",
         "The encoder mpeg1video takes the frame rate nearest 10/1 only with \"-strict unofficial\"; the output has "
         "the rate 24000/1001"},
        {"15", "-f mpeg -c:v mpeg1video -an -strict unofficial", ""},
        {"25", "-f mpeg -c:v mpeg1video -an", ""},
        {"15", "-f mpeg -c:v mpeg2video -an", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Rate) + " " + c.Options);
        const QString input = path("rate.mkv");
        ASSERT_TRUE(make((std::string("-f lavfi -i testsrc2=s=64x48:d=1:r=") + c.Rate + " -c:v libx264 -preset ultrafast")
                             .c_str(),
                         input));
        const QStringList said = convert(input, c.Options);
        const QStringList rates = said.filter(QStringLiteral("frame rate"));
        if (*c.Said)
            EXPECT_EQ(rates, QStringList{QString::fromLatin1(c.Said)}) << said.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(rates.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(UsersInputs, FFInputMatrixTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TInputCase>& info) { return std::string(info.param.Name); });

}  // namespace
