// Whole conversions by one task, inline: byte parity with the tool, the
// frame-rate rules, stream copy, set-up failures, stop and the output file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <random>

#include <sched.h>
#include <unistd.h>

#include "engine/FFLoad.h"
#include "engine/FFmpeg.h"
#include "platform/rtl/Thread.h"
#include "tests/engine/Authoring.h"
#include "tests/harness/Fixtures.h"

namespace {

String fixture(const char* name)
{
    return QString::fromStdString(vorlane::test::FixturePath(name));
}

QByteArray readAll(const String& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const String& name, const QByteArray& data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

int countFrames(const String& file)
{
    return tool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                            QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                            QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .section(QLatin1Char('\n'), 0, 0)
        .section(QLatin1Char(','), 0, 0)
        .toInt();
}

QStringList packetTimes(const String& file)
{
    return tool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                            QStringLiteral("packet=pts_time,flags"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What a task did: the error text of a failed set-up or run, empty otherwise.
struct TRunResult {
    String Error;
    bool Finished = false;
    bool Failed = false;
    int Dup = 0;
    int Drop = 0;
};

class TTestTask : public TCustomFFmpeg {
public:
    using TCustomFFmpeg::FSourceStreams;
    using TCustomFFmpeg::FTargetFiles;
};

TRunResult convert(const String& input, const AnsiString& outputOptions, const String& output,
                   const std::function<void(TTestTask&)>& prepare = {})
{
    TRunResult result;
    TTestTask task;
    try {
        if (task.OpenInput(nullptr, input) < 0)
            throw Exception(task.LastErrorText());
        task.ParseOptions(outputOptions);
        if (task.OpenOutput(output) < 0)
            throw Exception(task.LastErrorText());
    } catch (const Exception& e) {
        result.Error = e.Message();
        result.Failed = true;
        return result;
    }
    if (prepare)
        prepare(task);
    task.Start();
    result.Failed = task.Failed();
    result.Error = task.ErrorMessage();
    result.Finished = task.Finished();
    result.Dup = task.DupFrames();
    result.Drop = task.DropFrames();
    return result;
}

class FFmpegTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        ASSERT_TRUE(FDir.isValid());
    }
    void TearDown() override
    {
        CheckSynchronize();
        FFLoader()->UnloadLibs(EncoderLibraries);
    }
    String path(const char* name) const { return FDir.filePath(String::fromUtf8(name)); }
    QStringList entries() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir FDir;
};

TEST_F(FFmpegTaskTest, MpegVideoIsByteForByteTheToolsOutput)
{
    struct Case {
        const char* Format;
        const char* Codec;
        const char* Name;
    } cases[] = {{"mpeg1video", "mpeg1video", "a.m1v"},
                 {"mpeg2video", "mpeg2video", "a.m2v"},
                 {"mpeg", "mpeg1video", "a.mpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        const AnsiString options = AnsiString("-an -f ") + c.Format + " -c:v " + c.Codec +
                                   " -b:v 1024k -r 25 -vf scale=352:288 -threads 1";
        const TRunResult r = convert(fixture("h264_aac_640.mp4"), options, path(c.Name));
        ASSERT_FALSE(r.Failed) << r.Error.toStdString();
        EXPECT_TRUE(r.Finished);
        const String reference = path("reference");
        QStringList args = {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                            QStringLiteral("-y"), QStringLiteral("-i"), fixture("h264_aac_640.mp4"),
                            QStringLiteral("-threads"), QStringLiteral("1")};
        args += QString::fromLatin1(options).split(QLatin1Char(' '));
        args.removeAt(args.indexOf(QStringLiteral("-threads"), 8));  // given once above
        args.removeAt(args.indexOf(QStringLiteral("1"), 8));
        args << reference;
        tool(QStringLiteral("ffmpeg"), args);
        const QByteArray expected = readAll(reference);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(readAll(path(c.Name)) == expected) << "sizes " << readAll(path(c.Name)).size() << " and "
                                                       << expected.size();
    }
}

TEST_F(FFmpegTaskTest, HalfRateInputIsDuplicatedFrameByFrame)
{
    const TRunResult r = convert(fixture("rate12_5.avi"), "-f mpeg1video -c:v mpeg1video -r 25", path("d.m1v"));
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_EQ(r.Dup, 25);  // one for each of the 25 input pictures
    EXPECT_EQ(r.Drop, 0);
    EXPECT_EQ(countFrames(path("d.m1v")), 50);
}

// A rate the encoder lists but will not open with (MPEG-1's 15, 12, 10 and
// 5 fps need "unofficial" compliance) becomes the nearest it opens with; the
// output has the pictures of the tool's at that rate (the tool's own choice
// fails to open).
TEST_F(FFmpegTaskTest, AnMpegRateTheEncoderRefusesBecomesTheNearestItTakes)
{
    struct Case {
        const char* Options;  // the engine's; the source is 12.5 fps
        const char* Rate;     // the output's
        const char* Tool;     // the tool's options for the same output
    } cases[] = {
        {"-c:v mpeg1video", "24000/1001", "-c:v mpeg1video -r 24000/1001"},
        {"-c:v mpeg1video -r 15", "24000/1001", "-c:v mpeg1video -r 24000/1001"},
        {"-c:v mpeg1video -r 5", "24000/1001", "-c:v mpeg1video -r 24000/1001"},
        {"-c:v mpeg1video -strict unofficial -r 15", "15/1", "-c:v mpeg1video -strict unofficial -r 15"},
        {"-c:v mpeg2video -r 15", "15/1", "-c:v mpeg2video -r 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options);
        const String output = path("rate.mpg");
        const TRunResult r =
            convert(fixture("rate12_5.avi"), AnsiString("-an -f mpeg -threads 1 ") + c.Options, output);
        ASSERT_FALSE(r.Failed) << r.Error.toStdString();
        EXPECT_EQ(tool(QStringLiteral("ffprobe"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                        QStringLiteral("stream=r_frame_rate"), QStringLiteral("-of"),
                        QStringLiteral("default=nw=1:nk=1"), output})
                      .trimmed()
                      .toStdString(),
                  c.Rate);
        const String reference = path("reference.mpg");
        QStringList args = {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                            QStringLiteral("-y"), QStringLiteral("-i"), fixture("rate12_5.avi"),
                            QStringLiteral("-an"), QStringLiteral("-f"), QStringLiteral("mpeg"),
                            QStringLiteral("-threads"), QStringLiteral("1")};
        args << QString::fromLatin1(c.Tool).split(QLatin1Char(' ')) << reference;
        tool(QStringLiteral("ffmpeg"), args);
        // The same pictures at the same times.
        const QByteArray expected = readAll(reference);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(readAll(output) == expected) << "sizes " << readAll(output).size() << " and " << expected.size();
    }
}

TEST_F(FFmpegTaskTest, AFrameLimitEndsTheStreamWithoutCountingTheRest)
{
    const TRunResult r = convert(fixture("gop12.mp4"), "-frames:v 10 -f mpeg1video -c:v mpeg1video", path("f.m1v"));
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_TRUE(r.Finished);
    EXPECT_EQ(r.Dup + r.Drop, 0);
    EXPECT_EQ(countFrames(path("f.m1v")), 10);
}

TEST_F(FFmpegTaskTest, VariableRateBecomesConstantRate)
{
    const TRunResult r = convert(fixture("vfr.mkv"), "-vsync 1 -r 25 -c:v mpeg4", path("c.mkv"));
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_EQ(r.Dup, 18);  // two pictures fill each of the nine 120 ms gaps
    const QStringList packets = packetTimes(path("c.mkv"));
    ASSERT_EQ(packets.size(), 30 + 18);
    for (int i = 0; i < packets.size(); ++i)
        EXPECT_NEAR(packets[i].section(QLatin1Char(','), 0, 0).toDouble(), i * 0.04, 1e-6) << i;
}

TEST_F(FFmpegTaskTest, StreamCopyOfATransportStreamStartsAtTheFirstKeyFrame)
{
    const TRunResult r = convert(fixture("nokeystart.ts"), "-c copy", path("copy.ts"));
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_TRUE(r.Finished);
    const QStringList packets = packetTimes(path("copy.ts"));
    ASSERT_FALSE(packets.isEmpty());
    EXPECT_TRUE(packets.first().contains(QLatin1Char('K'))) << packets.first().toStdString();
    // The cut input's pictures before its first key frame are dropped.
    const int inputPictures = packetTimes(fixture("nokeystart.ts")).size();
    EXPECT_LT(packets.size(), inputPictures);
    EXPECT_EQ(countFrames(path("copy.ts")), packets.size());
}

TEST_F(FFmpegTaskTest, SetUpFailuresKeepTheExistingFileAndLeaveNothingElse)
{
    AnsiString matrix63;
    for (int i = 0; i < 63; ++i)
        matrix63 += (i ? "," : "") + AnsiString::number(16 + i);
    struct Case {
        const char* Input;
        AnsiString Options;
        String Error;
    } cases[] = {
        {"gop12.mp4", "-vn -f mpeg1video", QStringLiteral("Output file #0 does not contain any stream")},
        {"gop12.mp4", "-c:v nosuchencoder", QStringLiteral("Unknown encoder 'nosuchencoder'")},
        {"gop12.mp4", "-r abc", QStringLiteral("Invalid framerate value: abc")},
        {"gop12.mp4", "-map 5", QStringLiteral("Invalid input file index: 5.")},
        {"gop12.mp4", "-intra_matrix " + matrix63,
         QStringLiteral("Syntax error in matrix \"%1\" at coeff 62").arg(QString::fromLatin1(matrix63))},
        {"h264_aac.mp4", "-c:v mpeg4 -c:a copy -vol 300",
         QStringLiteral("-acodec copy and -vol are incompatible (frames are not decoded)")},
    };
    const String output = path("out.avi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options.constData());
        writeFile(output, "the old file");
        const TRunResult r = convert(fixture(c.Input), c.Options, output);
        EXPECT_TRUE(r.Failed);
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_EQ(readAll(output), QByteArray("the old file"));
        EXPECT_EQ(entries(), QStringList{QStringLiteral("out.avi")});
    }
}

TEST_F(FFmpegTaskTest, NoOverwriteRefusesAnExistingOutput)
{
    const String output = path("kept.m1v");
    writeFile(output, "keep me");
    const TRunResult r = convert(fixture("gop12.mp4"), "-n -f mpeg1video", output);
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(r.Error, QStringLiteral("File \"%1\" already exists and overwriting is switched off (-n).").arg(output));
    EXPECT_EQ(readAll(output), QByteArray("keep me"));
    EXPECT_EQ(entries().size(), 1);
}

// The decoder takes the threads its input's options set, and the video
// filter graph those of its output's; without them, the budget its run gave
// the task, or every core when it has none.
TEST_F(FFmpegTaskTest, TheDecoderTakesItsThreadsFromTheInputOptionsOrTheTasksBudget)
{
    struct Case {
        int Budget;
        const char* InputOptions;
        int Threads;  // 0: more than any budget below, as every core of this machine gives
        const char* OutputOptions;
        int GraphThreads;  // 0: the graph's own choice, from every core
    };
    const Case cases[] = {{2, "", 2, "", 2},         {1, "", 1, "", 1},
                          {2, "-threads 3", 3, "", 2}, {0, "-threads 1", 1, "", 0},
                          {0, "", 0, "", 0},         {2, "", 2, "-threads 1", 1}};
    // The cores this process may run on, as the decoder counts them.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const bool manyCores = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) > 3
                                                                           : sysconf(_SC_NPROCESSORS_ONLN) > 3;
    QByteArray first;
    for (const Case& c : cases) {
        if ((c.Threads == 0 || c.GraphThreads == 0) && !manyCores)
            continue;
        SCOPED_TRACE(std::to_string(c.Budget) + " '" + c.InputOptions + "' '" + c.OutputOptions + "'");
        TTestTask task;
        task.ParseOptions(c.InputOptions);
        ASSERT_GE(task.OpenInput(nullptr, fixture("h264_aac.mp4")), 0) << task.LastErrorText().toStdString();
        task.ParseOptions(AnsiString("-an -f mpeg1video ") + c.OutputOptions);
        const String output = path("threads.m1v");
        ASSERT_GE(task.OpenOutput(output), 0) << task.LastErrorText().toStdString();
        task.SetDecoderThreads(c.Budget);
        task.SetProgressInterval(0);
        int threads = -1, graphThreads = -1;
        task.OnProgress = TProgressEvent::FromFunction([&, t = &task](TObject*, int, int, int, float, float, int64_t,
                                                                       int64_t, int64_t) {
            for (const TSourceStream& ist : t->FSourceStreams)
                if (ist.DecoderContext && ist.DecoderContext->codec_type == AVMEDIA_TYPE_VIDEO)
                    threads = ist.DecoderContext->thread_count;
            for (int i = 0; i < t->TargetStreamCount(); ++i)
                if (const AVFilterGraph* graph = t->TargetStream(i).FilterGraph.get())
                    graphThreads = graph->nb_threads;
        });
        task.Start();
        ASSERT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
        if (c.Threads == 0)
            EXPECT_GT(threads, 3);
        else
            EXPECT_EQ(threads, c.Threads);
        if (c.GraphThreads == 0)
            EXPECT_GT(graphThreads, 3);
        else
            EXPECT_EQ(graphThreads, c.GraphThreads);
        // The output does not depend on how many threads decoded or
        // filtered its pictures.
        const QByteArray written = readAll(output);
        if (first.isEmpty()) {
            EXPECT_EQ(countFrames(output), 75);
            first = written;
        }
        EXPECT_EQ(written, first);
    }
}

TEST_F(FFmpegTaskTest, TheOutputAppearsOnlyWhenTheTaskEnds)
{
    const String output = path("late.m1v");
    writeFile(output, "replaced at the end");
    int reports = 0;
    bool finalNameUntouched = true;
    int temporaryFiles = 0;
    const TRunResult r = convert(fixture("h264_aac.mp4"), "-an -f mpeg1video", output, [&](TTestTask& task) {
        task.SetProgressInterval(0);
        task.OnProgress = TProgressEvent::FromFunction(
            [&](TObject*, int, int, int, float, float, int64_t, int64_t, int64_t) {
                ++reports;
                finalNameUntouched = finalNameUntouched && readAll(output) == "replaced at the end";
                temporaryFiles = std::max(temporaryFiles, int(entries().size()) - 1);
            });
    });
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_GT(reports, 1);
    EXPECT_TRUE(finalNameUntouched);
    EXPECT_EQ(temporaryFiles, 1);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("late.m1v")});
    EXPECT_EQ(countFrames(output), 75);
}

TEST_F(FFmpegTaskTest, ADvdStoppedAtTheTenthReportIsWholeAndAuthorable)
{
    const String output = path("stopped.mpg");
    int reports = 0;
    int reportedFrames = -1;
    const TRunResult r = convert(fixture("gop12.mp4"), "-target pal-dvd -threads 1", output, [&](TTestTask& task) {
        task.SetProgressInterval(0);
        task.OnProgress = TProgressEvent::FromFunction(
            [&, t = &task](TObject*, int fileIndex, int frame, int, float, float, int64_t, int64_t, int64_t) {
                if (fileIndex >= 0 && ++reports == 10) {
                    reportedFrames = frame;
                    t->Stop();
                }
            });
    });
    EXPECT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_FALSE(r.Finished);
    ASSERT_GT(reportedFrames, 0);
    const int frames = countFrames(output);
    EXPECT_GE(frames, reportedFrames);
    EXPECT_LT(frames, 250);  // the 10 s input was not converted to its end
    // Whole sectors only: nothing follows the muxer's last pack.
    EXPECT_EQ(readAll(output).size() % 2048, 0);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("stopped.mpg")});
    const String authored = vorlane::test::dvdAuthor(output, path("dvd"), QStringLiteral("PAL"));
    EXPECT_TRUE(authored.isEmpty()) << authored.toStdString();
}

