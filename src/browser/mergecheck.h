#pragma once

#include "blockfiles/pieceset.h"
#include "checksums/checksumfile.h"
#include "checksums/setchecksums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace teilomat {

class DirectoryHandle;

// What the Merge button asks about before it joins a selection that holds
// pieces, as a value; outcometexts makes the question of it.
struct MergeConcern {
    enum class Kind {
        SeveralSets,            // pieces of more than one set
        NotAPiece,              // a file beside the pieces that is none of their set
        SetNotWhole,            // a gap, a piece of the wrong size, or the checksum file's word
        ChecksumFileUnreadable, // the set's checksum file cannot be read
    };
    Kind kind;
    // SeveralSets: each set by its stem, or by its first piece's name where
    // two share a stem, in the order of the selection.
    QStringList sets;
    QString file;                      // NotAPiece: that file; ChecksumFileUnreadable: the checksum file
    QString stem;                      // NotAPiece: the stem of the set
    std::optional<SetProblem> problem; // SetNotWhole
    // ChecksumFileUnreadable: the file's own fault (and its line), or else
    // the file layer's message.
    std::optional<ChecksumFileError::Kind> checksumFileFault;
    qsizetype line = 0;
    QString reason;

    static MergeConcern severalSets(const QStringList& sets)
    {
        return {Kind::SeveralSets, sets, {}, {}, {}, {}, 0, {}};
    }
    static MergeConcern notAPiece(const QString& file, const QString& stem)
    {
        return {Kind::NotAPiece, {}, file, stem, {}, {}, 0, {}};
    }
    static MergeConcern setNotWhole(const SetProblem& problem)
    {
        return {Kind::SetNotWhole, {}, {}, {}, problem, {}, 0, {}};
    }
    static MergeConcern checksumFileFaulty(const ChecksumFileError& error)
    {
        return {Kind::ChecksumFileUnreadable, {}, error.file(), {}, {}, error.kind(), error.line(), {}};
    }
    static MergeConcern checksumFileUnreadable(const QString& file, const QString& reason)
    {
        return {Kind::ChecksumFileUnreadable, {}, file, {}, {}, {}, 0, reason};
    }
};

// The selection as the Merge button sees it.
struct MergeSelection {
    std::optional<PieceSet> set; // when the selection is the pieces of one set (and maybe other files)
    // The set's checksum file, when one lies beside the set and lists its
    // pieces: its name and its word on the set.
    QString checksumFileName;
    std::optional<SetChecksums> checksums;
    // The first thing to ask about; nothing for one clean set and for a
    // selection without pieces ("any files"), which join without a question.
    std::optional<MergeConcern> concern;
};

// Looks at the selected names in the directory: which of them are pieces in
// the form a split writes, whether they are one set, whether other files
// stand among them, whether the set has a gap, a piece shorter than the
// first before the last or a piece longer than the first, and what the
// set's checksum file beside it lists (a regular file of bounded size only,
// so that a pipe or device there cannot hold the window).
MergeSelection CheckMergeSelection(const DirectoryHandle& directory, const QStringList& names);

} // namespace teilomat
