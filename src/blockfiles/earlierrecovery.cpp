#include "earlierrecovery.h"

#include "pieceset.h"
#include "recovery/par2encoder.h"
#include "recovery/par2reader.h"

namespace teilomat {
namespace {

enum class Relation { OfThisWidth, OfAnotherWidth, Unrelated };

// As with the checksum file: one piece of the new width makes the set the
// one being replaced; pieces of the stem in another width alone make it
// another's.
Relation relationOf(const Par2Set& set, const SplitPieceNames& pieces)
{
    Relation relation = Relation::Unrelated;
    for (const Par2File& file : set.description.files) {
        const std::optional<QString> name = par2NameInFolder(file.name);
        const std::optional<PieceNameParts> parts = name ? parsePieceName(*name) : std::nullopt;
        if (!parts || parts->stem != pieces.stem)
            continue;
        if (parts->counterWidth == pieces.counterWidth)
            return Relation::OfThisWidth;
        relation = Relation::OfAnotherWidth;
    }
    return relation;
}

} // namespace

std::optional<EarlierPar2InTheWay> earlierPar2InTheWay(const DirectoryHandle& directory, const SplitPieceNames& pieces,
                                                       const QStringList& directoryNames)
{
    QStringList names;
    for (const QString& name : directoryNames)
        if (isPar2NameOfStem(name, pieces.stem))
            names.append(name);
    names.sort();
    for (const QString& name : names) {
        const Par2Reading reading = readPar2Files(directory, {name});
        if (reading.sets.empty())
            return EarlierPar2InTheWay{name, EarlierPar2InTheWay::Reason::Unreadable};
        for (const Par2Set& set : reading.sets)
            if (relationOf(set, pieces) == Relation::OfAnotherWidth)
                return EarlierPar2InTheWay{name, EarlierPar2InTheWay::Reason::OfAnotherSet};
    }
    return std::nullopt;
}

} // namespace teilomat