TEST_F(FFmpegTaskTest, NamesWithSpacesAndNonAsciiCharactersConvert)
{
    const String input = path("vidéo ümlaut 日本.mp4");
    ASSERT_TRUE(QFile::copy(fixture("h264_aac.mp4"), input));
    const String output = path("sortie été 日本 out.m2v");
    const TRunResult r = convert(input, "-an -f mpeg2video -c:v mpeg2video", output);
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_EQ(countFrames(output), 75);
    EXPECT_EQ(entries().size(), 2);
}

// The hidden name an output is written under fits the folder's limit, so
// the longest names convert.
TEST_F(FFmpegTaskTest, OutputNamesUpToTheFoldersLimitConvert)
{
    for (const String& name : {String(QString(125, QChar(0xE9)) + QStringLiteral("x.m1v")),  // 255 bytes
                               String(QString(237, QLatin1Char('a')) + QStringLiteral(".m1v"))}) {
        SCOPED_TRACE(name.toUtf8().size());
        const TRunResult r = convert(fixture("gop12.mp4"), "-t 0.4 -f mpeg1video", path(name.toUtf8().constData()));
        ASSERT_FALSE(r.Failed) << r.Error.toStdString();
        EXPECT_EQ(countFrames(path(name.toUtf8().constData())), 10);
        EXPECT_EQ(entries(), QStringList{name});
        QFile::remove(path(name.toUtf8().constData()));
    }
}

