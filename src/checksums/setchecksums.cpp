#include "setchecksums.h"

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

} // namespace teilomat
