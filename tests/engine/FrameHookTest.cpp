// A task's frame hooks and preview in whole conversions: bitmap hooks that
// paint, stop or raise, picture hooks, deinterlacing, preview timing with
// an injected clock, and the preview window switched while frames flow.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <mutex>

#include "engine/Deinterlace.h"
#include "engine/FFLoad.h"
#include "engine/FFLog.h"
#include "engine/FFmpeg.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Thread.h"
#include "tests/harness/Fixtures.h"

namespace {

String fixture(const char* name)
{
    return QString::fromStdString(vorlane::test::FixturePath(name));
}

// A file that cannot be opened yields an empty array, so a missing output shows up in the callers'
// size and content checks.
QByteArray readAll(const String& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tool's raw yuv420p (or rgb24) decoding of a file.
QByteArray toolFrames(const String& input, const char* pixelFormat = "yuv420p")
{
    QProcess p;
    // Audio is dropped and the frames go to standard output ("-") with no container around them,
    // so a frame's position is simply its index times the frame size.
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"),
                                       QStringLiteral("1"), QStringLiteral("-i"), input, QStringLiteral("-an"),
                                       QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                       QString::fromLatin1(pixelFormat), QStringLiteral("-")});
    // The outcome of the wait is not checked here: a tool that is missing or fails leaves empty or
    // short output, and the comparison in the test then fails.
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Uncompressed planar output lets a test compare bytes with toolFrames. A 320x240 picture takes
// 320 * 240 * 3 / 2 = 115200 bytes: 76800 of luma, then two chroma planes of 19200.
const AnsiString RawOutput = "-an -f rawvideo -c:v rawvideo -pix_fmt yuv420p -threads 1";

// Loads the encoder libraries for each test and collects warnings from the log. Tests either call
// run(), which does a whole conversion on the calling thread, or open() when they need the task
// itself before, during or after the run.
class FrameHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        ASSERT_TRUE(FDir.isValid());
        FLogger = std::make_unique<TFFLogger>(nullptr);
        FLogger->SetLogLevel(llWarning);
        FLogger->OnLog = TLogEvent::FromFunction([this](TObject*, uint32_t, TLogLevel level, const String& text) {
            const std::lock_guard guard(FLock);
            // Levels grow with verbosity, so this keeps warnings and anything more severe.
            if (level <= llWarning)
                FLines.push_back(text);
        });
    }
    void TearDown() override
    {
        // Calls still queued for the main thread are run while the logger and the line list exist;
        // the libraries are unloaded last, after the logger is gone.
        drain();
        FLogger.reset();
        FFLoader()->UnloadLibs(EncoderLibraries);
    }
    static void drain()
    {
        while (CheckSynchronize()) {
        }
    }
    std::vector<String> lines()
    {
        // Runs the pending main-thread calls first, so that lines delivered that way are in the
        // list before it is taken.
        drain();
        const std::lock_guard guard(FLock);
        // Taking the list also empties it, so a test with two conversions can count the warnings
        // of each on its own.
        return std::exchange(FLines, {});
    }
    String path(const char* name) const { return FDir.filePath(String::fromUtf8(name)); }

    // Opens input and output; prepare binds hooks before the inline run.
    void open(TCustomFFmpeg& task, const String& input, const AnsiString& options, const String& output)
    {
        // A failed ASSERT here returns from open() only; the calling test carries on with a task
        // that is not fully opened. The options must be parsed between the two calls, since they
        // describe the output that is opened next.
        ASSERT_GE(task.OpenInput(nullptr, input), 0) << task.LastErrorText().toStdString();
        task.ParseOptions(options);
        ASSERT_EQ(task.OpenOutput(output), 0) << task.LastErrorText().toStdString();
    }
    QByteArray run(const String& input, const AnsiString& options, const std::function<void(TCustomFFmpeg&)>& prepare,
                   const char* outputName = "out.yuv")
    {
        // Each run has a task of its own. The file is read back while that task still exists, so
        // Start() must have written everything out by the time it returns.
        TCustomFFmpeg task;
        open(task, input, options, path(outputName));
        prepare(task);
        task.Start();
        EXPECT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
        return readAll(path(outputName));
    }

    QTemporaryDir FDir;
    std::unique_ptr<TFFLogger> FLogger;
    // Guards FLines, which the log handler fills and lines() empties.
    std::mutex FLock;
    std::vector<String> FLines;
};

