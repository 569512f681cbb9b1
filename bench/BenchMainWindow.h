// The converter's main window for the benchmarks (and the screenshots
// tool) that drive it: a fresh
// temporary home, the program's units, a dialog service that answers the
// open dialog with prepared files, clips made by the ffmpeg tool, and the
// options dialog answered with OK.
#pragma once
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <optional>

#include "app/OptionsU.h"
#include "app/ProgramUnits.h"
#include "app/mainU.h"
#include "engine/preview/PreviewForm.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Startup.h"

namespace bench {

// Answers the open dialog with the prepared files; nothing else is asked.
class BenchDialogs : public IDialogService {
public:
    QStringList Files;
    bool ExecuteOpen(TOpenDialog& Dialog) override
    {
        Dialog.Files()->Clear();
        for (const QString& f : std::as_const(Files))
            Dialog.Files()->Add(f);
        Dialog.SetFileName(Files.value(0));
        return !Files.isEmpty();
    }
    bool BrowseForFolder(const String&, String&) override { return false; }
    int MessageBox(const String&, const String&, UINT) override { return IDOK; }
    TModalResult MessageDlg(const String&, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
};

// A clip of testsrc pictures and a sine tone, MPEG-4 video in AVI.
inline bool MakeClip(const QString& APath, const QString& ASize, double ASeconds, const QString& AAudioCodec,
                     int ASampleRate)
{
    QProcess p;
    const QString d = QString::number(ASeconds);
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(ASize, d), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(ASampleRate).arg(d),
             QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), AAudioCodec, APath});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The program in a temporary home, on the offscreen platform unless
// APlatform is null (then the caller's): the units started, the registry
// under the home, the main window made and shown.
class BenchMainWindow {
public:
    // The toolkit keeps argc and argv: they must outlive the object.
    BenchMainWindow(int& argc, char** argv, const char* APlatform = "offscreen")
    {
        if (APlatform != nullptr)
            setenv("QT_QPA_PLATFORM", APlatform, 1);
        if (!FHome.isValid())
            return;
        setenv("HOME", Home().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (Home() + QStringLiteral("/.config")).toLocal8Bit().constData(), 1);
        QDir().mkpath(Home() + QStringLiteral("/.config"));
        QDir().mkpath(Home() + QStringLiteral("/in"));
        FApplication.emplace(nullptr);
        FApplication->Initialize(argc, argv);
        TStartupList units;
        AddProgramUnits(units);
        FStartup.emplace(std::move(units));
        InstallPreviewForm();
        SetRegistryDirectory(Home() + QStringLiteral("/registry"));
        FApplication->SetTitle(LoadResString(MainConsts::SAppTitle));
        FApplication->SetDialogService(&Dialogs);
    }
    ~BenchMainWindow()
    {
        if (Main != nullptr) {
            Main->Close();
            Serve();
            delete Main;
        }
        if (Valid())
            SetRegistryDirectory(String());
    }
    bool Valid() const { return FApplication.has_value(); }
    QString Home() const { return FHome.path(); }
    TApplication& Application() { return *FApplication; }
    // Makes and shows the main window; its deferred start-up is served.
    TfrmMain* Show()
    {
        FApplication->CreateForm(Main);
        Main->Show();
        for (int i = 0; i < 20; ++i) {
            FApplication->ProcessMessages();
            QThread::msleep(2);
        }
        return Main;
    }
    void Serve()
    {
        for (int i = 0; i < 20; ++i)
            FApplication->ProcessMessages();
    }
    // Adds the prepared files through the open and options dialogs and
    // serves the loop until the list has grown by all of them and every one
    // of them has been read (their rows come first, completed as the files
    // are read).
    void AddFiles()
    {
        const int expected = Main->JobCount() + int(Dialogs.Files.size());
        QTimer ok;
        QObject::connect(&ok, &QTimer::timeout, [this] {
            if (Main->frmOption != nullptr && Main->frmOption->Modal() && Main->frmOption->ModalResult() == mrNone) {
                if (BeforeOk)
                    BeforeOk();
                Main->frmOption->btnOk->Click();
            }
        });
        ok.start(5);
        Main->bAddClick(Main->bAdd);
        ok.stop();
        while (Main->JobCount() < expected || Main->Adding())
            FApplication->HandleMessage();
    }

    BenchDialogs Dialogs;
    TfrmMain* Main = nullptr;
    // Called as the options dialog's OK is pressed.
    std::function<void()> BeforeOk;

private:
    QTemporaryDir FHome;
    std::optional<TApplication> FApplication;
    std::optional<TStartupScope> FStartup;
};

}  // namespace bench