// Writing through a symbolic link fills the file it names, in its own
// folder, and the link stays a link; a dangling link gets its file.
TEST_F(FFmpegTaskTest, AnOutputThatIsASymbolicLinkFillsItsTarget)
{
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("real")));
    const String existing = path("real/old.m1v");
    writeFile(existing, "replaced");
    ASSERT_EQ(::symlink(existing.toUtf8().constData(), path("toold.m1v").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("real/new.m1v", path("tonew.m1v").toUtf8().constData()), 0);
    for (const char* link : {"toold.m1v", "tonew.m1v"}) {
        SCOPED_TRACE(link);
        const TRunResult r = convert(fixture("gop12.mp4"), "-t 0.4 -f mpeg1video", path(link));
        ASSERT_FALSE(r.Failed) << r.Error.toStdString();
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink());
        EXPECT_EQ(countFrames(path(link)), 10);
    }
    EXPECT_EQ(countFrames(path("real/old.m1v")), 10);
    EXPECT_EQ(countFrames(path("real/new.m1v")), 10);
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("new.m1v"), QStringLiteral("old.m1v")}));
}

TEST_F(FFmpegTaskTest, StartWithoutOutputFailsOnceWithThePartsText)
{
    TCustomFFmpeg task;
    ASSERT_GE(task.OpenInput(nullptr, fixture("gop12.mp4")), 0);
    int terminates = 0;
    task.OnTerminate = TTerminateEvent::FromFunction([&](TObject*) { ++terminates; });
    task.Start();
    task.Start();  // an ended task never runs again
    EXPECT_EQ(terminates, 1);
    EXPECT_TRUE(task.Failed());
    EXPECT_EQ(task.ErrorMessage(), QStringLiteral("At least one output file must be specified"));
}