void paintRedSquare(TBitmap* bitmap)
{
    // Covers the 16x16 pixels from (8,8) to (23,23). The bitmap must have 24-bit pixels and be at
    // least 24 by 24, because nothing is checked here.
    for (int y = 8; y < 24; ++y) {
        auto* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
        for (int x = 8; x < 24; ++x) {
            row[3 * x] = 0;  // blue, green, red
            row[3 * x + 1] = 0;
            row[3 * x + 2] = 255;
        }
    }
}

TEST_F(FrameHookTest, AnOutputHookPaintingARedSquareShowsInTheEncodedVideo)
{
    std::vector<int> frames;
    const QByteArray avi = run(fixture("h264_aac.mp4"), "-an -c:v mpeg4 -q:v 2 -threads 1",
                               [&](TCustomFFmpeg& task) {
                                   task.OnVideoOutputHook = TVideoHookProc::FromFunction(
                                       [&](TObject*, TBitmap* bitmap, int frameNumber, int64_t, bool& update, bool&) {
                                           // update arrives already true, so a hook that leaves it
                                           // alone has its painting written back to the frame.
                                           EXPECT_TRUE(update);
                                           frames.push_back(frameNumber);
                                           paintRedSquare(bitmap);
                                       });
                               },
                               "red.avi");
    ASSERT_FALSE(avi.isEmpty());
    // One call per picture, numbered from 1: the source has 75.
    ASSERT_EQ(frames.size(), 75u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], int(i) + 1);

    const QByteArray rgb = toolFrames(path("red.avi"), "rgb24");
    ASSERT_EQ(rgb.size(), 320 * 240 * 3 * 75);
    // The first, a middle and the last picture, so a hook that stopped having effect part way
    // would be noticed.
    for (const int frame : {0, 40, 74}) {
        const auto* base = reinterpret_cast<const uint8_t*>(rgb.constData()) + ptrdiff_t(frame) * 320 * 240 * 3;
        // Pixel (16,16) is in the middle of the square, away from the edges where lossy coding and
        // halved chroma blend in neighbouring colours. The loose limits below allow for the
        // remaining coding error.
        const uint8_t* inside = base + (16 * 320 + 16) * 3;
        // rgb24 stores red first, the reverse of the byte order painted into the bitmap.
        EXPECT_GT(inside[0], 200) << frame;
        EXPECT_LT(inside[1], 60) << frame;
        EXPECT_LT(inside[2], 60) << frame;
    }
    // The source has no red there.
    const QByteArray source = toolFrames(fixture("h264_aac.mp4"), "rgb24");
    // Checks the same pixel of the untouched source, since the test would prove nothing if it were
    // red to begin with.
    const auto* original = reinterpret_cast<const uint8_t*>(source.constData()) + (16 * 320 + 16) * 3;
    EXPECT_FALSE(original[0] > 200 && original[1] < 60 && original[2] < 60);
}

