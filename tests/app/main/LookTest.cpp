// What the windows look like, read from their renders: the header band,
// the tool bar's pictures, the job list's header, the options dialog's
// sliders and folded group, and the list's menu.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/Artwork.h"
#include "app/OptionsU.h"
#include "app/mainU.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/XPointer.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

class Look : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FHome.Enter());
        main = FHome.StartProgram();
        settle();
    }
    void TearDown() override
    {
        FHome.EndProgram();
        main = nullptr;
    }
    static QImage shot(TWinControl* Control)
    {
        settle();
        return Control->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TProgramHome FHome;
    TfrmMain* main = nullptr;
};

// The columns of the header band's big white lettering ("Vorlane").
std::pair<int, int> letteringColumns(const QImage& Band)
{
    int first = -1, last = -1;
    for (int x = 0; x < Band.width(); ++x)
        for (int y = 8; y < 36 && y < Band.height(); ++y)
            if (qGray(Band.pixel(x, y)) > 235) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Widened, the window's header band keeps its lettering's shape.
TEST_F(Look, TheHeaderBandsLetteringKeepsItsShapeOnAWideWindow)
{
    const QImage narrow = shot(main->Panel1).copy(main->Image2->Left(), 0, 300, main->Panel1->Height());
    const auto before = letteringColumns(narrow);
    ASSERT_GE(before.first, 0);
    ASSERT_GT(before.second - before.first, 40);
    main->SetWidth(main->Width() + 700);
    settle();
    ASSERT_GT(main->Image2->Width(), 1300);
    const QImage band = shot(main->Panel1);
    const QImage wide = band.copy(main->Image2->Left(), 0, 300, main->Panel1->Height());
    EXPECT_EQ(letteringColumns(wide), before);
    // The band still reaches the right-hand picture, in the band's colours.
    const QRgb end = band.pixel(main->Image3->Left() - 2, main->Panel1->Height() / 2);
    EXPECT_GT(qBlue(end), qRed(end) + 40);
}

// The Clear All picture is films and a red cross: no grey patch.
TEST_F(Look, TheClearAllPictureHasNoGreyPatch)
{
    const QImage picture = RenderArtwork("clear", 48, 48);
    ASSERT_FALSE(picture.isNull());
    int grey = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const QRgb p = picture.pixel(x, y);
            const int spread = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            grey += qAlpha(p) > 200 && spread < 30 && qGray(p) > 80 && qGray(p) < 200;
        }
    EXPECT_LT(grey, 20);
}

// A caption longer than its column (every caption of the list fits, so one
// is made longer): it is drawn on one line that the header holds whole, not
// as two lines with the second cut through.
TEST_F(Look, AHeaderCaptionThatDoesNotFitIsDrawnOnOneWholeLine)
{
    main->ColTime->SetCaption(QStringLiteral("Current Time of the Job"));
    settle();
    auto* info = static_cast<TvlGridTableViewInfo*>(main->lvFilesTableView1->ViewInfo());
    TvlGridColumnHeaderViewInfo* header = info->HeaderLayout()->Items(main->ColTime->VisibleIndex());
    ASSERT_LT(header->TextArea.Width(), header->TextWidth()) << "the caption fits";
    const QImage image = shot(info->Site());
    const TRect b = header->Bounds;
    int top = -1, bottom = -1;
    for (int y = b.Top + 1; y < b.Bottom - 1; ++y)
        for (int x = b.Left + 2; x < b.Right - 2; ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0) << "no caption drawn";
    const int lineHeight = header->Params.Font->Height() < 0 ? -header->Params.Font->Height() : 14;
    EXPECT_LE(bottom - top + 1, lineHeight + 3) << "ink from row " << top << " to " << bottom;
}