TEST_F(FFmpegTaskTest, ATaskThatNeverRunsRemovesItsTemporaryFile)
{
    {
        TCustomFFmpeg task;
        ASSERT_GE(task.OpenInput(nullptr, fixture("gop12.mp4")), 0);
        task.ParseOptions("-f mpeg1video");
        ASSERT_EQ(task.OpenOutput(path("never.m1v")), 0);
        EXPECT_EQ(entries().size(), 1);  // the temporary file
    }
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(FFmpegTaskTest, AMissingInputGivesTheLibrariesTextForTheFile)
{
    TCustomFFmpeg task;
    EXPECT_LT(task.OpenInput(nullptr, path("missing.mp4")), 0);
    EXPECT_EQ(task.LastErrorText(), path("missing.mp4") + QStringLiteral(": No such file or directory"));
    task.ParseOptions("-f nosuchformat");
    EXPECT_EQ(task.OpenInput(nullptr, fixture("gop12.mp4")), AVERROR(EINVAL));
    EXPECT_EQ(task.LastErrorText(), QStringLiteral("Unknown input format: \"nosuchformat\""));
}

// A program stream announces no streams in its header: they are found while
// probing, and each of them still gets its decoder.
TEST_F(FFmpegTaskTest, StreamsFoundWhileProbingAreDecoded)
{
    TTestTask task;
    ASSERT_GE(task.OpenInput(nullptr, fixture("program.mpg")), 0) << task.LastErrorText().toStdString();
    ASSERT_EQ(task.SourceStreamCount(), 2);
    for (const TSourceStream& ist : task.FSourceStreams)
        EXPECT_NE(ist.Decoder, nullptr) << ist.Stream->index;

    const String output = path("from_program.avi");
    const TRunResult r = convert(fixture("program.mpg"), "-c:v mpeg4 -c:a mp2 -threads 1", output);
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    EXPECT_NEAR(countFrames(output), 25, 1);
    EXPECT_EQ(tool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                               QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                                               QStringLiteral("csv=p=0"), output}),
              QStringLiteral("mpeg4\nmp2"));
}

}  // namespace