TEST_F(FrameHookTest, StopHookDetachesAndARaisingHookStaysAttachedWithoutWritingBack)
{
    // Two hooks on one conversion: the input hook asks to be detached on its first call, the
    // output hook raises on each one.
    int stopCalls = 0, raiseCalls = 0;
    const QByteArray out = run(fixture("h264_aac.mp4"), RawOutput, [&](TCustomFFmpeg& task) {
        task.OnVideoInputHook =
            TVideoHookProc::FromFunction([&](TObject*, TBitmap*, int frameNumber, int64_t, bool& update,
                                             bool& stopHook) {
                EXPECT_EQ(frameNumber, 1);
                ++stopCalls;
                // With update false the bitmap is not written back, so this hook must leave the
                // frame as it was.
                update = false;
                stopHook = true;
            });
        task.OnVideoOutputHook =
            TVideoHookProc::FromFunction([&](TObject*, TBitmap* bitmap, int, int64_t, bool&, bool&) {
                ++raiseCalls;
                // Painted before the throw on purpose: the output must still equal the plain
                // decoding, which shows that a raising hook's changes are dropped.
                paintRedSquare(bitmap);
                throw Exception(QStringLiteral("boom"));
            });
    });
    EXPECT_EQ(stopCalls, 1);
    // An exception neither detaches the hook nor fails the conversion: 75 pictures give 75 calls
    // and, below, 75 logged errors.
    EXPECT_EQ(raiseCalls, 75);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of frame data.
    EXPECT_TRUE(out == toolFrames(fixture("h264_aac.mp4")));
    const std::vector<String> logged = lines();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), QStringLiteral("Error occurs VideoHook event: boom")), 75);
}

TEST_F(FrameHookTest, PictureHooksSeeEveryFrameAndTheirChangesAreEncoded)
{
    std::vector<int> inputFrames, outputFrames;
    const QByteArray out = run(fixture("h264_aac.mp4"), RawOutput, [&](TCustomFFmpeg& task) {
        task.OnFrameInputHook = TFrameHookProc::FromFunction(
            [&](TObject*, void* picture, int pixelFormat, int frameNumber, int width, int height, int64_t pts) {
                EXPECT_EQ(pixelFormat, AV_PIX_FMT_YUV420P);
                EXPECT_EQ(width, 320);
                EXPECT_EQ(height, 240);
                // Times step by 40000 from zero: frame 1 is at 0, frame 2 at 40000 and frame 75 at
                // 2960000.
                EXPECT_EQ(pts, int64_t(frameNumber - 1) * 40000);
                inputFrames.push_back(frameNumber);
                auto* planes = static_cast<TAVPicture*>(picture);
                // Writes the top left 8x8 luma samples through the picture's own planes. Rows are
                // found by linesize, not width, because a row may be padded.
                for (int y = 0; y < 8; ++y)
                    std::memset(planes->data[0] + y * planes->linesize[0], 235, 8);
            });
        task.OnFrameOutputHook =
            TFrameHookProc::FromFunction([&](TObject*, void*, int, int frameNumber, int, int, int64_t) {
                outputFrames.push_back(frameNumber);
            });
    });
    ASSERT_EQ(inputFrames.size(), 75u);
    EXPECT_EQ(inputFrames.back(), 75);
    // The output hook must see the same frame numbers in the same order, with none lost or doubled
    // between the two hooks.
    EXPECT_EQ(outputFrames, inputFrames);
    const QByteArray plain = toolFrames(fixture("h264_aac.mp4"));
    ASSERT_EQ(out.size(), plain.size());
    const int frameSize = 320 * 240 * 3 / 2;
    for (int f = 0; f < 75; ++f)
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // Only luma is compared. Row 2, column 3 of the second picture, for instance, is
                // at 115200 + 2 * 320 + 3 = 115843.
                const int i = f * frameSize + y * 320 + x;
                // The cast matters: char may be signed, and a plain 235 would then not equal the
                // stored byte.
                const char expected = (x < 8 && y < 8) ? char(235) : plain[i];
                if (out[i] != expected) {
                    ADD_FAILURE() << "frame " << f << " at " << x << "," << y;
                    // One mismatch is enough; going on could report a failure for each of millions
                    // of samples.
                    return;
                }
            }
}

