// The program on a desktop at 200 % (an X server whose resources say
// Xft.dpi: 192, as a desktop's scale setting writes them): started as its
// users start it, its windows measured as the X server shows them. Each is
// drawn at twice its size at 96 DPI, whole and inside the screen, and
// sharp: drawn at the screen's pixels, not at half of them and enlarged.
// The user's own QT_ENABLE_HIGHDPI_SCALING=0 still gets pixels of 96 DPI.
// Pictures too are drawn at the screen's pixels: the output options' frame
// of the source, the tool bar's greyed pictures and the menus' pictures.
#include <QDir>
#include <QFile>
#include <QWindow>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "app/OptionsU.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/app/main/ProgramProcess.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// How many of the window's squares of 2x2 pixels on the even grid are not
// of one colour. A window drawn at half the screen's pixels and enlarged
// (the toolkit's buffer of 96 DPI doubled) has none; texts and lines drawn
// at the screen's pixels have many.
int sharpSquares(const QImage& Image, const QRect& Area = QRect())
{
    const QRect area = Area.isNull() ? Image.rect() : Area & Image.rect();
    int count = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb c = Image.pixel(x, y);
            if (Image.pixel(x + 1, y) != c || Image.pixel(x, y + 1) != c || Image.pixel(x + 1, y + 1) != c)
                ++count;
        }
    return count;
}

// The pictures in a menu's column of pictures (Column wide at its left
// edge, past the frame's Inset): each picture is a band of rows there not
// of the menu's colour, and in each the squares of 2x2 pixels on the even
// grid not of one colour are counted. A picture of 96 DPI enlarged has
// none; one drawn from a rendition at the screen's pixels has many, greyed
// too.
QList<int> pictureSharpness(const QImage& Menu, int Inset, int Column)
{
    QList<int> pictures;
    if (Menu.isNull())
        return pictures;
    // The menu's own colour: where its frame ends, below its top corner.
    const QRgb background = Menu.pixel(Menu.width() - 1 - Inset, Inset);
    const QRect strip(Inset, Inset, Column, Menu.height() - 2 * Inset);
    const auto rowHasPicture = [&](int Y) {
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (Menu.pixel(x, Y) != background)
                return true;
        return false;
    };
    for (int y = strip.top(); y <= strip.bottom();) {
        if (!rowHasPicture(y)) {
            ++y;
            continue;
        }
        int end = y;
        while (end + 1 <= strip.bottom() && rowHasPicture(end + 1))
            ++end;
        // A separator's line is no picture.
        if (end - y >= 8) {
            // From the even row at or above the band's first.
            const int top = y & ~1;
            pictures << sharpSquares(Menu, QRect(strip.left() & ~1, top, strip.width(), end + 1 - top));
        }
        y = end + 1;
    }
    return pictures;
}

// A menu's frame (its panel's width) and its column of pictures beside it,
// in pixels of 96 DPI.
constexpr int menuInset = 3;
constexpr int menuColumn = 20;

// Within two pixels of Twice the size of Once.
bool twice(const QSize& Scaled, const QSize& Once)
{
    return std::abs(Scaled.width() - 2 * Once.width()) <= 2 && std::abs(Scaled.height() - 2 * Once.height()) <= 2;
}

std::string sizeText(const QSize& S)
{
    return std::to_string(S.width()) + "x" + std::to_string(S.height());
}

