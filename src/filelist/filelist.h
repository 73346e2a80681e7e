#pragma once

#include "filelist/filtermode.h"
#include "platform/directorylisting.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace teilomat {

// The visible list built from the listing, in the listing's order:
// - All: every name;
// - SplitCandidates: the files larger than the block size. Each file is
//   opened for reading and writing and measured; one that cannot be opened
//   (read-only, locked, gone) is left out without a message;
// - Pieces: the names that IsPieceName accepts.
// Paths are formed as directory + "/" + name, which in the root gives
// "//name", still the file in the root. Sizes are 64-bit.
QStringList filterFileNames(const QStringList& listing, const QString& directory, FilterMode mode,
                            std::int32_t blockSize);

// The status text that sums up the selected files:
//   one file:      " Dateigrösse <size> Bytes ==> <blocks> Teile"
//   otherwise:     " Dateigrössen gesamt <total> Bytes"
// <blocks> is the size divided by the block size, rounded up. With a block
// size of 0 or below one file reads " Dateigrösse <size> Bytes ==> Blockgröße
// ungültig". Each file is opened as in the filter; one that cannot be opened
// or measured raises IoError, and every file opened before it is closed.
QString selectionSummary(const QStringList& selectedNames, const QString& directory, std::int32_t blockSize);

} // namespace teilomat