TEST_F(FrameHookTest, DeinterlacingUsesTheLineFilterOrWarnsAndPassesThePictureOn)
{
    const QByteArray out = run(fixture("h264_aac.mp4"), "-deinterlace " + RawOutput, [](TCustomFFmpeg&) {});
    QByteArray expected = toolFrames(fixture("h264_aac.mp4"));
    ASSERT_EQ(out.size(), expected.size());
    const int w = 320, h = 240, frameSize = w * h * 3 / 2;
    // Keeps an unfiltered copy. The two arrays share storage only until data() is called on them,
    // so filtering into expected leaves source intact.
    QByteArray source = expected;
    for (int f = 0; f < 75; ++f) {
        TAVPicture src, dst;
        auto* s = reinterpret_cast<uint8_t*>(source.data()) + ptrdiff_t(f) * frameSize;
        auto* d = reinterpret_cast<uint8_t*>(expected.data()) + ptrdiff_t(f) * frameSize;
        // Planes follow each other without padding: at 320x240 they start at 0, 76800 and 96000,
        // with rows of 320, 160 and 160 bytes.
        const int offsets[3] = {0, w * h, w * h + w * h / 4}, lines[3] = {w, w / 2, w / 2};
        for (int p = 0; p < 3; ++p) {
            src.data[p] = s + offsets[p];
            dst.data[p] = d + offsets[p];
            src.linesize[p] = dst.linesize[p] = lines[p];
        }
        ASSERT_TRUE(DeinterlacePicture(dst, src, AV_PIX_FMT_YUV420P, w, h));
    }
    // Shows that the filter changes this material at all; otherwise the next check would also pass
    // with deinterlacing switched off.
    EXPECT_TRUE(out != source);
    EXPECT_TRUE(out == expected);
    // No warnings for a size the filter takes. The call also empties the list before the second
    // conversion is counted.
    EXPECT_TRUE(lines().empty());

    // 321x241 is no size the line filter takes: one warning per picture.
    const QByteArray odd = run(fixture("wide321.avi"), "-deinterlace " + RawOutput, [](TCustomFFmpeg&) {}, "odd.yuv");
    // When the filter refuses the size, the picture must come through unchanged rather than be
    // dropped or fail the run.
    EXPECT_TRUE(odd == toolFrames(fixture("wide321.avi")));
    const std::vector<String> logged = lines();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), QStringLiteral("Deinterlacing failed.")), 25);
}

