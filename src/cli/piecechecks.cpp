#include "piecechecks.h"

#include "copywatch.h"

#include "blockfiles/joinplan.h"
#include "checksums/sha256.h"
#include "platform/directoryhandle.h"
#include "platform/file.h"
#include "platform/stopsignals.h"
#include "recovery/par2repair.h"

#include <algorithm>
#include <memory>

namespace teilomat {

PiecesCheckedAhead::PiecesCheckedAhead(const DirectoryHandle& directory, const JoinPlan& plan, bool checksums,
                                       int ahead)
    : directory_(directory), plan_(plan), checksums_(checksums), ahead_(std::max(ahead, 1))
{
}

PiecesCheckedAhead::~PiecesCheckedAhead()
{
    cancelled_ = true;
    for (auto& [index, hashing] : pending_)
        hashing.wait();
}

bool PiecesCheckedAhead::listed(qsizetype index) const
{
    return checksums_ && listedDigest(plan_, index).has_value();
}

bool PiecesCheckedAhead::described(qsizetype index) const
{
    return describedFile(plan_, index) != nullptr;
}

SourceVerdict PiecesCheckedAhead::check(qsizetype index, const File& source)
{
    const qsizetype end = std::min(index + ahead_, plan_.sources.size());
    for (; launched_ < end; ++launched_)
        if (listed(launched_) || described(launched_))
            pending_.emplace(launched_, std::async(std::launch::async, [this, at = launched_] { return hash(at); }));
    const auto found = pending_.find(index);
    if (found == pending_.end())
        return {}; // a piece that neither lists nor describes is not checked
    std::future<Hashed> hashing = std::move(found->second);
    pending_.erase(found);
    const Hashed hashed = hashing.get();
    throwIfInterrupted();
    // Bytes hashed of another file say nothing of this one.
    const bool sameFile = hashed.identity == source.identity();
    SourceVerdict verdict;
    if (hashed.sha256)
        verdict.differsFromChecksums = !sameFile || *hashed.sha256 != *listedDigest(plan_, index);
    if (hashed.md5)
        verdict.differsFromPar2 =
            !sameFile || !matchesDescription(*describedFile(plan_, index), hashed.length, *hashed.md5);
    return verdict;
}

PiecesCheckedAhead::Hashed PiecesCheckedAhead::hash(qsizetype index) const
{
    constexpr std::int64_t BufferBytes = std::int64_t(1) << 20;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    File file = File::openReadOnly(directory_, plan_.sources[index].name);
    std::optional<Sha256> sha256;
    if (listed(index))
        sha256.emplace();
    std::optional<Md5> md5;
    if (described(index))
        md5.emplace();
    Hashed hashed;
    while (!cancelled_ && !stopRequested()) {
        const std::int64_t got = file.readAt(hashed.length, buffer.get(), BufferBytes);
        if (got == 0)
            break;
        if (sha256)
            sha256->add(buffer.get(), got);
        if (md5)
            md5->add(buffer.get(), got);
        hashed.length += got;
    }
    if (sha256)
        hashed.sha256 = sha256->finish();
    if (md5)
        hashed.md5 = md5->finish();
    hashed.identity = file.identity();
    return hashed;
}

} // namespace teilomat
