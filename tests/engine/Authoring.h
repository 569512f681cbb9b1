// Authoring.h - the disc authoring tools as judges of program streams.
#pragma once
#include <QProcessEnvironment>
#include <QStringList>

#include "tests/harness/RunTool.h"

namespace vorlane::test {

// What an authoring tool made of a file: it refused it (did not run,
// ended with an error code or said ERR), or took it, perhaps with
// warnings.
struct TAuthoring {
    bool Refused = false;
    QStringList Warnings;  // its WARN lines
    QString Said;          // all it said
    bool Clean() const { return !Refused && Warnings.isEmpty(); }
};

inline TAuthoring authoringVerdict(const QString& program, const QStringList& args, const QString& norm = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!norm.isEmpty())
        env.insert(QStringLiteral("VIDEO_FORMAT"), norm);
    const TToolRun run = RunTool(program, args, QProcess::MergedChannels, env);
    TAuthoring verdict;
    if (!run.Finished) {
        verdict.Refused = true;
        verdict.Said = program + QStringLiteral(" did not run");
        return verdict;
    }
    verdict.Said = QString::fromUtf8(run.Output);
    for (const QString& line : verdict.Said.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("ERR")))
            verdict.Refused = true;
        else if (line.contains(QLatin1String("WARN")))
            verdict.Warnings << line.trimmed();
    }
    if (run.ExitCode != 0) {
        verdict.Refused = true;
        if (verdict.Said.isEmpty())
            verdict.Said = program + QStringLiteral(" failed");
    }
    return verdict;
}

// Runs one tool; empty when it ends well and says nothing that is marked
// as a warning or an error, else what it said.
inline QString runAuthoringTool(const QString& program, const QStringList& args, const QString& norm = QString())
{
    const TAuthoring verdict = authoringVerdict(program, args, norm);
    return verdict.Clean() ? QString() : verdict.Said;
}

// A DVD title set and its table of contents from one program stream, in
// folder; norm "PAL" or "NTSC". The warnings of both steps.
inline TAuthoring dvdAuthoring(const QString& file, const QString& folder, const QString& norm)
{
    TAuthoring verdict = authoringVerdict(QStringLiteral("dvdauthor"),
                                          {QStringLiteral("-o"), folder, QStringLiteral("-t"), file}, norm);
    if (verdict.Refused)
        return verdict;
    const TAuthoring contents =
        authoringVerdict(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), folder, QStringLiteral("-T")}, norm);
    verdict.Refused = contents.Refused;
    verdict.Warnings << contents.Warnings;
    verdict.Said += contents.Said;
    return verdict;
}

inline QString dvdAuthor(const QString& file, const QString& folder, const QString& norm)
{
    const TAuthoring verdict = dvdAuthoring(file, folder, norm);
    return verdict.Clean() ? QString() : verdict.Said;
}

// A video CD ("vcd2") or super video CD ("svcd") image of one program
// stream, written beside prefix.
inline TAuthoring vcdImaging(const QString& file, const QString& type, const QString& prefix)
{
    return authoringVerdict(QStringLiteral("vcdimager"), {QStringLiteral("-t"), type, QStringLiteral("-c"),
                                                          prefix + QStringLiteral(".cue"), QStringLiteral("-b"),
                                                          prefix + QStringLiteral(".bin"), file});
}

inline QString vcdImager(const QString& file, const QString& type, const QString& prefix)
{
    const TAuthoring verdict = vcdImaging(file, type, prefix);
    return verdict.Clean() ? QString() : verdict.Said;
}

}  // namespace vorlane::test
