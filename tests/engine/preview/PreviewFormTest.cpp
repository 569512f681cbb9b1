// The preview window rendered offscreen: size from the first frame, the
// frame and its time, closing, and a worker that never waits for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
}

#include "engine/preview/PreviewForm.h"
#include "platform/rtl/Thread.h"

namespace {

QImage twoColours(int width, int height, QRgb left, QRgb right)
{
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? left : right);
    return image;
}

void drain()
{
    while (CheckSynchronize()) {
    }
}

class PreviewFormTest : public ::testing::Test {
protected:
    void SetUp() override { FApp = std::make_unique<TApplication>(nullptr); }
    void TearDown() override
    {
        drain();
        FApp.reset();
    }
    std::unique_ptr<TApplication> FApp;
};

TEST_F(PreviewFormTest, ShowsTheFrameWithItsTimeAndKeepsTheFirstSize)
{
    bool closed = false;
    TPreviewForm form([&] { closed = true; });
    EXPECT_EQ(form.FormStyle(), fsStayOnTop);
    EXPECT_EQ(form.BorderStyle(), bsToolWindow);

    form.PaintFrame(twoColours(64, 48, qRgb(255, 0, 0), qRgb(0, 0, 255)), 7, int64_t(3723) * 1000000);
    EXPECT_EQ(form.ClientWidth(), 64);
    EXPECT_EQ(form.ClientHeight(), 48);
    EXPECT_EQ(form.Caption(), QStringLiteral("01:02:03.000"));
    EXPECT_EQ(form.FrameNumber(), 7);
    QImage shot = form.Picture()->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(5, 20), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(60, 20), qRgb(0, 0, 255));

    // A later frame of another size is drawn at (0, 0) without resizing.
    form.PaintFrame(twoColours(32, 16, qRgb(0, 255, 0), qRgb(0, 255, 0)), 8, AV_NOPTS_VALUE);
    EXPECT_EQ(form.ClientWidth(), 64);
    EXPECT_EQ(form.ClientHeight(), 48);
    EXPECT_EQ(form.Caption(), QStringLiteral("N/A"));
    shot = form.Picture()->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_NE(shot.pixel(40, 30), qRgb(0, 255, 0));

    EXPECT_FALSE(closed);
    form.Close();
    EXPECT_TRUE(closed);
}

// A picture whose pixels are not square (a disc's 720x576, seen at 16:9 or
// at 4:3) is shown at the shape it is seen at: the window as wide as that
// shape, the whole picture stretched across it; later frames too.
TEST_F(PreviewFormTest, APictureOfPixelsNotSquareIsShownAtTheShapeItIsSeenAt)
{
    struct TCase {
        const char* Name;
        double DisplayAspect;
        int Width;  // the window's client, the picture 96x48
    };
    const TCase cases[] = {
        {"seen at 16:9", 16.0 / 9.0, 85},
        {"seen at 4:3", 4.0 / 3.0, 64},
        {"square pixels", 2.0, 96},
        {"a shape not known", 0.0, 96},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPreviewForm form([] {});
        form.PaintFrame(twoColours(96, 48, qRgb(255, 0, 0), qRgb(0, 0, 255)), 1, 0, c.DisplayAspect);
        ASSERT_EQ(form.ClientWidth(), c.Width);
        EXPECT_EQ(form.ClientHeight(), 48);
        for (int frame = 2; frame <= 3; ++frame) {
            const QImage shot = form.Picture()->Widget()->grab().toImage();
            // The colours meet in the middle of the window, not of the
            // picture's pixels.
            EXPECT_EQ(shot.pixel(c.Width / 2 - 3, 20), qRgb(255, 0, 0)) << "frame " << frame;
            EXPECT_EQ(shot.pixel(c.Width / 2 + 3, 20), qRgb(0, 0, 255)) << "frame " << frame;
            EXPECT_EQ(shot.pixel(c.Width - 1, 47), qRgb(0, 0, 255)) << "frame " << frame;
            form.PaintFrame(twoColours(96, 48, qRgb(255, 0, 0), qRgb(0, 0, 255)), frame, 0, c.DisplayAspect);
        }
        form.Close();
    }
}

