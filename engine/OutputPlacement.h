// OutputPlacement.h - putting a finished output in its place: a file's mark,
// by which a caller knows a file it left for its own, and the moves that
// never replace a file that another program put at the name meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // Overwrite Files: a whole output replaces what stands at its name (a
    // link there goes, the file it leads to stays), but never the output
    // another window of the program made, while that window is still open;
    // that one, a file that cannot be replaced (made immutable), and an
    // unfinished output (its conversion stopped) in any case, keep the rule
    // above. While it replaces a file, that file stands for an instant at
    // the part's name with ".prev-" in place of ".part-", for a run that
    // ends there to leave it under a name a later run knows. Needs
    // NumberedName.
    bool Overwrite = false;
};

// Why an output is not where its name says: a file at its name kept it
// from there; its folder was moved, renamed or relinked while it was
// written; its conversion was stopped, and Overwrite Files never gives an
// unfinished output the name of the file that stood there; another
// window of the program, still open, made the file at its name; or the
// file at its name could not be replaced (one made immutable).
enum class TOutputMoveKind { NameTaken, FolderMoved, Unfinished, OtherWindows, CannotReplace };

// An output that is not at the name asked for: the name asked for and the
// name written; for OtherWindows, the process of that other window.
struct TOutputMove {
    String Asked;
    String Written;
    TOutputMoveKind Kind = TOutputMoveKind::NameTaken;
    int64_t OtherProcess = 0;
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

// An output being written: a hidden file beside the name it is to take, made
// in the folder opened as it was made, so that it keeps to that folder
// whatever the folder is called later. It carries the program's mark (an
// extended attribute naming the very file it was put on, by its device,
// inode and time of birth, and the process that made it, so that no copy
// of it is ever taken for it) and holds a lock while it lives, by which a
// later clean-up tells an unfinished output of this program that nobody
// writes any more from anything else of the same name. Once placed, the
// output carries a mark of the same kind, by which another window of the
// program tells it from the user's file while this process lives.
class TUnfinishedOutput {
public:
    ~TUnfinishedOutput();
    TUnfinishedOutput(const TUnfinishedOutput&) = delete;
    TUnfinishedOutput& operator=(const TUnfinishedOutput&) = delete;

    // Makes the part for the output whose kept file takes the name Asked
    // (a link there is replaced, not written through), in Asked's folder,
    // under the first of PartName's names at which nothing stands. Null with the system's error code when
    // it cannot be made; FolderGone then tells that the folder is no more
    // at its name (moved or removed).
    static std::unique_ptr<TUnfinishedOutput> Make(const String& Asked, const std::function<String()>& PartName,
                                                   int& Error, bool* FolderGone = nullptr);

    // The name by which the part is opened for writing: its descriptor's,
    // which reaches it wherever its folder went.
    String WritePath() const;
    // The part's name as it was made.
    const String& Name() const { return FName; }
    // Its size now; -1 when it cannot be told.
    int64_t Size() const;

    // Where Place put the output.
    struct TPlaced {
        String Name;  // the file's name now (empty when it was not placed)
        std::optional<TOutputMark> Mark;  // the file as it was put there
        std::vector<TOutputMove> Moves;   // how it differs from the name asked
        bool FolderGone = false;          // the folder was removed meanwhile
        // The output took its name in one step with a file put there
        // meanwhile, and that file could not be put back: it is at Name,
        // the output at the target.
        bool Swapped = false;
        // A finished conversion that could take no name (its folder cannot
        // be written, ...): the path it is kept whole at, bearing the mark
        // of a finished conversion (or, where no mark can be put, a hidden
        // name that says so: see FinishedName). Empty otherwise.
        String Kept;
    };
    // Puts the part at its name, by Placement's rule (see PlaceOutput and
    // Overwrite): in the folder it was made in, whatever that folder is
    // called now. Its bytes and then its name are written to the disk. Without a rule for numbers it replaces what stands at the
    // name, unless that is a name Taken by another output of the run. Whole
    // tells a finished conversion from a stopped one.
    TPlaced Place(const TOutputPlacement& Placement, const std::function<bool(const String&)>& Taken, bool Whole,
                  int& Error);
    // Removes the part, while its name still holds it.
    void Remove();

    // What the open file Fd bears of the program's mark of an unfinished
    // output: none (or the mark of another file, of which Fd is a copy);
    // the mark put on that very file; or a mark that cannot tell the file
    // from a copy of it: the previous version's, or one on a file system
    // that keeps no time of birth, where a copy restored after the file
    // was removed may get its inode again.
    enum class TPartMark { None, Own, Unprovable };
    static TPartMark PartMark(int Fd);
    // The same of the mark a finished conversion bears until it has its
    // name, and of the mark of a stopped conversion's output at a name.
    static TPartMark FinishedMark(int Fd);
    static TPartMark StoppedMark(int Fd);
    // Takes from the open file Fd, an output that has its name, the marks
    // of an output not yet placed that were put on that very file (a run
    // that ended before it took them away left them).
    static void ForgetPlacingMarks(int Fd);
    // The hidden name a finished conversion takes before its name, where its
    // file system takes no mark: the part's name Part with ".done-" in place
    // of ".part-" and its length Size in hexadecimal after the part's number
    // (".NAME.done-XXXX-SIZE.EXT"). Empty for a name not made as parts are.
    static QByteArray FinishedName(const QByteArray& Part, int64_t Size);
    // Whether the file system of the open file Fd takes no such mark.
    static bool Unmarkable(int Fd);

private:
    TUnfinishedOutput() = default;
    // The folder's path now; empty when it was removed.
    static String folderNow(int Fd);
    // Puts a whole output at its name by Overwrite Files' rule.
    String overwrite(const TOutputPlacement& Placement, const std::function<bool(const String&)>& Taken, int& Error,
                     bool& Swapped, std::vector<TOutputMove>& Moves);
    bool stillAt(int Dir, const QByteArray& Name) const;
    static TPartMark markKind(int Fd, const char* Name);
    // Marks the part as a finished conversion (see Place).
    void markFinished();
    int FFd = -1;            // the part, locked
    int FFolder = -1;        // the folder the part and its name are in
    String FName;            // the part's path as made
    QByteArray FPart;        // its name in FFolder
    QByteArray FTarget;      // the name's in FFolder
    String FAsked;           // the name asked for
    String FFolderName;      // the folder as the name asked for names it
    String FFolderMade;      // the system's path for the folder as the part was made
};
