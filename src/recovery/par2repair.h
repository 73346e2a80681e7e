#pragma once

#include "alignedbytes.h"
#include "par2reader.h"
#include "platform/error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace teilomat {

// A piece that the recovery data cannot rebuild, or whose rebuilt bytes do
// not match the sum the recovery file gives for it.
class RebuildError : public Error {
public:
    enum class Kind { CannotRebuild, RebuiltDiffers };
    RebuildError(Kind kind, QString piece) : Error(QString()), kind_(kind), piece_(std::move(piece)) {}
    Kind kind() const noexcept { return kind_; }
    const QString& piece() const noexcept { return piece_; }

private:
    Kind kind_;
    QString piece_;
};

class DirectoryHandle;

enum class Par2FileState {
    Sound,   // there, of its length and hash
    Damaged, // there, but its length or hash differs
    Missing, // not there (or not a plain name, so never looked for)
};

struct Par2FileCheck {
    Par2FileState state = Par2FileState::Missing;
    // One per slice: the slice is there, whole, with its checksums.
    std::vector<bool> soundSlices;
};

// What the input files of a set are like, in the description's order.
struct Par2Check {
    std::vector<Par2FileCheck> files;

    // The input slices to rebuild, numbered through the whole set.
    std::vector<int> missingSlices(const Par2Description& description) const;
    int filesToRebuild() const;
};

// Whether a file of this length and MD5 is the input file as the set
// describes it: sound.
bool matchesDescription(const Par2File& described, std::int64_t length, const Md5Digest& hash);

// Further work on an input file's bytes as they are checked, in order: on
// the thread that hashes that file, so calls for different files may run
// at once.
using InputBytes = std::function<void(std::size_t file, const char* data, std::int64_t bytes)>;

// Reads every input file of the set that is there, in the directory, for
// reading only, and checks its slices and its hash; the hashing (and
// alsoWith, if given) runs on threads of its own while the files are read.
// Raises IoError for a file that is there but cannot be read.
Par2Check checkPar2Files(const DirectoryHandle& directory, const Par2Description& description,
                         const InputBytes& alsoWith = {});

// The slices rebuilt, in memory: one slice size each.
struct RebuiltSlices {
    std::vector<int> slices;
    std::vector<AlignedBytes> data;

    const char* slice(int index) const;
};

// Why a set cannot be rebuilt, as a value: more slices are missing than
// its recovery blocks can give back.
struct Par2Shortfall {
    int filesToRebuild = 0;
    int missingSlices = 0;
    // How many slices the recovery blocks at hand could give back: their
    // number, or fewer where their matrix is singular for these slices.
    int rebuildableSlices = 0;
    bool operator==(const Par2Shortfall&) const = default;
};

// Whether the set's recovery blocks can rebuild what the check found
// missing, told without reading them: nothing when they can.
std::optional<Par2Shortfall> par2ShortfallOf(const Par2Set& set, const Par2Check& check);

// Rebuilds the slices that the check found missing, from the sound slices
// and the set's recovery blocks, reading each once; memory stays at the
// missing slices plus a few MiB. Raises IoError when a file cannot be read.
std::variant<RebuiltSlices, Par2Shortfall> rebuildSlices(const DirectoryHandle& directory, const Par2Set& set,
                                                         const Par2Check& check);

// The bytes of input file `file` as the set describes it, in order, to
// `sink`: its sound slices from the file in the directory, the others from
// the slices rebuilt. Raises Error when they do not have the file's hash.
void writeRepairedFile(const DirectoryHandle& directory, const Par2Set& set, const Par2Check& check,
                       const RebuiltSlices& rebuilt, std::size_t file,
                       const std::function<void(const char* data, std::int64_t bytes)>& sink);

} // namespace teilomat
