#include "readahead.h"

#include "file.h"
#include "systemerror.h"

#include <cerrno>
#include <chrono>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace teilomat {

struct ReadAhead::Block {
    // On a page boundary, as the file layer's copy buffer: a buffer that is
    // off by a few bytes halves the copying speed on some processors.
    static constexpr std::align_val_t Alignment{4096};
    struct AlignedDelete {
        void operator()(char* bytes) const { ::operator delete[](bytes, Alignment); }
    };

    explicit Block(std::int64_t capacity)
        : bytes(static_cast<char*>(::operator new[](static_cast<std::size_t>(capacity), Alignment)))
    {
    }

    std::unique_ptr<char[], AlignedDelete> bytes;
    std::int64_t size = 0;
    std::exception_ptr error; // the failure that ended the stream here
};

ReadAhead::ReadAhead(File& source, std::int64_t blockBytes, int blocks) : source_(source), blockBytes_(blockBytes)
{
    for (int i = 0; i < blocks; ++i)
        blocks_.push_back(std::make_unique<Block>(blockBytes));
    wakeDescriptor_ = ::eventfd(0, EFD_CLOEXEC);
    if (wakeDescriptor_ < 0)
        raiseErrnoFor(source.name());
    reader_ = std::thread([this] { readBlocks(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    const std::uint64_t wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor_, &wake, sizeof wake);
    reader_.join();
    ::close(wakeDescriptor_);
}

std::span<const char> ReadAhead::next(const std::function<void()>& whileWaiting)
{
    std::unique_lock lock(mutex_);
    // The block handed out last is done with: the reader may fill it again.
    released_ = taken_;
    changed_.notify_all();
    const auto ready = [&] { return read_ > taken_ || ended_; };
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), ready))
        if (whileWaiting)
            whileWaiting();
    if (read_ == taken_)
        return {};
    const Block& block = *blocks_[static_cast<std::size_t>(taken_ % std::ssize(blocks_))];
    ++taken_;
    if (block.error)
        std::rethrow_exception(block.error);
    return {block.bytes.get(), static_cast<std::size_t>(block.size)};
}

void ReadAhead::readBlocks()
{
    const auto count = std::ssize(blocks_);
    for (std::int64_t index = 0;; ++index) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || index < released_ + count; });
            if (stopping_)
                return;
        }
        Block& block = *blocks_[static_cast<std::size_t>(index % count)];
        block.size = 0;
        block.error = nullptr;
        bool stopped = false;
        try {
            stopped = !fill(block);
        } catch (...) {
            block.error = std::current_exception();
        }
        if (stopped)
            return;
        const bool last = block.error || block.size < blockBytes_;
        {
            const std::lock_guard lock(mutex_);
            ++read_;
            ended_ = last;
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

bool ReadAhead::fill(Block& block)
{
    while (block.size < blockBytes_) {
        if (!waitForBytes())
            return false;
        const std::int64_t got = source_.read(block.bytes.get() + block.size, blockBytes_ - block.size);
        if (got == 0)
            break;
        block.size += got;
    }
    return true;
}

bool ReadAhead::waitForBytes() const
{
    pollfd watched[] = {{source_.descriptor_, POLLIN, 0}, {wakeDescriptor_, POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0)
        if (errno != EINTR)
            raiseErrnoFor(source_.name());
    return (watched[1].revents & POLLIN) == 0;
}

} // namespace teilomat
