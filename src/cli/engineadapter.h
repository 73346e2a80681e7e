#pragma once

#include "cli/checksummer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace teilomat {

// The command line's calls of the engine's split and merge, in the current
// directory, with no questions: an existing file is overwritten only when
// the caller allows it, and the engine's status text becomes the message.

// "Datei <name> existiert. Überschreiben nur mit --force"
QString OverwriteRefusal(const QString& name);

// The names of the pieces that a split of a source of this size writes.
QStringList PieceNamesOfSplit(const QString& name, std::int64_t sourceSize, std::int32_t blockSize);

struct SplitRun {
    bool complete = false;
    QString message;                             // why the split stopped
    QStringList pieces;                          // of a complete split
    std::optional<Checksummer::Digests> digests; // asked for and complete
};

// Splits the file of the bare name; the digests, when asked for, are those
// of the pieces on disk and of their whole stream. Raises IoError.
SplitRun RunSplit(const QString& name, std::int32_t blockSize, bool overwrite, bool withDigests);

struct MergeRun {
    bool completed = false;
    QString message; // why the merge stopped
};

// Joins the files, in order, into MergeTargetName of the first. Raises
// IoError, also when the target took fewer bytes than it was given.
MergeRun RunMerge(const QStringList& names, bool overwrite);

// The digests of the files, each as one piece, and of their whole stream.
// Reads only, so read-only files can be checked. Raises IoError.
Checksummer::Digests DigestsOfFiles(const QStringList& names);

} // namespace teilomat
