// PartialOutputs.h - the hidden partial files a run writes its outputs to
// (".NAME.part-XXXX.EXT" beside the final name), removed at the next run
// into their folder when a killed run left them behind. Only a file that
// bears the program's mark of an unfinished output and that no running
// conversion holds locked is one (the engine's TUnfinishedOutput makes
// them so): a file of the user's of the same kind of name, and the part
// another window of the program is writing, stay. A finished conversion
// that did not take its name (its folder could not be written, or the run
// ended first) is never one: it bears the mark of a finished conversion,
// or where no mark can be put a hidden name with its length
// (".NAME.done-XXXX-SIZE.EXT"), and the next run puts it at its name. The
// mark of the output a stopped conversion left, by which the program knows
// that file for its own later, is the engine's TOutputMark.
#pragma once
#include <QStringList>
#include <vector>

#include "engine/OutputPlacement.h"
#include "platform/rtl/String.h"

// What a folder held of the hidden files that runs ended before their end
// leave, each list of names sorted.
struct TLeftOutputs {
    // The unfinished outputs of conversions that no longer run, removed.
    QStringList Removed;
    // Names of unfinished outputs that nobody writes but that cannot be
    // shown to be the program's, for the user to judge: on a file system
    // that takes no mark (no extended attributes), or whose mark cannot
    // tell them from a copy (see TUnfinishedOutput::PartMark).
    QStringList Unmarked;
    QStringList Unprovable;
    // Files an output of Overwrite Files replaced, left under the name
    // they stood at for an instant while the output took their place
    // (".NAME.prev-XXXX.EXT"), when the run ended there.
    QStringList Replaced;
    // Whole conversions an earlier run left hidden, put at their names now
    // (the first free of NAME.EXT, NAME_(1).EXT, ...; nothing replaced):
    // the hidden name and the path taken.
    struct TPlacedWhole {
        String Hidden;
        String Placed;
    };
    std::vector<TPlacedWhole> Placed;
    // Whole conversions that could take no name now either: the hidden
    // name and the system's error code.
    struct TKeptWhole {
        String Hidden;
        int Error = 0;
    };
    std::vector<TKeptWhole> Kept;
    // Empty files at the names of such whole conversions, as a run that
    // ended while one took its name may leave where the file system has
    // no rename that refuses to replace: each such name and where the
    // whole conversion is now.
    struct TEmptyAtName {
        String Name;
        String Whole;
    };
    std::vector<TEmptyAtName> Empty;
    // Outputs of stopped conversions standing at names in the folder.
    QStringList Stopped;
};

// Clears Folder of the unfinished outputs left by conversions that no
// longer run, puts the whole ones at their names, and tells what else of
// theirs is left. An output at its name that still bears the marks of one
// not yet placed (a run ended the instant it took its name) loses them.
TLeftOutputs RemoveUnfinishedOutputs(const String& Folder);

// Whether a file name is one the program gives a partial output, a whole
// one not yet at its name, or a file its output replaces for an instant: a
// hidden ".NAME.part-XXXX.EXT", ".NAME.done-XXXX-SIZE.EXT" or
// ".NAME.prev-XXXX.EXT", XXXX and SIZE hexadecimal and EXT an output's
// extension.
bool IsPartialOutputName(const String& FileName);