// A source larger than the work area: the window fits inside it, keeping
// the picture's shape, and the whole picture is drawn smaller.
TEST_F(PreviewFormTest, AFrameLargerThanTheScreenIsScaledIntoTheWorkArea)
{
    const TRect area = GetMonitorWorkArea(TPoint{Screen->Width() / 2, Screen->Height() / 2});
    const int width = area.Width() * 2 + 8, height = area.Height() * 3 / 2;
    TPreviewForm form([] {});
    form.PaintFrame(twoColours(width, height, qRgb(255, 0, 0), qRgb(0, 0, 255)), 1, 0);
    const TRect bounds = form.BoundsRect();
    EXPECT_GE(bounds.Left, area.Left);
    EXPECT_GE(bounds.Top, area.Top);
    EXPECT_LE(bounds.Right, area.Right);
    EXPECT_LE(bounds.Bottom, area.Bottom);
    EXPECT_LT(form.ClientWidth(), width);
    EXPECT_NEAR(double(form.ClientWidth()) / form.ClientHeight(), double(width) / height, 0.02);
    const QImage shot = form.Picture()->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(form.ClientWidth() - 3, form.ClientHeight() - 5), qRgb(0, 0, 255));
    form.Close();
}

// A previewer fed from a worker: the window is made, painted and freed in
// the main thread; the worker never waits for it.
TEST_F(PreviewFormTest, APreviewerFromAWorkerNeverWaitsAndStopsOnceClosed)
{
    TPreviewForm* made = nullptr;
    QPointer<QWidget> widget;
    auto factory = [&](std::function<void()> onClosed) -> std::unique_ptr<IPreviewWindow> {
        EXPECT_EQ(TThread::CurrentThreadID(), TThread::MainThreadID());
        auto form = std::make_unique<TPreviewForm>(std::move(onClosed));
        made = form.get();
        widget = form->Widget();
        return form;
    };
    auto previewer = std::make_unique<TPreviewer>(factory);
    TBitmap bitmap;
    bitmap.SetImage(twoColours(40, 30, qRgb(255, 255, 0), qRgb(0, 255, 255)));

    // The main thread serves nothing while the worker shows 200 frames.
    std::atomic<int> shown{0};
    std::thread worker([&] {
        for (int i = 1; i <= 200; ++i)
            if (previewer->ShowFrame(bitmap, i, int64_t(i) * 40000))
                ++shown;
    });
    worker.join();
    EXPECT_EQ(shown.load(), 200);
    EXPECT_EQ(made, nullptr);

    // Only the newest waiting frame is painted.
    drain();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FrameNumber(), 200);
    EXPECT_EQ(made->Caption(), QStringLiteral("00:00:08.000"));
    EXPECT_EQ(made->ClientWidth(), 40);

    made->Close();
    std::thread([&] { EXPECT_FALSE(previewer->ShowFrame(bitmap, 201, 0)); }).join();
    drain();
    EXPECT_EQ(made->FrameNumber(), 200);

    // Freed from the worker, the window goes in the main thread.
    std::thread([&] { previewer.reset(); }).join();
    EXPECT_FALSE(widget.isNull());
    drain();
    EXPECT_TRUE(widget.isNull());
}

}  // namespace

