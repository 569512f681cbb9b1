// The shell's open and show-in-folder, observed through Qt's URL handler
// seam (no desktop program is started).
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <optional>
#include <gtest/gtest.h>

#include "platform/os/Shell.h"

namespace {

// setUrlHandler calls its receiver by slot name through the meta-object, so this has to be a
// QObject with Q_OBJECT; being declared in a .cpp, it also needs the .moc include at the end.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void open(const QUrl& url) { Urls.push_back(url); }
};

TEST(Shell, OpenGoesToTheDesktopAsAFileUrl)
{
    TUrlRecorder recorder;
    // The handler keeps pointing at the recorder, so it is unset again before the recorder goes
    // out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    EXPECT_TRUE(ShellOpen(QStringLiteral("/tmp/some file.mkv")));
    // An empty path is refused before it reaches the handler: the count below stays at 1.
    EXPECT_FALSE(ShellOpen(QString()));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(recorder.Urls.size(), 1);
    EXPECT_EQ(recorder.Urls[0].toLocalFile(), QStringLiteral("/tmp/some file.mkv"));
}

TEST(Shell, ShowInFolderWithoutFileManagerOpensTheFolder)
{
    // With no session bus at this address no file manager can be asked, which leaves opening the
    // folder itself through the URL handler.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    TUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    EXPECT_TRUE(ShellShowInFolder(QStringLiteral("/tmp/dir/clip.mp4")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.Urls.size(), 1);
    EXPECT_EQ(recorder.Urls[0].toLocalFile(), QStringLiteral("/tmp/dir"));
}

// The desktop's opener program is read from its exit status: a stand-in
// xdg-open first in PATH says what it was given and ends as told.
TEST(Shell, TheOpenersExitStatusSaysHowTheOpeningWent)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    const QString given = bin.filePath(QStringLiteral("given"));
    // Kept so that the last line can put the search path back for the tests that follow.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    QObject context;
    struct Case {
        int Status;
        TShellOpenResult Result;
    };
    for (const Case c : {Case{0, sorOpened}, Case{2, sorNothingThere}, Case{3, sorNoOpener}, Case{4, sorOpenerFailed}}) {
        SCOPED_TRACE(c.Status);
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script stores its first argument without a trailing newline, so the whole file can
        // be compared below. For status 2 it ends with "exit 2".
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(given).arg(c.Status).toUtf8());
        // Closed before it is started: the text must be flushed, and Linux refuses to execute a
        // file still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::optional<std::pair<TShellOpenResult, int>> got;
        ShellOpenAsync(QStringLiteral("https://example.org/a b"), &context,
                       [&](TShellOpenResult Result, int Status) { got = {Result, Status}; });
        QElapsedTimer clock;
        clock.start();
        // The result arrives through the event loop, so the loop has to be pumped while waiting.
        while (!got && clock.elapsed() < 60000) {  // a minute: only a hang takes that long
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first, c.Result);
        if (c.Status != 0) {
            EXPECT_EQ(got->second, c.Status);
        }
        QFile g(given);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        // The space reaches the opener percent-encoded, as one argument.
        EXPECT_EQ(QString::fromUtf8(g.readAll()), QStringLiteral("https://example.org/a%20b"));
    }
    // A context gone before the opener ends hears nothing, also once the
    // opener's end is handled (the program's handler of it runs first).
    bool heard = false;
    bool ended = false;
    {
        // No events are processed inside this block, so the opener's end cannot be handled before
        // the context is destroyed.
        QObject gone;
        ShellOpenAsync(QStringLiteral("/tmp"), &gone, [&](TShellOpenResult, int) { heard = true; });
        // The running opener is a direct child of the application object, and the last child is
        // the newest one.
        const QList<QProcess*> openers =
            QCoreApplication::instance()->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(openers.isEmpty());
        // Slots run in the order they were connected, so once this one has set the flag the
        // earlier handler has had its chance to call back.
        QObject::connect(openers.last(), &QProcess::finished, [&ended] { ended = true; });
    }
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_TRUE(ended);
    EXPECT_FALSE(heard);
    qputenv("PATH", path);
}

}  // namespace

#include "ShellTest.moc"
