#pragma once

#include "blockfiles/pieceset.h"
#include "checksums/checksumfile.h"
#include "checksums/setchecksums.h"
#include "platform/error.h"
#include "platform/fileidentity.h"
#include "recovery/par2repair.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace teilomat {

class DirectoryHandle;
struct JoinRecovery;

// What a join will read and write, and everything that speaks against it,
// as values: the window and the command line take all their decisions on a
// join from it and only word, ask and refuse.

// What the names given stand for.
enum class JoinNames {
    // The files to join, as the window's selection or the command line's
    // arguments: the pieces of one set among them join in counter order, a
    // piece of that set beside them that is not named is a problem, and the
    // set's own checksum file among them is used, never joined.
    Selection,
    // One piece that stands for its whole set, as the directory holds it.
    WholeSet,
    // Exactly these files, in this order: no set is looked for.
    AsNamed,
};

struct JoinRequest {
    QStringList names; // in the directory (or paths from it); "./NAME" is NAME
    JoinNames meaning = JoinNames::Selection;
    // How closely the pieces' sizes are held to a split's.
    SizeRule sizeRule = SizeRule::AsSplitWrites;
    // Whether the sets of other tools (NAME.001, xaa) count as sets.
    bool otherSchemes = false;
    // Whether a PAR2 set beside the set is looked for: not once the pieces'
    // hashes have shown that the one found is another's.
    bool recovery = true;
};

// One file that the join reads, as the plan found it: the join reads it to
// exactly this size and only while it is this file.
struct JoinSource {
    QString name;
    bool present = false; // false: the name led to no file when planned
    std::int64_t size = 0;
    FileIdentity identity;
    bool operator==(const JoinSource&) const = default;
};

// Why the checksum file beside a set cannot be used.
enum class ChecksumFileFault {
    NotRegular,     // a named pipe, a device, a directory
    Unreadable,     // opening or reading failed: ioError
    Empty,          // no byte
    NoChecksumLine, // comments and blank lines only
    BadLine,        // a line that is none: line
    NamesNoPiece,   // checksum lines, none of them of a piece of the stem
};

// The pieces as the plan's PAR2 set finds them once they are read, each
// by its length and hash, and by the sum the set's checksum file lists.
// Where not one piece there matches the PAR2 set, or the checksum file
// contradicts it on every piece there, the PAR2 set is another's after all
// (another split's of the same stem and sizes): ofOtherFiles, with nothing
// to rebuild, whether pieces are missing or not.
struct RecoveryCheck {
    Par2Check check;
    QStringList missing; // in counter order
    QStringList damaged;
    bool ofOtherFiles = false;
    // Pieces there that one of the checksum file and the PAR2 set finds
    // sound and the other not: neither is taken on its word, so nothing is
    // rebuilt from it (in counter order).
    QStringList disagreeing;
    // More to rebuild than the recovery blocks give back.
    std::optional<Par2Shortfall> shortfall;

    bool whole() const { return missing.isEmpty() && damaged.isEmpty(); }
    // Whether the PAR2 set can and may make the set whole.
    bool rebuildable() const { return !whole() && !ofOtherFiles && disagreeing.isEmpty() && !shortfall; }
    Par2FileState stateOf(const JoinRecovery& recovery, const QString& piece) const;
};

struct JoinProblem {
    enum class Kind {
        NoSet,                // WholeSet: file belongs to no set
        SeveralSets,          // pieces of more than one set: sets
        NotAPiece,            // file is none of the set's pieces and not its checksum file: stem
        NamedTwice,           // file is named twice: as other (index, otherIndex in the names)
        SameFile,             // file and other, two pieces of the set, are one file
        NotSelected,          // file, a piece of the set beside the named ones, is not named
        NotWhole,             // setProblem: a gap, a piece of the wrong size, the checksum file's word
        Rebuildable,          // file, the first piece missing or of the wrong size, the PAR2 set can rebuild
        ChecksumFileUnusable, // file: checksumFault (ioError, line)
        TargetIsSource,       // file, the target, is the source other
        TargetIsChecksumFile, // file, the target, is the checksum file that was read
        ChecksumsDisagree,    // file, a piece, is sound by one of listedIn (checksum file) and other (PAR2 set) only
    };
    Kind kind;
    QString file;
    QString other;
    qsizetype index = -1;
    qsizetype otherIndex = -1;
    QStringList sets; // SeveralSets: each set by its stem, or by its first piece where two share a stem
    QString stem;
    std::optional<SetProblem> setProblem;
    std::optional<ChecksumFileFault> checksumFault;
    std::optional<IoError> ioError;
    qsizetype line = 0;
    // NotWhole of a listing (Unlisted, ListedMissing): the file whose list
    // it is, the checksum file or the PAR2 set; ChecksumsDisagree: the
    // checksum file.
    QString listedIn;
};

// The PAR2 set beside a set of pieces that describes exactly its pieces:
// it lists them, its hashes tell a damaged piece from a sound one, and its
// recovery blocks rebuild what is missing or damaged.
struct JoinRecovery {
    QString name;             // what the words name: STEM.par2, or the first file of the set
    QStringList files;        // every PAR2 file of the set: read, never joined
    QStringList damagedFiles; // of those, the ones with damaged packets: used as far as the rest check out
    Par2Set set;
    QStringList pieces;               // the pieces it describes, in counter order
    QList<std::size_t> fileIndex;     // with pieces: each one's file in the description
    QStringList missing;              // described, not there
    QStringList damaged;              // there, but not of the length described (more are found as they are read)
    std::int64_t slicesToRebuild = 0; // of missing and damaged
    // The pieces as read, once checkAgainstRecovery has read them: missing
    // and damaged are then its findings.
    std::optional<RecoveryCheck> checked;

