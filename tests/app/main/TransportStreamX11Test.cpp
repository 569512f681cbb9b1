// A broadcast recording (an MPEG transport stream with MPEG-1 Layer II
// audio) added the way a user adds it, under a real X server: the file name
// typed into the open dialog, the DVD profile chosen by typing in the
// options dialog, OK and Start pressed with the pointer; the converted file
// is one the DVD authoring tool accepts.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() ||
                !dialog->isActiveWindow())
                return;
            named = true;
            // Without a window manager the keys go where the pointer is.
            EXPECT_TRUE(xpointer::MoveTo(dialog->mapToGlobal(dialog->rect().center())));
            EXPECT_TRUE(type(input));
            EXPECT_TRUE(key(QStringLiteral("Return")));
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

}  // namespace
