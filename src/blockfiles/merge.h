#pragma once

#include "blockfiles/durability.h"
#include "platform/interaction.h"

#include <QString>
#include <QStringList>

namespace teilomat {

enum class MergeResult { Completed, Declined, Refused };

struct MergeOutcome {
    MergeResult result;
    bool writeFellShort = false; // some write stored fewer bytes than asked: sources must not be deleted
};

// Joins the files of the bare names, in list order, into MergeTargetName of
// the first name in the current directory. Asks before overwriting an
// existing target (Declined on No). Refused, with nothing created, when the
// target is one of the sources. I/O errors raise IoError; the target keeps
// what was copied until then.
MergeOutcome MergeFiles(const QStringList& names, StatusLine& status, QuestionBox& questions,
                        Durability durability = Durability::Normal);

} // namespace teilomat
