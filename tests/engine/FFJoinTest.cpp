// Joining inputs into one output: three clips of two sizes written one after
// another with continuous time stamps and progress over the whole, the
// refusals of the encoder's SetOutput, and joins of clips whose pictures
// carry their numbers, set against the ffmpeg tool playing the same files
// from a list one after another.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/AVCodecStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/FFDecode.h"
#include "engine/FFEncode.h"
#include "engine/FFLoad.h"
#include "engine/FFmpeg.h"
#include "platform/rtl/Thread.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/RunTool.h"

namespace {

String fixture(const char* name)
{
    return QString::fromStdString(vorlane::test::FixturePath(name));
}

// What a file holds, read in this process: the presentation times (s) of
// its video and audio packets in file order, and the picture size.
struct TPackets {
    std::vector<double> Video, Audio;
    int Width = 0, Height = 0;
};

TPackets readPackets(const String& file)
{
    TPackets result;
    AVFormatContext* ctx = nullptr;
    if (ff::avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return result;
    if (ff::avformat_find_stream_info(ctx, nullptr) >= 0) {
        AVPacket* packet = ff::av_packet_alloc();
        while (ff::av_read_frame(ctx, packet) >= 0) {
            const AVStream* st = ctx->streams[packet->stream_index];
            const AVMediaType type = st->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_VIDEO) {
                result.Width = st->codecpar->width;
                result.Height = st->codecpar->height;
            }
            if (packet->pts != AV_NOPTS_VALUE) {
                const double t = double(packet->pts) * av_q2d(st->time_base);
                if (type == AVMEDIA_TYPE_VIDEO)
                    result.Video.push_back(t);
                else if (type == AVMEDIA_TYPE_AUDIO)
                    result.Audio.push_back(t);
            }
            ff::av_packet_unref(packet);
        }
        ff::av_packet_free(&packet);
    }
    ff::avformat_close_input(&ctx);
    return result;
}

// The video packets of a file, in file order: raw pictures when the output
// was raw video.
std::vector<QByteArray> videoPackets(const String& file)
{
    std::vector<QByteArray> result;
    AVFormatContext* ctx = nullptr;
    if (ff::avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return result;
    if (ff::avformat_find_stream_info(ctx, nullptr) >= 0) {
        AVPacket* packet = ff::av_packet_alloc();
        while (ff::av_read_frame(ctx, packet) >= 0) {
            if (ctx->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                result.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
            ff::av_packet_unref(packet);
        }
        ff::av_packet_free(&packet);
    }
    ff::avformat_close_input(&ctx);
    return result;
}

// Largest step between neighbours, or -1 when one does not increase.
double largestStep(const std::vector<double>& times)
{
    double largest = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] <= times[i - 1])
            return -1;
        largest = std::max(largest, times[i] - times[i - 1]);
    }
    return largest;
}

// The tool's conversion of the clips played from a list one after another,
// with the options, into output (its list is written beside it); the
// output's name, empty when the tool failed.
QString toolListJoin(const QStringList& clips, const QStringList& options, const QString& output)
{
    QByteArray list;
    for (const QString& clip : clips)
        list += "file '" + clip.toUtf8() + "'\n";
    QFile listFile(output + QStringLiteral(".list"));
    EXPECT_TRUE(listFile.open(QIODevice::WriteOnly) && listFile.write(list) == list.size());
    listFile.close();
    const vorlane::test::TToolRun tool = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                              QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("concat"),
                                              QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"),
                                              listFile.fileName()}
                                      << options << QStringLiteral("-threads") << QStringLiteral("1") << output);
    EXPECT_TRUE(tool.Finished && tool.ExitCode == 0) << tool.Output.toStdString();
    return tool.Finished && tool.ExitCode == 0 ? output : QString();
}

// The kinds of the file's streams in order, as the ffprobe tool lists them.
std::string streamKinds(const QString& file)
{
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                    QStringLiteral("csv=p=0"), file});
    EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
    return QString::fromUtf8(run.Output).simplified().toStdString();
}

class FFJoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        ASSERT_TRUE(FDir.isValid());
    }
    void TearDown() override
    {
        while (CheckSynchronize()) {
        }
        FFLoader()->UnloadLibs(EncoderLibraries);
    }
    String path(const char* name) const { return FDir.filePath(String::fromUtf8(name)); }
    String path(const String& name) const { return FDir.filePath(name); }

    // Converts the inputs, joined when there are several, with the output
    // options; the task's error text, empty when it went well.
    String convert(const std::vector<const char*>& inputs, const AnsiString& options, const String& output)
    {
        TCustomFFmpeg task;
        for (const char* name : inputs)
            if (task.OpenInput(nullptr, fixture(name)) < 0)
                return task.LastErrorText();
        task.ParseOptions(options);
        if (task.OpenOutput(output, true) < 0)
            return task.LastErrorText();
        task.Start();
        return task.Failed() ? task.ErrorMessage() : String();
    }
    QStringList entries() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }

    // The text with which the encoder refuses the join of first and second
    // with the options; a refused output leaves no trace.
    std::string refusedJoin(const char* first, const char* second, const AnsiString& options)
    {
        TFFEncoder encoder(nullptr);
        TOutputOptions out;
        InitOutputOptions(out);
        out.Options = options;
        out.Join = true;
        if (encoder.AddTask(fixture(first)) != 0 || encoder.AddInput(0, fixture(second)) < 0) {
            ADD_FAILURE() << encoder.LastError().toStdString();
            return {};
        }
        EXPECT_LT(encoder.SetOutput(0, path("refused.mkv"), &out), 0);
        EXPECT_EQ(encoder.Tasks(0)->TargetFileCount(), 0);
        EXPECT_FALSE(encoder.Tasks(0)->JoinMode());
        EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
        return encoder.LastError().toStdString();
    }

    QTemporaryDir FDir;
};

constexpr double Frame = 0.04;

TEST_F(FFJoinTest, ThreeClipsOfTwoSizesBecomeOneContinuousOutput)
{
    struct TReport {
        int FileIndex;
        int64_t Current, Total;
    };
    std::vector<TReport> reports;
    TCustomFFmpeg task;
    // 1 s + 1 s at 160x120, then 1.2 s at 320x240.
    for (const char* name : {"join160.avi", "join160.avi", "join320.avi"})
        ASSERT_GE(task.OpenInput(nullptr, fixture(name)), 0) << task.LastErrorText().toStdString();
    task.ParseOptions("-c:v mpeg4 -q:v 5 -c:a mp2 -b:a 128k -threads 1");
    ASSERT_EQ(task.OpenOutput(path("joined.mkv"), true), 0) << task.LastErrorText().toStdString();
    EXPECT_TRUE(task.JoinMode());
    EXPECT_EQ(task.JoinGroupCount(), 3);
    EXPECT_EQ(task.TargetFileCount(), 1);
    EXPECT_NEAR(double(task.TotalDuration()) / 1e6, 3.2, Frame);
    task.SetProgressInterval(0);
    task.OnProgress = TProgressEvent::FromFunction(
        [&](TObject*, int fileIndex, int, int, float, float, int64_t, int64_t current, int64_t total) {
            reports.push_back({fileIndex, current, total});
        });
    task.Start();
    ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
    EXPECT_EQ(task.JoinGroup(), 2);

    const TPackets out = readPackets(path("joined.mkv"));
    EXPECT_EQ(out.Width, 160);
    EXPECT_EQ(out.Height, 120);
    ASSERT_FALSE(out.Video.empty());
    EXPECT_NEAR(out.Video.back() + Frame - out.Video.front(), 3.2, Frame);
    EXPECT_NEAR(double(out.Video.size()), 80.0, 1.0);
    const double videoStep = largestStep(out.Video);
    EXPECT_GT(videoStep, 0) << "video time stamps go back";
    EXPECT_LE(videoStep, Frame + 0.002);
    ASSERT_FALSE(out.Audio.empty());
    EXPECT_GT(largestStep(out.Audio), 0) << "audio time stamps go back";
    EXPECT_LE(largestStep(out.Audio), 1152.0 / 44100 + 0.002);
    EXPECT_NEAR(out.Audio.back(), 3.2, 0.1);

    // The reports follow the groups and count the whole output.
    ASSERT_GE(reports.size(), 3u);
    std::vector<int> groups;
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        if (groups.empty() || groups.back() != reports[i].FileIndex)
            groups.push_back(reports[i].FileIndex);
        EXPECT_LE(reports[i].Current, reports[i + 1].Current);
        EXPECT_EQ(reports[i].Total, task.TotalDuration());
    }
    EXPECT_EQ(groups, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(reports.back().FileIndex, -1);
    EXPECT_NEAR(double(reports.back().Current) / 1e6, 3.2, Frame);
}