// The total a task's progress counts towards is how long its conversion
// runs: a recording whose clock starts at 10 s lasts its 10 s, and a
// transport stream of two 3 s ones joined end to end lasts 6 s, not the 3 s
// its container states from its restarted clock, and one of forty short
// ones lasts them all. The last report's share of it is then the whole, and
// the file's information gives the same length.
TEST_F(FFmpegTaskTest, TheProgressTotalIsHowLongTheConversionRuns)
{
    const QStringList sources = {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=s=64x48:r=25:d=%1"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=%1")};
    const auto make = [&](const QString& seconds, const QStringList& options, const String& name) {
        QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
        for (const QString& a : sources)
            args << (a.contains(QLatin1String("%1")) ? a.arg(seconds) : a);
        tool(QStringLiteral("ffmpeg"), args + options + QStringList{name});
        return QFileInfo(name).size() > 0;
    };
    const String late = path("late.mkv"), part = path("part.ts"), joined = path("joined.ts");
    ASSERT_TRUE(make(QStringLiteral("10"),
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2"),
                      QStringLiteral("-output_ts_offset"), QStringLiteral("10")},
                     late));
    const QStringList mpeg2 = {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-c:a"),
                               QStringLiteral("mp2")};
    ASSERT_TRUE(make(QStringLiteral("3"), mpeg2, part));
    const QByteArray bytes = readAll(part);
    writeFile(joined, bytes + bytes);
    // Recordings of 1 s and 1.6 s taken in turn, each starting its clock
    // anew: wherever the clock is sampled, a recording or two lies between
    // two samples.
    const String shortPart = path("short.ts"), longPart = path("long.ts"), many = path("many.ts");
    ASSERT_TRUE(make(QStringLiteral("1"), mpeg2, shortPart));
    ASSERT_TRUE(make(QStringLiteral("1.6"), mpeg2, longPart));
    writeFile(many, (readAll(shortPart) + readAll(longPart)).repeated(20));

    const struct {
        const char* Name;
        String Input;
        double Seconds;
    } cases[] = {{"late clock", late, 10.0},
                 {"clock started again", joined, 6.0},
                 // Each recording lasts as long as its sound: whole frames
                 // of 1152 samples at 44.1 kHz, 1.019 s and 1.620 s.
                 {"many short recordings", many, 20 * (39 + 62) * 1152 / 44100.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int64_t total = -1, current = -1;
        const TRunResult r = convert(c.Input, "-c:v mpeg1video -c:a mp2 -threads 1", path("out.mpg"), [&](TTestTask& task) {
            task.SetProgressInterval(0);
            task.OnProgress = TProgressEvent::FromFunction(
                [&](TObject*, int, int, int, float, float, int64_t, int64_t now, int64_t all) {
                    current = now;
                    total = all;
                });
        });
        ASSERT_FALSE(r.Failed) << r.Error.toStdString();
        EXPECT_NEAR(double(total) / 1e6, c.Seconds, 0.2);
        EXPECT_NEAR(double(current) / double(total), 1.0, 0.05) << current << " of " << total;
        // The file's information, read as files are added, says as much.
        TFFDecoder decoder(nullptr);
        ASSERT_TRUE(decoder.LoadFile(c.Input)) << decoder.LastError().toStdString();
        TFileStreamInfo info;
        decoder.GetFileStreamInfo(info);
        EXPECT_EQ(info.Length, total);
    }
}

