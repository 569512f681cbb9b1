/*
 * Opens files, folders and URLs with the desktop's programs, in a blocking and a callback form.
 * Text first becomes a QUrl; ShellOpen hands it to QDesktopServices, while ShellOpenAsync prefers
 * xdg-open and turns its exit status into a TShellOpenResult. Both show-in-folder calls first ask
 * the file manager over the session bus and open the containing folder when that does not succeed.
 * The D-Bus request blocks even in the async form; only the folder fallback goes through
 * ShellOpenAsync.
 */
#include "platform/os/Shell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

QUrl toUrl(const String& FileOrUrl)
{
    const QUrl url(FileOrUrl);
    // A one-letter scheme is taken for a drive letter, not a URL: "C:/a.txt" parses with scheme
    // "c" and goes on as a local path, as does "notes.txt", which has no scheme and is made
    // absolute from the working directory.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(FileOrUrl).absoluteFilePath());
}

}  // namespace

bool ShellOpen(const String& FileOrFolder)
{
    if (FileOrFolder.isEmpty())
        return false;
    return QDesktopServices::openUrl(toUrl(FileOrFolder));
}

namespace {

// Whether the file manager showed the file selected in its folder.
bool showItemThroughFileManager(const QFileInfo& info)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        const QString service = QStringLiteral("org.freedesktop.FileManager1");
        QDBusConnectionInterface* names = bus.interface();
        // A file manager that is not running still counts when the bus can start it on demand.
        const bool present = names != nullptr
            && (names->isServiceRegistered(service).value() || names->activatableServiceNames().value().contains(service));
        if (present) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                              service, QStringLiteral("ShowItems"));
            call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
            // Waits up to 5000 ms; a timeout or an error is not a ReplyMessage, so the caller
            // falls back to opening the folder.
            const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
            if (reply.type() == QDBusMessage::ReplyMessage)
                return true;
        }
    }
    return false;
}

}  // namespace

bool ShellShowInFolder(const String& FileName)
{
    if (FileName.isEmpty())
        return false;
    const QFileInfo info(FileName);
    if (showItemThroughFileManager(info))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void ShellOpenAsync(const String& FileOrUrl, QObject* Context, TShellOpenDone Done)
{
    // The guard turns null when Context is destroyed, so a late result is dropped; with a null
    // Context from the start, finish never calls Done.
    const QPointer<QObject> context(Context);
    const auto finish = [context, Done](TShellOpenResult Result, int Status) {
        if (context && Done)
            Done(Result, Status);
    };
    if (FileOrUrl.isEmpty()) {
        finish(sorNothingThere, 0);
        return;
    }
    const QUrl url = toUrl(FileOrUrl);
    const String opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        finish(QDesktopServices::openUrl(url) ? sorOpened : sorNoOpener, 0);
        return;
    }
    // The opener may run the program it chose in the foreground and end
    // with it: it is not waited for. Its words go where ours go; a program
    // it starts must not find its output a pipe nobody reads any more.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, finish](int Status, QProcess::ExitStatus Exit) {
        process->deleteLater();
        if (Exit != QProcess::NormalExit)
            finish(sorOpenerFailed, -1);
        else if (Status == 0)
            finish(sorOpened, 0);
        else if (Status == 2)  // the opener's own code for a file that is not there
            finish(sorNothingThere, Status);
        else if (Status == 3)  // no tool it knows opens this
            finish(sorNoOpener, Status);
        else
            finish(sorOpenerFailed, Status);
    });
    // A failed start emits no finished signal, so it is reported here. A crash emits both signals
    // and is left to the finished handler, or Done would run twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError Error) {
        if (Error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        finish(sorNoOpener, -1);
    });
    process->start();
}

void ShellShowInFolderAsync(const String& FileName, QObject* Context, TShellOpenDone Done)
{
    if (FileName.isEmpty()) {
        if (Done)
            Done(sorNothingThere, 0);
        return;
    }
    const QFileInfo info(FileName);
    if (showItemThroughFileManager(info)) {
        if (Done)
            Done(sorOpened, 0);
        return;
    }
    ShellOpenAsync(info.absolutePath(), Context, std::move(Done));
}
