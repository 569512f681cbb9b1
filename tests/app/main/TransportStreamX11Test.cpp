// A broadcast recording (an MPEG transport stream with MPEG-1 Layer II
// audio) added the way a user adds it, under a real X server: the file name
// typed into the open dialog, the DVD profile chosen by typing in the
// options dialog, OK and Start pressed with the pointer; the converted file
// is one the DVD authoring tool accepts. A phone's clip, stored lying on its
// side with a display matrix, added the same way: the options dialog's
// preview shows it upright, as does the DVD it becomes.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/OptionsU.h"
#include "app/mainU.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/engine/Authoring.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "ui/grid/vlGridTableViewController.h"

namespace {

class TransportStreamX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FHome.Enter());
        main = FHome.StartProgram();  // the platform's own dialogs
        settle();
        ASSERT_TRUE(xpointer::WaitFor([this] { return main->Widget()->windowHandle()->isExposed(); }));
    }
    void TearDown() override
    {
        FHome.EndProgram();
        main = nullptr;
    }
    static QPoint centreOf(TWinControl* control)
    {
        return control->Widget()->mapToGlobal(QPoint(control->Width() / 2, control->Height() / 2));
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
    static bool type(const QString& text)
    {
        const bool sent = xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        settle();
        return sent;
    }
    static bool key(const QString& name)
    {
        const bool sent = xpointer::Xdotool({QStringLiteral("key"), name});
        settle();
        return sent;
    }
    // Types Input into the open dialog and answers it, once the dialog is
    // shown and has the keys; false while it is not there yet. Without a
    // window manager the keys go where the pointer is, so the pointer rests
    // on the dialog.
    static bool nameInOpenDialog(QWidget* Modal, const QString& Input)
    {
        auto* dialog = qobject_cast<QFileDialog*>(Modal);
        if (dialog == nullptr || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() ||
            !dialog->isActiveWindow())
            return false;
        EXPECT_TRUE(xpointer::MoveTo(dialog->mapToGlobal(dialog->rect().center())));
        EXPECT_TRUE(type(Input));
        EXPECT_TRUE(key(QStringLiteral("Return")));
        return true;
    }

    TProgramHome FHome;
    TfrmMain* main = nullptr;
};

TEST_F(TransportStreamX11, ATransportStreamWithLayerTwoAudioConvertsToADvd)
{
    const QString folder = FHome.path() + QStringLiteral("/in");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString input = folder + QStringLiteral("/broadcast.ts");
    const vorlane::test::TToolRun made = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=320x240:r=25:d=2"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:r=48000:d=2"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-c:a"), QStringLiteral("mp2"),
         QStringLiteral("-ac"), QStringLiteral("2"), input},
        QProcess::MergedChannels);
    ASSERT_TRUE(made.Finished && made.ExitCode == 0) << made.Output.toStdString();

    // The open dialog: the file's full name typed where the name goes, then
    // Return. The options dialog: the DVD profile typed into the focused
    // format list, then OK with the pointer.
    bool named = false, chosen = false;
    QString profile;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (chosen)  // the options dialog goes once closed
            return;
        if (!named) {
            named = nameInOpenDialog(modal, input);
            return;
        }
        if (main->frmOption == nullptr || !main->frmOption->Modal() ||
            main->frmOption->ModalResult() != mrNone)
            return;
        TfrmOption& options = *main->frmOption;
        if (!options.Widget()->windowHandle() || !options.Widget()->windowHandle()->isExposed())
            return;
        chosen = true;
        auto* formats = static_cast<QComboBox*>(options.cmbFormats->Widget());
        // A click opens the list; the profile's name typed there, then Return.
        EXPECT_TRUE(clickAt(centreOf(options.cmbFormats)));
        EXPECT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        EXPECT_TRUE(type(QStringLiteral("DVD Video PAL")));
        EXPECT_TRUE(key(QStringLiteral("Return")));
        EXPECT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        profile = formats->currentText();
        EXPECT_TRUE(clickAt(centreOf(options.btnOk)));
    });
    poll.start(50);
    ASSERT_TRUE(clickAt(buttonPoint(main->bAdd)));
    ASSERT_TRUE(pumpUntil([&] { return chosen && !main->Adding() && main->JobCount() > 0; }));
    poll.stop();
    settle();
    ASSERT_TRUE(named);
    EXPECT_EQ(profile, QStringLiteral("DVD Video PAL Movie (*.mpg)"));
    ASSERT_EQ(main->JobCount(), 1);

    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    TvlCustomDataController* dc = main->lvFilesTableView1->DataController();
    ASSERT_EQ(dc->GetRecordCount(), 1) << logLines(*main).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(VarToStr(dc->GetValue(0, 9)), QStringLiteral("2")) << logLines(*main).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(VarToStr(dc->GetValue(0, 7)), QStringLiteral("100"));

    const QString output = main->Jobs(0)->OutputFileName;
    ASSERT_TRUE(QFileInfo(output).size() > 0) << output.toStdString();
    const QString said = vorlane::test::dvdAuthor(output, FHome.path() + QStringLiteral("/dvd"), QStringLiteral("PAL"));
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
}

class PhoneClipX11 : public TransportStreamX11 {};