namespace {

// Recordings of the given lengths (s), each a transport stream of its own
// run of the tool, put one after another in that order, `times` over.
struct TRecordingsLength {
    const char* Name;
    const char* Codecs;  // the tool's encoder arguments
    std::vector<double> Seconds;
    int Times;
    const char* Extension = "ts";  // the container, as the tool picks it by the name
    // The pictures' source, %1 the seconds and %2 the rate (of Rates, taken
    // in turn); the sound's, %1 its seconds (SoundShare of the pictures'),
    // none when empty.
    const char* Pictures = "testsrc2=s=160x120:r=%2:d=%1";
    const char* Sound = "sine=f=440:d=%1";
    double SoundShare = 1.0;
    std::vector<int> Rates = {25};
    // When not 0, the seed of the bytes damaged: 0.04 % of the joined
    // file's, overwritten.
    unsigned Damage = 0;
};

#define VORLANE_H264_AAC "-c:v libx264 -preset ultrafast -bf 0 -c:a aac"
#define VORLANE_MPEG2_MP2 "-c:v mpeg2video -c:a mp2"
#define VORLANE_MPEG2_MP3 "-c:v mpeg2video -c:a libmp3lame -q:a 2"
#define VORLANE_STILL_MPEG2 "-c:v mpeg2video -q:v 2 -g 12 -bf 2"
#define VORLANE_STILL "color=c=gray:s=160x128:r=%2:d=%1"
#define VORLANE_MOVING "testsrc2=s=160x120:r=%2:d=%1"
#define VORLANE_SINE "sine=f=440:d=%1"
#define VORLANE_QUIET_LOUD "aevalsrc=exprs=if(lt(t\\,%1/2)\\,0.001\\,0.8)*sin(2*PI*440*t):s=44100:d=%1"

const TRecordingsLength kRecordingsLengths[] = {
    {"TwoH264OfTwoSeconds", VORLANE_H264_AAC, {2}, 2},
    {"FiveH264OfTwoSeconds", VORLANE_H264_AAC, {2}, 5},
    {"TwentyH264OfHalfASecond", VORLANE_H264_AAC, {0.5}, 20},
    {"FiftyH264OfOneSecond", VORLANE_H264_AAC, {1}, 50},
    {"FiftyH264OfAFifthOfASecond", VORLANE_H264_AAC, {0.2}, 50},
    {"TwentyH264OfTwoLengthsInTurn", VORLANE_H264_AAC, {0.2, 1.6}, 10},
    {"TwoMpeg2OfAFifthOfASecond", VORLANE_MPEG2_MP2, {0.2}, 2},
    {"FiveMpeg2OfTwoSeconds", VORLANE_MPEG2_MP2, {2}, 5},
    {"TwentyMpeg2OfHalfASecond", VORLANE_MPEG2_MP2, {0.5}, 20},
    {"FiftyMpeg2OfOneSecond", VORLANE_MPEG2_MP2, {1}, 50},
    {"FiftyMpeg2OfAFifthOfASecond", VORLANE_MPEG2_MP2, {0.2}, 50},
    {"TwentyMpeg2OfTwoLengthsInTurn", VORLANE_MPEG2_MP2, {0.2, 1.6}, 10},
    // Files under half a megabyte, whose recordings a few samples of the
    // clock would miss.
    {"TenH264OfAFifthOfASecond", VORLANE_H264_AAC, {0.2}, 10},
    {"ThreeH264OfTwoLengthsInTurn", VORLANE_H264_AAC, {0.2, 0.6}, 3},
    {"TenMpeg2OfAFifthOfASecond", VORLANE_MPEG2_MP2, {0.2}, 10},
    // Pictures outlasting the sound: the sound, read first where the clock
    // starts again, sets where the next recording starts.
    {"FortyMpeg2OfHalfASecondWithShorterSound", VORLANE_MPEG2_MP2 " -ar 48000", {0.5}, 40},
    // Program streams.
    {"FiftyProgramStreamsOfAFifthOfASecond", VORLANE_MPEG2_MP2, {0.2}, 50, "mpg"},
    {"TenProgramStreamsOfAFifthOfASecond", VORLANE_MPEG2_MP2, {0.2}, 10, "mpg"},
    {"FiveProgramStreamsOfTwoSeconds", VORLANE_MPEG2_MP2, {2}, 5, "mpg"},
    {"TwentyProgramStreamsOfTwoLengthsInTurn", VORLANE_MPEG2_MP2, {0.2, 1.6}, 10, "mpg"},
    // A still picture without sound: a few packets a recording, whose
    // pictures the parser holds back.
    {"TenStillProgramStreamsWithoutSound", VORLANE_STILL_MPEG2, {0.28}, 10, "vob", VORLANE_STILL, ""},
    {"ThirtyStillProgramStreamsWithoutSound", VORLANE_STILL_MPEG2, {0.28}, 30, "vob", VORLANE_STILL, ""},
    {"FiftyStillProgramStreamsWithoutSound", VORLANE_STILL_MPEG2, {0.28}, 50, "vob", VORLANE_STILL, ""},
    {"TenProgramStreamsWithoutSound", "-c:v mpeg2video", {0.28}, 10, "vob", VORLANE_MOVING, ""},
    {"TenProgramStreamsWithSoundHalfAsLong", VORLANE_MPEG2_MP2, {0.28}, 10, "vob", VORLANE_MOVING, VORLANE_SINE, 0.5},
    // Sound of a variable rate, quiet then loud: its bytes say nothing of
    // how long it lasts.
    {"FiveProgramStreamsWithVariableRateSound", VORLANE_MPEG2_MP3, {4}, 5, "vob", VORLANE_MOVING, VORLANE_QUIET_LOUD},
    {"FiveWithVariableRateSound", VORLANE_MPEG2_MP3, {4}, 5, "ts", VORLANE_MOVING, VORLANE_QUIET_LOUD},
    {"EightOfFourRatesInTurn", VORLANE_MPEG2_MP2, {1, 1, 1, 1}, 2, "ts", VORLANE_MOVING, VORLANE_SINE, 1.0, {25, 30, 50, 24}},
    {"TenMpeg4WithMp3", "-c:v mpeg4 -c:a libmp3lame", {0.4}, 10},
    {"TenH264WithoutSound", "-c:v libx264 -preset ultrafast", {0.4}, 10, "ts", VORLANE_MOVING, ""},
    // Damaged bytes: a time of hours among seconds is no recording of hours.
    {"DamagedProgramStreams", VORLANE_MPEG2_MP2, {0.28}, 10, "vob", VORLANE_MOVING, VORLANE_SINE, 0.5, {25}, 2},
    {"DamagedProgramStreamsWithVariableRateSound", VORLANE_MPEG2_MP3, {4}, 5, "vob", VORLANE_MOVING,
     VORLANE_QUIET_LOUD, 1.0, {25}, 3},
    {"DamagedTransportStreams", VORLANE_H264_AAC, {0.5}, 20, "ts", VORLANE_MOVING, VORLANE_SINE, 1.0, {25}, 4},
};

void PrintTo(const TRecordingsLength& c, std::ostream* os)
{
    *os << c.Name;
}

class FFRecordingsLengthTest : public FFmpegTaskTest, public ::testing::WithParamInterface<TRecordingsLength> {};

}  // namespace

