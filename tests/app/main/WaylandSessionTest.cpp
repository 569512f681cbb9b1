// The program in a Wayland session (the entry starts sway on its headless
// backend), run natively by the toolkit's Wayland platform as a user's
// Wayland desktop runs it: it starts, its open dialog and output options
// open by the keyboard, a conversion started by the keys runs to its end
// with its preview turned on by the keys, and the pictures it shows (the
// output options' and the preview's) are checked on the compositor's
// screenshots: opaque, as the program draws them, not blended with what
// lies beneath. The windows are read from the compositor (swaymsg), keys
// typed by a virtual keyboard (wtype).
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <string>

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <optional>

#include "tests/app/main/ProgramProcess.h"
#include "tests/app/main/WaylandRun.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"

namespace {

struct TNode {
    QString Name;
    QRect Area;  // the window's own area on the output
    bool Focused = false;
    QString Border;  // the compositor's: "normal" with its title bar, "csd" where it leaves that to the window
};

vorlane::test::TToolRun tool(const char* Name, const QStringList& Arguments)
{
    return vorlane::test::RunTool(QStandardPaths::findExecutable(QLatin1String(Name)), Arguments);
}

void collect(const QJsonObject& Node, qint64 Pid, QList<TNode>& Found)
{
    if (Node.value(QStringLiteral("pid")).toInteger() == Pid && Node.value(QStringLiteral("visible")).toBool()) {
        const QJsonObject r = Node.value(QStringLiteral("rect")).toObject();
        const QJsonObject w = Node.value(QStringLiteral("window_rect")).toObject();
        Found << TNode{Node.value(QStringLiteral("name")).toString(),
                       QRect(r.value(QStringLiteral("x")).toInt() + w.value(QStringLiteral("x")).toInt(),
                             r.value(QStringLiteral("y")).toInt() + w.value(QStringLiteral("y")).toInt(),
                             w.value(QStringLiteral("width")).toInt(), w.value(QStringLiteral("height")).toInt()),
                       Node.value(QStringLiteral("focused")).toBool(), Node.value(QStringLiteral("border")).toString()};
    }
    for (const char* kind : {"nodes", "floating_nodes"})
        for (const QJsonValue child : Node.value(QLatin1String(kind)).toArray())
            collect(child.toObject(), Pid, Found);
}

// The program's windows the compositor shows.
QList<TNode> windows(qint64 Pid)
{
    QList<TNode> found;
    const vorlane::test::TToolRun tree = tool("swaymsg", {QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (tree.ExitCode == 0)
        collect(QJsonDocument::fromJson(tree.Output).object(), Pid, found);
    return found;
}

std::optional<TNode> window(qint64 Pid, const QString& Title)
{
    for (const TNode& n : windows(Pid))
        if (QRegularExpression(Title).match(n.Name).hasMatch())
            return n;
    return std::nullopt;
}

// The compositor's picture of Area.
QImage shot(const QRect& Area)
{
    const vorlane::test::TToolRun grim =
        tool("grim", {QStringLiteral("-g"),
                      QStringLiteral("%1,%2 %3x%4").arg(Area.x()).arg(Area.y()).arg(Area.width()).arg(Area.height()),
                      QStringLiteral("-")});
    return grim.ExitCode == 0 ? QImage::fromData(grim.Output).convertToFormat(QImage::Format_RGB32) : QImage();
}

// How many of Image's pixels are of a strong colour (a test picture's
// bars): a picture blended with the grey beneath it has none.
int strongPixels(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb c = Image.pixel(x, y);
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 150)
                ++n;
        }
    return n;
}

// How many rows at the top of Image's column X are of the colour of the
// first, which is a dark one (0 where it is not): a caption's or banner's
// strip.
int darkStrip(const QImage& Image, int X)
{
    if (Image.isNull() || qGray(Image.pixel(X, 0)) >= 100)
        return 0;
    int y = 0;
    while (y < Image.height() && Image.pixel(X, y) == Image.pixel(X, 0))
        ++y;
    return y;
}

// Keys of the compositor's virtual keyboard: a moment first, so that the
// window has its keymap before the first key.
bool keys(const QStringList& Arguments)
{
    return tool("wtype", QStringList{QStringLiteral("-s"), QStringLiteral("500")} + Arguments).ExitCode == 0;
}

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("SWAYSOCK"))
            GTEST_SKIP() << "no Wayland compositor of the test's own";
        for (const char* needed : {"swaymsg", "grim", "wtype"})
            if (QStandardPaths::findExecutable(QLatin1String(needed)).isEmpty())
                GTEST_SKIP() << needed << " is missing";
        ASSERT_TRUE(program.MakeHome());
    }
    void TearDown() override { program.End(WaylandLimitMs); }

    // The program started natively on Wayland, and Clip added by keys
    // alone (Add Video has the keyboard at the start: the open dialog, the
    // clip's name typed): the output options, once they have the keyboard.
    std::optional<TNode> optionsByKeys(const QString& Clip)
    {
        program.SetPlatform(QStringLiteral("wayland"));
        EXPECT_TRUE(program.Launch(WaylandLimitMs));
        const auto focused = [this](const char* Title, const char* What) {
            std::optional<TNode> found;
            const bool shown = xpointer::WaitFor(
                [&] { return (found = window(program.Pid(), QLatin1String(Title))) && found->Focused; },
                WaylandLimitMs);
            EXPECT_TRUE(shown) << "the " << What << " never showed with the keyboard";
            return shown ? found : std::nullopt;
        };
        if (!focused("^Vorlane", "main window") || !program.Rests(WaylandLimitMs)
            || !keys({QStringLiteral("-k"), QStringLiteral("Return")}) || !focused("^Select files", "open dialog")
            || !keys({Clip}) || !keys({QStringLiteral("-k"), QStringLiteral("Return")}))
            return std::nullopt;
        std::optional<TNode> options = focused("^Output Options$", "output options");
        if (!options || !program.Rests(WaylandLimitMs))
            return std::nullopt;
        return options;
    }

    TProgramProcess program;
};