TEST_F(FFJoinTest, SetOutputRefusesAJoinThatWouldLeaveAStreamWithoutSource)
{
    // Encoded sound goes on in silence through an input without sound (see
    // the silent clips below); copied sound and pictures cannot.
    const struct {
        const char* first;
        const char* second;
        AnsiString options;
        int refused;  // the input named
        const char* kind;
    } cases[] = {
        {"join160.avi", "rate12_5.avi", "-c:v mpeg4 -c:a copy", 1, "audio"},
        {"join160.avi", "stereo44100.wav", "-c:v mpeg4 -c:a mp2", 1, "video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(refusedJoin(c.first, c.second, c.options),
                  QStringLiteral("Cannot join input #%1 \"%2\": it has no %3 stream to continue the output's.")
                      .arg(c.refused)
                      .arg(fixture(c.refused ? c.second : c.first), QLatin1String(c.kind))
                      .toStdString());
    }

    TFFEncoder encoder(nullptr);
    TOutputOptions options;
    InitOutputOptions(options);
    options.Options = "-c:v mpeg4 -c:a mp2";
    options.Join = true;
    // The other way round the output's sound starts in silence (see the
    // silent clips below); a second output for a joined task is refused.
    ASSERT_EQ(encoder.AddTask(fixture("rate12_5.avi")), 0) << encoder.LastError().toStdString();
    ASSERT_GE(encoder.AddInput(0, fixture("join160.avi")), 0) << encoder.LastError().toStdString();
    EXPECT_EQ(encoder.SetOutput(0, path("accepted.mkv"), &options), 0) << encoder.LastError().toStdString();
    EXPECT_TRUE(encoder.Tasks(0)->JoinMode());
    EXPECT_LT(encoder.SetOutput(0, path("second.mkv"), &options), 0);
    EXPECT_EQ(encoder.LastError(), QStringLiteral("Cannot join more than one output file."));
    encoder.ClearTasks();
    EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
}

// Copied sound cannot start in silence: a join whose first clip has no sound
// joins without sound, as the tool's list of the same files does, whichever
// way the options name the sound's codec, and the pictures of every clip
// are there.
TEST_F(FFJoinTest, CopiedSoundAfterASilentFirstClipLeavesTheJoinWithoutSound)
{
    // 2 s of pictures without sound, then twice 1 s with sound.
    const std::vector<const char*> clips = {"rate12_5.avi", "join160.avi", "join160.avi"};
    QStringList clipPaths;
    for (const char* clip : clips)
        clipPaths << fixture(clip);
    const QString reference =
        toolListJoin(clipPaths, {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                                 QStringLiteral("copy")},
                     path(QStringLiteral("tool.mkv")));
    ASSERT_FALSE(reference.isEmpty());
    ASSERT_EQ(streamKinds(reference), "video");

    for (const AnsiString options : {"-c:v mpeg4 -c:a copy", "-c:v mpeg4 -acodec copy", "-c copy -c:v mpeg4",
                                     "-c:v mpeg4 -c:1 copy"}) {
        SCOPED_TRACE(options.toStdString());
        const String output = path("joined.mkv");
        ASSERT_EQ(convert(clips, options + " -threads 1", output).toStdString(), "");
        EXPECT_EQ(streamKinds(output), streamKinds(reference));
        const TPackets out = readPackets(output);
        // Four seconds at the first clip's 12.5 pictures a second.
        EXPECT_NEAR(double(out.Video.size()), 50.0, 1.0);
        EXPECT_GT(largestStep(out.Video), 0) << "video time stamps go back";
        ASSERT_FALSE(out.Video.empty());
        EXPECT_NEAR(out.Video.back() + 2 * Frame - out.Video.front(), 4.0, 0.1);
    }
}

// A chain that changes the picture size runs on every input as it is; what
// it makes of a later input is then fitted to the first input's result, so
// that every group's pictures are what a conversion of that input alone with
// the chain (and the fitting) gives.
TEST_F(FFJoinTest, ASizeChangingChainGivesEveryGroupTheSamePicturesAsItsInputAlone)
{
    const struct {
        const char* name;
        const char* second;
        AnsiString chain;
        AnsiString secondChain;  // the reference of the second group
        int width, height;
    } cases[] = {
        {"transpose", "join160.avi", "transpose=1", "transpose=1", 120, 160},
        {"crop", "join320.avi", "crop=80:60:0:0", "crop=80:60:0:0", 80, 60},
        // The engine's own filter runs after the graph: the fitting follows it.
        {"own rotate", "join320.avi", "rotate=90", "rotate=90,scale=120:160", 120, 160},
    };
    const AnsiString raw = "-an -c:v rawvideo -pix_fmt yuv420p -threads 1 -vf ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const String joined = path(String::fromLatin1(c.name) + QStringLiteral(" joined.nut"));
        const String first = path(String::fromLatin1(c.name) + QStringLiteral(" first.nut"));
        const String second = path(String::fromLatin1(c.name) + QStringLiteral(" second.nut"));
        ASSERT_EQ(convert({"join160.avi", c.second}, raw + c.chain, joined).toStdString(), "");
        ASSERT_EQ(convert({"join160.avi"}, raw + c.chain, first).toStdString(), "");
        ASSERT_EQ(convert({c.second}, raw + c.secondChain, second).toStdString(), "");

        const TPackets out = readPackets(joined);
        EXPECT_EQ(out.Width, c.width);
        EXPECT_EQ(out.Height, c.height);
        const std::vector<QByteArray> pictures = videoPackets(joined);
        const std::vector<QByteArray> firstAlone = videoPackets(first);
        const std::vector<QByteArray> secondAlone = videoPackets(second);
        ASSERT_FALSE(firstAlone.empty());
        ASSERT_FALSE(secondAlone.empty());
        ASSERT_EQ(pictures.size(), firstAlone.size() + secondAlone.size());
        int differing = 0;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const QByteArray& expected =
                i < firstAlone.size() ? firstAlone[i] : secondAlone[i - firstAlone.size()];
            EXPECT_EQ(pictures[i].size(), c.width * c.height * 3 / 2) << i;
            differing += pictures[i] != expected;
        }
        EXPECT_EQ(differing, 0);
    }
}

// A later clip's pictures go through the graph the clip before it used
// where it would make the same one and the graph holds no picture: without a
// chain of the user's. A chain is made anew for every clip, so that what its
// filters held of one clip never shows in the next: with it or without,
// every clip's pictures are what its conversion alone gives.
TEST_F(FFJoinTest, AGraphGoesOnIntoTheNextClipOnlyWithoutAChainOfTheUsers)
{
    const struct {
        const char* Name;
        AnsiString Chain;  // ends with a comma when there is one
        bool GoesOn;
    } cases[] = {{"no chain", "", true}, {"blending chain", "tmix=frames=2,", false}};
    const std::vector<const char*> clips = {"join160.avi", "join320.avi", "join320.avi"};
    const AnsiString raw = "-an -c:v rawvideo -pix_fmt yuv420p -threads 1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const String joined = path(String::fromLatin1(c.Name) + QStringLiteral(" joined.nut"));
        TCustomFFmpeg task;
        for (const char* clip : clips)
            ASSERT_GE(task.OpenInput(nullptr, fixture(clip)), 0) << task.LastErrorText().toStdString();
        AnsiString options = raw;
        if (!c.Chain.isEmpty())
            options += " -vf " + c.Chain.chopped(1);
        task.ParseOptions(options);
        ASSERT_EQ(task.OpenOutput(joined, true), 0) << task.LastErrorText().toStdString();
        task.SetProgressInterval(0);
        // The first group's stream goes on through every group.
        std::vector<const AVFilterGraph*> graphs(clips.size(), nullptr);
        task.OnProgress = TProgressEvent::FromFunction([&](TObject*, int, int, int, float, float, int64_t, int64_t,
                                                           int64_t) {
            const int group = task.JoinGroup();
            if (group >= 0 && size_t(group) < graphs.size())
                graphs[size_t(group)] = task.TargetStream(0).FilterGraph.get();
        });
        task.Start();
        ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
        ASSERT_TRUE(std::all_of(graphs.begin(), graphs.end(), [](const AVFilterGraph* g) { return g; }));
        EXPECT_NE(graphs[0], graphs[1]);
        EXPECT_EQ(graphs[1] == graphs[2], c.GoesOn);

        std::vector<QByteArray> expected;
        for (size_t i = 0; i < clips.size(); ++i) {
            // A later clip is fitted to the first one's size.
            const AnsiString chain = c.Chain + (i == 0 ? "null" : "scale=160:120");
            const String alone = path(String::fromLatin1(c.Name) + QStringLiteral(" alone%1.nut").arg(i));
            ASSERT_EQ(convert({clips[i]}, raw + " -vf " + chain, alone).toStdString(), "");
            const std::vector<QByteArray> pictures = videoPackets(alone);
            ASSERT_FALSE(pictures.empty());
            expected.insert(expected.end(), pictures.begin(), pictures.end());
        }
        const std::vector<QByteArray> pictures = videoPackets(joined);
        ASSERT_EQ(pictures.size(), expected.size());
        int differing = 0;
        for (size_t i = 0; i < pictures.size(); ++i)
            differing += pictures[i] != expected[i];
        EXPECT_EQ(differing, 0);
    }
}