class ScaledDesktopX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
    }

    // The program's windows at the desktop's scale, or at the one the
    // user's own Qt variables ask for: the main window, the open dialog and
    // the output options, each measured once drawn. In Areas their areas
    // by title; false when one never showed.
    void openForms(TProgramProcess& Program, QMap<QString, QRect>& Areas, QMap<QString, QImage>& Images)
    {
        ASSERT_TRUE(Program.MakeHome());
        const uint32_t main = Program.Start(showLimitMs);
        ASSERT_NE(main, 0u) << "the main window never showed";
        ASSERT_TRUE(xpointer::WaitFor([&] { return X.Drawn(main) && Program.Rests(showLimitMs); }, showLimitMs));
        const auto measure = [&](const QString& Name, uint32_t Id) {
            ASSERT_TRUE(xpointer::WaitFor([&] { return X.Drawn(Id); }, showLimitMs)) << Name.toStdString();
            Program.Rests(showLimitMs);
            Areas[Name] = X.Frame(Id).Area;
            Images[Name] = X.Image(Id);
            Areas[Name + QStringLiteral(" client")] = X.Window(Id).Area;
        };
        measure(QStringLiteral("main window"), main);
        const auto shown = [&](const QString& Title) {
            uint32_t id = 0;
            xpointer::WaitFor([&] { return (id = Program.Window(Title)) != 0; }, showLimitMs);
            return id;
        };
        // A menu the program shows: its window, the one more than Before.
        const auto menuShown = [&](const QList<uint32_t>& Before, const QString& Name) {
            uint32_t menu = 0;
            ASSERT_TRUE(xpointer::WaitFor(
                [&] {
                    for (const uint32_t id : Program.Windows(QStringLiteral(".*")))
                        if (!Before.contains(id))
                            menu = id;
                    return menu != 0;
                },
                showLimitMs))
                << Name.toStdString() << " never showed";
            measure(Name, menu);
        };
        // Help & Settings' menu: the main window opens with the keyboard on
        // Add Video, and Left twice comes round to Help & Settings, whose
        // menu Down opens. Without a window manager the keys go where the
        // pointer is.
        ASSERT_TRUE(xpointer::MoveTo(X.Frame(main).Area.center()));
        ASSERT_TRUE(TProgramProcess::HasKeys(main, showLimitMs));
        QList<uint32_t> before = Program.Windows(QStringLiteral(".*"));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"),
                                       QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Down")}));
        ASSERT_NO_FATAL_FAILURE(menuShown(before, QStringLiteral("help menu")));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(xpointer::WaitFor([&] { return Program.Windows(QStringLiteral(".*")) == before; }, showLimitMs));
        // The list's menu, Add Video: the open dialog; the fixture's name
        // typed and Return: the output options.
        before = Program.Windows(QStringLiteral(".*"));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        ASSERT_NO_FATAL_FAILURE(menuShown(before, QStringLiteral("list menu")));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
        const uint32_t open = shown(QStringLiteral("^Select files"));
        ASSERT_NE(open, 0u) << "the open dialog never showed";
        measure(QStringLiteral("open dialog"), open);
        ASSERT_TRUE(xpointer::MoveTo(X.Frame(open).Area.center()));
        ASSERT_TRUE(TProgramProcess::HasKeys(open, showLimitMs));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                                       QLatin1Char('"') + QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi"))
                                           + QLatin1Char('"')}));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        const uint32_t options = shown(QStringLiteral("^Output Options$"));
        ASSERT_NE(options, 0u) << "the output options never showed";
        measure(QStringLiteral("output options"), options);
        ASSERT_TRUE(xpointer::MoveTo(X.Frame(options).Area.center()));
        ASSERT_TRUE(TProgramProcess::HasKeys(options, showLimitMs));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(xpointer::WaitFor([&] { return Program.Window(QStringLiteral("^Output Options$")) == 0; },
                                      showLimitMs));
    }

    // Where the output options show the source's frame, and where the main
    // window shows Remove Video's picture (greyed while the list is empty),
    // each from its window's top left corner in pixels of 96 DPI: read from
    // the same windows made in the test's own process.
    void measurePictures(QRect& Picture, QRect& Greyed)
    {
        TProgramHome home;
        ASSERT_TRUE(home.Enter());
        TAnsweringDialogs dialogs;
        TfrmMain* main = home.StartProgram(&dialogs);
        {
            // Gone before the main window that owns it.
            TfrmOption options(main, main->FFEncoder->Decoder());
            options.Show();
            ASSERT_TRUE(xpointer::WaitFor([&] {
                const TSknForm* skinner = SkinManager() != nullptr ? SkinManager()->FindSkinner(&options) : nullptr;
                return options.Widget()->windowHandle() != nullptr && options.Widget()->windowHandle()->isExposed()
                       && (SkinManager() == nullptr || (skinner != nullptr && skinner->State() == 1));
            }));
            settle();
            const TImage* box = options.imgPreview;
            Picture = QRect(options.Panel1->Widget()->mapTo(options.Widget(), QPoint(box->Left(), box->Top())),
                            QSize(box->Width(), box->Height()));
        }
        // The picture stands over the caption, centred: its rows are the
        // button's first ones, above the caption.
        const TToolButton* b = main->bRemove;
        const int side = main->ImageList1->Height();
        const QPoint at(b->Left() + (b->Width() - side) / 2, b->Top());
        Greyed = QRect(main->ToolBar1->Widget()->mapTo(main->Widget(), at), QSize(side, side));
        home.EndProgram();
    }

    xview::TXServer X;
};

