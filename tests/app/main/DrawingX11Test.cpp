// How the windows are drawn, read back from the X server's own pixels while
// a user works them with the real pointer and keys (skin on): the job
// list's header at the window's default width, the about box's word on a
// link that did not open, and the output options dialog's advanced group,
// aspect group and preview.
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "app/OptionsU.h"
#include "app/aboutU.h"
#include "app/mainU.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

class DrawingX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FHome.Enter());
        main = FHome.StartProgram(&dialogs);
        settle();
        ASSERT_TRUE(xpointer::WaitFor([this] { return main->Widget()->windowHandle()->isExposed(); }));
    }
    void TearDown() override
    {
        FHome.EndProgram();
        main = nullptr;
    }

    // What the screen shows of a control (graphic ones too).
    static QImage onScreen(TControl* control)
    {
        settle();
        const TPoint at = control->ClientToScreen(TPoint{0, 0});
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.X, at.Y, control->ClientWidth(), control->ClientHeight())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static QPoint centreOf(TControl* control)
    {
        const TPoint at = control->ClientToScreen(TPoint{control->Width() / 2, control->Height() / 2});
        return QPoint(at.X, at.Y);
    }
    QPoint buttonPoint(TToolButton* button) const
    {
        return main->ToolBar1->Widget()->mapToGlobal(
            QPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
    }
    static bool clickAt(QPoint at)
    {
        const bool clicked = xpointer::MoveTo(at) && xpointer::Click();
        settle();
        return clicked;
    }
    static bool keys(const QString& text)
    {
        const bool sent =
            xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        settle();
        return sent;
    }
    static bool key(const QString& name)
    {
        const bool sent = xpointer::Xdotool({QStringLiteral("key"), name});
        settle();
        return sent;
    }

    // Add Video pressed with the pointer for the file; while the output
    // options dialog is up, body works it, then Cancel is pressed.
    void withOptions(const QString& file, const std::function<void(TfrmOption&)>& body)
    {
        dialogs.OpenFiles = {file};
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmOption* options = main->frmOption;
            if (done || options == nullptr || !options->Modal() || options->ModalResult() != mrNone ||
                !options->Widget()->windowHandle() || !options->Widget()->windowHandle()->isExposed())
                return;
            done = true;
            body(*options);
            EXPECT_TRUE(clickAt(centreOf(options->btnCancel)));
        });
        poll.start(50);
        ASSERT_TRUE(clickAt(buttonPoint(main->bAdd)));
        ASSERT_TRUE(pumpUntil([&] { return done && main->frmOption == nullptr && !main->Adding(); }));
        poll.stop();
        ASSERT_TRUE(done);
    }
    // The format list opened with a click, a profile's name typed, Return.
    static void chooseProfile(TfrmOption& options, const QString& name)
    {
        ASSERT_TRUE(clickAt(centreOf(options.cmbFormats)));
        ASSERT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(keys(name));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        ASSERT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        ASSERT_TRUE(options.cmbFormats->Text().startsWith(name)) << options.cmbFormats->Text().toStdString();
    }

    TAnsweringDialogs dialogs;
    TProgramHome FHome;
    TfrmMain* main = nullptr;
};

// Rows (or columns) of an image that hold a pixel for which ink holds.
std::vector<int> inkRows(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& ink)
{
    std::vector<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(image.pixel(x, y))) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Runs of consecutive numbers: {first, last} of each.
std::vector<std::pair<int, int>> runs(const std::vector<int>& values)
{
    std::vector<std::pair<int, int>> out;
    for (int v : values) {
        if (!out.empty() && out.back().second + 1 == v)
            out.back().second = v;
        else
            out.push_back({v, v});
    }
    return out;
}