// Copied packets go on from the next input as they are: a later input whose
// stream could not continue the first one's is refused when the output is set.
TEST_F(FFJoinTest, StreamCopyRefusesALaterInputThatDiffers)
{
    const struct {
        const char* second;
        AnsiString options;
        QString reason;
    } cases[] = {
        {"h264_aac.mp4", "-an -c:v copy", QStringLiteral("video stream is copied but differs from the first input's "
                                                          "in codec (h264, not mpeg4)")},
        {"join320.avi", "-an -c:v copy", QStringLiteral("video stream is copied but differs from the first input's "
                                                         "in picture size (320x240, not 160x120)")},
        {"mono22050.wav", "-vn -c:a copy", QStringLiteral("audio stream is copied but differs from the first input's "
                                                           "in sample rate (22050, not 44100)")},
        {"stereo44100.wav", "-vn -c:a copy", QStringLiteral("audio stream is copied but differs from the first "
                                                             "input's in channel count (2, not 1)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(refusedJoin("join160.avi", c.second, c.options),
                  QStringLiteral("Cannot join input #1 \"%1\": its %2.").arg(fixture(c.second), c.reason).toStdString());
    }

    // Alike inputs are copied one after the other.
    const String copied = path("copied.mkv");
    ASSERT_EQ(convert({"join160.avi", "join160.avi"}, "-c copy", copied).toStdString(), "");
    const TPackets out = readPackets(copied);
    EXPECT_EQ(out.Video.size(), 50u);
    EXPECT_GT(largestStep(out.Video), 0) << "video time stamps go back";
    EXPECT_NEAR(out.Audio.back(), 2.0, 0.1);
}

// Each group's fresh encoder would read the first pass's statistics from
// their start; two-pass encoding and joining are refused together.
TEST_F(FFJoinTest, TwoPassEncodingIsRefusedWithJoining)
{
    for (const AnsiString pass : {"1", "2"}) {
        SCOPED_TRACE(pass.toStdString());
        TFFEncoder encoder(nullptr);
        TOutputOptions options;
        InitOutputOptions(options);
        options.Options = "-an -c:v mpeg4 -pass " + pass + " -passlogfile " + path("log").toUtf8();
        options.Join = true;
        ASSERT_EQ(encoder.AddTask(fixture("join160.avi")), 0) << encoder.LastError().toStdString();
        ASSERT_GE(encoder.AddInput(0, fixture("join320.avi")), 0) << encoder.LastError().toStdString();
        EXPECT_LT(encoder.SetOutput(0, path("twopass.mkv"), &options), 0);
        EXPECT_EQ(encoder.LastError().toStdString(), "Two-pass encoding cannot be used when joining inputs.");
        EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
    }
}

// The group and the plug-in count are read by other threads while the
// task's thread changes them.
TEST_F(FFJoinTest, TheGroupAndThePlugInCountCanBeWatchedWhileTheTaskRuns)
{
    TCustomFFmpeg task;
    ASSERT_GE(task.OpenInput(nullptr, fixture("join160.avi")), 0);
    ASSERT_GE(task.OpenInput(nullptr, fixture("join320.avi")), 0);
    task.ParseOptions(AnsiString("-vhook ") + TEST_VHOOK_INVERT + " -an -c:v mpeg4 -threads 1");
    ASSERT_EQ(task.OpenOutput(path("watched.mkv"), true), 0) << task.LastErrorText().toStdString();
    EXPECT_EQ(task.VideoHookCount(), 1);
    ASSERT_TRUE(task.StartThread());
    std::vector<int> groups;
    int hooks = 0;
    while (!task.ThreadDone()) {
        const int group = task.JoinGroup();
        if (groups.empty() || groups.back() != group)
            groups.push_back(group);
        hooks = std::max(hooks, task.VideoHookCount());
        CheckSynchronize(1);
    }
    task.WaitForThread();
    EXPECT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
    EXPECT_LE(hooks, 1);
    EXPECT_EQ(task.JoinGroup(), 1);
    EXPECT_EQ(task.VideoHookCount(), 0);  // released with the conversion
}

// A join takes its clips as the user left them, wherever they stand in the
// list (the first few are held open, the others wait closed and are opened
// again at their turn), whether the task waited in a queue without its
// files or not: a clip touched, copied over with its own bytes or written
// to after its end is read as it now is; one whose streams changed, or
// which is gone, fails the join with the text, leaving no output.
TEST_F(FFJoinTest, AClipTouchedOrChangedBeforeItsTurnJoinsWhileItsStreamsStay)
{
    constexpr int kClips = 8;
    struct TChange {
        const char* Name;
        std::function<bool(const String&)> Make;
        bool Joins;
    };
    const TChange changes[] = {
        {"touched",
         [](const String& clip) {
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             return ::utimensat(AT_FDCWD, clip.toUtf8().constData(), times, 0) == 0;
         },
         true},
        {"copied over with its own bytes",
         [this](const String& clip) {
             const String copy = path("copy.avi");
             return QFile::copy(clip, copy) && std::rename(copy.toUtf8().constData(), clip.toUtf8().constData()) == 0;
         },
         true},
        {"written to after its end",
         [](const String& clip) {
             QFile f(clip);
             return f.open(QIODevice::Append) && f.write(QByteArray(188, '\0')) == 188;
         },
         true},
        {"replaced by one of another size",
         [this](const String& clip) {
             const String copy = path("copy.avi");
             return QFile::copy(fixture("join320.avi"), copy) &&
                    std::rename(copy.toUtf8().constData(), clip.toUtf8().constData()) == 0;
         },
         false},
        {"removed", [](const String& clip) { return QFile::remove(clip); }, false},
    };
    const size_t picturesEach = readPackets(fixture("join160.avi")).Video.size();
    ASSERT_GT(picturesEach, 0u);
    const auto clipName = [this](int i) { return path(QStringLiteral("clip%1.avi").arg(i)); };
    const auto makeClips = [&] {
        for (int i = 0; i < kClips; ++i) {
            QFile::remove(clipName(i));
            if (!QFile::copy(fixture("join160.avi"), clipName(i)))
                return false;
        }
        return true;
    };
    const String output = path("joined.mkv");
    // The join's error text, empty when it was made.
    const auto checkResult = [&](const TChange& change, int position, const String& error) {
        const String changed = clipName(position);
        if (change.Joins) {
            EXPECT_EQ(error.toStdString(), "");
            EXPECT_EQ(readPackets(output).Video.size(), kClips * picturesEach);
        } else {
            EXPECT_EQ(error,
                      QStringLiteral("Input file \"%1\" has changed or is gone since it was added.").arg(changed));
            EXPECT_FALSE(QFile::exists(output));
        }
        for (const QString& entry : entries())
            EXPECT_TRUE(entry.startsWith(QLatin1String("clip")) || entry == QLatin1String("joined.mkv"))
                << entry.toStdString();
        QFile::remove(output);
    };
    for (const TChange& change : changes) {
        for (int position = 0; position < kClips; ++position) {
            SCOPED_TRACE(std::string(change.Name) + ", clip " + std::to_string(position + 1));
            // The task as the engine runs one it holds.
            {
                ASSERT_TRUE(makeClips());
                TCustomFFmpeg task;
                for (int i = 0; i < kClips; ++i)
                    ASSERT_GE(task.OpenInput(nullptr, clipName(i)), 0) << task.LastErrorText().toStdString();
                task.ParseOptions("-c:v mpeg4 -c:a mp2 -threads 1");
                ASSERT_EQ(task.OpenOutput(output, true), 0) << task.LastErrorText().toStdString();
                ASSERT_TRUE(change.Make(clipName(position)));
                task.Start();
                checkResult(change, position, task.Failed() ? task.ErrorMessage() : String());
            }
            // The task waiting in a queue without its files while another
            // is built, started then.
            {
                ASSERT_TRUE(makeClips());
                TFFEncoder encoder(nullptr);
                TOutputOptions out;
                InitOutputOptions(out);
                out.Options = "-c:v mpeg4 -c:a mp2 -threads 1";
                out.Join = true;
                ASSERT_EQ(encoder.AddTask(clipName(0)), 0) << encoder.LastError().toStdString();
                for (int i = 1; i < kClips; ++i)
                    ASSERT_GE(encoder.AddInput(0, clipName(i)), 0) << encoder.LastError().toStdString();
                ASSERT_EQ(encoder.SetOutput(0, output, &out), 0) << encoder.LastError().toStdString();
                ASSERT_EQ(encoder.AddTask(fixture("clip64x48.avi")), 1) << encoder.LastError().toStdString();
                TOutputOptions other;
                InitOutputOptions(other);
                other.Options = "-an -f mpeg1video";
                ASSERT_EQ(encoder.SetOutput(1, path("other.m1v"), &other), 0) << encoder.LastError().toStdString();
                ASSERT_TRUE(encoder.Tasks(0)->Parked());
                ASSERT_TRUE(change.Make(clipName(position)));
                String error;
                bool ended = false, final = false;
                encoder.OnTerminate = TFFEncoder::TTerminateEvent::FromFunction(
                    [&](TObject*, const TTerminateInfo& info) {
                        if (info.TaskIndex == 0) {
                            error = info.Failed ? info.ErrorMessage : String();
                            ended = true;
                        }
                        final = final || info.TaskIndex == -1;
                    });
                encoder.StartTask(1);
                for (int turn = 0; turn < 3000 && !final; ++turn)
                    CheckSynchronize(20);
                ASSERT_TRUE(final && ended);
                QFile::remove(path("other.m1v"));
                checkResult(change, position, error);
            }
        }
    }
}

// ---- joins of numbered clips, against the tool's list of files ----

// One clip: its pictures and sound (s; no sound at all when 0), where its
// pictures start in it, and where its time stamps start.
struct TClip {
    double Video = 1, Audio = 1;
    double VideoFrom = 0;
    double Stamps = 0;
};

const TClip kPlain{};
const TClip kVideoEndsEarly{.Video = 0.6};
const TClip kVideoStartsLate{.Video = 0.7, .VideoFrom = 0.3};
const TClip kSoundEndsEarly{.Audio = 0.5};
const TClip kStampsFromTen{.Stamps = 10};
const TClip kSilent{.Audio = 0};

struct TJoinCase {
    const char* Name;
    std::vector<TClip> Clips;
    const char* Extension;
    const char* Codec;  // the video encoder's arguments
    // The list's clock starts at the first clip's earliest sound, which an
    // MP4 file places (its encoder's priming) before the clip's start: the
    // tool shows the first picture once more at the output's start.
    bool ToolStartsEarlier = false;
};
void PrintTo(const TJoinCase& c, std::ostream* os)
{
    *os << c.Name;
}

std::vector<TClip> repeated(const TClip& clip, int count, double seconds)
{
    TClip c = clip;
    c.Video = c.Audio = seconds;
    return std::vector<TClip>(size_t(count), c);
}

std::vector<TClip> withSeamGaps(int count)
{
    const TClip kinds[] = {kPlain, kVideoEndsEarly, kVideoStartsLate, kSoundEndsEarly, kStampsFromTen};
    std::vector<TClip> clips;
    for (int i = 0; i < count; ++i)
        clips.push_back(kinds[i % 5]);
    return clips;
}

#define VORLANE_H264 "-c:v libx264 -qp 0 -bf 0"
#define VORLANE_MPEG2 "-c:v mpeg2video -qscale:v 1"

const TJoinCase kJoinCases[] = {
    {"TwelveClips", repeated(kPlain, 12, 1), "ts", VORLANE_H264},
    {"TwentyClipsWithGapsAtTheSeams", withSeamGaps(20), "ts", VORLANE_H264},
    {"TwoLongH264Ts", repeated(kPlain, 2, 12), "ts", VORLANE_H264},
    {"ThreeH264Ts", repeated(kPlain, 3, 5), "ts", VORLANE_H264},
    {"TwoLongH264Mp4", repeated(kPlain, 2, 12), "mp4", VORLANE_H264, true},
    {"ThreeH264Mp4", repeated(kPlain, 3, 5), "mp4", VORLANE_H264, true},
    {"TwoLongMpeg2Ts", repeated(kPlain, 2, 12), "ts", VORLANE_MPEG2},
    {"ThreeMpeg2Ts", repeated(kPlain, 3, 5), "ts", VORLANE_MPEG2},
};

// A picture's number: its clip, and its place in the clip.
struct TNumber {
    int Clip = 0, Picture = 0;
    bool operator==(const TNumber&) const = default;
};

std::string text(const std::vector<TNumber>& numbers, size_t from, size_t count)
{
    std::string result;
    for (size_t i = from; i < std::min(numbers.size(), from + count); ++i)
        result += std::to_string(numbers[i].Clip) + '.' + std::to_string(numbers[i].Picture) + ' ';
    return result;
}

// The numbers around the first place where two sequences differ.
std::string firstDifference(const std::vector<TNumber>& mine, const std::vector<TNumber>& theirs)
{
    size_t at = 0;
    while (at < mine.size() && at < theirs.size() && mine[at] == theirs[at])
        ++at;
    const size_t from = at > 3 ? at - 3 : 0;
    return "from picture " + std::to_string(at) + ": engine " + text(mine, from, 10) + "(" +
           std::to_string(mine.size()) + " pictures), tool " + text(theirs, from, 10) + "(" +
           std::to_string(theirs.size()) + " pictures)";
}

// Clip i's pictures have the blue difference 16 + 11 i; picture n of it the
// luma 16 + 8 (n mod 25) and the red difference 16 + 11 (n div 25).
TNumber numberOf(double y, double u, double v)
{
    return {int(std::lround((u - 16) / 11)), int(std::lround((y - 16) / 8) + 25 * std::lround((v - 16) / 11))};
}

// The number of every picture of the file's video, in the order shown.
std::vector<TNumber> shownNumbers(const QString& file)
{
    constexpr int side = 8;
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
         QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-vf"),
         QStringLiteral("scale=%1:%1:flags=area,format=yuv420p").arg(side), QStringLiteral("-f"),
         QStringLiteral("rawvideo"), QStringLiteral("-")});
    constexpr int luma = side * side, chroma = luma / 4;
    std::vector<TNumber> numbers;
    for (qsizetype at = 0; at + luma + 2 * chroma <= run.Output.size(); at += luma + 2 * chroma) {
        double sums[3] = {};
        for (int i = 0; i < luma + 2 * chroma; ++i)
            sums[i < luma ? 0 : i < luma + chroma ? 1 : 2] += uint8_t(run.Output[at + i]);
        numbers.push_back(numberOf(sums[0] / luma, sums[1] / chroma, sums[2] / chroma));
    }
    return numbers;
}

