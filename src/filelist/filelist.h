#pragma once

#include "filelist/filtermode.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace teilomat {

class DirectoryHandle;

// The visible list built from the listing of the directory, in the
// listing's order:
// - All: every name;
// - SplitCandidates: the files larger than the block size that open for
//   reading and writing; one that does not (read-only, locked, gone) is left
//   out without a message;
// - Pieces: the names that IsPieceName accepts.
// Sizes are 64-bit.
QStringList filterFileNames(const QStringList& listing, const DirectoryHandle& directory, FilterMode mode,
                            std::int32_t blockSize);

// The status text that sums up the selected files of the directory:
//   one file:      " Dateigrösse <size> Bytes ==> <blocks> Teile"
//   otherwise:     " Dateigrössen gesamt <total> Bytes"
// <blocks> is the size divided by the block size, rounded up. With a block
// size of 0 or below one file reads " Dateigrösse <size> Bytes ==> Blockgröße
// ungültig". Each file is opened for reading and writing and measured; one
// that cannot be raises IoError, and every file opened before it is closed.
QString selectionSummary(const QStringList& selectedNames, const DirectoryHandle& directory, std::int32_t blockSize);

} // namespace teilomat
