#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace teilomat {

class File;

// Reads a stream (standard input, a pipe) on a thread of its own, a few
// blocks ahead of the one who takes them. The writer at the other end of
// a pipe fills it while the blocks read so far are being written, so the
// two ends run side by side instead of by turns.
class ReadAhead {
public:
    // Reads the source from its position on, in blocks of blockBytes, at
    // most `blocks` of them ahead. The source must outlive this.
    ReadAhead(File& source, std::int64_t blockBytes, int blocks);
    // Stops the reading, also a wait for the writer of a pipe that sends
    // nothing, and leaves the source where the reading stopped.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block of the stream, valid until the next call: blockBytes,
    // fewer only at the stream's end, none after it. A read that failed
    // raises its IoError here, in its place in the stream. While the block
    // is still to come, whileWaiting, when given, is called every tenth of
    // a second, so that a caller may stop (raise) though the writer sends
    // nothing.
    std::span<const char> next(const std::function<void()>& whileWaiting = {});

private:
    struct Block;
    void readBlocks();
    // Fills the block from the source; false when asked to stop first.
    bool fill(Block& block);
    // Waits until the source has bytes or has ended; false when asked to
    // stop meanwhile.
    bool waitForBytes() const;

    File& source_;
    const std::int64_t blockBytes_;
    std::vector<std::unique_ptr<Block>> blocks_;
    int wakeDescriptor_ = -1; // wakes the reader from its wait on the source

    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t read_ = 0;     // blocks the reader has filled
    std::int64_t taken_ = 0;    // blocks handed out
    std::int64_t released_ = 0; // of those, the ones done with: all but the last
    bool ended_ = false;        // the reader has filled its last block
    bool stopping_ = false;

    std::thread reader_;
};

} // namespace teilomat
