#pragma once

#include "blockfiles/pieceset.h"
#include "checksums/setchecksums.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace teilomat {

class DirectoryHandle;

// What merge joins and verify checks, as the directory and the names tell
// it: the files in the order they are joined and, when they are the pieces
// of one set, the set, its checksum file and its first problem.
struct Joining {
    QStringList names;                 // in the directory (or paths from it), in joining order
    std::optional<PieceSet> set;       // when the names are the pieces of one set
    std::optional<SetProblem> problem; // its first problem: what keeps it from being whole
    std::int64_t bytes = 0;            // of the files present, measured once for the checks and the progress
    // The checksum file beside our set, when there is one: its name, and what
    // it says of the set.
    QString checksumFileName;
    std::optional<SetChecksums> checksums;

    bool hasChecksumsOfTheSet() const { return checksums && checksums->ofThisSet(); }
};

// The whole set of the piece, as the directory holds it, in any scheme
// (FindAnySet); nothing when the piece belongs to no set. A checksum file
// beside our set that lists its pieces defines its members: a listed piece
// that is missing, or a present one it does not list, is its problem. Every
// piece present must be a regular file (Refusal otherwise, naming it).
std::optional<Joining> WholeSetOf(const DirectoryHandle& directory, const QString& piece);

// The named files, which must be regular files. When they are exactly the
// pieces of one set, they are joined in counter order, with that set's
// problem and checksum file; a piece of the set that is not named, between
// them or after them in the directory, is missing. Other files keep the
// order given.
Joining NamedFiles(const DirectoryHandle& directory, const QStringList& names, const QStringList& shownNames);

// Compares the digests of the joined pieces, in joining order, and of their
// whole stream with the set's checksum file: "Prüfsumme von <piece> stimmt
// nicht", "Prüfsumme der ganzen Datei <name> stimmt nicht"; none when all
// agree. The joining must have the checksums of its set.
QStringList DigestProblems(const Joining& joining, const QList<QByteArray>& pieceDigests, const QByteArray& whole);

// Why the set's checksum file cannot settle the whole file: "<file> nennt
// keine ganze Datei", "<file> nennt mehr als eine ganze Datei"; nothing when
// it names exactly one. The joining must have the checksums of its set.
std::optional<QString> WholeLineProblem(const Joining& joining);

} // namespace teilomat
