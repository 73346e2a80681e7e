#include "par2repair.h"

#include "filehashing.h"
#include "galoisfield.h"
#include "recoverymatrix.h"
#include "slicecoder.h"

#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filename.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace teilomat {
namespace {

// The file of this description in the directory, if it is there as a
// regular file under the last part of its name.
std::optional<File> openInput(const DirectoryHandle& directory, const Par2File& file)
{
    const std::optional<QString> name = par2NameInFolder(file.name);
    if (!name)
        return std::nullopt;
    const std::optional<FileFacts> facts = directory.lookAt(*name);
    if (!facts || !facts->regular)
        return std::nullopt;
    return File::openReadOnly(directory, *name);
}

// The name a message gives the file: as it stands in the folder.
QString shownName(const Par2File& file)
{
    return par2NameInFolder(file.name).value_or(decodeFileName(file.name));
}

std::int64_t sliceLength(const Par2Description& description, const Par2File& file, std::int64_t slice)
{
    return std::min(description.sliceSize, file.length - slice * description.sliceSize);
}

// Reads `bytes` from the file at `at` into the coder's blocks, each added
// with the factors at its place in the slice.
void feedSlice(SliceCoder& coder, const File& file, std::int64_t at, std::int64_t bytes,
               const std::vector<std::uint16_t>& factors)
{
    for (std::int64_t done = 0; done < bytes;) {
        SliceCoder::Block* block = coder.acquire();
        const std::int64_t part = std::min(coder.blockBytes(), bytes - done);
        const std::int64_t got = file.readAt(at + done, SliceCoder::dataOf(block), part);
        std::fill_n(SliceCoder::dataOf(block) + got, part - got, '\0');
        coder.submit(block, done, part, factors, 0, nullptr);
        if (got < part)
            throw IoError(IoErrorKind::ReadPastEnd).concerning(file.name());
        done += part;
    }
}

} // namespace

std::vector<int> Par2Check::missingSlices(const Par2Description& description) const
{
    std::vector<int> missing;
    int index = 0;
    for (std::size_t f = 0; f < files.size() && f < description.files.size(); ++f) {
        for (const bool sound : files[f].soundSlices) {
            if (!sound)
                missing.push_back(index);
            ++index;
        }
    }
    return missing;
}

int Par2Check::filesToRebuild() const
{
    return static_cast<int>(std::count_if(
        files.begin(), files.end(), [](const Par2FileCheck& file) { return file.state != Par2FileState::Sound; }));
}

bool matchesDescription(const Par2File& described, std::int64_t length, const Md5Digest& hash)
{
    return length == described.length && hash == described.hash;
}

Par2Check checkPar2Files(const DirectoryHandle& directory, const Par2Description& description,
                         const InputBytes& alsoWith)
{
    Par2Check check;
    SliceCoder::Shape shape = SliceCoder::defaultShape(0);
    shape.lanes = std::max(1, shape.lanes);
    // Before the coder, whose threads hash into them until it ends.
    std::vector<std::unique_ptr<FileHashing>> hashing;
    SliceCoder coder(0, 0, shape);
    for (std::size_t f = 0; f < description.files.size(); ++f) {
        const Par2File& file = description.files[f];
        check.files.push_back({Par2FileState::Missing,
                               std::vector<bool>(static_cast<std::size_t>(file.sliceCount(description.sliceSize)))});
        hashing.push_back(nullptr);
        std::optional<File> input = openInput(directory, file);
        if (!input)
            continue;
        hashing.back() = std::make_unique<FileHashing>(description.sliceSize, file.length);
        FileHashing* hashes = hashing.back().get();
        const int lane = static_cast<int>(f % static_cast<std::size_t>(coder.lanes()));
        for (;;) {
            SliceCoder::Block* block = coder.acquire();
            const std::int64_t got = input->read(SliceCoder::dataOf(block), coder.blockBytes());
            coder.submit(block, 0, got, {}, lane, [hashes, f, &alsoWith](const char* data, std::int64_t bytes) {
                hashes->add(data, bytes);
                if (alsoWith)
                    alsoWith(f, data, bytes);
            });
            if (got == 0)
                break;
        }
    }
    coder.wait();
    for (std::size_t f = 0; f < description.files.size(); ++f) {
        if (!hashing[f])
            continue;
        const Par2File& file = description.files[f];
        FileHashing& hashes = *hashing[f];
        hashes.finish();
        Par2FileCheck& result = check.files[f];
        const bool sound = matchesDescription(file, hashes.length(), hashes.hash());
        result.state = sound ? Par2FileState::Sound : Par2FileState::Damaged;
        for (std::size_t s = 0; s < result.soundSlices.size(); ++s)
            result.soundSlices[s] = sound || (!file.slices.empty() && hashes.sliceSound(s, file.slices[s]));
    }
    return check;
}

std::optional<Par2Shortfall> par2ShortfallOf(const Par2Set& set, const Par2Check& check)
{
    const std::vector<int> missing = check.missingSlices(set.description);
    if (missing.empty())
        return std::nullopt;
    std::vector<std::uint32_t> exponents;
    for (const Par2RecoveryBlock& block : set.recoveryBlocks)
        exponents.push_back(block.exponent);
    int rank = 0;
    if (solveRecovery(par2Field(), missing, exponents, &rank))
        return std::nullopt;
    return Par2Shortfall{check.filesToRebuild(), static_cast<int>(missing.size()), rank};
}