// The part of the picture that is not the preview's black bars, and the
// colour at a point of it (x and y as fractions of the part).
struct TShownPicture {
    QRect Part;
    QImage Image;
    QRgb At(double x, double y) const
    {
        return Image.pixel(Part.left() + int(x * (Part.width() - 1)), Part.top() + int(y * (Part.height() - 1)));
    }
};

TShownPicture shownPicture(const QImage& image)
{
    TShownPicture shown{{}, image.convertToFormat(QImage::Format_RGB32)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = shown.Image.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) > 90)
                shown.Part |= QRect(x, y, 1, 1);
        }
    return shown;
}

bool isWhite(QRgb c)
{
    return qRed(c) > 190 && qGreen(c) > 190 && qBlue(c) > 190;
}

bool isBlue(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 90 && qGreen(c) < 90;
}

TEST_F(PhoneClipX11, APhoneClipShowsAndConvertsUpright)
{
    // Stored 320 wide and 240 high, white on the left and blue on the right,
    // and said to be shown turned: upright it is 240 wide, blue above white.
    const QString folder = FHome.path() + QStringLiteral("/in");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stored = folder + QStringLiteral("/stored.mp4");
    const QString input = folder + QStringLiteral("/phone.mp4");
    for (const QStringList& args :
         {QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=blue:s=320x240:r=25:d=2,drawbox=x=0:y=0:w=160:h=240:color=white:t=fill"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=f=440:r=48000:d=2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                      QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
                      QStringLiteral("aac"), stored},
          QStringList{QStringLiteral("-i"), stored, QStringLiteral("-c"), QStringLiteral("copy"),
                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"), input}}) {
        const vorlane::test::TToolRun made = vorlane::test::RunTool(
            QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                args,
            QProcess::MergedChannels);
        ASSERT_TRUE(made.Finished && made.ExitCode == 0) << made.Output.toStdString();
    }

    bool named = false, chosen = false;
    int looks = 0;
    TShownPicture preview;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (chosen)
            return;
        if (!named) {
            named = nameInOpenDialog(modal, input);
            return;
        }
        if (main->frmOption == nullptr || !main->frmOption->Modal() ||
            main->frmOption->ModalResult() != mrNone)
            return;
        TfrmOption& options = *main->frmOption;
        if (!options.Widget()->windowHandle() || !options.Widget()->windowHandle()->isExposed())
            return;
        // The preview as the X server shows it, once a picture is drawn there.
        TImage* box = options.imgPreview;
        const QPoint at = options.Panel1->Widget()->mapToGlobal(QPoint(box->Left(), box->Top()));
        preview = shownPicture(
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), box->Width(), box->Height()).toImage());
        if (preview.Part.isEmpty() && ++looks < 100)
            return;
        chosen = true;
        EXPECT_TRUE(clickAt(centreOf(options.cmbFormats)));
        EXPECT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        EXPECT_TRUE(type(QStringLiteral("DVD Video PAL")));
        EXPECT_TRUE(key(QStringLiteral("Return")));
        EXPECT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(clickAt(centreOf(options.btnOk)));
    });
    poll.start(50);
    ASSERT_TRUE(clickAt(buttonPoint(main->bAdd)));
    ASSERT_TRUE(pumpUntil([&] { return chosen && !main->Adding() && main->JobCount() > 0; }));
    poll.stop();
    settle();
    ASSERT_TRUE(named);
    ASSERT_EQ(main->JobCount(), 1);

    // Upright: higher than wide, blue above white.
    ASSERT_FALSE(preview.Part.isEmpty());
    EXPECT_GT(preview.Part.height(), preview.Part.width()) << preview.Part.width() << "x" << preview.Part.height();
    EXPECT_TRUE(isBlue(preview.At(0.5, 0.25))) << std::hex << preview.At(0.5, 0.25);
    EXPECT_TRUE(isWhite(preview.At(0.5, 0.75))) << std::hex << preview.At(0.5, 0.75);
    EXPECT_EQ(main->Jobs(0)->Values.SourceWidth, 240);
    EXPECT_EQ(main->Jobs(0)->Values.SourceHeight, 320);

    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    const QString output = main->Jobs(0)->OutputFileName;
    ASSERT_TRUE(QFileInfo(output).size() > 0) << logLines(*main).join(QLatin1Char('\n')).toStdString();
    const QString said = vorlane::test::dvdAuthor(output, FHome.path() + QStringLiteral("/dvd"), QStringLiteral("PAL"));
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();

    // The disc's first picture, PAL's 720 by 576: blue above white.
    const vorlane::test::TToolRun frame = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-i"), output, QStringLiteral("-frames:v"), QStringLiteral("1"),
                                   QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                   QStringLiteral("rgb32"), QStringLiteral("-")});
    ASSERT_EQ(frame.Output.size(), 720 * 576 * 4);
    const QImage disc(reinterpret_cast<const uchar*>(frame.Output.constData()), 720, 576, QImage::Format_RGB32);
    const TShownPicture shown = shownPicture(disc);
    EXPECT_TRUE(isBlue(shown.At(0.5, 0.25))) << std::hex << shown.At(0.5, 0.25);
    EXPECT_TRUE(isWhite(shown.At(0.5, 0.75))) << std::hex << shown.At(0.5, 0.75);
}

}  // namespace
