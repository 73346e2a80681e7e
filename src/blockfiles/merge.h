#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/durability.h"
#include "blockfiles/overwrite.h"
#include "blockfiles/stagedjoin.h"
#include "blockfiles/stop.h"
#include "platform/fileidentity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace teilomat {

class DirectoryHandle;
struct JoinPlan;

struct MergeOutcome {
    // Why nothing was written: the target was there and not to be
    // replaced, it is one of the sources, or a source changed while it was
    // joined. Nothing when the merge ran to its end (an empty list too).
    std::optional<Stop> stop;
    // The check before the rename said no: nothing was written.
    bool rejected = false;
    // The files that were read, by name, as they were opened.
    QHash<QString, FileIdentity> sourcesRead;
    // The file written, as it took its name; set when the merge ran to its
    // end with at least one name.
    std::optional<FileIdentity> target;
    QString targetName;
    // The pieces rebuilt from the plan's PAR2 set and joined in their place.
    QStringList rebuilt;
    // Pieces to rebuild that were declined, or beyond the recovery data
    // (shortfall): nothing was written.
    bool notRebuilt = false;
    std::optional<Par2Shortfall> shortfall;
    QStringList missing; // notRebuilt: what the pieces' reading found
    QStringList damaged;
    // notRebuilt: pieces whose bytes, as the PAR2 set rebuilt them, the
    // checksum file contradicts.
    QStringList disagreeing;

    bool completed() const { return !stop && !rejected && !notRebuilt; }
};

// The window's merge of a plan aimed at its target in the directory: a
// target among the sources stops it before anything happens, the consent
// decides before an existing target is replaced, and the join is staged
// (joinStaged): the old target stays until the joined file is complete and
// check has said yes, and on any failure nothing new stands under its
// name. As the window opens every file, the sources are opened for reading
// and writing, and a read-only target is refused (IoError 5), as a name
// taken by a folder is; a symbolic link is written through to its file,
// and a link that leads nowhere is replaced. A source that is no longer as
// the plan found it stops the merge (StopReason::JoinSourceChanged). With
// the plan's PAR2 set, pieces missing or damaged are rebuilt in memory, and
// damage found only as the pieces are read is put to rebuild first.
MergeOutcome mergePlanned(const DirectoryHandle& directory, const JoinPlan& plan, OverwriteConsent& consent,
                          Durability durability = Durability::Normal, CopyObserver* observer = nullptr,
                          const std::function<bool()>& check = {}, const RebuildConsent& rebuild = {});

// mergePlanned of exactly the names, in list order, into MergeTargetName
// of the first name. An empty list does nothing.
MergeOutcome MergeFiles(const DirectoryHandle& directory, const QStringList& names, OverwriteConsent& consent,
                        Durability durability = Durability::Normal, CopyObserver* observer = nullptr);

} // namespace teilomat
