#include "mergecheck.h"

#include "checksums/checksumfile.h"
#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/filesystem.h"

#include <algorithm>

namespace teilomat {
namespace {

// The sets that the selected pieces belong to, by stem and counter width,
// in the order of the selection.
QList<PieceNameParts> setsOf(const QStringList& names)
{
    QList<PieceNameParts> sets;
    for (const QString& name : names) {
        std::optional<PieceNameParts> parts = ParsePieceName(name);
        if (!parts)
            continue;
        parts->counter = 0;
        if (!sets.contains(*parts))
            sets.append(*parts);
    }
    return sets;
}

// Reads the checksum file beside the set, when there is one, and takes its
// word on the set; a file that cannot be read is a concern of its own.
std::optional<MergeConcern> readChecksumFile(const DirectoryHandle& directory, MergeSelection& selection)
{
    const QString name = ChecksumFileName(selection.set->stem);
    try {
        std::optional<SetChecksums> checksums = ReadChecksumsOfSet(directory, *selection.set);
        if (checksums && checksums->ofThisSet()) {
            selection.checksumFileName = name;
            selection.checksums = std::move(checksums);
        }
        return std::nullopt;
    } catch (const ChecksumFileError& error) {
        return MergeConcern::checksumFileFaulty(error);
    } catch (const Error& error) {
        return MergeConcern::checksumFileUnreadable(name, error.message());
    }
}

// The sizes of the set's pieces as they are now; a piece gone is missing.
QList<std::optional<std::int64_t>> sizesOf(const DirectoryHandle& directory, const PieceSet& set)
{
    QList<std::optional<std::int64_t>> sizes;
    for (const PieceSet::Piece& piece : set.pieces) {
        const std::optional<FileFacts> facts = directory.lookAt(piece.name);
        sizes.append(facts ? std::optional(facts->size) : std::nullopt);
    }
    return sizes;
}

} // namespace

MergeSelection CheckMergeSelection(const DirectoryHandle& directory, const QStringList& names)
{
    MergeSelection selection;
    const QList<PieceNameParts> sets = setsOf(names);
    if (sets.isEmpty())
        return selection;
    if (sets.size() > 1) {
        QStringList stems;
        for (const PieceNameParts& set : sets)
            stems.append(set.stem);
        QStringList named;
        for (const PieceNameParts& set : sets)
            named.append(stems.count(set.stem) > 1 ? PieceNameOfStem(set.stem, 0, set.counterWidth) : set.stem);
        selection.concern = MergeConcern::severalSets(named);
        return selection;
    }
    // The set of the selected pieces: the names of the selection only, so
    // that a piece not selected is missing.
    const auto firstPiece =
        std::find_if(names.begin(), names.end(), [](const QString& name) { return ParsePieceName(name).has_value(); });
    selection.set = FindPieceSet(*firstPiece, names);
    for (const QString& name : names)
        if (!selection.set->counterOf(name)) {
            selection.concern = MergeConcern::notAPiece(name, selection.set->stem);
            break;
        }
    std::optional<SetProblem> problem =
        FirstSetProblem(*selection.set, sizesOf(directory, *selection.set), SizeRule::AsLargeAsTheFirst);
    const std::optional<MergeConcern> unreadable = readChecksumFile(directory, selection);
    if (selection.checksums)
        problem =
            EarlierProblem(*selection.set, FirstListingProblem(*selection.set, selection.checksums->listed), problem);
    if (!selection.concern && problem)
        selection.concern = MergeConcern::setNotWhole(*problem);
    if (!selection.concern)
        selection.concern = unreadable;
    return selection;
}

} // namespace teilomat
