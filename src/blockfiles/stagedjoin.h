#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/joining.h"
#include "platform/fileidentity.h"
#include "recovery/par2repair.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace teilomat {

class DirectoryHandle;
class File;
class StagedFiles;
struct JoinPlan;

// How a staged join ended, when it raised nothing.
struct StagedJoin {
    enum class Result {
        Joined,        // the joined file stands under the target's name
        SourceChanged, // changedSource was no longer as the plan found it: nothing under the target's name
        Rejected,      // the check before the rename said no: nothing under the target's name
        NotRebuilt,    // pieces to rebuild, declined or beyond the recovery data (shortfall): nothing written
    };
    Result result = Result::Joined;
    QString changedSource;
    // The files read, by name, as they were opened.
    QHash<QString, FileIdentity> sourcesRead;
    std::optional<FileIdentity> written; // Joined: the file that took the name
    // The pieces rebuilt from the plan's PAR2 set (Joined), or those that
    // would have been (NotRebuilt).
    QStringList missing;
    QStringList damaged;
    std::optional<Par2Shortfall> shortfall; // more to rebuild than the recovery data gives back
    // Every piece there differs from the PAR2 set: it is another's, and
    // the pieces were joined as they are (Joined) or not at all.
    bool par2OfOtherFiles = false;
    // NotRebuilt: pieces whose bytes, as the PAR2 set rebuilt them, the
    // set's checksum file contradicts (the rebuild is asked about before
    // one it finds as the pieces are read).
    QStringList disagreeing;
};

// What a join found once it read the pieces against the plan's PAR2 set,
// asked before it goes on. Where the PAR2 set rebuilds (rebuilds()), true
// goes on with the rebuilt bytes. Where it may not: not one piece matched,
// so it is another's (ofOtherFiles); the checksum file finds a piece sound
// that it finds damaged, or the other way round (disagreeing); or more is
// missing or damaged than its recovery data gives back (shortfall): true
// joins the pieces as they are, rebuilding nothing. False joins nothing.
struct RebuildNeed {
    QString par2Name;
    QStringList missing;
    QStringList damaged;
    bool ofOtherFiles = false;
    QStringList disagreeing;
    std::optional<Par2Shortfall> shortfall;

    bool rebuilds() const { return !ofOtherFiles && disagreeing.isEmpty() && !shortfall; }
};
using RebuildConsent = std::function<bool(const RebuildNeed&)>;

// Joins the plan's sources, in its order, into a hidden file of the
// staging that takes targetName only once it is complete and check (the
// checksums, say) has said yes: until then nothing new stands under the
// target's name, and a file there stays unchanged. Each source is read to
// exactly the size the plan found and only while it is the file the plan
// found: one shorter, longer or another file by then stops the join
// (SourceChanged). With the plan's PAR2 set the pieces are checked against
// it first, and those missing or damaged are rebuilt in memory and joined
// in their place, never written beside the pieces; rebuild is asked first
// (no consent: yes to a rebuild, and as they are only for a PAR2 set of
// other files beside a set that lacks no piece). A plan that
// checkAgainstRecovery has checked is not read again for it. The staging
// flushes as its durability says. I/O errors raise IoError, a target that takes
// fewer bytes than it is given too (101); the observer's exceptions stop
// the join as they do. On every way out but Joined, the staging holds
// nothing more of the join (its discard names what it could not remove).
// What stands under the target's name as the caller decided on it: the
// join replaces it only when the caller agreed to, keeping its
// permissions; else the name must still be free at the end (a file that
// appears there meanwhile is never replaced).
struct TargetToReplace {
    bool replace = false;
    std::optional<Permissions> permissions; // of the file replaced, when it is one
};

StagedJoin joinStaged(const DirectoryHandle& directory, const JoinPlan& plan, StagedFiles& staged,
                      const QString& targetName, const TargetToReplace& existing, SourceAccess access,
                      CopyObserver* observer, const std::function<bool()>& check, const RebuildConsent& rebuild = {});

// What a check found of a source of a join to a stream, before any of its
// bytes is written.
struct SourceVerdict {
    bool differsFromChecksums = false; // not the bytes the set's checksum file lists for it
    bool differsFromPar2 = false;      // not the length and MD5 the plan's PAR2 set describes for it
};

// Checks each source of a join to a stream, which cannot be taken back:
// asked in joining order, with the source as the join opened it, before
// any of its bytes is written. A source it finds differing, or what it
// raises, stops the join there; the sources before it stay written.
class SourceCheck {
public:
    virtual ~SourceCheck() = default;
    virtual SourceVerdict check(qsizetype index, const File& source) = 0;
};

// A set that a stream cannot join whole, its pieces read and checked
// against its PAR2 set: a stream gets no second chance, so it rebuilds
// nothing, and this tells whether repair can (no shortfall) or not.
struct SetToRebuild {
    QStringList missing; // in counter order
    QStringList damaged;
    std::optional<Par2Shortfall> shortfall; // more than the recovery data gives back
    // Every piece is there and not one matches: the PAR2 set is another's,
    // with nothing to rebuild.
    bool ofOtherFiles = false;
};

// Reads the pieces of the PAR2 set for reading only and checks them
// (checkRecovery). Raises IoError for a piece there that cannot be read.
SetToRebuild checkSetToRebuild(const DirectoryHandle& directory, const JoinPlan& plan);

// How a join to a stream ended, when it raised nothing.
struct StreamJoin {
    enum class Result {
        Joined,          // every source went into the stream
        SourceChanged,   // source was no longer as the plan found it
        ChecksumsDiffer, // source differs from the set's checksum file
        Damaged,         // source differs from the plan's PAR2 set, which found the set as rebuild says
    };
    Result result = Result::Joined;
    // Where it stopped; what came before has left.
    QString source;
    SetToRebuild rebuild; // Damaged
    // Every piece there differs from the PAR2 set: it is another's, not
    // used, and the pieces were joined as they are.
    bool par2OfOtherFiles = false;
};

// Joins the plan's sources, in its order, into a stream (standard output,
// a pipe) at its position, each read as joinStaged reads it: to exactly the
// size the plan found, and only while it is the file the plan found.
// Nothing is staged, since what has left cannot be taken back; the check,
// when there is one, passes each source before its bytes are written. A
// source that differs from the plan's PAR2 set is not rebuilt: the whole
// set is read then, to tell whether it is damaged (Damaged, with what the
// set needs) or the PAR2 set another's (the join goes on without it).
// I/O errors raise IoError (a reader that has gone: IoErrorKind::BrokenPipe),
// a stream that takes fewer bytes than it is given 101; the observer's
// exceptions and the check's stop the join as they do.
StreamJoin joinToStream(const DirectoryHandle& directory, const JoinPlan& plan, File& stream, SourceAccess access,
                        CopyObserver* observer, SourceCheck* check);

} // namespace teilomat