TEST_F(FrameHookTest, CopiedStreamsRefuseHooks)
{
    // Each case pairs options that copy a stream with a hook that needs its decoded frames, and
    // gives the exact error expected.
    struct Case {
        const char* Options;
        std::function<void(TCustomFFmpeg&)> Bind;
        const char* Error;
    } cases[] = {
        {"-c:v copy -an -f mp4",
         [](TCustomFFmpeg& t) {
             t.OnVideoOutputHook =
                 TVideoHookProc::FromFunction([](TObject*, TBitmap*, int, int64_t, bool&, bool&) {});
         },
         "-vcodec copy and VideoHook are incompatible (frames are not decoded)"},
        {"-c:v copy -an -f mp4",
         [](TCustomFFmpeg& t) {
             t.OnFrameInputHook = TFrameHookProc::FromFunction([](TObject*, void*, int, int, int, int, int64_t) {});
         },
         "-vcodec copy and FrameHook are incompatible (frames are not decoded)"},
        {"-vn -c:a copy -f mp4",
         [](TCustomFFmpeg& t) {
             t.OnAudioHook =
                 TAudioHookProc::FromFunction([](TObject*, uint8_t*, int64_t, int, int, int, AVSampleFormat) {});
         },
         "-acodec copy and AudioHook are incompatible (frames are not decoded)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        TCustomFFmpeg task;
        // Opening succeeds, as no hook is bound yet. The conflict can only be found by Start(),
        // which reports it through the task's state and message.
        open(task, fixture("h264_aac.mp4"), c.Options, path("copy.mp4"));
        c.Bind(task);
        task.Start();
        EXPECT_TRUE(task.Failed());
        EXPECT_EQ(task.ErrorMessage(), QString::fromLatin1(c.Error));
    }
    lines();
}

// ---- preview ------------------------------------------------------------------------

TEST_F(FrameHookTest, PreviewEventsComeAtMostEveryHundredMilliseconds)
{
    // Time here advances only when the task reads the clock, so the result does not depend on the
    // speed of the machine.
    int64_t clock = 0;
    std::vector<int64_t> shownAt;
    std::vector<int> frames;
    run(fixture("h264_aac.mp4"), RawOutput, [&](TCustomFFmpeg& task) {
        // Every reading of the clock is 20 ms later than the one before.
        task.SetPreviewClock([&] { return clock += 20000; });
        task.OnPreviewBitmap = TPreviewBitmapProc::FromFunction([&](TObject*, TBitmap* bitmap, int frameNumber,
                                                                    int64_t) {
            EXPECT_EQ(bitmap->Width(), 320);
            // Notes the last reading without taking a new one, which would shift the times of
            // later pictures.
            shownAt.push_back(clock);
            frames.push_back(frameNumber);
        });
        task.SetPreviewFlags(PreviewBitmapSwitch | PreviewWindowSwitch);
    });
    ASSERT_GE(shownAt.size(), 2u);
    for (size_t i = 1; i < shownAt.size(); ++i)
        EXPECT_GT(shownAt[i] - shownAt[i - 1], PreviewInterval);
    // 20 ms per picture: the first, then every sixth.
    EXPECT_EQ(shownAt.size(), 13u);
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(frames[1], 7);
}

// A window stand-in that lives in the main thread like the real one.
struct TFakeWindows {
    // Atomic, because the windows work in the main thread while a conversion may run in another.
    std::atomic<int> Made{0}, Paints{0}, Freed{0};
    // Stays set once a paint or a destruction happens in another thread, so one check at the end
    // of a test covers the whole run.
    std::atomic<bool> OffMainThread{false};
    // The callback handed to the latest window made; calling it plays the part of the user closing
    // that window.
    std::function<void()> Close;
    double DisplayAspect = -1.0;  // the last paint's; main thread only
    TPreviewWindowFactory Factory()
    {
        // The function and its windows point back to this object, so it must outlive the task and
        // any calls still queued for the main thread.
        return [this](std::function<void()> onClosed) -> std::unique_ptr<IPreviewWindow> {
            struct TWindow : IPreviewWindow {
                TFakeWindows* Owner;
                explicit TWindow(TFakeWindows* owner) : Owner(owner) {}
                ~TWindow() override
                {
                    check();
                    // Counted in the destructor, so comparing Freed with Made shows whether a
                    // window leaked.
                    ++Owner->Freed;
                }
                void PaintFrame(const QImage& picture, int, int64_t, double displayAspect) override
                {
                    check();
                    EXPECT_GT(picture.width(), 0);
                    Owner->DisplayAspect = displayAspect;
                    ++Owner->Paints;
                }
                void check() const
                {
                    if (TThread::CurrentThreadID() != TThread::MainThreadID())
                        Owner->OffMainThread = true;
                }
            };
            ++Made;
            Close = std::move(onClosed);
            return std::make_unique<TWindow>(this);
        };
    }
};

TEST_F(FrameHookTest, ClosingThePreviewWindowEndsPreviewingAndTheConversionGoesOn)
{
    // Declared before the task so that it is destroyed after it.
    TFakeWindows windows;
    int64_t clock = 0;
    TCustomFFmpeg task;
    open(task, fixture("h264_aac.mp4"), RawOutput, path("win.yuv"));
    // At 50 ms a reading, the third step after a preview is the first to exceed 100 ms, so a
    // preview comes about every third picture and the fourth arrives early in the run.
    task.SetPreviewClock([&] { return clock += 50000; });
    task.SetPreviewWindowFactory(windows.Factory());
    task.SetPreviewFlags(PreviewWindowSwitch);
    // The user closes the window while the fourth preview is painted.
    task.OnFrameOutputHook = TFrameHookProc::FromFunction([&](TObject*, void*, int, int, int, int, int64_t) {
        // Close is cleared after use because this hook runs for each output picture and Paints
        // stays at 4 once the window is closed.
        if (windows.Paints == 4 && windows.Close) {
            windows.Close();
            windows.Close = nullptr;
        }
    });
    task.Start();
    EXPECT_TRUE(task.Finished());
    EXPECT_FALSE(task.Failed());
    // Closing the window switches its flag off in the task, which is how previewing ends without
    // stopping the conversion.
    EXPECT_EQ(task.PreviewFlags() & PreviewWindowSwitch, 0);
    // Runs whatever is still queued for the main thread, so the counts below are final.
    drain();
    EXPECT_EQ(windows.Made, 1);
    EXPECT_EQ(windows.Paints, 4);
    EXPECT_EQ(windows.Freed, 1);
    EXPECT_FALSE(windows.OffMainThread);
    // All 75 pictures were written, including those after the window was closed.
    EXPECT_EQ(readAll(path("win.yuv")).size(), 320 * 240 * 3 / 2 * 75);
}

// The window is told the shape the output is seen at, not its pixel count's:
// the shape asked for, or the one scaling keeps (the tool's scaler keeps a
// 4:3 source 4:3 at a size of another shape, with pixels not square).
TEST_F(FrameHookTest, ThePreviewWindowIsToldTheShapeTheOutputIsSeenAt)
{
    struct TCase {
        const char* Options;
        double DisplayAspect;
    };
    // 180x144 has a pixel shape of 5:4, so its 4:3 and 16:9 cases tell the two notions apart.
    // 160x90 is 16:9 by its pixel count as well, so both agree there.
    const TCase cases[] = {
        {" -s 180x144 -aspect 16:9", 16.0 / 9.0},
        {" -s 180x144 -aspect 4:3", 4.0 / 3.0},
        {" -s 180x144", 4.0 / 3.0},
        {" -s 160x90 -aspect 16:9", 16.0 / 9.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        // Fresh for each case, and declared outside the run because the drain below may still
        // paint after the task is gone.
        TFakeWindows windows;
        const QByteArray written = run(fixture("h264_aac.mp4"), RawOutput + c.Options, [&](TCustomFFmpeg& task) {
            task.SetPreviewWindowFactory(windows.Factory());
            task.SetPreviewFlags(PreviewWindowSwitch);
        });
        drain();
        EXPECT_FALSE(written.isEmpty());
        // Without a paint DisplayAspect would still be -1, so this stops before a misleading
        // comparison.
        ASSERT_GT(windows.Paints, 0);
        EXPECT_NEAR(windows.DisplayAspect, c.DisplayAspect, 0.001);
    }
}

TEST_F(FrameHookTest, TogglingThePreviewWhileFramesFlowNeverBlocks)
{
    TFakeWindows windows;
    // Atomic because the task reads the clock in its own thread. Steps of 150 ms exceed the
    // interval, so each reading makes a preview due.
    std::atomic<int64_t> clock{0};
    // Held by pointer so the task can be destroyed before the final drain and the window counts.
    auto owned = std::make_unique<TCustomFFmpeg>();
    TCustomFFmpeg& task = *owned;
    open(task, fixture("h264_aac_640.mp4"), RawOutput, path("toggle.yuv"));
    task.SetPreviewClock([&] { return clock += 150000; });
    task.SetPreviewWindowFactory(windows.Factory());
    task.SetPreviewFlags(PreviewWindowSwitch);
    ASSERT_TRUE(task.StartThread());
    // The main thread switches the window on and off and serves none of
    // the posted paints meanwhile; the conversion runs to its end regardless.
    for (int i = 0; !task.ThreadDone(); ++i) {
        // Even rounds switch the window on, odd ones off. The loop must not run queued calls
        // itself: if the conversion waited for the main thread, it would hang here.
        task.SetPreviewFlags(i % 2 ? 0 : PreviewWindowSwitch);
        std::this_thread::yield();
    }
    // Windows are made in the main thread, which has served no calls yet, so there can be none.
    EXPECT_EQ(windows.Made, 0);
    task.WaitForThread();
    drain();
    EXPECT_TRUE(task.Finished());
    EXPECT_FALSE(task.Failed()) << task.ErrorMessage().toStdString();
    // Destroying the task may leave the freeing of a window to the main thread; the drain after it
    // lets that happen before the counts are compared.
    owned.reset();
    drain();
    EXPECT_EQ(windows.Made, windows.Freed);
    EXPECT_FALSE(windows.OffMainThread);
}

}  // namespace