// The short Output Options shows nothing of the folded advanced group.
TEST_F(Look, TheShortOutputOptionsShowsNothingOfTheAdvancedGroup)
{
    TfrmOption options(main, main->FFEncoder->Decoder());
    options.Show();
    settle();
    const QImage image = shot(&options);
    const TPoint origin = options.ClientToScreen(TPoint{0, 0});
    const QPoint client = options.Widget()->mapFromGlobal(QPoint(origin.X, origin.Y));
    int ink = 0;
    for (int y = client.y() + options.ClientHeight() - 6; y < client.y() + options.ClientHeight(); ++y)
        for (int x = client.x() + 4; x < client.x() + 300; ++x)
            ink += qGray(image.pixel(x, y)) < 150;
    EXPECT_EQ(ink, 0);
    EXPECT_FALSE(options.GroupBox2->Visible());
    options.btnAdv->Click();
    settle();
    EXPECT_TRUE(options.GroupBox2->Visible());
    options.Hide();
}

// A disabled slider's thumb is drawn unlike an enabled one's.
TEST_F(Look, ADisabledSliderIsDrawnDisabled)
{
    TfrmOption options(main, main->FFEncoder->Decoder());
    options.Show();
    options.btnAdv->Click();
    settle();
    const auto thumbColour = [](TTrackBar* bar) {
        TRect thumb;
        bar->Perform(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        const QImage image = shot(bar);
        return image.pixel(thumb.Left + thumb.Width() / 2, thumb.Top + thumb.Height() / 2);
    };
    ASSERT_FALSE(options.trcVolume->Enabled());
    ASSERT_TRUE(options.trcBitRate->Enabled());
    const QRgb disabled = thumbColour(options.trcVolume);
    const QRgb enabled = thumbColour(options.trcBitRate);
    EXPECT_NE(disabled, enabled);
    options.trcVolume->SetEnabled(true);
    EXPECT_EQ(thumbColour(options.trcVolume), enabled);
    options.Hide();
}

// A combo box's drop arrow lies inside the box's frame: the frame's line
// runs along the right edge and over the arrow.
TEST_F(Look, DropArrowsLieInsideTheirBoxesFrames)
{
    TfrmOption options(main, main->FFEncoder->Decoder());
    options.Show();
    settle();
    for (TComboBox* box : {options.cmbFrameSize, options.cmbFrameRate, options.cmbAudioCodec}) {
        SCOPED_TRACE(box->Name().toStdString());
        const QImage image = shot(box);
        const int w = image.width(), h = image.height();
        // The arrow: the darkest ink right of the text.
        int arrowLeft = w;
        for (int x = w - 20; x < w; ++x)
            if (qGray(image.pixel(x, h / 2)) < 90) {
                arrowLeft = x;
                break;
            }
        ASSERT_LT(arrowLeft, w) << "no arrow";
        EXPECT_LT(qGray(image.pixel(w - 1, h / 2)), 160) << "no frame right of the arrow";
        EXPECT_LT(qGray(image.pixel(arrowLeft, 0)), 160) << "no frame above the arrow";
        EXPECT_LT(qGray(image.pixel(arrowLeft, h - 1)), 160) << "no frame below the arrow";
    }
    options.Hide();
}

// The list's menu shows its separators: a line across the middle of each.
TEST_F(Look, TheListsMenuShowsItsSeparators)
{
    main->PopupMenu1->Popup(100, 100);
    ASSERT_TRUE(xpointer::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    settle();
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("VORLANE_KEEP_SHOTS"))
        image.save(QStringLiteral("/tmp/vorlane-menu.png"));
    int separators = 0;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            continue;
        ++separators;
        const QRect r = menu->actionGeometry(a);
        ASSERT_GT(r.height(), 2);
        // The row of the separator's line: most of the width differs from
        // the menu's face beside the item.
        const QRgb face = image.pixel(r.left() + 2, r.top());
        int best = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int marked = 0;
            for (int x = r.left() + r.width() / 4; x < r.right() - r.width() / 4; ++x)
                marked += image.pixel(x, y) != face;
            best = std::max(best, marked);
        }
        EXPECT_GT(best, r.width() / 3) << "separator at " << r.top();
    }
    EXPECT_EQ(separators, 3);
    menu->close();
    settle();
}

}  // namespace