TEST_F(WaylandSession, TheProgramConvertsAndShowsItsPicturesOpaque)
{
    // A clip whose conversion lasts long enough for its preview to be seen
    // (a 3 s clip's run ended within a look or two of its preview opening).
    const QString clip = program.Home() + QStringLiteral("/clip.avi");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("long1280x720.avi")), clip));
    const std::optional<TNode> options = optionsByKeys(clip);
    ASSERT_TRUE(options);
    // Its preview shows the clip's first picture in its own colours.
    const QImage optionsShot = shot(options->Area);
    EXPECT_GE(strongPixels(optionsShot), 2000) << "the output options' picture is washed out";
    ASSERT_TRUE(keys({QStringLiteral("-k"), QStringLiteral("Return")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return !window(program.Pid(), QStringLiteral("^Output Options$")); },
                                  WaylandLimitMs));

    // Convert by the keys, then turn the previews on; the run goes to its
    // end, its preview seen on the compositor's screenshots as it goes.
    QStringList convert;
    for (const QString& key : ConvertWithPreviewKeys())
        convert << QStringLiteral("-k") << key;
    ASSERT_TRUE(keys(convert));
    // A preview is captioned with its picture's time. Its best shot: the
    // first may come before its first picture is drawn.
    int previewShots = 0;
    int previewStrong = 0;
    QRect previewArea;
    ASSERT_TRUE(xpointer::WaitFor([&] {
        if (const std::optional<TNode> preview = window(program.Pid(), QStringLiteral("^\\d+:\\d\\d:\\d\\d")))
            if (const QImage image = shot(preview->Area); !image.isNull()) {
                ++previewShots;
                if (const int strong = strongPixels(image); strong >= previewStrong) {
                    previewStrong = strong;
                    previewArea = preview->Area;
                }
            }
        return RunEnded(program.Home());
    }, WaylandLimitMs)) << "the run never ended";
    ASSERT_GT(previewShots, 0) << "no preview showed during the run";
    // The clip's bars fill most of the picture, which fills most of the
    // window below its caption.
    EXPECT_GE(previewStrong, previewArea.width() * previewArea.height() / 4)
        << "the preview's picture is washed out or missing: " << previewStrong << " strong pixels of "
        << previewArea.width() << "x" << previewArea.height() << " in the best of " << previewShots << " shots";
    QStringList outputs, partials;
    WrittenOutputs(program.Home(), outputs, partials);
    EXPECT_EQ(outputs.size(), 1) << outputs.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(partials.isEmpty()) << partials.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(ProbedSeconds(outputs.value(0)), 0.0);
}

}  // namespace