// A transport stream of short recordings joined end to end, each starting
// its clock anew, lasts them all, whatever their sizes beside the places
// its clock is looked at: its Total Time, read as the file is added, is how
// long its conversion runs (each recording's pictures, and its sound where
// that lasts longer), to within 1 %, and the conversion's progress ends at
// it.
TEST_P(FFRecordingsLengthTest, ItsLengthIsHowLongItsConversionRuns)
{
    const TRecordingsLength& c = GetParam();
    QByteArray period;
    double pictures = 0;
    for (size_t i = 0; i < c.Seconds.size(); ++i) {
        const String recording = path(("rec" + std::to_string(i) + "." + c.Extension).c_str());
        const double seconds = c.Seconds[i];
        QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QString::fromLatin1(c.Pictures).arg(seconds).arg(c.Rates[i % c.Rates.size()])};
        if (*c.Sound)
            args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                 << QString::fromLatin1(c.Sound).arg(seconds * c.SoundShare);
        else
            args << QStringLiteral("-an");
        tool(QStringLiteral("ffmpeg"), args << QString::fromLatin1(c.Codecs).split(QLatin1Char(' '))
                                            << QStringList{QStringLiteral("-threads"), QStringLiteral("1"), recording});
        const QByteArray bytes = readAll(recording);
        ASSERT_FALSE(bytes.isEmpty());
        period += bytes;
        pictures += c.Seconds[i] * c.Times;
    }
    const String joined = path((std::string("joined.") + c.Extension).c_str());
    QByteArray bytes = period.repeated(c.Times);
    if (c.Damage != 0) {
        std::mt19937 random(c.Damage);
        for (qsizetype i = 0; i < bytes.size() * 4 / 10000; ++i)
            bytes[qsizetype(random() % uint32_t(bytes.size()))] = char(random());
    }
    writeFile(joined, bytes);
    TFFDecoder decoder(nullptr);
    ASSERT_TRUE(decoder.LoadFile(joined)) << decoder.LastError().toStdString();
    TFileStreamInfo info;
    decoder.GetFileStreamInfo(info);
    const double length = double(info.Length) / 1e6;
    if (c.Damage == 0) {
        EXPECT_GE(length, pictures - 0.04);
    }

    int64_t total = -1, current = -1;
    bool back = false;  // the progress went back, or below 0
    const TRunResult r = convert(joined, "-c:v mpeg1video -c:a mp2 -threads 1", path("out.mpg"), [&](TTestTask& task) {
        task.SetProgressInterval(0);
        task.OnProgress = TProgressEvent::FromFunction(
            [&](TObject*, int, int, int, float, float, int64_t, int64_t now, int64_t all) {
                back = back || now < std::max<int64_t>(current, 0);
                current = now;
                total = all;
            });
    });
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    const double runs = double(current) / 1e6;
    EXPECT_NEAR(length, runs, std::max(runs * 0.01, 0.04))
        << QFileInfo(joined).size() << " bytes, pictures for " << pictures << " s";
    EXPECT_FALSE(back);
    EXPECT_EQ(total, info.Length);
}

INSTANTIATE_TEST_SUITE_P(Recordings, FFRecordingsLengthTest, ::testing::ValuesIn(kRecordingsLengths),
                         [](const ::testing::TestParamInfo<TRecordingsLength>& info) {
                             return std::string(info.param.Name);
                         });