// At the width the main window opens with, "Current Time" is drawn whole in
// its header: its ink spans the caption's full width, away from the
// column's edges.
TEST_F(DrawingX11, TheCurrentTimeCaptionIsWholeAtTheDefaultWidth)
{
    ASSERT_LE(main->Width(), 830) << "not the default width";
    auto* info = static_cast<TvlGridTableViewInfo*>(main->lvFilesTableView1->ViewInfo());
    TvlGridColumnHeaderViewInfo* header = info->HeaderLayout()->Items(main->ColTime->VisibleIndex());
    ASSERT_EQ(header->Column(), main->ColTime);
    const int whole = header->TextWidth();
    TWinControl* site = info->Site();
    const QImage image = onScreen(site);
    const TRect b = header->Bounds;
    const QRect cell(b.Left + 2, b.Top + 2, b.Width() - 4, b.Height() - 4);
    std::vector<int> columns;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 110) {
                columns.push_back(x);
                break;
            }
    ASSERT_FALSE(columns.empty()) << "no caption drawn";
    const int inkWidth = columns.back() - columns.front() + 1;
    EXPECT_GE(inkWidth, whole - 4) << "the caption is cut: " << inkWidth << " of " << whole << " pixels drawn";
    EXPECT_GT(columns.front(), cell.left()) << "the caption starts at the column's edge";
    EXPECT_LT(columns.back(), cell.right()) << "the caption runs to the column's edge";
}

// A link of About that cannot be opened says so under the links: the
// message is drawn whole inside the box, clear of the links, the notice
// and OK.
TEST_F(DrawingX11, AboutSaysWhyALinkDidNotOpenInsideTheBoxAndClearOfTheLinks)
{
    // An opener that fails, so that nothing opens whatever the link names.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EnvGuard env;
    env.Set("PATH", bin.path() + u':' + qEnvironmentVariable("PATH"));

    bool looked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfrmAbout* about = main->AboutBox;
        if (looked || about == nullptr || !about->Modal() || !about->Widget()->windowHandle() ||
            !about->Widget()->windowHandle()->isExposed())
            return;
        looked = true;
        EXPECT_TRUE(clickAt(centreOf(about->Label5)));
        EXPECT_TRUE(xpointer::WaitFor([&] { return about->lblLinkFailed->Visible(); }));
        settle();
        const QImage box = onScreen(about);
        const TColor m = ColorToRGB(about->lblLinkFailed->Font()->Color());
        const QRgb maroon = qRgb(GetRValue(m), GetGValue(m), GetBValue(m));
        // The message's ink, by its colour (anti-aliased edges aside).
        const auto message = [&](QRgb p) {
            return std::abs(qRed(p) - qRed(maroon)) < 40 && qGreen(p) < 60 && qBlue(p) < 60;
        };
        QRect ink;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                if (message(box.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << "no message on the screen";
        EXPECT_LT(ink.right(), box.width() - 4) << "the message runs to the box's right edge";
        EXPECT_LT(ink.bottom(), box.height() - 4);
        for (TControl* other : std::initializer_list<TControl*>{about->Label4, about->Label5, about->Label7,
                                                                about->Label8, about->Memo1, about->btnOk}) {
            const QRect r(other->Left(), other->Top(), other->Width(), other->Height());
            int over = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    over += box.valid(x, y) && message(box.pixel(x, y));
            EXPECT_EQ(over, 0) << "the message is drawn over " << other->Name().toStdString();
        }
        // The whole text is there, whatever its length (it names the
        // program's folder): the lines drawn hold together as much ink as
        // the text takes in one line, short only of the blanks where it
        // was broken and the edges of the letters.
        const String text = about->lblLinkFailed->Caption();
        const QFontMetrics metrics(about->lblLinkFailed->Font()->QtFont());
        const int textWidth = metrics.horizontalAdvance(text);
        const auto lines = runs(inkRows(box, ink, message));
        int drawn = 0;
        for (const auto& [top, bottom] : lines) {
            int left = box.width(), right = -1;
            for (int y = top; y <= bottom; ++y)
                for (int x = ink.left(); x <= ink.right(); ++x)
                    if (message(box.pixel(x, y))) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            drawn += right - left + 1;
        }
        const int slack = int(lines.size()) * (metrics.horizontalAdvance(u' ') + 4);
        EXPECT_GE(drawn, textWidth - slack) << "of \"" << text.toStdString() << "\", " << drawn << " of " << textWidth
                                            << " pixels drawn in " << lines.size() << " lines";
        EXPECT_TRUE(clickAt(centreOf(about->btnOk)));
    });
    poll.start(50);
    // Help's drop-down arrow, then About, with the pointer.
    const TRect help = main->bHelp->BoundsRect();
    ASSERT_TRUE(clickAt(main->ToolBar1->Widget()->mapToGlobal(QPoint(help.Right - 6, help.Top + help.Height() / 2))));
    QMenu* menu = nullptr;
    ASSERT_TRUE(xpointer::WaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->windowHandle() != nullptr && menu->windowHandle()->isExposed();
    }));
    QAction* about = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("About"))
            about = a;
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(about).center())));
    ASSERT_TRUE(pumpUntil([&] { return looked && main->AboutBox == nullptr; }));
    poll.stop();
    EXPECT_TRUE(looked);
}