    int recoveryBlocks() const { return int(set.recoveryBlocks.size()); }
    bool canRebuild() const { return checked ? !checked->shortfall : slicesToRebuild <= recoveryBlocks(); }
    // What the plan can tell of the rebuild: before the pieces are read by
    // their lengths, after it by what the check found.
    Par2Shortfall shortfall() const
    {
        if (checked && checked->shortfall)
            return *checked->shortfall;
        return {int(missing.size() + damaged.size()), int(slicesToRebuild), recoveryBlocks()};
    }
    std::int64_t bytes() const; // of the set as the PAR2 set describes it
};

struct JoinPlan {
    QList<JoinSource> sources;   // in joining order
    std::optional<PieceSet> set; // the set the names are (or stand for), as the directory holds it
    // The set's checksum file, when one lies beside it: its name, whether
    // it could be read and what it says of the set.
    QString checksumFileName;
    std::optional<FileIdentity> checksumFileIdentity;
    std::optional<SetChecksums> checksums; // set when it was read and speaks of the set
    // It lists pieces of the stem only in another counter width: another
    // split's, beside this one, which says nothing of this set.
    bool checksumFileOfAnotherSet = false;
    // The set's PAR2 set, when one lies beside it and describes it.
    std::optional<JoinRecovery> recovery;
    // A PAR2 file beside the set that describes other files, not used.
    std::optional<QString> par2OfOtherFiles;
    // Two pieces that are one file, allowed only because the checksum file
    // lists both with the same digest: the join must then check the sums.
    bool needsChecksums = false;
    // The target, once aimed at.
    QString targetName;
    QList<JoinProblem> problems;

    std::int64_t bytes() const;
    QStringList sourceNames() const;
    // What a join writes: the sources' bytes, or the whole set's where the
    // PAR2 set rebuilds pieces.
    std::int64_t bytesJoined() const;
    // The first problem of this kind, or nothing.
    const JoinProblem* problem(JoinProblem::Kind kind) const;
    bool hasChecksumsOfTheSet() const { return checksums.has_value(); }
};

// Reads the pieces of the plan's PAR2 set for reading only and checks them
// against it and, where the set's checksum file lists them, against their
// sums in the same pass (checkPar2Files). Raises IoError for a piece that is
// there but cannot be read.
RecoveryCheck checkRecovery(const DirectoryHandle& directory, const JoinPlan& plan);

// The pieces the plan's PAR2 set rebuilds (missing or damaged by the
// check) whose rebuilt bytes differ from the sum the set's checksum file
// lists for them: the two disagree on what the piece is, so none of them
// may be written. A piece it does not list is not checked. Raises what
// writeRepairedFile raises.
QStringList rebuiltDisagreeing(const DirectoryHandle& directory, const JoinPlan& plan, const Par2Check& check,
                               const RebuiltSlices& slices);

// Makes the plan what it is once its PAR2 set has checked the pieces
// (checkRecovery): a PAR2 set that is another's is dropped, the plan made
// again without it (par2OfOtherFiles names it); else the pieces it finds
// missing or damaged are the plan's to rebuild (Rebuildable), or beyond
// its recovery data (NotWhole, shortfall()), and a piece on which it and
// the checksum file disagree is a problem of its own (ChecksumsDisagree).
// The check goes with the plan (recovery->checked), so a join made by it
// reads nothing again to check. A plan without a PAR2 set stays as it is.
void checkAgainstRecovery(const DirectoryHandle& directory, const JoinRequest& request, JoinPlan& plan);

// Looks at the names in the directory and plans the join. Raises IoError
// only when the directory cannot be listed.
JoinPlan planJoin(const DirectoryHandle& directory, const JoinRequest& request);

// The target that the names give: the set's, the name before ".001", or
// the first source's with "_M" (MergeTargetName); nothing for a lettered
// set, whose names give none.
std::optional<QString> defaultTargetName(const JoinPlan& plan);

// Aims the plan at the target name in its directory: a target that is one
// of the sources (by identity, or by name in the sources' own directory)
// or the checksum file that was read is a problem.
void aimJoin(JoinPlan& plan, const DirectoryHandle& sourceDirectory, const DirectoryHandle& targetDirectory,
             const QString& targetName);

// The pieces whose digests, as the join read them, differ from what the
// set's checksum file lists for them (a piece it does not list is not
// checked); digests goes with the plan's sources, an empty entry for one
// not hashed.
QStringList mismatchingPieces(const JoinPlan& plan, const QList<QByteArray>& digests);

// The digest that the set's checksum file lists for the source of this
// index; nothing when it lists none, and such a source is not checked.
std::optional<QByteArray> listedDigest(const JoinPlan& plan, qsizetype source);

// Whether the set's checksum file lists a digest for every source: a join
// that checks each source against it before its bytes go out has checked
// every byte, and the whole file's sum adds nothing to what it knows.
bool listsEverySource(const JoinPlan& plan);

// What the plan's PAR2 set describes of the source of this index: its
// length and MD5; nothing when it describes none, and such a source is not
// checked against it.
const Par2File* describedFile(const JoinPlan& plan, qsizetype source);

} // namespace teilomat
