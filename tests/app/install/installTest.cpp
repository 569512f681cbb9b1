// The build installed into a temporary prefix, as a packager installs it:
// the program, its guide, desktop entry and icon land in the standard
// places, and the installed program, started as a user starts it, converts
// a small clip that a user drops on it (offscreen, the user's part played
// by a driver loaded into the program).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a helper program to its end and returns what it printed, for use in failure messages. The
// exit code is 0 or more only after a normal end; a program that does not start, crashes or takes
// over two minutes gives -1.
QString run(const QString& program, const QStringList& arguments, int& exitCode)
{
    QProcess p;
    // Error output is merged in, since that is where tools usually explain a failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    exitCode = -1;
    if (!p.waitForFinished(120000))
        return QStringLiteral("did not finish");
    // QProcess defines the exit code for a normal exit only, so a crash is turned into -1 here.
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// Goes through four stages, each needing the one before: install and check the files, make a clip
// and a private home, run the program with the driver inside it, then probe the converted file.
TEST(Installed, TheInstalledProgramConvertsADroppedClip)
{
    QTemporaryDir prefix, home;
    ASSERT_TRUE(prefix.isValid() && home.isValid());
    int code = 0;
    const QString installLog = run(QStringLiteral(VORLANE_CMAKE_COMMAND),
                                   {QStringLiteral("--install"), QStringLiteral(VORLANE_BUILD_DIR),
                                    QStringLiteral("--prefix"), prefix.path()},
                                   code);
    ASSERT_EQ(code, 0) << installLog.toStdString();

    const QString root = prefix.path() + u'/';
    const QString program = root + QStringLiteral("bin/vorlane");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << installLog.toStdString();
    // Links are followed first, since the program in bin may be one; the guide is looked for
    // beside the real file.
    const QString folder = QFileInfo(QFileInfo(program).canonicalFilePath()).absolutePath();
    // Catches a link that leads out of the prefix, for example back into the build directory. The
    // prefix is resolved as well, because the temporary path may itself contain a link.
    EXPECT_TRUE(folder.startsWith(QFileInfo(root).canonicalFilePath())) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/vorlane-guide.html")));
    QFile desktop(root + QStringLiteral("share/applications/vorlane.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The line breaks on both sides make this match the entire line, so an added argument would
    // fail it.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=vorlane\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=vorlane\n")));
    QFile icon(root + QStringLiteral("share/icons/hicolor/scalable/apps/vorlane.svg"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_TRUE(icon.readAll().contains("<svg"));

    // A one-second clip with sound, and a home whose documents folder is ~/Documents.
    const QString clip = home.path() + QStringLiteral("/clip.avi");
    // Picture and sound both come from ffmpeg's own generators, so no sample file is needed. The
    // width of 160 is checked again in the converted file.
    const QString ffmpegLog = run(QStringLiteral("ffmpeg"),
                                  {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1"),
                                   QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                                   QStringLiteral("libmp3lame"), QStringLiteral("-shortest"), clip},
                                  code);
    ASSERT_EQ(code, 0) << ffmpegLog.toStdString();
    const QString config = home.path() + QStringLiteral("/.config");
    QDir().mkpath(config);
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The reader of this file expands $HOME, which is set to the temporary home below, so the
    // documents folder lands there.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    // Closed now so that the text is on disk before the program starts.
    dirs.close();
    const QString output = home.path() + QStringLiteral("/Documents/VideoOutput");

    // Starts from the test's own environment, so that the search path and other settings carry
    // over, and then replaces what would lead to the real user's files.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VORLANE_INSTALL_DRIVER));
    // Also switches the driver on: without a clip name it does nothing.
    env.insert(QStringLiteral("VORLANE_DRIVE_CLIP"), clip);
    env.insert(QStringLiteral("VORLANE_DRIVE_OUTPUT"), output);
    // The driver comes first in the preload list; the sanitizer's runtime is
    // loaded all the same.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess vorlane;
    vorlane.setProcessEnvironment(env);
    // Lets the program's messages, and the driver's, appear directly in the test's output.
    vorlane.setProcessChannelMode(QProcess::ForwardedChannels);
    vorlane.start(program, QStringList());
    ASSERT_TRUE(vorlane.waitForStarted(30000));
    // Longer than the driver's own limit of 120 seconds, so a run that gets stuck normally ends
    // through the driver with exit code 3, and its message tells the step.
    ASSERT_TRUE(vorlane.waitForFinished(150000));
    EXPECT_EQ(vorlane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorlane.exitCode(), 0);

    // The first profile: an MPEG-1 program stream of the clip's size.
    const QString converted = output + QStringLiteral("/clip.mpg");
    ASSERT_TRUE(QFileInfo::exists(converted)) << QDir(output).entryList().join(u' ').toStdString();
    // Asks for bare key=value lines, which the checks below search for as plain text.
    const QString probe = run(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                               QStringLiteral("stream=codec_name,width,height:format=format_name"),
                               QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), converted},
                              code);
    ASSERT_EQ(code, 0) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("codec_name=mpeg1video"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("width=160"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("format_name=mpeg"))) << probe.toStdString();
}

}  // namespace
