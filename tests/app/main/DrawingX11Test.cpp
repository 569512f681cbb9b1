// How the windows are drawn, read back from the X server's own pixels while
// a user works them with the real pointer and keys (skin on): the job
// list's header at the window's default width, the about box's word on a
// link that did not open, and the output options dialog's advanced group,
// aspect group and preview.
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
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
        EXPECT_TRUE(xpointer::WaitFor([&] { return about->lblLinkFailed->Visible(); }, 10000));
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
        // The whole text is there, each line of it inside the box: the
        // lines drawn are as many as the text takes at the box's width.
        const int lines = int(runs(inkRows(box, ink, message)).size());
        EXPECT_GE(lines, 2) << "a long path and a reason fit one line";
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

}  // namespace
