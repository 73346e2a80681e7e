#pragma once

#include "blockfiles/copyobserver.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace teilomat {

// The command line's calls of the engine's split and merge, in the current
// directory, with no questions: an existing file is overwritten only when
// the caller allows it, and the engine's status text becomes the message.

// "Datei <name> existiert. Überschreiben nur mit --force"
QString OverwriteRefusal(const QString& name);

struct SplitRun {
    bool complete = false;
    QString message; // why the split stopped
};

// Splits the file of the bare name and shows the observer each piece and
// its bytes. Raises IoError, and whatever the observer raises.
SplitRun RunSplit(const QString& name, std::int32_t blockSize, bool overwrite, CopyObserver& observer);

struct MergeRun {
    bool completed = false;
    QString message; // why the merge stopped
};

// Joins the files, in order, into MergeTargetName of the first, and shows
// the observer each file as a piece, with its bytes. Raises IoError, also
// when the target took fewer bytes than it was given, and whatever the
// observer raises.
MergeRun RunMerge(const QStringList& names, bool overwrite, CopyObserver& observer);

} // namespace teilomat