// Unfolded with the pointer, the advanced group ends the dialog: under its
// last row of groups only the group's frame and the dialog's margin.
TEST_F(DrawingX11, NoEmptyBandShowsUnderTheAdvancedOptions)
{
    withOptions(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), [&](TfrmOption& options) {
        const int folded = options.ClientHeight();
        EXPECT_TRUE(clickAt(centreOf(options.btnAdv)));
        ASSERT_TRUE(xpointer::WaitFor([&] {
            return options.ClientHeight() > folded && options.Widget()->windowHandle()->isExposed();
        }));
        settle();
        const TPoint origin = options.ClientToScreen(TPoint{0, 0});
        const QImage client = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, origin.X, origin.Y, options.ClientWidth(), options.ClientHeight())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        // Inside the group's side lines, from the bottom up: the dialog's
        // margin, the group's bottom line, the space under its lowest
        // groups, their bottom lines.
        const int left = options.GroupBox2->Left() + 6, right = options.GroupBox2->Left() + options.GroupBox2->Width() - 7;
        const QRgb face = client.pixel(left, client.height() - 1);
        const auto plain = [&](int y) {
            for (int x = left; x <= right; ++x)
                if (client.pixel(x, y) != face)
                    return false;
            return true;
        };
        int y = client.height() - 1;
        int margin = 0, inside = 0;
        for (; y > 0 && plain(y); --y)
            ++margin;
        for (; y > 0 && !plain(y); --y) {
        }
        for (; y > 0 && plain(y); --y)
            ++inside;
        EXPECT_LE(margin, 12) << "empty rows under the group";
        EXPECT_LE(inside, 12) << "empty rows inside the group, under its lowest groups";
    });
}

// A disc profile's aspect group has no "Auto": its two entries lie at the
// same pitch as the three of the other profiles, with no gap between them
// and none under them.
TEST_F(DrawingX11, TheDiscAspectGroupKeepsItsEntriesTogether)
{
    withOptions(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), [&](TfrmOption& options) {
        // The radio marks' column: ink rows of each entry, and the group's
        // bottom line.
        const auto entries = [&](std::vector<std::pair<int, int>>& marks, int& bottom) {
            const QImage group = onScreen(options.grpAspectRatio);
            TRadioButton* first = options.grpAspectRatio->Buttons(0);
            const QRect column(first->Left() + 1, first->Top(), 12, group.height() - first->Top() - 3);
            marks = runs(inkRows(group, column, [](QRgb p) { return qGray(p) < 150; }));
            bottom = group.height();
        };
        ASSERT_EQ(options.grpAspectRatio->Items()->Count(), 3);
        std::vector<std::pair<int, int>> three, two;
        int threeBottom = 0, twoBottom = 0;
        entries(three, threeBottom);
        chooseProfile(options, QStringLiteral("DVD Video PAL"));
        ASSERT_EQ(options.grpAspectRatio->Items()->Count(), 2);
        entries(two, twoBottom);
        ASSERT_EQ(three.size(), 3u);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_EQ(two[1].first - two[0].first, three[1].first - three[0].first) << "the entries spread apart";
        // (the pitch is the design's height shared out, less what is left over)
        EXPECT_NEAR(twoBottom - two[1].second, threeBottom - three[2].second, 2) << "a gap under the entries";
    });
}

