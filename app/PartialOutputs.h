// PartialOutputs.h - the hidden partial files a run writes its outputs to
// (".NAME.part-XXXX.EXT" beside the final name) and the claim a running
// instance holds on its output folder, so that the partial files a killed
// run left behind are removed at the next run into that folder, never the
// ones another instance is writing; and the mark of the output a stopped
// conversion left, by which the program knows that file for its own later.
#pragma once
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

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

// A regular file as a conversion left it: the same file (device and inode),
// its size and its time of last change. A file replaced, written to or
// renamed over since has another mark, so it is no longer taken for the
// conversion's own.
struct TOutputMark {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ChangedNs = 0;
    bool operator==(const TOutputMark&) const = default;
    // The mark of the file now; none when it is missing, or no regular file
    // (a link, a folder).
    static std::optional<TOutputMark> Of(const String& FileName);
};
