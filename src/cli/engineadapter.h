#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/stop.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace teilomat {

class DirectoryHandle;

// The command line's calls of the engine's split and merge in a directory,
// with no questions: an existing file is overwritten only when the caller
// allows it. Both raise IoError, and whatever the observer raises.

// Splits the file of the name and shows the observer each piece and its
// bytes. Why it stopped, or nothing when it is complete.
std::optional<Stop> RunSplit(const DirectoryHandle& directory, const QString& name, std::int32_t blockSize,
                             bool overwrite, CopyObserver& observer);

// Joins the files, in order, into MergeTargetName of the first, and shows
// the observer each file as a piece, with its bytes. Why it stopped, or
// nothing when it ran to its end.
std::optional<Stop> RunMerge(const DirectoryHandle& directory, const QStringList& names, bool overwrite,
                             CopyObserver& observer);

} // namespace teilomat
