// The clips of the shapes users bring (landscape, portrait, square, turned
// by its display matrix, an odd size, very wide and very tall) converted by
// the built program, started as its users start it in a fresh home, with
// its previews shown: every clip is added through the open dialog with the
// options' defaults (or a disc's profile chosen with the keys), Convert and
// Preview are pressed with the pointer, and the run goes to its end with
// every output written whole, each clip's preview showing its picture at
// the shape the output is seen at (a disc's too, whose pixels are not
// square). Everything is read from outside the
// program: its windows and their pixels from the X server, its outputs from
// the disk with the ffmpeg tool.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/mainU.h"
#include "engine/preview/PreviewForm.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/app/main/ProgramProcess.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// The program's own work before a window shows or a run ends (starting,
// loading the media libraries, converting every clip), far beyond it even
// in a sanitizer's build on a loaded machine: each wait ends as soon as
// what it waits for is there.
constexpr int programLimitMs = 240000;

struct TClip {
    const char* Name;
    QString Picture;       // the ffmpeg tool's picture source
    QStringList Encoding;  // how the tool stores it
    QStringList After;     // what it does to the file it made, when anything
    double Shape;          // width over height, upright, as it is seen
};

QStringList phoneEncoding()
{
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-c:a"), QStringLiteral("aac")};
}

