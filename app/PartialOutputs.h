// PartialOutputs.h - the hidden partial files a run writes its outputs to
// (".NAME.part-XXXX.EXT" beside the final name), removed at the next run
// into their folder when a killed run left them behind. Only a file that
// bears the program's mark of an unfinished output and that no running
// conversion holds locked is one (the engine's TUnfinishedOutput makes
// them so): a file of the user's of the same kind of name, and the part
// another window of the program is writing, stay. The mark of the output a
// stopped conversion left, by which the program knows that file for its own
// later, is the engine's TOutputMark.
#pragma once
#include <QStringList>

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
};

// Clears Folder of the unfinished outputs left by conversions that no
// longer run, and tells what else of theirs is left.
TLeftOutputs RemoveUnfinishedOutputs(const String& Folder);

// Whether a file name is one the program gives a partial output, or a file
// its output replaces for an instant: a hidden ".NAME.part-XXXX.EXT" or
// ".NAME.prev-XXXX.EXT", XXXX hexadecimal and EXT an output's extension.
bool IsPartialOutputName(const String& FileName);