// A transport stream of recordings joined end to end over 64 MB, whose
// recordings' sound outlasts their pictures, measures as long as the tool's
// conversion of it runs, where the sound of each recording sets where the
// next one starts: a file this large is measured stretch by stretch, not
// read whole, and those stretches are read by all their streams too.
TEST_F(FFmpegTaskTest, ALargeFileOfRecordingsWhoseSoundOutlastsThePicturesMeasuresAsItsConversionRuns)
{
    const String recording = path("rec.ts");
    tool(QStringLiteral("ffmpeg"),
         QString::fromLatin1("-v error -y -f lavfi -i testsrc2=s=720x576:r=25:d=2 -f lavfi -i sine=r=48000:d=2.4 "
                             "-c:v mpeg2video -b:v 12M -minrate 12M -maxrate 12M -bufsize 2M -c:a mp2 -ac 2 "
                             "-threads 1")
                 .split(QLatin1Char(' '))
             << recording);
    const QByteArray bytes = readAll(recording);
    ASSERT_FALSE(bytes.isEmpty());
    const String joined = path("joined.ts");
    writeFile(joined, bytes.repeated(int((int64_t(64) << 20) / bytes.size() + 2)));
    ASSERT_GT(QFileInfo(joined).size(), int64_t(64) << 20);

    const String copied = path("copied.ts");
    tool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                    QStringLiteral("-i"), joined, QStringLiteral("-c"), QStringLiteral("copy"),
                                    copied});
    const double runs = tool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                         QStringLiteral("-show_entries"),
                                                         QStringLiteral("format=duration"), QStringLiteral("-of"),
                                                         QStringLiteral("csv=p=0"), copied})
                            .toDouble();
    ASSERT_GT(runs, 0);
    TFFDecoder decoder(nullptr);
    ASSERT_TRUE(decoder.LoadFile(joined)) << decoder.LastError().toStdString();
    TFileStreamInfo info;
    decoder.GetFileStreamInfo(info);
    EXPECT_NEAR(double(info.Length) / 1e6, runs, runs * 0.01);
}

// What cannot be read fails in words. Recordings joined end to end whose
// every sync byte is broken give no picture or sound: the run fails with
// the reason, not "finished" without an output. One whose picture's
// decoding time was damaged to twenty minutes on converts as long as it
// lasts: no picture stands at that time.
TEST_F(FFmpegTaskTest, RecordingsThatCannotBeReadFailOrConvertAsLongAsTheyLast)
{
    const String part = path("part.ts"), broken = path("broken.ts"), program = path("part.vob");
    for (const auto& [name, codecs] : {std::pair(part, "-c:v libx264 -preset ultrafast -c:a aac"),
                                       std::pair(program, "-c:v mpeg2video -c:a mp2")})
        tool(QStringLiteral("ffmpeg"),
             QString::fromLatin1("-v error -y -f lavfi -i testsrc2=s=160x120:r=25:d=0.4 -f lavfi -i sine=d=0.4 "
                                 "-threads 1 %1")
                     .arg(QLatin1String(codecs))
                     .split(QLatin1Char(' '))
                 << name);
    QByteArray bytes = readAll(part).repeated(5);
    ASSERT_FALSE(bytes.isEmpty());
    for (qsizetype i = 0; i < bytes.size(); i += 188)
        bytes[i] = 0;
    writeFile(broken, bytes);
    const TRunResult failed = convert(broken, "-c:v mpeg1video -c:a mp2 -threads 1", path("broken.mpg"));
    EXPECT_TRUE(failed.Failed);
    EXPECT_FALSE(failed.Finished);
    EXPECT_TRUE(failed.Error.startsWith(QLatin1String("Nothing was written to the output: "))) << failed.Error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("broken.mpg")));

    // The third recording's first picture with both times stated: its
    // decoding time (33 bits in five bytes after the presentation time)
    // put twenty minutes on.
    const QByteArray recording = readAll(program);
    QByteArray joined = recording.repeated(5);
    const qsizetype from = 2 * recording.size();
    qsizetype at = joined.indexOf(QByteArray("\x00\x00\x01\xE0", 4), from);
    while (at >= 0 && at + 19 <= joined.size() && (uint8_t(joined[at + 7]) & 0xC0) != 0xC0)
        at = joined.indexOf(QByteArray("\x00\x00\x01\xE0", 4), at + 4);
    ASSERT_GE(at, 0);
    const auto field = [&](qsizetype p) {
        const auto b = [&](qsizetype k) { return uint64_t(uint8_t(joined[p + k])); };
        return (b(0) >> 1 & 7) << 30 | b(1) << 22 | (b(2) >> 1) << 15 | b(3) << 7 | b(4) >> 1;
    };
    const uint64_t dts = field(at + 14) + 20 * 60 * 90000;
    joined[at + 14] = char((uint8_t(joined[at + 14]) & 0xF1) | (dts >> 29 & 0x0E));
    joined[at + 15] = char(dts >> 22);
    joined[at + 16] = char((dts >> 14 & 0xFE) | 1);
    joined[at + 17] = char(dts >> 7);
    joined[at + 18] = char((dts << 1 & 0xFE) | 1);
    ASSERT_EQ(field(at + 14), dts);
    const String damaged = path("damaged.vob"), output = path("damaged.mpg");
    writeFile(damaged, joined);
    const TRunResult r = convert(damaged, "-c:v mpeg1video -c:a mp2 -threads 1", output);
    ASSERT_FALSE(r.Failed) << r.Error.toStdString();
    const double lasts = tool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                          QStringLiteral("-show_entries"),
                                                          QStringLiteral("format=duration"), QStringLiteral("-of"),
                                                          QStringLiteral("csv=p=0"), output})
                             .toDouble();
    EXPECT_GT(lasts, 1.9);
    EXPECT_LT(lasts, 2.2);
}
