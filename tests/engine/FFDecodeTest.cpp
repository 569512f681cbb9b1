/*
 * Runs a TFFDecoder over small media files and checks its answers against a second opinion: the
 * JSON of ffprobe for container and stream facts, raw BGR24 frames written by ffmpeg for pictures,
 * and plain numbers for frame times. Each test gets a new decoder from the fixture class, loads a
 * file, and then asks for information or goes on to decode, seek and copy into a TBitmap. The
 * order matters: decoding needs a loaded file of the decoder's own, and a copy needs a decoded
 * picture. Failures are mostly read from LastError(), which later calls overwrite, so it is
 * checked straight after the call that set it. Times are in microseconds.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "engine/AVUtilStubs.h"
#include "engine/FFDecode.h"
#include "engine/FFLoad.h"
#include "platform/rtl/Thread.h"
#include "tests/engine/GuardedAllocations.h"
#include "tests/harness/Fixtures.h"

namespace {

String fixture(const char* name)
{
    return QString::fromStdString(vorlane::test::FixturePath(name));
}

// Gives an empty object when the tool cannot run or prints no JSON, so a caller has to check that
// it holds something before comparing with it.
QJsonObject ffprobe(const String& file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                        QStringLiteral("json"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_streams"), file});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// What the ffmpeg tool writes for the given frames as raw BGR24 through the
// scaler with the converter's flags.
QByteArray ffmpegFrames(const String& file, const char* select)
{
    // The directory is deleted when this function returns, so the frames are read into memory
    // first. An empty result means the tool wrote nothing readable; callers catch that by checking
    // the size.
    QTemporaryDir dir;
    const String out = dir.filePath(QStringLiteral("frames.bgr"));
    QProcess p;
    // The passthrough mode matters when the filter picks frames far apart: at a constant rate the
    // tool would fill the gaps with repeated frames, and the output would no longer be just the
    // selected ones, one after another.
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
             QStringLiteral("-vf"), QString::fromLatin1(select), QStringLiteral("-fps_mode"),
             QStringLiteral("passthrough"), QStringLiteral("-sws_flags"), QStringLiteral("bicubic"),
             QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr24"), out});
    p.waitForFinished(60000);
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bitmap's rows without their padding.
QByteArray packedRows(TBitmap& bitmap, int rowBytes)
{
    // Rows are fetched one at a time through ScanLine because a bitmap's row can be longer than
    // its pixels: at 321 pixels of 3 bytes, 963 bytes are taken from a row of 964.
    QByteArray result;
    for (int y = 0; y < bitmap.Height(); ++y)
        result.append(static_cast<const char*>(bitmap.ScanLine(y)), rowBytes);
    return result;
}

// ffprobe prints seconds as decimal text, so "5.760000" becomes 5760000. Rounding is needed
// because the product can land just under the whole number, where a plain cast would lose a
// microsecond. An absent value reads as 0, so callers test for the key first.
int64_t microsecondsOf(const QJsonValue& seconds)
{
    return std::llround(seconds.toString().toDouble() * 1e6);
}

class FFDecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The libraries are asked for before every test, since one test unloads avformat and
        // leaves it so. A failure here is fatal and keeps the test body from running without a
        // decoder.
        ASSERT_TRUE(FFLoader()->LoadLibs(DecoderLibraries)) << FFLoader()->LastError().toStdString();
        decoder = std::make_unique<TFFDecoder>(nullptr);
    }

    // Takes a full path, for files made during a test; load() takes the name of a fixture. Both
    // return void because ASSERT_TRUE can only be used in such a function.
    void load_(const String& file)
    {
        ASSERT_TRUE(decoder->LoadFile(file)) << decoder->LastError().toStdString();
    }

    void load(const char* name)
    {
        ASSERT_TRUE(decoder->LoadFile(fixture(name))) << decoder->LastError().toStdString();
    }

    // Stops at the first frame that cannot be decoded, so a result shorter than count means the
    // stream ended or failed. The count is tested before decoding, which leaves the decoder on the
    // last frame listed and not one past it.
    std::vector<int64_t> decodeTimes(int count)
    {
        std::vector<int64_t> times;
        for (int i = 0; i < count && decoder->DecodeNextFrame(); ++i)
            times.push_back(decoder->FramePTS());
        return times;
    }

    std::unique_ptr<TFFDecoder> decoder;
};

// ---- opening and information -----------------------------------------------------

TEST_F(FFDecodeTest, InformationMatchesTheProbeForEveryFixture)
{
    // One decoder takes the files in turn with no CloseFile between them, so this also checks that
    // nothing of the former file shows up in the answers for the next.
    for (const char* name : {"h264_aac.mp4", "mpeg4_mp3.avi", "surround51.ac3", "audio.mp3", "still.png",
                             "gop12.mp4", "wide321.avi", "bars.mkv", "bframes.avi"}) {
        SCOPED_TRACE(name);
        const String file = fixture(name);
        const QJsonObject probe = ffprobe(file);
        const QJsonObject format = probe[QStringLiteral("format")].toObject();
        const QJsonArray streams = probe[QStringLiteral("streams")].toArray();
        // Also catches a probe that failed: without streams the loop below would compare nothing.
        ASSERT_FALSE(streams.isEmpty());
        ASSERT_TRUE(decoder->LoadFile(file)) << decoder->LastError().toStdString();

        EXPECT_EQ(decoder->GetFileName(), file);
        EXPECT_EQ(decoder->GetFormatName(), format[QStringLiteral("format_name")].toString());
        EXPECT_EQ(decoder->FileSize(), QFileInfo(file).size());
        EXPECT_EQ(decoder->StreamCount(), format[QStringLiteral("nb_streams")].toInt());
        EXPECT_EQ(decoder->ProgramCount(), format[QStringLiteral("nb_programs")].toInt());

        TFileStreamInfo info;
        decoder->GetFileStreamInfo(info);
        // The probe leaves out a duration it does not know, and the decoder must then say -1. An
        // unknown start time has its own value, AV_NOPTS_VALUE.
        if (format.contains(QStringLiteral("duration")))
            EXPECT_EQ(info.Duration, microsecondsOf(format[QStringLiteral("duration")]));
        else
            EXPECT_EQ(info.Duration, -1);
        if (format.contains(QStringLiteral("start_time")))
            EXPECT_EQ(info.StartTime, microsecondsOf(format[QStringLiteral("start_time")]));
        else
            EXPECT_EQ(info.StartTime, AV_NOPTS_VALUE);
        // Bit rates follow another rule than durations: the absent key reads as empty text, which
        // converts to 0, so 0 is what the decoder must report when the probe has none.
        EXPECT_EQ(info.BitRate, format[QStringLiteral("bit_rate")].toString().toInt());

        // The totals and first indexes are worked out from the probe's list alone and compared
        // after the loop. -1 stays in place for a kind of stream the file does not have.
        int video = 0, audio = 0, firstVideo = -1, firstAudio = -1;
        for (const QJsonValue& value : streams) {
            const QJsonObject s = value.toObject();
            const int index = s[QStringLiteral("index")].toInt();
            const String type = s[QStringLiteral("codec_type")].toString();
            if (type == QLatin1String("audio") && audio++ == 0)
                firstAudio = index;
            if (type != QLatin1String("video")) {
                EXPECT_FALSE(decoder->IsVideoStream(index));
                continue;
            }
            // The counter is tested before it grows, so only the first video stream sets the
            // index.
            if (video++ == 0)
                firstVideo = index;
            EXPECT_TRUE(decoder->IsVideoStream(index));
            TVideoStreamInfo v;
            decoder->GetVideoStreamInfoByIndex(index, v);
            EXPECT_EQ(v.Width, s[QStringLiteral("width")].toInt());
            EXPECT_EQ(v.Height, s[QStringLiteral("height")].toInt());
            // The opening bracket is part of the match so that the short name has to end there; a
            // longer codec name that merely begins with the same letters would not pass.
            EXPECT_TRUE(v.CodecName.startsWith(s[QStringLiteral("codec_name")].toString() + u'('))
                << v.CodecName.toStdString();
            EXPECT_EQ(v.BitRate, s[QStringLiteral("bit_rate")].toString().toInt());
            const String avg = s[QStringLiteral("avg_frame_rate")].toString();
            // The average rate is "0/0" when the container gives no way to work it out. The
            // decoder is then expected to report the stream's base rate, which the probe calls
            // r_frame_rate.
            const String rate = avg.startsWith(u'0') || avg.endsWith(QLatin1String("/0"))
                                    ? s[QStringLiteral("r_frame_rate")].toString()
                                    : avg;
            EXPECT_EQ(QStringLiteral("%1/%2").arg(v.FrameRateNum).arg(v.FrameRateDen), rate);
            // The same moment is checked in two units: start_pts counts ticks of the stream's own
            // time base, while start_time is in seconds and is turned into microseconds. The
            // duration below is handled the same way.
            if (s.contains(QStringLiteral("start_pts"))) {
                EXPECT_EQ(v.StreamStartTime, s[QStringLiteral("start_pts")].toInteger());
                EXPECT_EQ(v.StartTime, microsecondsOf(s[QStringLiteral("start_time")]));
            }
            if (s.contains(QStringLiteral("duration_ts"))) {
                EXPECT_EQ(v.StreamDuration, s[QStringLiteral("duration_ts")].toInteger());
                EXPECT_EQ(v.Duration, microsecondsOf(s[QStringLiteral("duration")]));
            }
            const QStringList dar = s[QStringLiteral("display_aspect_ratio")].toString().split(u':');
            // An absent ratio splits into a single empty part and is skipped. A ratio such as
            // "4:3" gives two parts and is compared as 1.333, within a thousandth.
            if (dar.size() == 2) {
                EXPECT_NEAR(v.DisplayAspectRatio, dar[0].toDouble() / dar[1].toDouble(), 1e-3);
            }
        }
        EXPECT_EQ(decoder->VideoStreamCount(), video);
        EXPECT_EQ(decoder->AudioStreamCount(), audio);
        EXPECT_EQ(decoder->FirstVideoStream(), firstVideo);
        EXPECT_EQ(decoder->FirstAudioStream(), firstAudio);
        EXPECT_EQ(decoder->SubtitleStreamCount(), 0);
        EXPECT_EQ(decoder->FirstSubtitleStream(), -1);
    }
}

TEST_F(FFDecodeTest, TagsAndPixelFormatOfTheBars)
{
    load("bars.mkv");
    TFileStreamInfo info;
    decoder->GetFileStreamInfo(info);
    EXPECT_EQ(info.Title, QStringLiteral("Colour bars"));
    EXPECT_EQ(info.Author, QStringLiteral("Vorlane tests"));
    EXPECT_EQ(info.Copyright, QStringLiteral("none"));
    EXPECT_EQ(info.Comment, QStringLiteral("five bars"));
    EXPECT_EQ(info.Album, QStringLiteral("Fixtures"));
    EXPECT_EQ(info.Genre, QStringLiteral("Test"));
    EXPECT_EQ(info.Year, 2024);
    EXPECT_EQ(info.Track, 3);
    TVideoStreamInfo v;
    decoder->GetVideoStreamInfo(v);
    EXPECT_EQ(v.PixelFormat, AV_PIX_FMT_BGR0);
    EXPECT_EQ(v.Language, QStringLiteral("fra"));
}

TEST_F(FFDecodeTest, WithoutAFileEverythingIsUnknown)
{
    TFileStreamInfo info;
    // Text left from an earlier use must be gone after the call, even though the call has no file
    // to read: the record is reset before the failure is reported.
    info.Title = QStringLiteral("stale");
    decoder->GetFileStreamInfo(info);
    EXPECT_EQ(info.StartTime, AV_NOPTS_VALUE);
    EXPECT_EQ(info.Duration, -1);
    EXPECT_EQ(info.BitRate, -1);
    EXPECT_TRUE(info.Title.isEmpty());
    EXPECT_EQ(decoder->LastError(), QStringLiteral("file not loaded."));

    TVideoStreamInfo v;
    decoder->GetVideoStreamInfo(v);
    EXPECT_EQ(v.Width, -1);
    EXPECT_EQ(v.DisplayAspectRatio, -1.0f);
    EXPECT_EQ(decoder->StreamCount(), -1);
    EXPECT_EQ(decoder->FileSize(), -1);

    EXPECT_FALSE(decoder->DecodeNextFrame());
    EXPECT_EQ(decoder->LastError(), QStringLiteral("file not loaded."));
    // Without a file, seeking and copying answer false and do not raise. Exceptions are for
    // libraries that are not loaded and for attached containers.
    EXPECT_FALSE(decoder->Seek({}, 0));
    TBitmap bitmap;
    EXPECT_FALSE(decoder->CopyToBitmap(&bitmap));
}

TEST_F(FFDecodeTest, BadFilesFailWithTheLibrariesText)
{
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"empty.avi", ": Invalid data found when processing input"},
        {"truncated.mp4", ": Invalid data found when processing input"},
        {"text.avi", ": Invalid data found when processing input"},
        {"no such file.mp4", ": No such file or directory"},
    };
    // A good file is opened first so that the first failure below has something to drop: after a
    // failed load the decoder must hold no file at all, not the one it had before.
    load("gop12.mp4");
    for (const Case& c : cases) {
        EXPECT_FALSE(decoder->LoadFile(fixture(c.name))) << c.name;
        // Read before the decode call below, which puts its own text in place of this one.
        EXPECT_EQ(decoder->LastError(), fixture(c.name) + QLatin1String(c.text));
        EXPECT_FALSE(decoder->Loaded());
        EXPECT_EQ(decoder->StreamCount(), -1);
        EXPECT_FALSE(decoder->DecodeNextFrame());
        EXPECT_EQ(decoder->LastError(), QStringLiteral("file not loaded."));
    }
    // An unknown format name is an error of its own, and its text names the format and not the
    // file.
    EXPECT_FALSE(decoder->LoadFile(fixture("gop12.mp4"), QStringLiteral("nosuchformat")));
    EXPECT_EQ(decoder->LastError(), QStringLiteral("Unknown input format: nosuchformat"));
    // A container that is not what it is forced to be.
    EXPECT_FALSE(decoder->LoadFile(fixture("text.avi"), QStringLiteral("mp3")));
}

TEST_F(FFDecodeTest, AudioOnlyFilesOpenButHaveNoPictures)
{
    for (const char* name : {"audio.mp3", "surround51.ac3"}) {
        SCOPED_TRACE(name);
        load(name);
        EXPECT_EQ(decoder->VideoStreamCount(), 0);
        EXPECT_EQ(decoder->AudioStreamCount(), 1);
        TVideoStreamInfo v;
        decoder->GetVideoStreamInfo(v);
        EXPECT_EQ(decoder->LastError(), QStringLiteral("no video stream."));
        EXPECT_EQ(v.Width, -1);
        // Stream 0 exists but is sound, while 5 lies beyond the file's single stream. The two
        // cases have separate texts, and the failed query before them leaves the width at -1.
        decoder->GetVideoStreamInfoByIndex(0, v);
        EXPECT_EQ(decoder->LastError(), QStringLiteral("stream #0 is not video stream."));
        decoder->GetVideoStreamInfoByIndex(5, v);
        EXPECT_EQ(decoder->LastError(), QStringLiteral("stream index #5 is invalid."));
        EXPECT_FALSE(decoder->DecodeNextFrame());
        EXPECT_EQ(decoder->LastError(), QStringLiteral("no video stream."));
        EXPECT_FALSE(decoder->DecodeNextFrame(0));
        EXPECT_EQ(decoder->LastError(), QStringLiteral("stream #0 is not video stream."));
    }
}

TEST_F(FFDecodeTest, AForcedFormatIsRememberedAndOptionsAreUsedOnce)
{
    // The forced name is given back as it was passed, while GetFormatName returns the demuxer's
    // full list of names. The later load without a format clears the forced name again.
    ASSERT_TRUE(decoder->LoadFile(fixture("gop12.mp4"), QStringLiteral("mp4")));
    EXPECT_EQ(decoder->ForcedFormat(), QStringLiteral("mp4"));
    EXPECT_EQ(decoder->GetFormatName(), QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));

    TFFLogger logger(nullptr);
    std::mutex lock;
    std::vector<String> lines;
    logger.SetLogLevel(llInfo);
    // Keeps only error lines sent by this decoder, so that messages of other senders or levels
    // cannot upset the exact comparison below. The lock guards the list while a line is added.
    logger.OnLog = TLogEvent::FromFunction([&](TObject* sender, uint32_t, TLogLevel level, const String& text) {
        const std::lock_guard guard(lock);
        if (sender == decoder.get() && level == llError)
            lines.push_back(text);
    });
    String error;
    // One option the demuxer knows and one it does not. The first must be taken without a word, so
    // the single line expected below is about the second.
    ASSERT_EQ(OptDefault(decoder->Options(), "probesize", "5000000", error), 0) << error.toStdString();
    ff::av_dict_set(&decoder->Options().FormatOpts, "nosuchoption", "1", 0);
    load("gop12.mp4");
    // Runs the calls waiting for the main thread until none is left. Log lines still in that queue
    // would not be in the list when it is compared.
    while (CheckSynchronize()) {
    }
    EXPECT_EQ(lines, std::vector<String>{QStringLiteral("Option nosuchoption not found, ignored.")});
    // The load uses up the dictionary, so the options do not carry over to the next file.
    EXPECT_EQ(decoder->Options().FormatOpts, nullptr);
    EXPECT_TRUE(decoder->ForcedFormat().isEmpty());
}

TEST_F(FFDecodeTest, FileNamesAreUnicode)
{
    QTemporaryDir dir;
    // The accented letter takes two bytes in UTF-8, the check mark and the ideographs three each,
    // so a name passed on in a narrower encoding would not open.
    const String name = dir.filePath(QStringLiteral("vid\u00e9o \u2713 \u6620\u50cf.mp4"));
    ASSERT_TRUE(QFile::copy(fixture("gop12.mp4"), name));
    load_(name);
    EXPECT_EQ(decoder->GetFileName(), name);
    EXPECT_EQ(decoder->FileSize(), QFileInfo(name).size());
    EXPECT_TRUE(decoder->DecodeNextFrame());
}

// A peer that accepts the connection and never answers: the read time-out
// ends the open instead of a hang.
TEST_F(FFDecodeTest, ABlockedReadEndsAfterTheReadTimeout)
{
    // The socket listens but accept is never called. The system completes the connection from the
    // backlog by itself, so the decoder connects and then waits for bytes that do not come.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    // The port was left at 0 when binding, which lets the system choose a free one. This call
    // reads back the chosen port for the address below.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    TFFLogger logger(nullptr);
    logger.SetLogLevel(llInfo);
    std::vector<String> lines;
    logger.OnLog = TLogEvent::FromFunction([&](TObject* sender, uint32_t, TLogLevel level, const String& text) {
        if (sender == decoder.get() && level == llInfo)
            lines.push_back(text);
    });
    // Has to be set before LoadFile, because the wait happens inside the open.
    decoder->SetReadTimeout(300);
    const String url = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(address.sin_port));
    EXPECT_FALSE(decoder->LoadFile(url));
    close(listener);
    // This is FFmpeg's text for an operation ended by its interrupt callback, so it shows that the
    // open was broken off by the decoder and not by a network error.
    EXPECT_EQ(decoder->LastError(), url + QStringLiteral(": Immediate exit requested"));
    while (CheckSynchronize()) {
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), QStringLiteral("connecting/reading timeout"));
}

TEST_F(FFDecodeTest, BeforeFindStreamInfoSeesTheOpenedContext)
{
    // The handler runs inside LoadFile. Since it starts as null, the final comparison fails if the
    // handler was never called, and also if it was given some container other than the one the
    // decoder keeps.
    AVFormatContext* seen = nullptr;
    decoder->OnBeforeFindStreamInfo = TBeforeFindStreamInfoEvent::FromFunction(
        [&](TObject* sender, AVFormatContext* ctx) {
            EXPECT_EQ(sender, decoder.get());
            seen = ctx;
        });
    load("gop12.mp4");
    EXPECT_EQ(seen, decoder->FormatContext());
}

TEST_F(FFDecodeTest, WithoutTheLibrariesEveryOperationRaisesTheLoadersText)
{
    FFLoader()->UnloadLib(libAVFormat);
    // Turns a call into the text of the exception it raises. A call that raises nothing gives a
    // marker text, so the comparison fails and shows why.
    auto raised = [](auto&& call) -> String {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<no exception>");
    };
    const String text = QStringLiteral("Library avformat not loaded.");
    EXPECT_EQ(raised([&] { decoder->LoadFile(fixture("gop12.mp4")); }), text);
    EXPECT_EQ(raised([&] { decoder->DecodeNextFrame(); }), text);
    EXPECT_EQ(raised([&] { decoder->Seek({}, 0); }), text);
    TBitmap bitmap;
    EXPECT_EQ(raised([&] { decoder->CopyToBitmap(&bitmap); }), text);
    EXPECT_EQ(raised([&] { decoder->AttachFormatContext(nullptr); }), text);
}

// A task's container: the decoder reads it once and never again, so the
// task may free it while the application still asks the decoder.
TEST_F(FFDecodeTest, AnAttachedContainerMayBeFreedByItsOwner)
{
    // The second decoder plays the task that owns the container. The one under test only attaches
    // to it.
    TFFDecoder owner(nullptr);
    ASSERT_TRUE(owner.LoadFile(fixture("h264_aac.mp4")));
    decoder->AttachFormatContext(owner.FormatContext());
    EXPECT_TRUE(decoder->Attached());
    // No pointer is kept after attaching. The answers asked for after the owner closes its file
    // can therefore only come from what was copied out at that moment.
    EXPECT_EQ(decoder->FormatContext(), nullptr);
    owner.CloseFile();  // frees the container

    EXPECT_EQ(decoder->GetFileName(), fixture("h264_aac.mp4"));
    EXPECT_EQ(decoder->GetFormatName(), QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));
    EXPECT_EQ(decoder->StreamCount(), 2);
    EXPECT_EQ(decoder->FirstVideoStream(), 0);
    EXPECT_TRUE(decoder->IsVideoStream(0));
    EXPECT_FALSE(decoder->IsVideoStream(1));
    TFileStreamInfo info;
    decoder->GetFileStreamInfo(info);
    EXPECT_EQ(info.Duration, 3000000);
    TVideoStreamInfo v;
    decoder->GetVideoStreamInfo(v);
    EXPECT_EQ(v.Width, 320);
    EXPECT_EQ(v.FrameRateNum, 25);
    decoder->GetVideoStreamInfoByIndex(1, v);
    EXPECT_EQ(decoder->LastError(), QStringLiteral("stream #1 is not video stream."));

    // Frame operations refuse a container that is not the decoder's own.
    try {
        // Caught by hand and not with EXPECT_THROW, because the message is checked as well as the
        // exception.
        decoder->DecodeNextFrame();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("file cannot be seeked, handle is readonly."));
    }
    EXPECT_THROW(decoder->Seek({}, 0), Exception);

    // Closing drops the remembered facts too, and the decoder is back in its state without a file.
    decoder->CloseFile();
    EXPECT_FALSE(decoder->Attached());
    EXPECT_EQ(decoder->StreamCount(), -1);
    decoder->GetFileStreamInfo(info);
    EXPECT_EQ(decoder->LastError(), QStringLiteral("file not loaded."));
}

// ---- frames and seeking ----------------------------------------------------------------

TEST_F(FFDecodeTest, FrameTimesForwardsBackwardsAndAfterSeeking)
{
    load("gop12.mp4");
    TBitmap bitmap;
    // Loading alone gives no picture; a frame has to be decoded before there is anything to copy.
    EXPECT_FALSE(decoder->CopyToBitmap(&bitmap));
    EXPECT_EQ(decoder->LastError(), QStringLiteral("picture not ready, please decode first"));

    // The clip runs at 25 frames a second, so frame n stands at n * 40000 and five frames end at
    // 160000. Stepping back gives 120000, and decoding on from there gives 160000 again: the step
    // moves the reading position as well as the picture.
    EXPECT_EQ(decodeTimes(5), (std::vector<int64_t>{0, 40000, 80000, 120000, 160000}));
    EXPECT_EQ(decoder->PreviousPTS(), 120000);
    ASSERT_TRUE(decoder->DecodePreviousFrame());
    EXPECT_EQ(decoder->FramePTS(), 120000);
    EXPECT_EQ(decodeTimes(2), (std::vector<int64_t>{160000, 200000}));

    // Stepping back over a key frame: from frame 13 to 12, then to 11.
    ASSERT_TRUE(decoder->Seek({}, 0));
    // Fourteen frames are numbers 0 to 13, and key frames come every 12. Frame 12 is a key frame
    // and decodes by itself, but 11 belongs to the group that starts at 0, so the second step has
    // to reach back a whole group.
    EXPECT_EQ(decodeTimes(14).back(), 13 * 40000);
    ASSERT_TRUE(decoder->DecodePreviousFrame());
    EXPECT_EQ(decoder->FramePTS(), 12 * 40000);
    EXPECT_TRUE(decoder->KeyFrame());
    ASSERT_TRUE(decoder->DecodePreviousFrame());
    EXPECT_EQ(decoder->FramePTS(), 11 * 40000);
    EXPECT_FALSE(decoder->KeyFrame());

    // A seek lands on the key frame before the time (frame 144 = 5.76 s).
    ASSERT_TRUE(decoder->Seek({}, 6000000));
    // A seek throws away the current picture, and none is ready until the next decode. The time
    // 6000000 is frame 150, the key frame at or before it is 144, and 144 * 40000 is the 5760000
    // expected next.
    EXPECT_FALSE(decoder->PictureReady());
    EXPECT_EQ(decodeTimes(3), (std::vector<int64_t>{5760000, 5800000, 5840000}));

    // The container cannot seek to a byte position.
    EXPECT_FALSE(decoder->Seek({sfByte}, 1000));
    EXPECT_EQ(decoder->LastError(), QStringLiteral("could not seek to position 1000 bytes"));

    // 0 is aimed half a frame early, so the first frame is found.
    ASSERT_TRUE(decoder->Seek({}, 0));
    ASSERT_TRUE(decoder->DecodeNextFrame());
    EXPECT_EQ(decoder->FramePTS(), 0);
    EXPECT_TRUE(decoder->KeyFrame());
    EXPECT_EQ(decoder->PictureType(), AV_PICTURE_TYPE_I);
}

TEST_F(FFDecodeTest, StepBackRightAfterOpening)
{
    load("gop12.mp4");
    // No frame yet: the key-frame search starts from the container's end.
    ASSERT_TRUE(decoder->DecodePreviousFrame()) << decoder->LastError().toStdString();
    // The clip has frames 0 to 249, and the last multiple of 12 among them is 240. The step
    // therefore gives the last key frame, at 9600000, and not the last frame.
    EXPECT_EQ(decoder->FramePTS(), 240 * 40000);
    EXPECT_TRUE(decoder->KeyFrame());
}

TEST_F(FFDecodeTest, TheEndOfTheStreamIsReportedOnceReadingIsExhausted)
{
    load("gop12.mp4");
    ASSERT_TRUE(decoder->Seek({}, 9900000));
    // The seek to 9900000 falls between frames 247 and 248 and lands on key frame 240. Frames 240
    // to 249 are left, ten in all, so the limit of 100 is not reached and the list stops at the
    // end of the stream.
    const std::vector<int64_t> times = decodeTimes(100);
    ASSERT_EQ(times.size(), 10u);
    EXPECT_EQ(times.front(), 9600000);
    EXPECT_EQ(times.back(), 9960000);
    EXPECT_EQ(decoder->LastError(), QStringLiteral("stream eof reached."));
    EXPECT_TRUE(decoder->EndOfStream());
    // Asking again past the end repeats the same answer and text.
    EXPECT_FALSE(decoder->DecodeNextFrame());
    EXPECT_EQ(decoder->LastError(), QStringLiteral("stream eof reached."));
    // A seek starts reading again.
    ASSERT_TRUE(decoder->Seek({}, 0));
    EXPECT_FALSE(decoder->EndOfStream());
    EXPECT_EQ(decodeTimes(1), std::vector<int64_t>{0});
}

TEST_F(FFDecodeTest, DelayedPicturesAreDrainedAtTheEnd)
{
    load("bframes.avi");
    int frames = 0;
    int drained = 0;
    // AV_NOPTS_VALUE is the lowest 64-bit number, so the first frame passes the comparison
    // whatever its time.
    int64_t last = AV_NOPTS_VALUE;
    while (decoder->DecodeNextFrame()) {
        ++frames;
        // With B-frames a decoder holds pictures back to put them in display order. Those still
        // held when the packets run out appear while flushing; without that step the count would
        // fall short of 25.
        if (decoder->Flushing())
            ++drained;
        EXPECT_GT(decoder->FramePTS(), last) << "frame " << frames;
        last = decoder->FramePTS();
    }
    EXPECT_EQ(frames, 25);
    EXPECT_GE(drained, 1);
    EXPECT_EQ(decoder->LastError(), QStringLiteral("stream eof reached."));
}

TEST_F(FFDecodeTest, CopiesEqualTheToolsOutputByteForByte)
{
    const String file = fixture("gop12.mp4");
    // The sum of the comparisons acts as an "or". Each comma is escaped because a bare one would
    // end the filter and begin another.
    const QByteArray expected = ffmpegFrames(file, "select=eq(n\\,0)+eq(n\\,37)+eq(n\\,249)");
    const int frameBytes = 320 * 240 * 3;
    // Three frames of 320 * 240 * 3 = 230400 bytes each. A tool that failed or wrote an extra
    // frame stops the test here.
    ASSERT_EQ(expected.size(), 3 * frameBytes);

    load("gop12.mp4");
    TBitmap bitmap;
    int part = 0;
    // Frames are decoded in sequence with no seeking, so n is the frame number the tool's filter
    // counts. The index part moves on only for the three that are copied.
    for (int n = 0; n <= 249; ++n) {
        ASSERT_TRUE(decoder->DecodeNextFrame()) << n;
        if (n != 0 && n != 37 && n != 249)
            continue;
        ASSERT_TRUE(decoder->CopyToBitmap(&bitmap));
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        ASSERT_EQ(bitmap.Width(), 320);
        ASSERT_EQ(bitmap.Height(), 240);
        EXPECT_TRUE(packedRows(bitmap, 960) == expected.mid(part++ * frameBytes, frameBytes)) << "frame " << n;
    }
}

TEST_F(FFDecodeTest, AnOddWidthIsConvertedAsTheToolConvertsIt)
{
    const String file = fixture("wide321.avi");
    const QByteArray expected = ffmpegFrames(file, "select=eq(n\\,0)");
    ASSERT_EQ(expected.size(), 321 * 241 * 3);
    load("wide321.avi");
    ASSERT_TRUE(decoder->DecodeNextFrame());
    TBitmap bitmap;
    ASSERT_TRUE(decoder->CopyToBitmap(&bitmap));
    ASSERT_EQ(bitmap.Width(), 321);
    // 321 * 3 = 963 bytes, rounded up to a multiple of four. The one padding byte is left out
    // before comparing with the tool's rows, which have none.
    EXPECT_EQ(bitmap.BytesPerScanLine(), 964);
    EXPECT_TRUE(packedRows(bitmap, 963) == expected);
}

TEST_F(FFDecodeTest, ColourBarsKeepTheirColoursAtEveryDepth)
{
    // The channels are only 0 or 255, values that keep their exact colour with five or six bits a
    // channel, and the clip is stored as BGR0, not YUV. That is why equality can be asked for even
    // at the low depths.
    const TColor bars[5] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
    const TPixelFormat formats[] = {pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
    load("bars.mkv");
    ASSERT_TRUE(decoder->DecodeNextFrame());
    int i = 0;
    // One decoded picture is copied five times. The depth belongs to the converter and takes
    // effect at the next copy, with no new decoding.
    for (int depth : {8, 15, 16, 24, 32}) {
        decoder->Converter().SetBitsPixel(depth);
        TBitmap bitmap;
        ASSERT_TRUE(decoder->CopyToBitmap(&bitmap)) << depth;
        EXPECT_EQ(bitmap.PixelFormat(), formats[i++]);
        // Bars are 32 pixels wide and read in the middle, at x = 16, 48, 80, 112 and 144, away
        // from the edges where scaling could mix neighbours.
        for (int bar = 0; bar < 5; ++bar)
            EXPECT_EQ(bitmap.Pixels(bar * 32 + 16, 16), bars[bar]) << depth << " bar " << bar;
    }
}

TEST_F(FFDecodeTest, AStillPictureKeepsItsOneFrame)
{
    // The empty name lets the library recognise the picture by itself, which gives png_pipe; the
    // other forces the image2 reader.
    for (const char* format : {"", "image2"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(decoder->LoadFile(fixture("still.png"), QString::fromLatin1(format)));
        const String name = decoder->GetFormatName();
        EXPECT_EQ(name, *format ? QStringLiteral("image2") : QStringLiteral("png_pipe"));
        // The picture reader has no byte stream: the size comes from the disk.
        EXPECT_EQ(decoder->FileSize(), QFileInfo(fixture("still.png")).size());
        ASSERT_TRUE(decoder->DecodeNextFrame());
        EXPECT_EQ(decoder->FramePTS(), 0);
        // Decoding again succeeds with the same frame at time 0 where a film would report its end,
        // so a caller may go on asking for a still picture.
        EXPECT_TRUE(decoder->DecodeNextFrame());
        EXPECT_TRUE(decoder->DecodeNextFrame());
        EXPECT_EQ(decoder->FramePTS(), 0);
        TBitmap bitmap;
        ASSERT_TRUE(decoder->CopyToBitmap(&bitmap));
        EXPECT_EQ(bitmap.Width(), 160);
        EXPECT_EQ(bitmap.Height(), 120);
        // Seeking is refused under both readers, and the text carries the reader's name.
        EXPECT_FALSE(decoder->Seek({}, 0));
        EXPECT_EQ(decoder->LastError(), QStringLiteral("\"%1\" format cannot to be seeked.").arg(name));
    }
}

TEST_F(FFDecodeTest, ADeinterlacedPictureBlendsTheFieldLines)
{
    load("gop12.mp4");
    ASSERT_TRUE(decoder->DecodeNextFrame());
    TBitmap plain;
    ASSERT_TRUE(decoder->CopyToBitmap(&plain));
    decoder->SetDeinterlace(true);
    ASSERT_TRUE(decoder->Seek({}, 0));
    // Frame 0 is decoded a second time with the switch on, so the two bitmaps show the same
    // picture and differ only by the blending.
    ASSERT_TRUE(decoder->DecodeNextFrame());
    EXPECT_TRUE(decoder->Deinterlace());
    TBitmap blended;
    ASSERT_TRUE(decoder->CopyToBitmap(&blended));
    // Even lines are kept, odd lines are filtered from their neighbours.
    EXPECT_EQ(std::memcmp(plain.ScanLine(0), blended.ScanLine(0), 960), 0);
    // Row 0 was just found equal, so the difference has to come from rows further down.
    EXPECT_NE(packedRows(plain, 960), packedRows(blended, 960));
}

// The deinterlaced copy is what the scaler reads, in whole vector blocks
// that reach past a row's last pixel (360 is no multiple of their 16
// pixels) and past the last row: the copy's memory has room for them.
TEST_F(FFDecodeTest, TheDeinterlacedPictureIsReadWithinItsMemory)
{
    load("long360x480.avi");
    decoder->SetDeinterlace(true);
    // Set up before the first decode so that the memory of the deinterlaced copy is allocated
    // under its watch.
    vorlane::test::TGuardedAllocations guarded(0);
    ASSERT_TRUE(decoder->DecodeNextFrame());
    ASSERT_TRUE(decoder->Deinterlace());
    TBitmap bitmap;
    ASSERT_TRUE(decoder->CopyToBitmap(&bitmap));
    // The last pixel is the clip's colour (0x3366CC, within the rounding
    // of its trip through YUV).
    const TColor corner = bitmap.Pixels(359, 479);
    // Each channel may be off by 4: red, made as 0x33 or 51, passes from 47 to 55.
    for (const auto& [got, made] : {std::pair{GetRValue(corner), 0x33}, {GetGValue(corner), 0x66}, {GetBValue(corner), 0xCC}})
        EXPECT_NEAR(got, made, 4);
    // Without this count, an empty list of overruns could also mean that nothing had been guarded.
    EXPECT_EQ(guarded.Held(), 2) << "the copy and the bitmap's picture";
    EXPECT_TRUE(guarded.Overruns().empty());
    // The decoder belongs to the fixture and would outlive the local guard. Resetting it here
    // frees its guarded memory while the guard still exists; the bitmap, declared later, goes
    // before the guard by itself.
    decoder.reset();
}

// A phone's clip, stored as the sensor lay with a display matrix, and a
// clip whose 16:9 only the container says: the size, the aspect and the
// picture are the ones shown, as the tool shows them.
TEST_F(FFDecodeTest, PicturesAreReadAsTheyAreShown)
{
    // A quarter turn swaps width and height, so 320x240 is shown as 240x320 with an aspect of
    // 0.75; a half turn leaves both alone. The wide cases keep their 320x240 pixels and change
    // only the aspect, from 4:3 to 16:9.
    const struct {
        const char* Name;
        const char* Copy;  // what the copy into the case's file adds
        int Width, Height;
        float Aspect;
    } cases[] = {
        {"turned90.mp4", "-metadata:s:v:0 rotate=90", 240, 320, 0.75f},
        {"turned180.mp4", "-metadata:s:v:0 rotate=180", 320, 240, 4.0f / 3},
        {"turned270.mov", "-metadata:s:v:0 rotate=270", 240, 320, 0.75f},
        {"wide.mkv", "-aspect 16:9", 320, 240, 16.0f / 9},
        {"wide.mp4", "-aspect 16:9", 320, 240, 16.0f / 9},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const String stored = dir.filePath(QStringLiteral("stored.mp4"));
    // Answers false when the tool runs over a minute or exits with an error. The calls below add
    // the output path last, as ffmpeg expects.
    auto tool = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                      QStringLiteral("error"), QStringLiteral("-y")} + args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    // The stored clip is upright with square pixels. The path is added after the split, so a space
    // in it would not break it into two arguments.
    ASSERT_TRUE(tool(QStringLiteral("-f lavfi -i testsrc2=s=320x240:r=25:d=1,setsar=1 -c:v libx264 -preset ultrafast "
                                    "-threads 1")
                         .split(QLatin1Char(' ')) << stored));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const String file = dir.filePath(QString::fromLatin1(c.Name));
        // The stream is copied without encoding, so the coded pictures stay the same and only the
        // container's own data tells the cases apart. The file's extension picks the container.
        ASSERT_TRUE(tool(QStringList{QStringLiteral("-i"), stored, QStringLiteral("-c"), QStringLiteral("copy")}
                         << QString::fromLatin1(c.Copy).split(QLatin1Char(' ')) << file));
        // The tool applies the display matrix by default, so its frame is already turned; the size
        // check confirms that for the quarter turns.
        const QByteArray expected = ffmpegFrames(file, "select=eq(n\\,0)");
        ASSERT_EQ(expected.size(), c.Width * c.Height * 3);

        load_(file);
        TVideoStreamInfo info;
        // Asked before any frame is decoded, so the shown size has to be known from the opened
        // file alone.
        decoder->GetVideoStreamInfo(info);
        EXPECT_EQ(info.Width, c.Width);
        EXPECT_EQ(info.Height, c.Height);
        EXPECT_NEAR(info.DisplayAspectRatio, c.Aspect, 1e-4);
        ASSERT_TRUE(decoder->DecodeNextFrame());
        TBitmap bitmap;
        ASSERT_TRUE(decoder->CopyToBitmap(&bitmap));
        ASSERT_EQ(bitmap.Width(), c.Width);
        ASSERT_EQ(bitmap.Height(), c.Height);
        const QByteArray mine = packedRows(bitmap, c.Width * 3);
        // The loop indexes both arrays alike, which the size checks above allow: both hold Width *
        // Height * 3 bytes.
        double sum = 0;
        for (qsizetype i = 0; i < mine.size(); ++i) {
            const double d = double(uint8_t(mine[i])) - double(uint8_t(expected[i]));
            sum += d * d;
        }
        // The peak signal-to-noise ratio in decibels, from the mean squared difference. Equal
        // pictures would divide by zero and get 99 instead. If every byte were off by 8 the mean
        // would be 64 and the ratio about 30.1, which passes; off by 9 gives about 29.0 and fails.
        // A picture turned the wrong way falls far below.
        const double psnr = sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(mine.size()) / sum);
        EXPECT_GT(psnr, 30.0);
        decoder->CloseFile();
    }
}

}  // namespace
