// screenshots - pictures of the converter's windows for people to look at:
// the main window with four jobs, the options dialog, the settings dialog,
// the about box and the main window while the four jobs convert on four
// threads, each taken from the screen (run under an X server such
// as Xvfb: xvfb-run -s "-screen 0 1280x900x24" screenshots OUTDIR).
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/aboutU.h"
#include "app/settingsU.h"
#include "bench/BenchMainWindow.h"

namespace {

void settle(int ms = 400)
{
    for (int i = 0; i < ms / 10; ++i) {
        Application->ProcessMessages();
        QThread::msleep(10);
    }
}

// The part of the screen the form covers, frame included where there is one.
bool shoot(TCustomForm* form, const QString& file)
{
    settle();
    QWidget* w = form->Widget();
    const QRect frame = w->frameGeometry().adjusted(-1, -1, 1, 1);
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool ok = shot.save(file);
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "could not write", qPrintable(file), shot.width(), shot.height());
    return ok;
}

// Runs Show (which opens a modal form) and takes the picture while it is up.
// Close: the form's own OK button, as the user presses it.
template <class T>
void whileModal(const std::function<void()>& Show, const QString& file, void (*Close)(T*))
{
    QTimer::singleShot(300, [file, Close] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form != nullptr && form->Modal()) {
                shoot(form, file);
                Close(form);
                return;
            }
    });
    Show();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    bench::BenchMainWindow program(argc, argv, nullptr);
    if (!program.Valid())
        return 1;
    QDir().mkpath(program.Home() + QStringLiteral("/Videos"));
    for (const char* name : {"holiday.avi", "garden party.avi", "interview.avi", "concert.avi"}) {
        const QString clip = program.Home() + QStringLiteral("/Videos/") + QString::fromLatin1(name);
        bench::MakeClip(clip, QStringLiteral("352x288"), 60, QStringLiteral("mp2"), 44100);
        program.Dialogs.Files << clip;
    }
    TfrmMain* frmMain = program.Show();
    settle();

    // The options dialog as adding shows it, then the list it fills.
    whileModal<TfrmOption>([&] { frmMain->bAddClick(frmMain->bAdd); }, out + QStringLiteral("/options.png"),
                           +[](TfrmOption* f) { f->btnOk->Click(); });
    frmMain->ShowLog1Click(frmMain->ShowLog1);
    shoot(frmMain, out + QStringLiteral("/main.png"));
    whileModal<TfrmSettings>([&] { frmMain->Settings1Click(frmMain->Settings1); }, out + QStringLiteral("/settings.png"),
                             +[](TfrmSettings* f) { f->bOk->Click(); });
    whileModal<TfrmAbout>([&] { frmMain->About1Click(frmMain->About1); }, out + QStringLiteral("/about.png"),
                          +[](TfrmAbout* f) { f->btnOk->Click(); });
    // The four jobs converting at once, the log filling; then stopped.
    frmMain->ThreadCount = 4;
    frmMain->bStartClick(frmMain->bStart);
    settle(300);
    shoot(frmMain, out + QStringLiteral("/main-running.png"));
    frmMain->bStopClick(frmMain->bStop);
    while (frmMain->Converting())
        settle(50);
    return 0;
}
