// RunTool.h - running an outside tool (ffmpeg, ffprobe, the authoring
// tools) to its end from a test.
#pragma once
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vorlane::test {

struct TToolRun {
    bool Finished = false;  // ended by itself, within the time given
    int ExitCode = -1;      // its exit code when it ended normally, else -1
    QByteArray Output;      // what it wrote (both channels when merged)
};

// Runs program with arguments and waits for its end. Tests call this from
// the thread that then runs the code under test; see RunTool.cpp for why
// the tool is not started through QProcess.
TToolRun RunTool(const QString& program, const QStringList& arguments,
                 QProcess::ProcessChannelMode channels = QProcess::SeparateChannels,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                 int timeoutMs = 120000);

}  // namespace vorlane::test