// Twenty seconds each, with sound: each one's conversion, and its preview
// with it, lasts long enough to be seen from outside on a loaded machine (at
// six seconds the last preview came and went between two looks, 1 run in 3
// beside other work). The odd
// size comes from a camera's motion JPEG (the tool's phone encoder and its
// second test source round it).
const TClip clips[] = {
    {"landscape.mp4", QStringLiteral("testsrc2=s=640x360:r=25:d=20"), phoneEncoding(), {}, 16.0 / 9.0},
    {"portrait.mp4", QStringLiteral("testsrc2=s=360x640:r=25:d=20"), phoneEncoding(), {}, 9.0 / 16.0},
    {"square.mp4", QStringLiteral("testsrc2=s=480x480:r=25:d=20"), phoneEncoding(), {}, 1.0},
    {"turned.mp4", QStringLiteral("testsrc2=s=640x360:r=25:d=20"), phoneEncoding(),
     {QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90")}, 9.0 / 16.0},
    {"odd.avi", QStringLiteral("testsrc=s=353x287:r=25:d=20"),
     {QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p"),
      QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")},
     {}, 353.0 / 287.0},
    {"wide.mp4", QStringLiteral("testsrc2=s=1600x200:r=25:d=20"), phoneEncoding(), {}, 8.0},
    {"tall.mp4", QStringLiteral("testsrc2=s=200x1600:r=25:d=20"), phoneEncoding(), {}, 1.0 / 8.0},
};

vorlane::test::TToolRun ffmpeg(const QStringList& Arguments)
{
    return vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
            + Arguments,
        QProcess::MergedChannels);
}

// What the ffmpeg tool reads from File's streams: the video's decoded
// pictures and size, then the kind of every stream ("50 360x640 video
// audio"); empty when it cannot read the file.
std::string streams(const QString& File)
{
    const vorlane::test::TToolRun probe = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                    QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_type,nb_read_frames,width,height"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), File});
    if (!probe.Finished || probe.ExitCode != 0)
        return std::string();
    std::string video, kinds;
    for (const QByteArray& line : probe.Output.trimmed().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.value(0) == "video" && fields.size() == 4)
            video = fields[3].toStdString() + " " + fields[1].toStdString() + "x" + fields[2].toStdString();
        kinds += " " + fields.value(0).toStdString();
    }
    return video + kinds;
}

// The picture a preview window shows, as the X server shows the window: the
// part of it that is not black (a window wider than its picture, for its
// caption's sake, is black beside it; the clips' pictures are nowhere black
// all along an edge). Empty while the window shows no picture (nothing
// drawn yet, or a plain colour where the form is not yet painted).
QRect previewPicture(const QImage& Image)
{
    QRect part;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (const QRgb c = Image.pixel(x, y); qRed(c) + qGreen(c) + qBlue(c) > 90)
                part |= QRect(x, y, 1, 1);
    if (part.isEmpty())
        return QRect();
    const QRgb first = Image.pixel(part.topLeft());
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (Image.pixel(x, y) != first)
                return part;
    return QRect();
}

// Picture shows a picture of Shape (width over height): within a pixel or
// two of rounding on the smaller side, and a few percent.
bool hasShape(const QRect& Picture, double Shape)
{
    if (Picture.isEmpty())
        return false;
    const double width = Picture.height() * Shape, height = Picture.width() / Shape;
    return std::abs(Picture.width() - width) <= 2.0 + 0.03 * width
           || std::abs(Picture.height() - height) <= 2.0 + 0.03 * height;
}

std::string sizeText(const QRect& Picture)
{
    return std::to_string(Picture.width()) + "x" + std::to_string(Picture.height());
}

class ClipShapesX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(program.MakeHome());
        ASSERT_TRUE(QDir().mkpath(program.Home() + QStringLiteral("/in")));
    }
    void TearDown() override { program.End(programLimitMs); }

    QString input(const TClip& Clip) const
    {
        return program.Home() + QStringLiteral("/in/") + QLatin1String(Clip.Name);
    }

    // Where the program's own layout puts Convert and Preview in its main
    // window, from the window's top left corner, and what a preview window
    // has around its picture (a skin's caption and borders): read from the
    // same windows made in the test's process.
    void measureWindows()
    {
        TProgramHome home;
        ASSERT_TRUE(home.Enter());
        TAnsweringDialogs dialogs;
        TfrmMain* main = home.StartProgram(&dialogs);
        settle();
        const auto centre = [main](TToolButton* Button) {
            return main->ToolBar1->Widget()->mapTo(
                main->Widget(), QPoint(Button->Left() + Button->Width() / 2, Button->Top() + Button->Height() / 2));
        };
        convertAt = centre(main->bStart);
        previewAt = centre(main->bPreview);
        {
            TPreviewForm preview([] {});
            QImage picture(320, 180, QImage::Format_RGB32);
            picture.fill(Qt::red);
            preview.PaintFrame(picture, 1, 0);
            EXPECT_TRUE(xpointer::WaitPlaced(preview.Widget()));
            QWidget* inner = preview.Picture()->Widget();
            const QRect at(inner->mapTo(preview.Widget(), QPoint(0, 0)), inner->size());
            const QRect outer = preview.Widget()->rect();
            previewFrame = QMargins(at.left(), at.top(), outer.right() - at.right(), outer.bottom() - at.bottom());
        }
        home.EndProgram();
    }

    bool clickInMain(QPoint At)
    {
        return xpointer::MoveTo(X.Window(main).Area.topLeft() + At) && xpointer::Click();
    }

    // The outputs written (partial files are hidden: dot names).
    QStringList outputs() const
    {
        QStringList found;
        QDirIterator it(program.Home() + QStringLiteral("/Documents"), {QStringLiteral("*.mpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
    QStringList partials() const
    {
        QStringList found;
        QDirIterator it(program.Home() + QStringLiteral("/Documents"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString name = it.next(); QFileInfo(name).fileName().startsWith(QLatin1Char('.')))
                found << name;
        return found;
    }

    // Makes the clip with the ffmpeg tool: its file's name.
    QString make(const TClip& Clip) const
    {
        const QString file = input(Clip);
        const QString made = Clip.After.isEmpty() ? file : file + QStringLiteral(".made.mp4");
        const vorlane::test::TToolRun run =
            ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), Clip.Picture,
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=f=440:r=44100:d=20")}
                   + Clip.Encoding + QStringList{made});
        EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        if (!Clip.After.isEmpty()) {
            const vorlane::test::TToolRun after = ffmpeg(
                QStringList{QStringLiteral("-i"), made, QStringLiteral("-c"), QStringLiteral("copy")} + Clip.After
                + QStringList{file});
            EXPECT_TRUE(after.Finished && after.ExitCode == 0) << after.Output.toStdString();
            QFile::remove(made);
        }
        return file;
    }

    void add(const QStringList& Files, const QStringList& ToProfile = {})
    {
        program.Add(main, Files, ToProfile, programLimitMs);
    }

    // Convert, then Preview right after it (Convert switches the previews
    // off, Preview always on), again should the list have had no row yet
    // when they were pressed: the first clip's preview shows from its
    // start. The run to its end with Count outputs, the picture of every
    // preview seen as it comes (each preview's last picture seen).
    void convert(qsizetype Count)
    {
        const auto started = [&] { return !outputs().isEmpty() || !partials().isEmpty(); };
        ASSERT_TRUE(xpointer::WaitFor(
            [&] {
                return started() || !program.Running()
                       || (clickInMain(convertAt) && clickInMain(previewAt) && xpointer::WaitFor(started, 3000));
            },
            programLimitMs))
            << "the run did not start";
        ASSERT_TRUE(program.Running()) << program.HowItEnded();
        const bool ended = xpointer::WaitFor(
            [&] {
                for (const uint32_t id : program.Windows(QStringLiteral("^[0-9]+:[0-9]"))) {
                    const QImage image = X.Image(id);
                    const QRect picture = previewPicture(image.copy(image.rect().marginsRemoved(previewFrame)));
                    if (!picture.isEmpty() || !previews.contains(id))
                        previews[id] = picture;
                }
                return !program.Running() || (outputs().size() == Count && partials().isEmpty());
            },
            programLimitMs);
        const std::string written = outputs().join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(program.Running()) << "the program died during the run with " << program.HowItEnded()
                                       << "; outputs written: " << written;
        ASSERT_TRUE(ended) << "the run did not end; outputs written: " << written;
        RecordProperty("previews", int(previews.size()));
    }

    // Each of Shapes has a preview of its own that showed a picture of that
    // shape.
    void expectPreviews(const std::vector<std::pair<std::string, double>>& Shapes)
    {
        std::string seen;
        for (auto it = previews.cbegin(); it != previews.cend(); ++it)
            seen += " " + sizeText(it.value());
        QMap<uint32_t, QRect> left = previews;
        for (const auto& [name, shape] : Shapes) {
            const auto match = std::find_if(left.begin(), left.end(), [&](const QRect& p) { return hasShape(p, shape); });
            EXPECT_TRUE(match != left.end()) << "no preview showed " << name << " at " << shape
                                             << "; the pictures shown:" << seen;
            if (match != left.end())
                left.erase(match);
        }
    }

    xview::TXServer X;
    TProgramProcess program;
    uint32_t main = 0;
    QPoint convertAt, previewAt;
    QMap<uint32_t, QRect> previews;  // each preview's picture as last seen
    QMargins previewFrame;           // a preview window's around its picture
};

}  // namespace

TEST_F(ClipShapesX11, EveryShapeConvertsToItsEndWithItsPreviewShown)
{
    QStringList files;
    std::vector<std::pair<std::string, double>> shapes;
    for (const TClip& clip : clips) {
        SCOPED_TRACE(clip.Name);
        files << make(clip);
        shapes.emplace_back(clip.Name, clip.Shape);
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(measureWindows());
    ASSERT_NE(main = program.Start(programLimitMs), 0u) << "the main window never showed";
    ASSERT_NO_FATAL_FAILURE(add(files));
    ASSERT_NO_FATAL_FAILURE(convert(qsizetype(std::size(clips))));
    expectPreviews(shapes);

    // Every output whole: its picture and its sound, and as many pictures of
    // the size as the tool's own conversion of the clip to MPEG-1 has.
    for (const TClip& clip : clips) {
        SCOPED_TRACE(clip.Name);
        const QString base = QFileInfo(QLatin1String(clip.Name)).completeBaseName();
        QString output;
        for (const QString& o : outputs())
            if (QFileInfo(o).completeBaseName() == base)
                output = o;
        ASSERT_FALSE(output.isEmpty()) << "no output";
        const QString tools = program.Home() + QStringLiteral("/tool-") + base + QStringLiteral(".mpg");
        const vorlane::test::TToolRun run =
            ffmpeg({QStringLiteral("-i"), input(clip), QStringLiteral("-c:v"), QStringLiteral("mpeg1video"),
                    QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpeg"), tools});
        ASSERT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        const std::string expected = streams(tools);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(streams(output), expected);
    }
    program.End(programLimitMs);
}

// A disc stores its pictures at the disc's size whatever shape they are
// seen at: a PAL DVD 720x576 seen at 16:9, a Super Video CD 480 wide seen at
// 4:3. Each one's preview shows its picture at the shape the disc is seen
// at, as the file says it is.
TEST_F(ClipShapesX11, ADiscsPreviewShowsThePictureAtTheShapeTheDiscIsSeenAt)
{
    const TClip& clip = clips[0];
    make(clip);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(measureWindows());
    ASSERT_NE(main = program.Start(programLimitMs), 0u) << "the main window never showed";
    // The PAL DVD's profile is the list's last, the Super Video CD's the
    // third from its end (the NTSC DVD's between them).
    const struct {
        const char* Name;
        QStringList ToProfile;
        // What the tool reads of the output: its size and shape (a Super
        // Video CD's size is its television system's).
        const char* Seen;
        double Shape;
    } discs[] = {
        {"dvd", {QStringLiteral("End")}, "720 576 16:9", 16.0 / 9.0},
        {"svcd", {QStringLiteral("End"), QStringLiteral("Up"), QStringLiteral("Up")}, "4:3", 4.0 / 3.0},
    };
    for (const auto& disc : discs) {
        const QString copy = program.Home() + QStringLiteral("/in/") + QLatin1String(disc.Name) + QStringLiteral(".mp4");
        ASSERT_TRUE(QFile::copy(input(clip), copy));
        ASSERT_NO_FATAL_FAILURE(add({copy}, disc.ToProfile));
    }
    ASSERT_NO_FATAL_FAILURE(convert(qsizetype(std::size(discs))));

    std::vector<std::pair<std::string, double>> shapes;
    for (const auto& disc : discs) {
        SCOPED_TRACE(disc.Name);
        QString output;
        for (const QString& o : outputs())
            // The disc's television system is added to the name.
            if (QFileInfo(o).completeBaseName().startsWith(QLatin1String(disc.Name) + QLatin1Char('_')))
                output = o;
        ASSERT_FALSE(output.isEmpty()) << "no output among " << outputs().join(QStringLiteral(", ")).toStdString();
        const vorlane::test::TToolRun probe = vorlane::test::RunTool(
            QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=width,height,display_aspect_ratio"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0:s=x"), output});
        const std::string said = probe.Output.trimmed().replace('x', ' ').toStdString();
        EXPECT_NE((" " + said).find(std::string(" ") + disc.Seen), std::string::npos)
            << "the output is " << said;
        shapes.emplace_back(disc.Name, disc.Shape);
    }
    expectPreviews(shapes);
    program.End(programLimitMs);
}
