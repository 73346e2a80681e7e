#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/durability.h"
#include "platform/filesystem.h"
#include "platform/interaction.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace teilomat {

enum class MergeResult { Completed, Declined, Refused };

struct MergeOutcome {
    MergeResult result;
    // The files that were read, by name, as they were opened.
    QHash<QString, FileIdentity> sourcesRead;
};

// Joins the files of the bare names, in list order, into MergeTargetName of
// the first name in the current directory. Asks before overwriting an
// existing target (Declined on No). Refused, with nothing created, when the
// target is one of the sources. I/O errors raise IoError, a write that
// stores fewer bytes than it was given too (101, a full device); the target
// keeps what was copied until then. The observer, when there is one, sees
// every source as a piece, with its bytes.
MergeOutcome MergeFiles(const QStringList& names, StatusLine& status, QuestionBox& questions,
                        Durability durability = Durability::Normal, CopyObserver* observer = nullptr);

} // namespace teilomat