class FFJoinNumberedTest : public ::testing::TestWithParam<TJoinCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        ASSERT_TRUE(FDir.isValid());
    }
    void TearDown() override
    {
        while (CheckSynchronize()) {
        }
        FFLoader()->UnloadLibs(EncoderLibraries);
    }
    QString path(const QString& name) const { return FDir.filePath(name); }

    // Makes the case's clips with one run of the tool; their names.
    QStringList makeClips(const TJoinCase& c)
    {
        QString graph;
        QStringList outputs, names;
        for (size_t i = 0; i < c.Clips.size(); ++i) {
            const TClip& clip = c.Clips[i];
            const QString k = QString::number(i);
            graph += QStringLiteral("color=c=black:s=64x48:r=25:d=%1,format=yuv420p,"
                                    "geq=lum=16+8*mod(N\\,25):cb=%2:cr=16+11*trunc(N/25),setpts=PTS+%3/TB[v%4];")
                         .arg(clip.Video)
                         .arg(16 + 11 * int(i))
                         .arg(clip.VideoFrom)
                         .arg(k);
            const QString name = path(QStringLiteral("clip%1.%2").arg(k, QString::fromLatin1(c.Extension)));
            outputs << QStringLiteral("-map") << QStringLiteral("[v%1]").arg(k);
            if (clip.Audio > 0) {
                graph += QStringLiteral("sine=f=440:r=48000:d=%1[a%2];").arg(clip.Audio).arg(k);
                outputs << QStringLiteral("-map") << QStringLiteral("[a%1]").arg(k) << QStringLiteral("-c:a")
                        << QStringLiteral("aac");
            }
            outputs << QString::fromLatin1(c.Codec).split(QLatin1Char(' ')) << QStringLiteral("-threads")
                    << QStringLiteral("1");
            if (clip.Stamps != 0)
                outputs << QStringLiteral("-output_ts_offset") << QString::number(clip.Stamps);
            outputs << name;
            names << name;
        }
        graph.chop(1);
        const vorlane::test::TToolRun run = vorlane::test::RunTool(
            QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                        QStringLiteral("-y"), QStringLiteral("-filter_complex"), graph}
                << outputs,
            QProcess::MergedChannels);
        EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        return run.Finished && run.ExitCode == 0 ? names : QStringList();
    }

    // The tool's conversion of the clips played from a list one after
    // another, to a DVD; its name, empty when the tool failed.
    QString toolJoin(const QStringList& clips)
    {
        return toolListJoin(clips, {QStringLiteral("-target"), QStringLiteral("pal-dvd")},
                            path(QStringLiteral("tool.mpg")));
    }

    // The engine's join of the clips to a DVD: the task's total duration
    // (µs), -1 when it failed.
    int64_t engineJoin(const QStringList& clips, const QString& output)
    {
        TCustomFFmpeg task;
        for (const QString& clip : clips)
            if (task.OpenInput(nullptr, clip) < 0) {
                ADD_FAILURE() << task.LastErrorText().toStdString();
                return -1;
            }
        task.ParseOptions("-target pal-dvd -threads 1");
        if (task.OpenOutput(output, true) != 0) {
            ADD_FAILURE() << task.LastErrorText().toStdString();
            return -1;
        }
        const int64_t total = task.TotalDuration();
        task.Start();
        if (task.Failed()) {
            ADD_FAILURE() << task.ErrorMessage().toStdString();
            return -1;
        }
        return total;
    }

    // The case's clips joined by the tool's list and by the engine: both
    // outputs and the engine's total duration (µs), -1 when a step failed.
    struct TJoined {
        QString Reference, Output;
        int64_t Total = -1;
    };
    TJoined joinClips(const TJoinCase& c)
    {
        TJoined joined;
        const QStringList clips = makeClips(c);
        EXPECT_EQ(clips.size(), qsizetype(c.Clips.size()));
        if (clips.size() != qsizetype(c.Clips.size()))
            return joined;
        joined.Reference = toolJoin(clips);
        if (joined.Reference.isEmpty())
            return joined;
        joined.Output = path(QStringLiteral("joined.mpg"));
        joined.Total = engineJoin(clips, joined.Output);
        return joined;
    }

    QTemporaryDir FDir;
};

