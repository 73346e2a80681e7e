#pragma once

#include "blockfiles/pieceset.h"
#include "checksums/checksumfile.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <cstdint>
#include <optional>

namespace teilomat {

// What the checksum file beside a set of our pieces says about that set:
// which pieces belong to it and their digests, and the line of the whole
// file. Read by the command line's merge and verify and by the window's
// Merge alike.
struct SetChecksums {
    // Whether the file speaks of this set at all. One that lists pieces of
    // the set's stem only in another counter width describes another split
    // of the same source; one that lists none is no checksum file of the
    // set.
    enum class Relation { OfThisSet, OfAnotherSet, Unrelated };
    Relation relation = Relation::Unrelated;

    ListedCounters listed;                   // the counters of the set's pieces it lists
    QHash<std::int64_t, QByteArray> digests; // by counter, 32 bytes each
    // The lines whose names are no piece of the stem: the whole file's, of
    // which a file written by a split has exactly one.
    QList<ChecksumLine> wholeLines;

    bool ofThisSet() const { return relation == Relation::OfThisSet; }
    // The one line of the whole file, when there is exactly one.
    const ChecksumLine* wholeLine() const { return wholeLines.size() == 1 ? &wholeLines.first() : nullptr; }
};

SetChecksums ChecksumsOfSet(const PieceSet& set, const QList<ChecksumLine>& lines);

class DirectoryHandle;

// The checksum file beside our set in the directory, "<stem>.sha256", read
// within the bound its pieces give, and what it says of the set; nothing
// when there is no file of that name (a link that leads nowhere counts as
// one) or the set is of another scheme. Raises IoError or ChecksumFileError.
std::optional<SetChecksums> ReadChecksumsOfSet(const DirectoryHandle& directory, const PieceSet& set);

} // namespace teilomat
