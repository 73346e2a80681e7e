#pragma once

#include "blockfiles/piecenames.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace teilomat {

class DirectoryHandle;

// A PAR2 file of the stem beside a new split that the split may not replace
// even with --force: the recovery data of another set, or a file that says
// nothing one can be sure of.
struct EarlierPar2InTheWay {
    enum class Reason {
        OfAnotherSet, // it describes pieces of the stem of another counter width only
        Unreadable,   // no set in it checks out: whose it is cannot be told
    };
    QString name;
    Reason reason = Reason::OfAnotherSet;
};

// Reads each PAR2 file of the new pieces' stem among the directory's names
// (for reading only, one by one) and gives the first that the split may not
// replace, in name order. Files that describe pieces of the new pieces'
// width, or no pieces of the stem at all, are the split's to replace, as
// its checksum file is. Raises IoError for a file that cannot be opened or
// read.
std::optional<EarlierPar2InTheWay> earlierPar2InTheWay(const DirectoryHandle& directory, const SplitPieceNames& pieces,
                                                       const QStringList& directoryNames);

} // namespace teilomat
