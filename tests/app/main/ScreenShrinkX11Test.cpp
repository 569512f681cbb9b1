// The screen shrinks while the program runs, as a laptop's does when it
// leaves its monitor (RandR on a nested X server whose screen can change
// size; the test's ctest entries start it, with and without a window
// manager): the program's windows that no longer fit move inside the new
// work area at once, and one larger than it shrinks to fit, down to its
// minimum size. Everything is read from the X server.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "app/mainU.h"
#include "engine/preview/PreviewForm.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/CaptionDrag.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// Moving in "at once" is within this on a loaded machine.
constexpr int moveLimitMs = 2000;

std::string describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ","
           + std::to_string(r.y());
}

class ScreenShrinkX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
            GTEST_SKIP() << "needs xrandr";
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(FHome.Enter());
        QDir().mkpath(FHome.path() + QStringLiteral("/Documents"));
        InstallPreviewForm([] {
            const auto* main = dynamic_cast<const TfrmMain*>(Application->MainForm());
            return main != nullptr ? main->PreviewKeepClear() : std::vector<std::vector<TRect>>();
        });
        FLarge = QGuiApplication::primaryScreen()->geometry().size();
    }
    void TearDown() override
    {
        FHome.EndProgram();
        InstallPreviewForm();
        // The next test starts on the screen's first size.
        if (!FLarge.isEmpty())
            resize(FLarge);
    }

    // Sets the screen's size, as the system does when a monitor comes or
    // goes; true once the X server and the toolkit have it (and the window
    // manager, when there is one, has published its work area for it).
    bool resize(QSize Size)
    {
        if (QGuiApplication::primaryScreen()->geometry().size() == Size)
            return true;
        const QRect before = X.WorkArea();
        const QString size = QString::number(Size.width()) + QLatin1Char('x') + QString::number(Size.height());
        if (vorlane::test::RunTool(QStringLiteral("xrandr"), {QStringLiteral("-s"), size}).ExitCode != 0)
            return false;
        return xpointer::WaitFor(
            [&] {
                const QScreen* screen = QGuiApplication::primaryScreen();
                const QRect work = X.WorkArea();
                return screen->geometry().size() == Size && work != before && work.right() < Size.width()
                       && work.bottom() < Size.height() && screen->availableGeometry() == work;
            },
            10000);
    }

    static uint32_t windowId(TCustomForm* Form) { return uint32_t(Form->Widget()->winId()); }

    // Starts the program and drags its window by the caption so that its
    // frame touches (or nearly, where a manager snaps it) the corner of the
    // work area given by Right and Bottom; with Preview, a conversion's preview shows beside it too.
    void startInCorner(bool Right, bool Bottom, bool Preview)
    {
        main = FHome.StartProgram(&dialogs);
        const uint32_t id = windowId(main);
        ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(id).Viewable; }, 5000)) << "the main window is not mapped";
        const QRect work = X.WorkArea();
        const QRect frame = X.Frame(id).Area;
        const QPoint to(Right ? work.right() + 1 - frame.width() : work.left(),
                        Bottom ? work.bottom() + 1 - frame.height() : work.top());
        ASSERT_TRUE(DragByCaption(X, main, to)) << "the main window stands at " << describe(X.Frame(id).Area);
        if (!Preview)
            return;
        preview = PreviewWindowFactory()([] {});
        auto* form = dynamic_cast<TPreviewForm*>(preview.get());
        ASSERT_NE(form, nullptr);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(qRgb(40, 160, 90));
        preview->PaintFrame(picture, 1, 40000);
        ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(windowId(form)).Viewable; }, 5000));
        settle();
    }
    // The frames of the program's windows: the main window's, then the
    // preview's when one shows.
    QList<QRect> frames() const
    {
        QList<QRect> all{X.Frame(windowId(main)).Area};
        if (auto* form = dynamic_cast<TPreviewForm*>(preview.get()))
            all << X.Frame(windowId(form)).Area;
        return all;
    }

    xview::TXServer X;
    TAnsweringDialogs dialogs;
    TProgramHome FHome;
    QSize FLarge;
    TfrmMain* main = nullptr;
    std::unique_ptr<IPreviewWindow> preview;
};

}  // namespace

// With the main window in each corner of a 1280x960 screen and a preview
// beside it, the screen shrinks to 1024x768: both windows stand inside the
// new work area at once, the main window at its size.
TEST_F(ScreenShrinkX11, EveryWindowInEachCornerIsInsideTheShrunkScreenAtOnce)
{
    ASSERT_GE(FLarge.width(), 1280) << "the screen cannot shrink to 1024x768";
    for (const bool right : {false, true})
        for (const bool bottom : {false, true}) {
            SCOPED_TRACE(std::string(bottom ? "bottom" : "top") + (right ? " right" : " left") + " corner");
            startInCorner(right, bottom, true);
            ASSERT_FALSE(HasFatalFailure());
            const QList<QRect> before = frames();
            ASSERT_TRUE(resize(QSize(1024, 768))) << "the screen did not shrink";
            const auto inside = [&] {
                const QRect work = X.WorkArea();
                for (const QRect& f : frames())
                    if (!work.contains(f))
                        return false;
                return true;
            };
            xpointer::WaitFor(inside, moveLimitMs);
            const QList<QRect> after = frames();
            const QRect work = X.WorkArea();
            for (qsizetype i = 0; i < after.size(); ++i) {
                const std::string what = i == 0 ? "the main window" : "the preview";
                EXPECT_TRUE(work.contains(after[i]))
                    << what << " stands at " << describe(after[i]) << " in a work area of " << describe(work);
            }
            // The main window fits as it is; the preview is placed again by
            // its own rule, at the size that rule gives on the smaller screen.
            EXPECT_EQ(after[0].size(), before[0].size()) << "the main window changed size";
            preview.reset();
            FHome.EndProgram();
            main = nullptr;
            ASSERT_TRUE(resize(FLarge));
        }
}

// A screen smaller than the main window: the window shrinks to the work
// area's height, and to its minimum width, which is wider than the area, with
// its left edge (the caption, the window menu) on the area's.
TEST_F(ScreenShrinkX11, AWindowLargerThanTheShrunkScreenShrinksToItsMinimumWithItsCaptionInside)
{
    startInCorner(true, true, false);
    ASSERT_FALSE(HasFatalFailure());
    const int minimumWidth = main->Constraints().MinWidth;
    ASSERT_GT(minimumWidth, 800);
    ASSERT_TRUE(resize(QSize(800, 600))) << "the screen did not shrink";
    const uint32_t id = windowId(main);
    const auto fitted = [&] {
        const QRect work = X.WorkArea(), frame = X.Frame(id).Area;
        return frame.left() == work.left() && frame.top() >= work.top() && frame.bottom() <= work.bottom();
    };
    xpointer::WaitFor(fitted, moveLimitMs);
    const QRect work = X.WorkArea(), frame = X.Frame(id).Area, window = X.Window(id).Area;
    EXPECT_TRUE(fitted()) << "the main window stands at " << describe(frame) << " in a work area of "
                          << describe(work);
    EXPECT_EQ(window.width(), minimumWidth);
    EXPECT_LE(frame.height(), work.height());
    EXPECT_GE(window.height(), main->Constraints().MinHeight);
}