// Every picture of every clip is shown, in order and where the tool's list
// of the same files shows it: a seam holds the picture before it until the
// next clip's first picture is due, and the output lasts as long as the
// clips together.
TEST_P(FFJoinNumberedTest, EveryPictureStandsWhereTheToolsListOfTheFilesShowsIt)
{
    const TJoinCase& c = GetParam();
    const TJoined joined = joinClips(c);
    ASSERT_GE(joined.Total, 0);

    // What the clips hold: as many pictures as their video lasts.
    std::vector<TNumber> sources;
    for (size_t i = 0; i < c.Clips.size(); ++i)
        for (int n = 0; n < int(std::ceil(c.Clips[i].Video * 25 - 1e-6)); ++n)
            sources.push_back({int(i), n});
    const std::vector<TNumber> shown = shownNumbers(joined.Output);
    std::vector<TNumber> expected = shownNumbers(joined.Reference);
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(expected.empty());
    if (c.ToolStartsEarlier && expected.size() > 1 && expected[0] == expected[1])
        expected.erase(expected.begin());

    // Each source picture once in order, however often it stands.
    std::vector<TNumber> distinct = shown;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_TRUE(distinct == sources) << firstDifference(distinct, sources);
    EXPECT_TRUE(shown == expected) << firstDifference(shown, expected);
    const double seams = double(c.Clips.size());
    EXPECT_NEAR(double(shown.size()) * Frame, double(joined.Total) / 1e6, seams * Frame);
}

// A join of more clips than the program may hold files open at once: the
// clips waiting their turn are not held open, and every picture of every
// clip is shown in order.
TEST_F(FFJoinNumberedTest, AJoinOfMoreClipsThanFilesMayBeOpenShowsEveryClip)
{
    std::vector<TNumber> sources;
    for (int i = 0; i < 20; ++i)
        for (int n = 0; n < 5; ++n)
            sources.push_back({i, n});
    // Transport streams, and MP4s, whose first few inputs are kept.
    for (const char* extension : {"ts", "mp4"}) {
        SCOPED_TRACE(extension);
        const TJoinCase c{"TwentyShortClips", repeated(kPlain, 20, 0.2), extension, VORLANE_H264};
        const QStringList clips = makeClips(c);
        ASSERT_EQ(clips.size(), 20);

        // Room for what is open now and 12 more files: well under one a clip.
        const qsizetype openNow =
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
        rlimit lowered = before;
        lowered.rlim_cur = rlim_t(openNow + 12);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const QString output = path(QStringLiteral("joined-%1.mpg").arg(QLatin1String(extension)));
        const int64_t total = engineJoin(clips, output);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
        ASSERT_GE(total, 0);

        std::vector<TNumber> shown = shownNumbers(output);
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        EXPECT_TRUE(shown == sources) << firstDifference(shown, sources);
    }
}

// What a task's inputs and decoders are, seen from its progress reports.
class TWatchedTask : public TCustomFFmpeg {
public:
    using TCustomFFmpeg::FSourceFiles;
    using TCustomFFmpeg::FSourceStreams;
};

// A clip that waited its turn as a copy of its description goes back to
// that copy once it is read: none is made while the join runs, where each
// would stay among the buffers every clip takes and frees, and keep the
// room around it from the next clip's (the peak memory of a long join grew
// with the clips).
TEST_F(FFJoinNumberedTest, AReadClipGoesBackToTheDescriptionItWaitedAs)
{
    for (const char* extension : {"ts", "mp4"}) {
        SCOPED_TRACE(extension);
        const QStringList clips = makeClips({"TenShortClips", repeated(kPlain, 10, 0.2), extension, VORLANE_H264});
        ASSERT_EQ(clips.size(), 10);
        TWatchedTask task;
        for (const QString& clip : clips)
            ASSERT_GE(task.OpenInput(nullptr, clip), 0) << task.LastErrorText().toStdString();
        task.ParseOptions("-target pal-dvd -threads 1");
        ASSERT_EQ(task.OpenOutput(path(QStringLiteral("described.mpg")), true), 0)
            << task.LastErrorText().toStdString();
        std::vector<const AVFormatContext*> waitedAs;
        for (const TSourceFile& input : task.FSourceFiles)
            waitedAs.push_back(IsDescriptionOnly(input.Context.get()) ? input.Context.get() : nullptr);
        // The first few clips are held open; the others wait as copies.
        ASSERT_GE(std::count(waitedAs.begin(), waitedAs.end(), nullptr), 1);
        ASSERT_LT(std::count(waitedAs.begin(), waitedAs.end(), nullptr), 9);
        task.SetProgressInterval(0);
        std::set<size_t> seen, copied;
        task.OnProgress = TProgressEvent::FromFunction(
            [&](TObject*, int, int, int, float, float, int64_t, int64_t, int64_t) {
                // The last clip's reading ends with the join's.
                for (size_t i = 0; i + 1 < waitedAs.size(); ++i) {
                    const TSourceFile& input = task.FSourceFiles[i];
                    if (!waitedAs[i] || !input.EndReached)
                        continue;
                    seen.insert(i);
                    if (input.Context.get() != waitedAs[i])
                        copied.insert(i);
                }
            });
        task.Start();
        ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
        EXPECT_EQ(seen.size(), size_t(std::count_if(waitedAs.begin(), waitedAs.end() - 1,
                                                    [](const AVFormatContext* c) { return c != nullptr; })));
        EXPECT_TRUE(copied.empty()) << copied.size() << " read clips told by a copy made as the join ran";
    }
}

// A join of clips of a few seconds decodes its pictures in the task's
// thread, as the inputs' own threads option may say too: at every seam the
// decoder is drained and set up anew, and threads cost more than they give.
// Longer clips keep the threads every core gives.
TEST_F(FFJoinNumberedTest, AJoinOfShortClipsDecodesInTheTasksThread)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const struct {
        const char* Name;
        std::vector<TClip> Clips;
        AnsiString InputOptions;
        int Threads;  // 0: more than one, one a core
    } cases[] = {
        {"short", repeated(kPlain, 3, 0.4), "", 1},
        {"short with threads", repeated(kPlain, 3, 0.4), "-threads 2", 2},
        {"long", repeated(kPlain, 2, 4), "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Threads == 0 && CPU_COUNT(&set) < 2)
            continue;
        const QStringList clips = makeClips({c.Name, c.Clips, "mp4", VORLANE_H264});
        ASSERT_EQ(clips.size(), qsizetype(c.Clips.size()));
        TWatchedTask task;
        for (const QString& clip : clips) {
            task.ParseOptions(c.InputOptions);
            ASSERT_GE(task.OpenInput(nullptr, clip), 0) << task.LastErrorText().toStdString();
        }
        task.ParseOptions("-target pal-dvd -threads 1");
        ASSERT_EQ(task.OpenOutput(path(QStringLiteral("threads.mpg")), true), 0)
            << task.LastErrorText().toStdString();
        task.SetProgressInterval(0);
        std::vector<int> threads;
        task.OnProgress = TProgressEvent::FromFunction(
            [&](TObject*, int, int, int, float, float, int64_t, int64_t, int64_t) {
                for (const TSourceStream& ist : task.FSourceStreams)
                    if (ist.DecoderContext && ist.DecoderContext->codec_type == AVMEDIA_TYPE_VIDEO)
                        threads.push_back(ist.DecoderContext->thread_count);
            });
        task.Start();
        ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
        ASSERT_FALSE(threads.empty());
        for (const int n : threads) {
            if (c.Threads == 0)
                EXPECT_GT(n, 1);
            else
                EXPECT_EQ(n, c.Threads);
        }
    }
}

