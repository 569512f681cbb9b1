// WaylandRun.h - what the tests of the program in a Wayland session share,
// whichever compositor runs it: the keys that convert the job list with its
// previews on, and the files the run leaves in the program's documents.
#pragma once
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "tests/harness/RunTool.h"

// The program's own work before a window shows or a run ends, far beyond
// it on a loaded machine: each wait ends as soon as what it waits for is
// there.
inline constexpr int WaylandLimitMs = 240000;

// From the main window with the keyboard (the output options just closed),
// as a user without a pointer converts: Tab round to the tool bar, the
// arrows to Convert, Return; then Preview (Convert turns the previews off):
// Tab round to the tool bar again, where Stop now leads, the arrows past
// Pause, Return. The keys' names, as both key typing tools take them.
inline QStringList ConvertWithPreviewKeys()
{
    return {QStringLiteral("Tab"),   QStringLiteral("Tab"),   QStringLiteral("Tab"),    QStringLiteral("Right"),
            QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Return"), QStringLiteral("Tab"),
            QStringLiteral("Tab"),   QStringLiteral("Tab"),   QStringLiteral("Right"),  QStringLiteral("Right"),
            QStringLiteral("Return")};
}

// The files under Home's Documents: the finished outputs, and the partial
// ones a run writes first (their names start with a dot).
inline void WrittenOutputs(const QString& Home, QStringList& Outputs, QStringList& Partials)
{
    QDirIterator it(Home + QStringLiteral("/Documents"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        (QFileInfo(name).fileName().startsWith(QLatin1Char('.')) ? Partials : Outputs) << name;
    }
}

// The run has ended: an output is there and no partial one.
inline bool RunEnded(const QString& Home)
{
    QStringList outputs, partials;
    WrittenOutputs(Home, outputs, partials);
    return !outputs.isEmpty() && partials.isEmpty();
}

// The length of File as the ffprobe tool reads it, in seconds; 0 when it
// cannot read the file.
inline double ProbedSeconds(const QString& File)
{
    const vorlane::test::TToolRun probe = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                    File});
    return probe.ExitCode == 0 ? probe.Output.trimmed().toDouble() : 0.0;
}
