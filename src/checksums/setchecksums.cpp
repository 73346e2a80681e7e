#include "setchecksums.h"

#include "platform/directoryhandle.h"

namespace teilomat {

SetChecksums ChecksumsOfSet(const PieceSet& set, const QList<ChecksumLine>& lines)
{
    SetChecksums checksums;
    bool othersOfStem = false;
    for (const ChecksumLine& line : lines) {
        if (const std::optional<std::int64_t> counter = set.counterOf(line.name)) {
            checksums.listed.insert(*counter);
            checksums.digests.insert(*counter, line.digest);
        } else if (const std::optional<PieceNameParts> parts = ParsePieceName(line.name);
                   parts && parts->stem == set.stem) {
            othersOfStem = true;
        } else {
            checksums.wholeLines.append(line);
        }
    }
    if (!checksums.listed.isEmpty())
        checksums.relation = SetChecksums::Relation::OfThisSet;
    else if (othersOfStem)
        checksums.relation = SetChecksums::Relation::OfAnotherSet;
    return checksums;
}

std::optional<SetChecksums> ReadChecksumsOfSet(const DirectoryHandle& directory, const PieceSet& set)
{
    const QString name = ChecksumFileName(set.stem);
    if (set.scheme != PieceScheme::Teilomat || !directory.lookAt(name, Links::Keep))
        return std::nullopt;
    const std::int64_t listedAtMost = set.pieces.isEmpty() ? 0 : set.pieces.last().counter + 1;
    return ChecksumsOfSet(set, ReadChecksumFile(directory, name, LargestChecksumFileSize(listedAtMost)));
}

} // namespace teilomat