// A clip of the numbered kind as its own run of the tool makes it: clip's
// pictures from first on, for seconds, with a tone; false when it failed.
bool makeNumberedTs(const QString& name, int clip, int first, double seconds)
{
    const QString graph = QStringLiteral("color=c=black:s=64x48:r=25:d=%1,format=yuv420p,"
                                         "geq=lum=16+8*mod(N+%2\\,25):cb=%3:cr=16+11*trunc((N+%2)/25)[v];"
                                         "sine=f=440:r=48000:d=%1[a]")
                              .arg(seconds)
                              .arg(first)
                              .arg(16 + 11 * clip);
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                    QStringLiteral("-filter_complex"), graph, QStringLiteral("-map"), QStringLiteral("[v]"),
                    QStringLiteral("-map"), QStringLiteral("[a]"), QStringLiteral("-c:a"), QStringLiteral("aac")}
            << QString::fromLatin1(VORLANE_H264).split(QLatin1Char(' '))
            << QStringList{QStringLiteral("-threads"), QStringLiteral("1"), name},
        QProcess::MergedChannels);
    EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
    return run.Finished && run.ExitCode == 0;
}

QByteArray contents(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeContents(const QString& name, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(name);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Every clip of a join is joined whole, where its own pictures end, whatever
// it became after it was added: one still being written then, a file of
// recordings joined end to end (whose container states the first one's
// length), or one waiting its turn replaced by a longer or shorter one. Its
// pictures and every later clip's are all shown, in order, none standing
// for longer than two, as the tool shows the files as they end up.
TEST_F(FFJoinNumberedTest, EveryClipJoinsWholeWhateverItBecameSinceItWasAdded)
{
    // Seven short clips: the first few are held open while the others
    // wait their turn closed.
    constexpr int kClips = 7;
    constexpr double kSeconds = 0.4;
    const auto clipName = [this](int i) { return path(QStringLiteral("clip%1.ts").arg(i)); };
    struct TChange {
        const char* Name;
        int Position;
        double Seconds;  // the changed clip's length as it is joined
        // Makes the clip (its number given) as it is added, and returns
        // what changes it then.
        std::function<std::function<bool()>(const QString&, int)> Make;
        // The tool, opening each file at its turn, shows them whole too;
        // it takes recordings joined end to end for the first one. Those
        // are made before the join is set up, whose total counts them all.
        bool ToolShowsAll = true;
    };
    const auto grown = [this](const QString& clip, int number) -> std::function<bool()> {
        const QString whole = path(QStringLiteral("whole.ts"));
        const QByteArray bytes = makeNumberedTs(whole, number, 0, kSeconds) ? contents(whole) : QByteArray();
        const qsizetype half = bytes.size() / 2 / 188 * 188;
        if (bytes.isEmpty() || !writeContents(clip, bytes.left(half)))
            return [] { return false; };
        return [clip, rest = bytes.mid(half)] { return writeContents(clip, rest, QIODevice::Append); };
    };
    const auto recordings = [this](const QString& clip, int number) -> std::function<bool()> {
        QByteArray joined;
        for (int k = 0; k < 5; ++k) {
            const QString recording = path(QStringLiteral("rec%1.ts").arg(k));
            if (!makeNumberedTs(recording, number, 5 * k, 0.2))
                return [] { return false; };
            joined += contents(recording);
        }
        const bool made = writeContents(clip, joined);
        return [made] { return made; };
    };
    const auto replaced = [this](double seconds) {
        return [this, seconds](const QString& clip, int number) -> std::function<bool()> {
            const QString other = path(QStringLiteral("other.ts"));
            const bool made = makeNumberedTs(other, number, 0, seconds);
            return [made, clip, other] {
                return made && std::rename(other.toUtf8().constData(), clip.toUtf8().constData()) == 0;
            };
        };
    };
    const TChange changes[] = {
        {"grown, held open", 0, kSeconds, grown},
        {"grown, waiting", 5, kSeconds, grown},
        {"recordings joined end to end, held open", 1, 1, recordings, false},
        {"recordings joined end to end, waiting", 5, 1, recordings, false},
        {"replaced by a longer one", 5, 1.2, replaced(1.2)},
        {"replaced by a shorter one", 5, 0.2, replaced(0.2)},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.Name);
        const QStringList made = makeClips({"clips", repeated(kPlain, kClips, kSeconds), "ts", VORLANE_H264});
        ASSERT_EQ(made.size(), kClips);
        ASSERT_EQ(made[change.Position], clipName(change.Position));
        const std::function<bool()> later = change.Make(clipName(change.Position), change.Position);

        TCustomFFmpeg task;
        for (const QString& clip : made)
            ASSERT_GE(task.OpenInput(nullptr, clip), 0) << task.LastErrorText().toStdString();
        task.ParseOptions("-target pal-dvd -threads 1");
        const QString output = path(QStringLiteral("joined.mpg"));
        ASSERT_EQ(task.OpenOutput(output, true), 0) << task.LastErrorText().toStdString();
        if (!change.ToolShowsAll) {
            // As long as the clips' lengths as their information gives them.
            int64_t lengths = 0;
            for (const QString& clip : made) {
                TFFDecoder decoder(nullptr);
                ASSERT_TRUE(decoder.LoadFile(clip)) << decoder.LastError().toStdString();
                TFileStreamInfo info;
                decoder.GetFileStreamInfo(info);
                lengths += info.Length;
            }
            EXPECT_NEAR(double(task.TotalDuration()) / 1e6, double(lengths) / 1e6, 0.04);
        }
        ASSERT_TRUE(later());
        // How far past its total each report's progress went at most.
        double furthest = 0;
        task.SetProgressInterval(0);
        task.OnProgress = TProgressEvent::FromFunction(
            [&furthest](TObject*, int, int, int, float, float, int64_t, int64_t current, int64_t total) {
                if (total > 0)
                    furthest = std::max(furthest, double(current) / double(total));
            });
        task.Start();
        ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();

        std::vector<TNumber> sources;
        for (int i = 0; i < kClips; ++i)
            for (int n = 0; n < int(std::lround((i == change.Position ? change.Seconds : kSeconds) * 25)); ++n)
                sources.push_back({i, n});
        const std::vector<TNumber> shown = shownNumbers(output);
        std::vector<TNumber> distinct = shown;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_TRUE(distinct == sources) << firstDifference(distinct, sources);
        for (size_t i = 2; i < shown.size(); ++i)
            ASSERT_FALSE(shown[i] == shown[i - 1] && shown[i] == shown[i - 2]) << text(shown, i - 2, 6);
        // The total the task shows as it ends follows the clip as it became:
        // the progress ends at 100 % of the pictures written.
        const double ran = double(shown.size()) * Frame;
        EXPECT_NEAR(double(task.TotalDuration()) / 1e6, ran, 0.01 * ran) << "total shown, s";
        EXPECT_LE(furthest, 1.01);
        if (change.ToolShowsAll) {
            const QString reference = toolJoin(made);
            ASSERT_FALSE(reference.isEmpty());
            std::vector<TNumber> theirs = shownNumbers(reference);
            theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
            EXPECT_TRUE(distinct == theirs) << firstDifference(distinct, theirs);
            QFile::remove(reference);
        }
        QFile::remove(output);
    }
}

INSTANTIATE_TEST_SUITE_P(Joins, FFJoinNumberedTest, ::testing::ValuesIn(kJoinCases),
                         [](const ::testing::TestParamInfo<TJoinCase>& info) { return std::string(info.param.Name); });

// ---- clips without sound among clips with sound ----

constexpr int kSoundRate = 48000;

// The file's first sound decoded to mono at the DVD's rate, placed by its
// time stamps: sample n is at n / rate s on the file's clock, and a gap
// between packets is silence.
std::vector<int16_t> placedSound(const QString& file)
{
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
         QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
         QStringLiteral("aresample=async=1:first_pts=0"), QStringLiteral("-ac"), QStringLiteral("1"),
         QStringLiteral("-ar"), QString::number(kSoundRate), QStringLiteral("-f"), QStringLiteral("s16le"),
         QStringLiteral("-")});
    EXPECT_TRUE(run.Finished && run.ExitCode == 0);
    std::vector<int16_t> samples(size_t(run.Output.size()) / 2);
    std::memcpy(samples.data(), run.Output.constData(), samples.size() * 2);
    return samples;
}

