// PartialOutputs.h - the hidden partial files a run writes its outputs to
// (".NAME.part-XXXX.EXT" beside the final name) and the claim a running
// instance holds on its output folder, so that the partial files a killed
// run left behind are removed at the next run into that folder, never the
// ones another instance is writing. The mark of the output a stopped
// conversion left, by which the program knows that file for its own later,
// is the engine's TOutputMark.
#pragma once
#include <QStringList>
#include <memory>

#include "engine/OutputPlacement.h"
#include "platform/rtl/String.h"

// A running instance's claim on an output folder, held from its run's start
// to the run's end (and released by the system when the process dies).
class TOutputFolderClaim {
public:
    ~TOutputFolderClaim();
    TOutputFolderClaim(const TOutputFolderClaim&) = delete;
    TOutputFolderClaim& operator=(const TOutputFolderClaim&) = delete;

    // Claims Folder. When no other instance holds it, the partial files
    // left there are removed first and their names given in Removed.
    // nullptr when the claim cannot be kept (no lock file can be made).
    static std::unique_ptr<TOutputFolderClaim> Claim(const String& Folder, QStringList* Removed = nullptr);

private:
    explicit TOutputFolderClaim(int Fd) : FFd(Fd) {}
    int FFd;
};

// Whether a file name is a partial output's: a hidden ".NAME.part-XXXX.EXT"
// with XXXX hexadecimal.
bool IsPartialOutputName(const String& FileName);