// Each window shows one title bar. The compositor draws its own above the
// main window it tiles, and the program leaves its caption to it: the
// window's first row is its dark banner, which runs down to the tool bar's
// light face (the skin's caption above it is another dark, the toolkit's
// own title bar a light one). The output options float: the compositor
// leaves their caption to the skin, which draws it, a dark strip at their
// top.
TEST_F(WaylandSession, EachWindowShowsOneTitleBar)
{
    const std::optional<TNode> options = optionsByKeys(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")));
    ASSERT_TRUE(options);
    // The compositor takes the window in with its title bar and drops the
    // bar a moment later, once it has heard the window draws its own.
    EXPECT_TRUE(xpointer::WaitFor(
        [&] {
            const std::optional<TNode> now = window(program.Pid(), QStringLiteral("^Output Options$"));
            return now && now->Border == QLatin1String("csd");
        },
        WaylandLimitMs))
        << "the compositor draws a title bar above the output options";
    const QImage optionsShot = shot(options->Area);
    EXPECT_GE(darkStrip(optionsShot, optionsShot.width() / 2), 16) << "the output options show no caption of the skin's";
    ASSERT_TRUE(keys({QStringLiteral("-k"), QStringLiteral("Escape")}));
    std::optional<TNode> main;
    ASSERT_TRUE(xpointer::WaitFor(
        [&] {
            return !window(program.Pid(), QStringLiteral("^Output Options$"))
                   && (main = window(program.Pid(), QStringLiteral("^Vorlane"))) && main->Focused;
        },
        WaylandLimitMs));
    EXPECT_EQ(main->Border, QStringLiteral("normal")) << "the compositor draws no title bar above the main window";
    QImage mainShot;
    int banner = 0;
    const bool one = xpointer::WaitFor(
        [&] {
            mainShot = shot(main->Area);
            const int x = mainShot.width() / 2;
            banner = darkStrip(mainShot, x);
            return banner > 0 && banner < mainShot.height() && qGray(mainShot.pixel(x, banner)) > 150;
        },
        WaylandLimitMs);
    EXPECT_TRUE(one) << "a caption shows at the top of the main window below the compositor's title bar: its dark "
                        "strip at the top runs "
                     << banner << " rows, down to a pixel of grey "
                     << (banner < mainShot.height() ? qGray(mainShot.pixel(mainShot.width() / 2, banner)) : -1);
}

// A one-pixel frame on an output the program starts on at 150 %: the
// toolkit draws at 200 % and the compositor scales its buffer down to 150 %,
// dropping every fourth column and row of the buffer's pixels. The output
// options' Preview group keeps its frame down its side.
TEST_F(WaylandSession, AFrameShowsWholeOnAnOutputAtAFractionalScale)
{
    const auto scale = [](const char* Factor) {
        return tool("swaymsg", {QStringLiteral("output * scale %1").arg(QLatin1String(Factor))}).ExitCode == 0;
    };
    ASSERT_TRUE(scale("1.5"));
    struct TBack {
        std::function<void()> Run;
        ~TBack() { Run(); }
    } back{[&] { scale("1"); }};
    const std::optional<TNode> options = optionsByKeys(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")));
    ASSERT_TRUE(options);
    const QImage image = shot(options->Area);
    ASSERT_FALSE(image.isNull());
    // The group's black picture panel stands a few pixels inside its frame:
    // its left edge is the first column dark all along the rows looked at,
    // the frame looked for in the few columns left of it on each of them
    // (the column next to it blends the two at the compositor's scaling).
    const auto dark = [&](int X, int Y) { return qGray(image.pixel(X, Y)) < 40; };
    const int top = image.height() * 30 / 100, bottom = image.height() * 55 / 100;
    const auto darkColumn = [&](int X) {
        for (int y = top; y < bottom; ++y)
            if (!dark(X, y))
                return false;
        return true;
    };
    int panel = image.width() / 2;
    while (panel < image.width() && !darkColumn(panel))
        ++panel;
    ASSERT_LT(panel, image.width()) << "no picture panel found in the output options";
    const int reach = int(std::ceil(8.0 * image.width() / options->Area.width()));
    int rows = 0, framed = 0;
    for (int y = top; y < bottom; ++y, ++rows) {
        // Darker than the group's face further left (the frame's grey is
        // lightened where the compositor scales it down).
        const int face = qGray(image.pixel(std::max(0, panel - 2 * reach), y));
        bool line = false;
        for (int x = std::max(0, panel - reach); x < panel - 1 && !line; ++x)
            line = !dark(x, y) && qGray(image.pixel(x, y)) < face - 20;
        framed += line ? 1 : 0;
    }
    EXPECT_GE(framed, rows * 9 / 10) << "the Preview group's frame shows on " << framed << " of " << rows
                                     << " rows left of its picture";
}