// Where (s) the first sample at or after from (s) that is clearly heard is,
// or -1.
double firstHeard(const std::vector<int16_t>& samples, double from)
{
    for (size_t i = size_t(std::max(0.0, from * kSoundRate)); i < samples.size(); ++i)
        if (std::abs(int(samples[i])) > 1000)
            return double(i) / kSoundRate;
    return -1;
}

// The loudest sample between from and to (s).
int loudest(const std::vector<int16_t>& samples, double from, double to)
{
    int result = 0;
    for (size_t i = size_t(from * kSoundRate); i < samples.size() && double(i) < to * kSoundRate; ++i)
        result = std::max(result, std::abs(int(samples[i])));
    return result;
}

const TJoinCase kSilentCases[] = {
    {"SilentClipInTheMiddle", {kPlain, kSilent, kPlain}, "mp4", VORLANE_H264, true},
    {"SilentClipLast", {kPlain, kPlain, kSilent}, "mp4", VORLANE_H264, true},
    {"TwoSilentClipsInARow", {kPlain, kSilent, kSilent, kPlain}, "ts", VORLANE_MPEG2},
    // The tool's list takes its streams from the first file and loses the
    // sound of every clip here.
    {"SilentClipFirst", {kSilent, kPlain, kPlain}, "mp4", VORLANE_H264, true},
};

class FFJoinSilentClipTest : public FFJoinNumberedTest {};

// A clip without sound joins: the output's sound goes on through it in
// silence, as long as its pictures last, and the sound after it starts
// where the tool's list of the same files starts it (or, where the tool
// loses the sound, where the clip starts).
TEST_P(FFJoinSilentClipTest, ItsTimeIsSilentAndTheSoundAfterItStaysInStep)
{
    const TJoinCase& c = GetParam();
    const TJoined joined = joinClips(c);
    ASSERT_GE(joined.Total, 0);

    // Pictures and sound last as long as the clips together, the sound
    // without a gap.
    const double sum = double(c.Clips.size());
    const TPackets out = readPackets(joined.Output);
    ASSERT_FALSE(out.Video.empty());
    ASSERT_FALSE(out.Audio.empty());
    constexpr double ac3Frame = 1536.0 / kSoundRate;
    EXPECT_NEAR(out.Video.back() + Frame - out.Video.front(), sum, 0.2);
    EXPECT_NEAR(out.Audio.back() + ac3Frame - out.Audio.front(), sum, 0.2);
    EXPECT_GT(largestStep(out.Audio), 0) << "audio time stamps go back";
    EXPECT_LE(largestStep(out.Audio), ac3Frame + 0.002);

    // Clip k starts k s after the output's start; a silent clip is silent
    // but for the edges of the sound around it, and the first sound after
    // it starts with the next clip, where the tool's starts (an AC-3 frame
    // is 32 ms).
    const std::vector<int16_t> mine = placedSound(joined.Output);
    const bool toolHasSound = c.Clips[0].Audio > 0;
    const std::vector<int16_t> theirs = toolHasSound ? placedSound(joined.Reference) : std::vector<int16_t>();
    size_t firstSound = 0;
    while (firstSound < c.Clips.size() && c.Clips[firstSound].Audio == 0)
        ++firstSound;
    const double start = firstHeard(mine, 0) - double(firstSound);
    EXPECT_NEAR(start, 0, 0.04);
    if (toolHasSound) {
        EXPECT_NEAR(start, firstHeard(theirs, 0), 0.04);
    }
    for (size_t k = 0; k < c.Clips.size(); ++k) {
        if (c.Clips[k].Audio > 0)
            continue;
        SCOPED_TRACE("clip " + std::to_string(k));
        const double from = start + double(k);
        EXPECT_LT(loudest(mine, from + 0.1, from + 0.9), 100);
        if (k + 1 < c.Clips.size() && c.Clips[k + 1].Audio > 0) {
            const double next = firstHeard(mine, from + 0.5);
            EXPECT_NEAR(next, from + 1, 0.04);
            if (toolHasSound) {
                EXPECT_NEAR(next, firstHeard(theirs, from + 0.5), 0.04);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Joins, FFJoinSilentClipTest, ::testing::ValuesIn(kSilentCases),
                         [](const ::testing::TestParamInfo<TJoinCase>& info) { return std::string(info.param.Name); });

// ---- recordings joined end to end into one transport stream ----

struct TRecordingsCase {
    const char* Name;
    int Count;
    double Seconds;    // each recording's length
    const char* Codec;  // the video encoder's arguments
    // The decoder's threads: a decoder decoding this many pictures at once
    // holds back all but one of them, longer than a short recording lasts.
    const char* Threads = "4";
    double Between = 0;  // when not 0, every second recording's length (both under a second)
    std::vector<double> Lengths = {};  // when not empty, the recordings' lengths in turn
    const char* Sound = "aac";         // the sound's encoder and its options
    int SoundFrame = 1024;             // its samples a frame
    const char* Container = "mpegts";  // the recordings' container
    // Noise too quiet to be taken for the tone in each recording's second
    // half: its sound's rate, where that varies, rises there.
    bool LoudLater = false;
    double length(int i) const
    {
        return !Lengths.empty() ? Lengths[size_t(i) % Lengths.size()] : Between > 0 && i % 2 == 1 ? Between : Seconds;
    }
};
void PrintTo(const TRecordingsCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TRecordingsCase kRecordingsCases[] = {
    {"FiveH264", 5, 0.6, "-c:v libx264 -preset ultrafast -bf 0"},
    {"FiftyH264", 50, 0.2, "-c:v libx264 -preset ultrafast -bf 0"},
    {"FiveH264WithBFrames", 5, 0.6, "-c:v libx264 -preset ultrafast -bf 2"},
    {"FiveMpeg2", 5, 0.6, VORLANE_MPEG2},
    {"TenLosslessH264OfAFifthOfASecond", 10, 0.2, "-c:v libx264 -preset ultrafast -qp 0 -bf 0", "8"},
    {"H264WithBFramesLongAndShortInTurn", 6, 0.96, "-c:v libx264 -preset ultrafast -bf 2", "8", 0.28},
    {"HevcLongAndShortInTurn", 6, 0.96, "-c:v libx265 -preset ultrafast -x265-params log-level=error", "8", 0.28},
    // Recordings as short as a picture among longer ones: each one's sound
    // still starts with its pictures, however long the one before.
    {"TenH264OfShortLengths", 10, 0, "-c:v libx264 -preset ultrafast -bf 0", "4", 0,
     {0.36, 0.36, 0.04, 0.16, 0.16, 0.16, 0.48, 0.16, 0.40, 0.04}},
    // Sound whose packets each hold several frames: the recordings last
    // their own length, no picture standing for the time between.
    {"FiveMpeg2WithAc3", 5, 4, VORLANE_MPEG2, "4", 0, {}, "ac3", 1536},
    // Sound of a variable rate, quiet then loud, in both containers: a
    // length taken from a rate the bytes keep to would be wrong.
    {"FiveMpeg2WithVariableRateMp3", 5, 4, VORLANE_MPEG2, "4", 0, {}, "libmp3lame -q:a 2", 1152, "mpegts", true},
    {"FiveMpeg2WithVariableRateMp3InAProgramStream", 5, 4, VORLANE_MPEG2, "4", 0, {}, "libmp3lame -q:a 2", 1152,
     "vob", true},
};

// Recording i's pictures have the blue difference 16 + 11 (i mod 20) and the
// red one 16 + 11 (i div 20); picture n of it the luma 16 + 8 (n mod 25).
constexpr int kRecordingsPerBlue = 20;

// The recording and picture of each picture of the file's video, in the
// order shown.
std::vector<TNumber> shownRecordings(const QString& file)
{
    std::vector<TNumber> numbers = shownNumbers(file);
    for (TNumber& n : numbers)
        n = {n.Clip + kRecordingsPerBlue * (n.Picture / 25), n.Picture % 25};
    return numbers;
}

class FFJoinedRecordingsTest : public ::testing::TestWithParam<TRecordingsCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        ASSERT_TRUE(FDir.isValid());
    }
    void TearDown() override
    {
        while (CheckSynchronize()) {
        }
        FFLoader()->UnloadLibs(EncoderLibraries);
    }
    QString path(const QString& name) const { return FDir.filePath(name); }

    // The case's recordings, each a transport stream of its own whose clock
    // starts where every such recording's does, put one after another in
    // one file as `cat` puts them. Each recording's pictures carry their
    // numbers, and its sound is a tone for its first picture's time only.
    QString makeJoined(const TRecordingsCase& c)
    {
        QString graph;
        QStringList outputs;
        QByteArray joined;
        for (int i = 0; i < c.Count; ++i) {
            graph += QStringLiteral("color=c=black:s=64x48:r=25:d=%1,format=yuv420p,"
                                    "geq=lum=16+8*mod(N\\,25):cb=%2:cr=%3[v%4];"
                                    "aevalsrc=exprs=0.5*sin(2*PI*1000*t)*lt(t\\,0.04)+%6:s=48000:n=%5:d=%1[a%4];")
                         .arg(c.length(i))
                         .arg(16 + 11 * (i % kRecordingsPerBlue))
                         .arg(16 + 11 * (i / kRecordingsPerBlue))
                         .arg(i)
                         .arg(c.SoundFrame)
                         .arg(c.LoudLater ? QStringLiteral("0.02*(random(0)-0.5)*gte(t\\,%1/2)").arg(c.length(i))
                                          : QStringLiteral("0"));
            outputs << QStringLiteral("-map") << QStringLiteral("[v%1]").arg(i) << QStringLiteral("-map")
                    << QStringLiteral("[a%1]").arg(i) << QString::fromLatin1(c.Codec).split(QLatin1Char(' '))
                    << QStringLiteral("-c:a") << QString::fromLatin1(c.Sound).split(QLatin1Char(' '))
                    << QStringLiteral("-threads") << QStringLiteral("1") << QStringLiteral("-f")
                    << QString::fromLatin1(c.Container) << path(QStringLiteral("rec%1.ts").arg(i));
        }
        graph.chop(1);
        const vorlane::test::TToolRun run = vorlane::test::RunTool(
            QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                        QStringLiteral("-y"), QStringLiteral("-filter_complex"), graph}
                << outputs,
            QProcess::MergedChannels);
        EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        for (int i = 0; i < c.Count; ++i) {
            QFile recording(path(QStringLiteral("rec%1.ts").arg(i)));
            if (!recording.open(QIODevice::ReadOnly))
                return {};
            joined += recording.readAll();
        }
        const QString name = path(QStringLiteral("joined.ts"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(joined) == joined.size());
        return name;
    }

    // The recording and picture of each of the case's pictures, in order.
    static std::vector<TNumber> picturesOf(const TRecordingsCase& c)
    {
        std::vector<TNumber> pictures;
        for (int i = 0; i < c.Count; ++i)
            for (int n = 0; n < int(std::lround(c.length(i) * 25)); ++n)
                pictures.push_back({i, n % 25});
        return pictures;
    }

    // Each recording's tone starts with its first picture, shown at the
    // given places of the output's pictures: both are placed from the
    // output's start, where its earliest stream starts. The first
    // recording's tone comes as late after its picture as the tool places it
    // (the encoders' delays); at every seam it keeps within a picture's time
    // of that (sound whose frames fall across the pictures' edges comes a
    // part of a picture's time earlier or later).
    static void expectSoundWithPictures(const QString& output, const std::vector<size_t>& firsts)
    {
        const TPackets out = readPackets(output);
        ASSERT_FALSE(out.Video.empty());
        ASSERT_FALSE(out.Audio.empty());
        const double videoStart = *std::min_element(out.Video.begin(), out.Video.end()) -
                                  std::min(*std::min_element(out.Video.begin(), out.Video.end()),
                                           *std::min_element(out.Audio.begin(), out.Audio.end()));
        const std::vector<int16_t> sound = placedSound(output);
        double firstLate = 0;
        double heard = -1;  // the tone before, which lasts 40 ms
        for (size_t i = 0; i < firsts.size(); ++i) {
            const double pictureAt = videoStart + double(firsts[i]) * Frame;
            heard = firstHeard(sound, std::max(pictureAt - 0.1, heard + 0.05));
            const double late = heard - pictureAt;
            if (i == 0) {
                firstLate = late;
                EXPECT_NEAR(late, 0, 0.03);
            }
            EXPECT_GE(late - firstLate, -Frame) << "recording " << i;
            EXPECT_LE(late - firstLate, 0.05) << "recording " << i;
        }
    }

    QTemporaryDir FDir;
};

// A file of recordings joined end to end shows every picture of every
// recording once in order, as the tool shows them (a picture may stand a
// moment longer where a recording's sound outlasts its pictures), and each
// recording's sound starts with its first picture. The decoder decodes
// several pictures at once and holds them back meanwhile: the clock
// starting again is judged by the packets read, not the pictures decoded.
TEST_P(FFJoinedRecordingsTest, EveryPictureOfEveryRecordingIsShownInOrderWithItsSound)
{
    const TRecordingsCase& c = GetParam();
    const QString joined = makeJoined(c);
    ASSERT_FALSE(joined.isEmpty());
    const std::vector<TNumber> sources = picturesOf(c);

    TCustomFFmpeg task;
    task.ParseOptions(AnsiString("-threads ") + c.Threads);
    ASSERT_GE(task.OpenInput(nullptr, joined), 0) << task.LastErrorText().toStdString();
    task.ParseOptions("-target pal-dvd -threads 1");
    const QString output = path(QStringLiteral("out.mpg"));
    ASSERT_EQ(task.OpenOutput(output, true), 0) << task.LastErrorText().toStdString();
    task.Start();
    ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();

    const std::vector<TNumber> shown = shownRecordings(output);
    std::vector<TNumber> distinct = shown;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_TRUE(distinct == sources) << firstDifference(distinct, sources);
    const QString reference = path(QStringLiteral("tool.mpg"));
    const vorlane::test::TToolRun tool = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-i"), joined, QStringLiteral("-target"), QStringLiteral("pal-dvd"),
                                   QStringLiteral("-threads"), QStringLiteral("1"), reference});
    ASSERT_TRUE(tool.Finished && tool.ExitCode == 0) << tool.Output.toStdString();
    std::vector<TNumber> theirs = shownRecordings(reference);
    theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
    EXPECT_TRUE(distinct == theirs) << firstDifference(distinct, theirs);
    // No picture stands for longer than two.
    for (size_t i = 2; i < shown.size(); ++i)
        ASSERT_FALSE(shown[i] == shown[i - 1] && shown[i] == shown[i - 2]) << text(shown, i - 2, 6);

    std::vector<size_t> firsts;
    for (int i = 0; i < c.Count; ++i) {
        const auto first = std::find(shown.begin(), shown.end(), TNumber{i, 0});
        ASSERT_NE(first, shown.end()) << "recording " << i;
        firsts.push_back(size_t(first - shown.begin()));
    }
    expectSoundWithPictures(output, firsts);
}