// The preview draws a 16:9 disc picture (720x576, pixels wider than tall)
// at the shape the chosen options give the output: 16:9 with the first
// profile's own size and "Auto" aspect, 16:9 with the DVD profile's own
// choice, 4:3 once "4:3" is clicked, and 16:9 again inside the 4:3 frame
// once Keep Aspect Ratio is ticked.
TEST_F(DrawingX11, ThePreviewDrawsTheDiscPictureAtTheAspectChosen)
{
    const QString clip = FHome.path() + QStringLiteral("/wide.mpg");
    const vorlane::test::TToolRun made = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=0x808080:s=720x576:r=25:d=1"), QStringLiteral("-aspect"), QStringLiteral("16:9"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-f"), QStringLiteral("mpeg"), clip},
        QProcess::MergedChannels);
    ASSERT_TRUE(made.Finished && made.ExitCode == 0) << made.Output.toStdString();

    withOptions(clip, [&](TfrmOption& options) {
        // The picture's grey rows down the middle column and columns along
        // the middle row; the rest of the box is black.
        const auto extent = [&](int& width, int& height) {
            const QImage box = onScreen(options.imgPreview);
            const auto picture = [](QRgb p) { return qGray(p) > 60; };
            width = height = 0;
            for (int x = 0; x < box.width(); ++x)
                width += picture(box.pixel(x, box.height() / 2));
            for (int y = 0; y < box.height(); ++y)
                height += picture(box.pixel(box.width() / 2, y));
        };
        const int boxWidth = options.imgPreview->Width(), boxHeight = options.imgPreview->Height();
        int width = 0, height = 0;
        ASSERT_TRUE(options.cmbFormats->Text().startsWith(QLatin1String("MPEG-I Movie")));
        extent(width, height);
        EXPECT_EQ(width, boxWidth);
        EXPECT_NEAR(height, boxWidth * 9.0 / 16.0, 2.0) << "not drawn at 16:9 at its own size";

        chooseProfile(options, QStringLiteral("DVD Video PAL"));
        ASSERT_EQ(options.grpAspectRatio->Items()->Strings(options.grpAspectRatio->ItemIndex()), QStringLiteral("16:9"));
        extent(width, height);
        EXPECT_EQ(width, boxWidth);
        EXPECT_NEAR(height, boxWidth * 9.0 / 16.0, 2.0) << "not drawn at 16:9";

        TRadioButton* fourThree = options.grpAspectRatio->Buttons(0);
        ASSERT_EQ(fourThree->Caption(), QStringLiteral("4:3"));
        // On its mark: the button takes clicks on its mark and caption only.
        EXPECT_TRUE(clickAt(centreOf(fourThree) - QPoint(fourThree->Width() / 2 - 7, 0)));
        ASSERT_TRUE(xpointer::WaitFor([&] { return options.grpAspectRatio->ItemIndex() == 0; }));
        extent(width, height);
        EXPECT_EQ(height, boxHeight);
        EXPECT_NEAR(width, boxHeight * 4.0 / 3.0, 2.0) << "not drawn at 4:3";

        // Letterboxed, the picture keeps the shape it is shown at.
        const int folded = options.ClientHeight();
        EXPECT_TRUE(clickAt(centreOf(options.btnAdv)));
        ASSERT_TRUE(xpointer::WaitFor([&] { return options.ClientHeight() > folded; }));
        TCheckBox* keep = options.chkKeepAspect;
        EXPECT_TRUE(clickAt(centreOf(keep) - QPoint(keep->Width() / 2 - 7, 0)));
        ASSERT_TRUE(xpointer::WaitFor([&] { return keep->Checked(); }));
        extent(width, height);
        EXPECT_EQ(width, boxWidth);
        EXPECT_NEAR(height, boxWidth * 9.0 / 16.0, 2.0) << "not kept at 16:9";
    });
}

}  // namespace
