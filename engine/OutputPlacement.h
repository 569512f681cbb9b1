// OutputPlacement.h - putting a finished output in its place: a file's mark,
// by which a caller knows a file it left for its own, and the moves that
// never replace a file that another program put at the name meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/rtl/String.h"

// A regular file as a conversion left it: the same file (device and inode),
// its size and its times of last change and last write. A file replaced,
// written to or renamed over since has another mark, so it is no longer
// taken for the conversion's own.
struct TOutputMark {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ChangedNs = 0;
    int64_t ModifiedNs = 0;
    bool operator==(const TOutputMark&) const = default;
    // The mark of the file now; none when it is missing, or no regular file
    // (a link, a folder).
    static std::optional<TOutputMark> Of(const String& FileName);
};

// What a kept output does when, as its task ends, a file stands at its name.
struct TOutputPlacement {
    // Empty: the output replaces that file. Else it never does: it takes the
    // first of these names, for n = 1, 2, 3 ..., at which nothing stands and
    // which no other output of the run is to be written to.
    std::function<String(int n)> NumberedName;
    // The one file the output replaces all the same, while it is as this
    // mark tells: what an earlier conversion to the name left there.
    std::optional<TOutputMark> Replaceable;
};

// An output that a file at its name kept from it: the name asked for and
// the name written.
struct TOutputMove {
    String Asked;
    String Written;
    bool operator==(const TOutputMove&) const = default;
};

// The ways of moving a file to a name only while nothing stands there, in
// the order they are tried: a rename that refuses to replace; where the file
// system has no such rename, a second link made only where no name stands;
// where it has no links either, the name taken by a new empty file first.
enum class TNoReplaceWay { Rename, Link, Placeholder };

// Moves From to To unless something stands at To; false with the system's
// error code (EEXIST when To was taken) otherwise, From untouched. First is
// the first way tried.
bool MoveWithoutReplacing(const String& From, const String& To, int& Error,
                          TNoReplaceWay First = TNoReplaceWay::Rename);

// Puts the file Written at Target, or where Placement's rule says when a
// file stands there; without a NumberedName rule such a file is an error
// (EEXIST). Taken says whether another output of the run is to be written
// to a name. The name the file got, or an empty one with the system's error
// code when it could not be put anywhere (Written is then left where it was).
String PlaceOutput(const String& Written, const String& Target, const TOutputPlacement& Placement,
                   const std::function<bool(const String&)>& Taken, int& Error);