// A clip after recordings joined end to end starts where their pictures and
// sound end, whatever their file says of its length (sound of a variable
// rate makes it say more): no picture stands in a hole before the clip, and
// the clip's sound starts with its pictures as every recording's does.
TEST_P(FFJoinedRecordingsTest, AClipJoinedAfterThemStartsWhereTheyEndWithItsSound)
{
    const TRecordingsCase& c = GetParam();
    if (c.Lengths.empty() && c.SoundFrame == 1024)
        GTEST_SKIP() << "the recordings of short lengths and those of sound in longer frames show it";
    TRecordingsCase after = c;
    after.Count = 1;
    after.Lengths = {2};
    const QString clip = path(QStringLiteral("after.ts"));
    ASSERT_TRUE(QFile::rename(makeJoined(after), clip));
    const QString joined = makeJoined(c);
    ASSERT_FALSE(joined.isEmpty());
    std::vector<TNumber> sources = picturesOf(c);
    const size_t clipFrom = sources.size();
    for (int n = 0; n < 50; ++n)
        sources.push_back({0, n % 25});

    TCustomFFmpeg task;
    ASSERT_GE(task.OpenInput(nullptr, joined), 0) << task.LastErrorText().toStdString();
    ASSERT_GE(task.OpenInput(nullptr, clip), 0) << task.LastErrorText().toStdString();
    task.ParseOptions("-target pal-dvd -threads 1");
    const QString output = path(QStringLiteral("out.mpg"));
    ASSERT_EQ(task.OpenOutput(output, true), 0) << task.LastErrorText().toStdString();
    task.Start();
    ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();

    const std::vector<TNumber> shown = shownRecordings(output);
    std::vector<TNumber> distinct = shown;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    ASSERT_TRUE(distinct == sources) << firstDifference(distinct, sources);
    // Where each source picture is first shown.
    std::vector<size_t> at;
    for (size_t i = 0; i < shown.size(); ++i)
        if (i == 0 || !(shown[i] == shown[i - 1]))
            at.push_back(i);
    // The clip's first picture follows the recordings' last one.
    const double hole = double(at[clipFrom] - at[clipFrom - 1] - 1) * Frame;
    EXPECT_LE(hole, Frame + 0.001) << "a hole of " << hole << " s before the clip";

    std::vector<size_t> firsts;
    for (size_t k = 0; k < sources.size(); ++k)
        if (k == 0 || k == clipFrom || sources[k].Clip != sources[k - 1].Clip)
            firsts.push_back(at[k]);
    expectSoundWithPictures(output, firsts);
}

INSTANTIATE_TEST_SUITE_P(Joins, FFJoinedRecordingsTest, ::testing::ValuesIn(kRecordingsCases),
                         [](const ::testing::TestParamInfo<TRecordingsCase>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