const char* RebuiltSlices::slice(int index) const
{
    const auto at = std::find(slices.begin(), slices.end(), index);
    return at == slices.end() ? nullptr : data[static_cast<std::size_t>(at - slices.begin())].data();
}

std::variant<RebuiltSlices, Par2Shortfall> rebuildSlices(const DirectoryHandle& directory, const Par2Set& set,
                                                         const Par2Check& check)
{
    const Par2Description& description = set.description;
    const std::vector<int> missing = check.missingSlices(description);
    RebuiltSlices rebuilt;
    if (missing.empty())
        return rebuilt;
    const GaloisField& field = par2Field();
    std::vector<std::uint32_t> exponents;
    for (const Par2RecoveryBlock& block : set.recoveryBlocks)
        exponents.push_back(block.exponent);
    int rank = 0;
    const std::optional<RecoverySolution> solution = solveRecovery(field, missing, exponents, &rank);
    if (!solution)
        return Par2Shortfall{check.filesToRebuild(), static_cast<int>(missing.size()), rank};

    const std::size_t m = missing.size();
    std::vector<std::uint32_t> chosen;
    for (const std::size_t block : solution->blocks)
        chosen.push_back(exponents[block]);
    SliceCoder::Shape shape = SliceCoder::defaultShape(static_cast<int>(m));
    shape.lanes = 0;
    SliceCoder coder(static_cast<int>(m), description.sliceSize, shape);

    // Each sound slice i adds to missing slice j the factor
    // sum over r of inverse[j][r] × constant(i)^exponent(r).
    int index = 0;
    for (std::size_t f = 0; f < description.files.size(); ++f) {
        const Par2File& file = description.files[f];
        const std::vector<bool>& sound = check.files[f].soundSlices;
        std::optional<File> input;
        if (std::find(sound.begin(), sound.end(), true) != sound.end())
            input = openInput(directory, file);
        for (std::size_t s = 0; s < sound.size(); ++s, ++index) {
            if (!sound[s])
                continue;
            if (!input)
                throw IoError(IoErrorKind::FileNotFound).concerning(shownName(file));
            const std::uint16_t constant = inputSliceConstant(index);
            std::vector<std::uint16_t> powers;
            powers.reserve(chosen.size());
            for (const std::uint32_t exponent : chosen)
                powers.push_back(field.power(constant, exponent));
            std::vector<std::uint16_t> factors(m, 0);
            for (std::size_t j = 0; j < m; ++j) {
                for (std::size_t r = 0; r < m; ++r)
                    factors[j] ^= field.multiply(solution->inverse[j][r], powers[r]);
            }
            feedSlice(coder, *input, static_cast<std::int64_t>(s) * description.sliceSize,
                      sliceLength(description, file, static_cast<std::int64_t>(s)), factors);
        }
    }
    std::map<QString, File> volumes;
    for (std::size_t r = 0; r < m; ++r) {
        const Par2RecoveryBlock& block = set.recoveryBlocks[solution->blocks[r]];
        auto volume = volumes.find(block.file);
        if (volume == volumes.end())
            volume = volumes.emplace(block.file, File::openReadOnly(directory, block.file)).first;
        std::vector<std::uint16_t> factors(m);
        for (std::size_t j = 0; j < m; ++j)
            factors[j] = solution->inverse[j][r];
        feedSlice(coder, volume->second, block.offset, description.sliceSize, factors);
    }
    coder.wait();
    rebuilt.slices = missing;
    for (std::size_t j = 0; j < m; ++j)
        rebuilt.data.push_back(coder.takeTarget(static_cast<int>(j)));
    return rebuilt;
}

void writeRepairedFile(const DirectoryHandle& directory, const Par2Set& set, const Par2Check& check,
                       const RebuiltSlices& rebuilt, std::size_t file,
                       const std::function<void(const char* data, std::int64_t bytes)>& sink)
{
    const Par2Description& description = set.description;
    const Par2File& entry = description.files[file];
    const std::vector<bool>& sound = check.files[file].soundSlices;
    std::optional<File> input;
    if (std::find(sound.begin(), sound.end(), true) != sound.end())
        input = openInput(directory, entry);
    const int first = static_cast<int>(description.firstSliceOf(file));
    Md5 hash;
    std::vector<char> buffer;
    for (std::size_t s = 0; s < sound.size(); ++s) {
        const std::int64_t length = sliceLength(description, entry, static_cast<std::int64_t>(s));
        const char* data = nullptr;
        if (sound[s] && input) {
            buffer.resize(static_cast<std::size_t>(length));
            if (input->readAt(static_cast<std::int64_t>(s) * description.sliceSize, buffer.data(), length) < length)
                throw IoError(IoErrorKind::ReadPastEnd).concerning(input->name());
            data = buffer.data();
        } else {
            data = rebuilt.slice(first + static_cast<int>(s));
        }
        if (!data)
            throw RebuildError(RebuildError::Kind::CannotRebuild, shownName(entry));
        hash.add(data, length);
        sink(data, length);
    }
    if (hash.finish() != entry.hash)
        throw RebuildError(RebuildError::Kind::RebuiltDiffers, shownName(entry));
}

} // namespace teilomat
