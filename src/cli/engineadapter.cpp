#include "engineadapter.h"

#include "blockfiles/merge.h"
#include "blockfiles/split.h"

namespace teilomat {
namespace {

// Agrees to replacing only when the options allow it; shows nothing.
class OptionFeedback : public SplitFeedback {
public:
    explicit OptionFeedback(bool overwrite) : overwrite_(overwrite) {}
    void pieceAnnounced(const QString&, const QString&) override {}
    bool mayOverwrite(const QString&) override { return overwrite_; }

private:
    bool overwrite_;
};

} // namespace

std::optional<Stop> RunSplit(const DirectoryHandle& directory, const QString& name, std::int32_t blockSize,
                             bool overwrite, CopyObserver& observer)
{
    OptionFeedback feedback(overwrite);
    // Every existing piece reaches the feedback.
    const SplitRequest request{name, blockSize, true, Durability::Normal};
    return SplitFile(directory, request, feedback, &observer).stop;
}

std::optional<Stop> RunMerge(const DirectoryHandle& directory, const QStringList& names, bool overwrite,
                             CopyObserver& observer)
{
    OptionFeedback consent(overwrite);
    return MergeFiles(directory, names, consent, Durability::Normal, &observer).stop;
}

} // namespace teilomat