namespace {

bool intersects(const TRect& A, const TRect& B)
{
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

}  // namespace

// Four previews placed one after another, each beside those before: inside
// the work area, over none of the others nor the set of what must stay in
// view that the area has room for, never larger than the picture nor
// smaller than a watchable size (a smaller source keeps its own). Over the
// program's window (beside a later set) each is no larger than a useful
// size, so that the ones after it find room too; beside a set that
// shrinks them they may be smaller still, rather than cover it.
TEST(PlacePreview, FourPreviewsKeepClearOfEachOtherAndOfTheMostTheAreaHasRoomFor)
{
    struct TCase {
        const char* Name;
        TRect Area;
        int SourceWidth, SourceHeight;
        std::vector<std::vector<TRect>> KeepClear;
        int ClearOf;  // the set none may cover; -1: only each other
        int MinWidth = 0;  // what the caption's time needs
        int Shrinking = -1;  // the set that may shrink them
    };
    const TRect wideWindow{545, 220, 1375, 860};
    const TRect smallWindow{102, 79, 922, 688};
    const std::vector<TCase> cases = {
        {"wide screen, beside the whole window", {0, 0, 1920, 1080}, 640, 480,
         {{wideWindow}, {{545, 300, 1375, 800}}}, 0},
        {"wide screen, window at the right edge", {0, 0, 1920, 1080}, 1280, 720, {{{1090, 220, 1920, 860}}}, 0},
        {"small screen, the window but its bottom line", {0, 0, 1024, 768}, 640, 480,
         {{smallWindow}, {{102, 79, 922, 627}}, {{106, 306, 918, 627}}}, 1},
        {"small screen, no room beside anything", {0, 0, 1024, 768}, 640, 480, {{{0, 0, 1024, 768}}}, -1},
        {"a source smaller than the share", {0, 0, 1920, 1080}, 96, 64, {{wideWindow}}, 0},
        {"a picture narrower than its caption's time", {0, 0, 1920, 1080}, 96, 64, {{wideWindow}}, 0, 190},
        {"small screen, upright pictures in windows wide enough for their time", {0, 0, 1024, 748}, 360, 480,
         {{smallWindow}, {{102, 79, 922, 627}}, {{106, 306, 918, 627}}}, 2, 190},
        {"over the window, a free corner with room for four at a useful size", {0, 0, 1024, 768}, 640, 480,
         {{{0, 0, 1024, 768}}, {{600, 0, 1024, 768}, {0, 200, 600, 768}}}, 1},
        {"a strip too low for a useful size", {0, 0, 800, 600}, 640, 480,
         {{{0, 0, 800, 600}}, {{0, 100, 800, 600}}}, 1, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TKeepClear> sets;
        for (size_t i = 0; i < c.KeepClear.size(); ++i)
            sets.push_back({c.KeepClear[i], int(i) == c.Shrinking});
        std::vector<TRect> placed;
        for (int i = 0; i < 4; ++i) {
            const TPreviewPlace p =
                PlacePreview(c.Area, c.SourceWidth, c.SourceHeight, 6, 30, sets, placed, c.MinWidth);
            const TRect& r = p.Outer;
            EXPECT_TRUE(r.Left >= c.Area.Left && r.Top >= c.Area.Top && r.Right <= c.Area.Right
                        && r.Bottom <= c.Area.Bottom);
            EXPECT_GE(r.Width(), c.MinWidth);
            EXPECT_LE(p.Scale, 1.0);
            const int longer = std::max(c.SourceWidth, c.SourceHeight);
            EXPECT_GE(longer * p.Scale, std::min(c.Shrinking < 0 ? 128 : 64, longer) - 1);
            EXPECT_EQ(r.Width(), std::max(c.MinWidth, int(c.SourceWidth * p.Scale) + 6));
            for (const TRect& other : placed)
                EXPECT_FALSE(intersects(r, other)) << "preview " << i + 1 << " covers one before it";
            if (c.ClearOf >= 0) {
                for (const TRect& keep : c.KeepClear[size_t(c.ClearOf)])
                    EXPECT_FALSE(intersects(r, keep)) << "preview " << i + 1 << " covers what it should leave in view";
            }
            placed.push_back(r);
        }
    }
}

// A worker that makes frames faster than anyone can watch: the window is
// painted at most every 40 ms, each time with the newest frame, and the last
// frame still reaches it once the worker stops.
TEST_F(PreviewFormTest, AFastWorkersFramesArePaintedAtAPaceTheNewestLast)
{
    struct TPaintLog : IPreviewWindow {
        std::vector<std::pair<qint64, int>>* Log;
        QElapsedTimer* Clock;
        void PaintFrame(const QImage&, int frameNumber, int64_t, double) override
        {
            Log->emplace_back(Clock->elapsed(), frameNumber);
        }
    };
    std::vector<std::pair<qint64, int>> painted;
    QElapsedTimer clock;
    clock.start();
    auto previewer = std::make_unique<TPreviewer>([&](std::function<void()>) -> std::unique_ptr<IPreviewWindow> {
        auto window = std::make_unique<TPaintLog>();
        window->Log = &painted;
        window->Clock = &clock;
        return window;
    });
    TBitmap bitmap;
    bitmap.SetImage(twoColours(40, 30, qRgb(255, 255, 0), qRgb(0, 255, 255)));
    std::atomic<int> made{0};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load())
            previewer->ShowFrame(bitmap, ++made, 0);
    });
    // The main thread serves its queue and its timers until the painting
    // has run for half a second: on a loaded machine the worker can start
    // later than that, and then makes no frame before it is stopped. Only a
    // hang reaches the limit.
    constexpr qint64 hangLimit = 120000;
    auto serveUntil = [&](const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < hangLimit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            drain();
        }
    };
    serveUntil([&] { return !painted.empty() && clock.elapsed() - painted.front().first >= 500; });
    stop.store(true);
    worker.join();
    const int last = made.load();
    serveUntil([&] { return !painted.empty() && painted.back().second == last; });
    ASSERT_FALSE(painted.empty());
    ASSERT_EQ(painted.back().second, last) << "the newest frame was not painted";
    EXPECT_GT(last, int(painted.size()) * 2) << "the worker was not faster than the paints";
    int tooClose = 0;
    int backwards = 0;
    for (size_t i = 1; i < painted.size(); ++i) {
        tooClose += painted[i].first - painted[i - 1].first < 40 ? 1 : 0;
        backwards += painted[i].second <= painted[i - 1].second ? 1 : 0;
    }
    EXPECT_EQ(tooClose, 0) << "of " << painted.size() << " paints, less than 40 ms after the one before";
    EXPECT_EQ(backwards, 0) << "of " << painted.size() << " paints, of a frame no newer than the one before";
}

