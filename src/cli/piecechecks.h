#pragma once

#include "blockfiles/stagedjoin.h"
#include "platform/fileidentity.h"
#include "recovery/md5.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <optional>

namespace teilomat {

class DirectoryHandle;
struct JoinPlan;

// Checks each piece of a join to a stream against the set's checksum file
// (unless checksums is false: --no-verify) and against the length and MD5
// that the plan's PAR2 set describes for it, before the join writes it, so
// that no unchecked byte leaves. Each piece is read twice, once for its
// sums and once to be written; the pieces ahead are hashed on threads of
// their own, a few at a time, while the join writes those before, so the
// second read comes mostly from the cache and the check costs little more
// time than the whole stream's sum. A piece that is no longer the file the
// plan found differs. The plan and the directory must outlive the check.
class PiecesCheckedAhead : public SourceCheck {
public:
    PiecesCheckedAhead(const DirectoryHandle& directory, const JoinPlan& plan, bool checksums, int ahead);
    // Stops the hashing still under way and waits for it.
    ~PiecesCheckedAhead() override;
    PiecesCheckedAhead(const PiecesCheckedAhead&) = delete;
    PiecesCheckedAhead& operator=(const PiecesCheckedAhead&) = delete;

    // Raises the IoError of reading the piece, or Interrupted when a stop
    // signal came.
    SourceVerdict check(qsizetype index, const File& source) override;

private:
    struct Hashed {
        std::optional<QByteArray> sha256; // where the checksum file lists the piece
        std::optional<Md5Digest> md5;     // where the PAR2 set describes it
        std::int64_t length = 0;
        FileIdentity identity;
    };
    bool listed(qsizetype index) const;
    bool described(qsizetype index) const;
    Hashed hash(qsizetype index) const;

    const DirectoryHandle& directory_;
    const JoinPlan& plan_;
    const bool checksums_;
    const qsizetype ahead_;
    std::atomic<bool> cancelled_ = false;
    std::map<qsizetype, std::future<Hashed>> pending_; // by source index
    qsizetype launched_ = 0;                           // the sources up to here are hashing or done
};

} // namespace teilomat