TEST_F(ScaledDesktopX11, EveryFormIsDrawnAtTwiceItsSizeSharpWholeAndOnTheScreen)
{
    QRect picture, greyed;
    ASSERT_NO_FATAL_FAILURE(measurePictures(picture, greyed));
    QMap<QString, QRect> scaled, once;
    QMap<QString, QImage> scaledImages, onceImages;
    {
        TProgramProcess program;
        openForms(program, scaled, scaledImages);
        program.End(showLimitMs);
    }
    if (HasFatalFailure())
        return;
    {
        // The user's own setting holds: pixels of 96 DPI.
        EnvGuard env;
        env.Set("QT_ENABLE_HIGHDPI_SCALING", QStringLiteral("0"));
        TProgramProcess program;
        openForms(program, once, onceImages);
        program.End(showLimitMs);
    }
    if (HasFatalFailure())
        return;
    const QRect screen = X.WorkArea();
    for (const QString& name : {QStringLiteral("main window"), QStringLiteral("open dialog"),
                                QStringLiteral("output options"), QStringLiteral("list menu"),
                                QStringLiteral("help menu")}) {
        SCOPED_TRACE(name.toStdString());
        const QSize client = scaled[name + QStringLiteral(" client")].size();
        const QSize clientOnce = once[name + QStringLiteral(" client")].size();
        // The program's own forms at twice their size, whole (the toolkit's
        // file dialog sizes itself by its own rules).
        if (name != QStringLiteral("open dialog")) {
            EXPECT_TRUE(twice(client, clientOnce))
                << sizeText(client) << " at 200 %, " << sizeText(clientOnce) << " at the user's own 100 %";
        }
        EXPECT_TRUE(screen.contains(scaled[name])) << xview::Describe(scaled[name]) << " on a work area of "
                                                   << xview::Describe(screen);
        // Sharp: the texts' edges fall on odd pixels as well (a window
        // enlarged from 96 DPI shows none).
        const int sharp = sharpSquares(scaledImages[name]);
        std::printf("%s: %s at 200 %%, %s at 100 %%, %d sharp squares\n", name.toUtf8().constData(),
                    sizeText(client).c_str(), sizeText(clientOnce).c_str(), sharp);
        EXPECT_GE(sharp, 100) << sharp << " squares of 2x2 pixels not of one colour at 200 %";
    }
    // The pictures: the source's frame in the output options (scaled once,
    // from the decoder's picture to the screen's pixels) and a greyed
    // picture of the tool bar (made from the picture at the screen's
    // pixels). Either made at 96 DPI and enlarged has no square of 2x2
    // pixels on the even grid that is not of one colour.
    const auto device = [](const QRect& R) { return QRect(R.topLeft() * 2, R.size() * 2); };
    const int framed = sharpSquares(scaledImages[QStringLiteral("output options")], device(picture));
    const int greyedSharp = sharpSquares(scaledImages[QStringLiteral("main window")], device(greyed));
    std::printf("the source's frame: %d sharp squares of %d; a greyed picture: %d of %d\n", framed,
                picture.width() * picture.height(), greyedSharp, greyed.width() * greyed.height());
    EXPECT_GE(framed, picture.width() * picture.height() / 10) << "the source's frame is enlarged from 96 DPI";
    EXPECT_GE(greyedSharp, greyed.width()) << "the greyed picture is enlarged from 96 DPI";

    // The menus' pictures, the list's greyed ones among them (its list is
    // empty): each drawn from its rendition at the screen's pixels.
    for (const QString& name : {QStringLiteral("list menu"), QStringLiteral("help menu")}) {
        SCOPED_TRACE(name.toStdString());
        const QList<int> sharp = pictureSharpness(scaledImages[name], 2 * menuInset, 2 * menuColumn);
        std::printf("%s: sharp squares of each picture:", name.toUtf8().constData());
        for (const int n : sharp)
            std::printf(" %d", n);
        std::printf("\n");
        EXPECT_EQ(sharp.size(), 6) << "not six pictures in the menu";
        for (int i = 0; i < sharp.size(); ++i)
            EXPECT_GE(sharp[i], 4) << "picture " << i + 1 << " is enlarged from 96 DPI";
    }
}

}  // namespace
