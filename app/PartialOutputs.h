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

// Removes the unfinished outputs left in Folder by conversions that no
// longer run; the names of those removed. On a file system that takes no
// mark (no extended attributes), no file can be shown to be one: Unmarked,
// when given, gets the names of the files there that look like one and
// that no running conversion holds, for the user to judge.
QStringList RemoveUnfinishedOutputs(const String& Folder, QStringList* Unmarked = nullptr);

// Whether a file name is a partial output's: a hidden ".NAME.part-XXXX.EXT"
// with XXXX hexadecimal.
bool IsPartialOutputName(const String& FileName);
