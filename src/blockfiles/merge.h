#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/durability.h"
#include "blockfiles/overwrite.h"
#include "blockfiles/stop.h"
#include "platform/fileidentity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace teilomat {

class DirectoryHandle;

struct MergeOutcome {
    // Why nothing was written: the target was there and not to be
    // replaced, or it is one of the sources. Nothing when the merge ran to
    // its end (an empty list too).
    std::optional<Stop> stop;
    // The files that were read, by name, as they were opened.
    QHash<QString, FileIdentity> sourcesRead;
    // The file written, as it was created; set when the merge ran to its end
    // with at least one name.
    std::optional<FileIdentity> target;
    QString targetName;

    bool completed() const { return !stop; }
};

// Joins the files of the names in the directory, in list order, into
// MergeTargetName of the first name there (AppendFiles, reading and
// writing each). An empty list does nothing. Stops with nothing created
// when the target is one of the sources, and lets the consent decide
// before an existing target is replaced. I/O errors raise IoError, a
// write that stores fewer bytes than it was given too (101, a full
// device); the target keeps what was copied until then. The observer, when
// there is one, sees every source as a piece, with its bytes.
MergeOutcome MergeFiles(const DirectoryHandle& directory, const QStringList& names, OverwriteConsent& consent,
                        Durability durability = Durability::Normal, CopyObserver* observer = nullptr);

} // namespace teilomat
