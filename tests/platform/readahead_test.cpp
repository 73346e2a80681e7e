// Reading a stream ahead on a thread of its own: its blocks in order, a
// stop while the writer sends nothing, a failed read in its place.
#include "platform/error.h"
#include "platform/file.h"
#include "platform/readahead.h"
#include "platform/testing/faultinjection.h"
#include "platform/testing/systemaids.h"

#include "support/testkit.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace teilomat {
namespace {

using namespace testkit;

// A named pipe and its reading end as a File, the way a program finds a
// pipe on its standard input; the writer end stays with the test.
struct PipeIntoFile {
    explicit PipeIntoFile(const QString& path) : writer((makeFifo(path), path))
    {
        const StandardInputFromFifo input(path);
        reader.emplace(File::ofStandardStream(File::Standard::Input, path));
    }
    std::optional<FifoEnd> writer;
    std::optional<File> reader;
};

class ReadAheadTest : public FaultSeamTest {};

// A writer that hands over odd amounts at a time: every block but the last
// is full, and together they are the stream, however the writes fell.
TEST_F(ReadAheadTest, BlocksAreFullAndInTheStreamsOrder)
{
    const QByteArray sent = randomBytes(1'000'003);
    PipeIntoFile pipe("röhre");
    File& source = *pipe.reader;
    std::thread writer([&] {
        for (qsizetype at = 0; at < sent.size(); at += 7919)
            pipe.writer->write(sent.mid(at, 7919));
        pipe.writer.reset(); // the end of the stream
    });
    QByteArray received;
    QList<qsizetype> sizes;
    {
        ReadAhead stream(source, 65536, 3);
        for (std::span<const char> block = stream.next(); !block.empty(); block = stream.next()) {
            received.append(block.data(), std::ssize(block));
            sizes.append(std::ssize(block));
        }
        EXPECT_TRUE(stream.next().empty());
    }
    writer.join();
    EXPECT_EQ(received, sent);
    ASSERT_FALSE(sizes.isEmpty());
    sizes.removeLast();
    EXPECT_EQ(sizes, QList<qsizetype>(sizes.size(), 65536));
}

// Whoever stops taking blocks (a full disk, a stop signal) must not wait
// for a writer that sends nothing more but keeps its end open; once ended,
// the reading leaves the stream to its owner.
TEST_F(ReadAheadTest, EndsWhileTheWriterSendsNothing)
{
    PipeIntoFile pipe("röhre");
    File& source = *pipe.reader;
    pipe.writer->write("zehn Bytes");
    {
        ReadAhead stream(source, 4096, 2);
        // Time to take the ten bytes and wait for more on the open pipe.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    pipe.writer->write("danach");
    char after[16] = {};
    EXPECT_EQ(QByteArray(after, static_cast<qsizetype>(source.read(after, sizeof after))), "danach");
}

// Whoever waits for a block may give up while the writer sends nothing:
// what whileWaiting raises leaves next().
TEST_F(ReadAheadTest, AWaitForTheNextBlockEndsWithWhatWhileWaitingRaises)
{
    PipeIntoFile pipe("röhre");
    ReadAhead stream(*pipe.reader, 4096, 2);
    int calls = 0;
    const auto giveUpOnTheSecondLook = [&] {
        if (++calls == 2)
            throw std::runtime_error("genug gewartet");
    };
    EXPECT_THROW(stream.next(giveUpOnTheSecondLook), std::runtime_error);
    EXPECT_EQ(calls, 2);
}

// A read that fails ends the stream there: the blocks before it come, and
// the next raises the read's error, concerning the source.
TEST_F(ReadAheadTest, AFailedReadIsRaisedInItsPlace)
{
    writeFile("strom", randomBytes(5000));
    File source = File::openReadOnly(dirHandle(), "strom");
    faultinjection::arm(2, EIO);
    ReadAhead stream(source, 1000, 4);
    EXPECT_EQ(stream.next().size(), 1000U);
    const std::optional<IoError> error = errorOf<IoError>([&] { stream.next(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->systemError(), EIO);
    EXPECT_TRUE(error->file().endsWith("strom")) << error->file().toStdString();
    EXPECT_TRUE(stream.next().empty());
}

} // namespace
} // namespace teilomat
