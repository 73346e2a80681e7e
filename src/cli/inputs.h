#pragma once

#include "blockfiles/joinplan.h"
#include "cli/paths.h"
#include "platform/directoryhandle.h"

#include <QString>

#include <cstdint>

namespace teilomat {

// The files a command reads, as the command line names them. They are read
// only, never written, and must be regular files: a named pipe, a device or
// a directory (or a link to one) is refused at once, with its name, before
// anything waits on it.

// The bare name of the path, which must name a file; raises UsageError.
PathParts fileOperand(const QString& path);

// Opens the directory of a file or of the output; raises Refusal naming it.
DirectoryHandle openDirectory(const QString& path);

// The size of the input file; raises Refusal naming it (shownName, as the
// user wrote it) when it is missing or no regular file.
std::int64_t inputSize(const DirectoryHandle& directory, const QString& name, const QString& shownName);

// A piece that stands for its whole set, as verify and repair name it: its
// folder, opened, and its name there.
struct PieceOperand {
    QString shown; // as the user wrote it
    DirectoryHandle directory;
    QString name;
};
PieceOperand pieceOperand(const QString& path);

// The plan of the whole set that the piece stands for, its sizes held as a
// split writes them, with the pieces read against a PAR2 set beside it
// (checkAgainstRecovery): the piece and each piece of the set must be
// regular files (Refusal), and a piece of no set is refused as a usage
// error. Raises IoError when the folder cannot be listed or a piece read.
JoinPlan planWholeSet(const PieceOperand& piece);

} // namespace teilomat
