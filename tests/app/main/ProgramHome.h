// ProgramHome.h - the converter's main window in a home of the test's own:
// HOME and XDG_CONFIG_HOME point into a temporary folder whose documents
// folder is ~/Documents, the registry is empty, and the program is started
// as its main block starts it. Everything is put back afterwards.
#pragma once
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "app/mainU.h"
#include "platform/controls/Forms.h"
#include "platform/os/Registry.h"
#include "ui/controls/vlProgressBar.h"

// Sets environment variables and puts the old values back when it goes
// (unset again where they were unset).
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    void Set(const char* name, const QString& value)
    {
        if (!FSaved.contains(name))
            FSaved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvGuard()
    {
        for (auto it = FSaved.cbegin(); it != FSaved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> FSaved;
};

class TProgramHome {
public:
    TProgramHome() = default;
    TProgramHome(const TProgramHome&) = delete;
    TProgramHome& operator=(const TProgramHome&) = delete;
    ~TProgramHome()
    {
        EndProgram();
        if (FEntered)
            SetRegistryDirectory(String());
    }

    // Makes the home and moves in; false when the folder cannot be made.
    bool Enter()
    {
        if (!FHome.isValid())
            return false;
        const QString home = FHome.path();
        FEnv.Set("HOME", home);
        FEnv.Set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        QDir().mkpath(home + QStringLiteral("/.config"));
        QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
        if (!dirs.open(QIODevice::WriteOnly))
            return false;
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        dirs.close();
        SetRegistryDirectory(home + QStringLiteral("/registry"));
        FEntered = true;
        return true;
    }
    QString path() const { return FHome.path(); }

    // The main block: application, title, dialogs (the platform's own
    // without ADialogs), the progress bar's start-up, the main window made
    // and shown.
    TfrmMain* StartProgram(IDialogService* ADialogs = nullptr)
    {
        App = std::make_unique<TApplication>(nullptr);
        App->Initialize();
        App->SetTitle(LoadResString(MainConsts::SAppTitle));
        if (ADialogs != nullptr)
            App->SetDialogService(ADialogs);
        RegisterProgressBarProperties();
        App->CreateForm(Main);
        Main->Show();
        return Main;
    }
    // Closes the main window; the application frees it.
    void EndProgram()
    {
        if (Main != nullptr)
            Main->Close();
        App.reset();
        Main = nullptr;
    }

    std::unique_ptr<TApplication> App;
    TfrmMain* Main = nullptr;

private:
    EnvGuard FEnv;
    QTemporaryDir FHome;
    bool FEntered = false;
};

// Lets messages posted just before now arrive too.
inline void settle()
{
    for (int i = 0; i < 25; ++i) {
        Application->ProcessMessages();
        QThread::msleep(2);
    }
}

// Serves the event loop and the threads' queue until done() holds, calling
// each() after every round; false when it never does (a hang guard, not a
// timing check).
inline bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& each = {})
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 120000)
            return false;
        Application->ProcessMessages();
        if (each)
            each();
        QThread::msleep(2);
    }
    return true;
}

// The log panel's lines, oldest first.
inline QStringList logLines(const TfrmMain& main)
{
    QStringList lines;
    for (int i = 0; i < main.mmoLog->Lines()->Count(); ++i)
        lines << main.mmoLog->Lines()->Strings(i);
    return lines;
}
