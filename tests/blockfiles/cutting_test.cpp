#include "blockfiles/cutting.h"

#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/testing/systemaids.h"

#include "support/testkit.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace teilomat {
namespace {

using namespace testkit;

// Creates each piece in the directory, up to the counter at which it gives
// no file; a hook runs before each piece is created.
class PiecesUpTo : public PieceSink {
public:
    PiecesUpTo(const DirectoryHandle& directory, std::int64_t refusedCounter = -1)
        : directory_(directory), refusedCounter_(refusedCounter)
    {
    }

    std::optional<File> createPiece(std::int64_t counter, const QString& name) override
    {
        asked.append(name);
        if (beforePiece)
            beforePiece(counter);
        if (counter == refusedCounter_)
            return std::nullopt;
        return File::create(directory_, name);
    }

    QStringList asked; // the pieces asked for, in order
    std::function<void(std::int64_t counter)> beforePiece;

private:
    const DirectoryHandle& directory_;
    std::int64_t refusedCounter_;
};

// With the block size 2048 every piece but the last holds 1024 bytes.
class CuttingTest : public TempDirTest {
protected:
    // Cuts the file of the test's directory by its plan for the block size.
    CutResult cut(const QString& name, PieceSink& sink, CopyObserver* observer = nullptr)
    {
        File source = File::openExisting(dirHandle(), name);
        plan_ = planSplit(name, source.size(), 2048);
        return cutIntoPieces(source, plan_, sink, Durability::Normal, observer);
    }

    SplitPlan plan_; // of the last cut()
};

TEST_F(CuttingTest, StopsWhereTheSinkGivesNoFileAndKeepsThePiecesBefore)
{
    const QByteArray source = randomBytes(4500);
    writeFile("quelle.bin", source);
    PiecesUpTo sink(dirHandle(), 2);
    RecordingObserver observer(dirHandle());
    EXPECT_EQ(cut("quelle.bin", sink, &observer), CutResult::Stopped);
    EXPECT_EQ(plan_.pieces.count, 5);
    EXPECT_EQ(plan_.bytesOf(3), 1024);
    EXPECT_EQ(plan_.bytesOf(4), 4500 - 4 * 1024);
    EXPECT_EQ(sink.asked, (QStringList{"quelle-bin.s0", "quelle-bin.s1", "quelle-bin.s2"}));
    EXPECT_EQ(observer.names, (QStringList{"quelle-bin.s0", "quelle-bin.s1"}));
    EXPECT_EQ(observer.finished, 2);
    EXPECT_EQ(readFile("quelle-bin.s0") + readFile("quelle-bin.s1"), source.left(2048));
    EXPECT_EQ(filesInCurrentDirectory(), (QStringList{"quelle-bin.s0", "quelle-bin.s1", "quelle.bin"}));
}

// The pieces hold the size taken at the start; only a source that still
// has that size when the last piece is written makes the cut complete.
TEST_F(CuttingTest, SourceThatGrowsMeanwhileIsSourceChanged)
{
    const QByteArray source = randomBytes(4500);
    const struct {
        const char* what;
        QByteArray appended; // to the source before its last piece is cut
        CutResult result;
    } cases[] = {
        {"unchanged", {}, CutResult::Complete},
        {"grown", "mehr", CutResult::SourceChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("quelle.bin", source);
        PiecesUpTo sink(dirHandle());
        sink.beforePiece = [&](std::int64_t counter) {
            if (counter != 4)
                return;
            QFile file("quelle.bin");
            ASSERT_TRUE(file.open(QIODevice::Append) && file.write(c.appended) == c.appended.size());
        };
        EXPECT_EQ(cut("quelle.bin", sink), c.result);
        QByteArray joined;
        for (std::int64_t counter = 0; counter < plan_.pieces.count; ++counter)
            joined += readFile(plan_.pieces.name(counter));
        EXPECT_EQ(joined, source);
        EXPECT_EQ(readFile("quelle.bin"), source + c.appended);
    }
}

// A piece that stores fewer bytes than it is given, as on a full device,
// would be shorter than planned: the cut stops there with 101.
TEST_F(CuttingTest, PieceThatTakesTooFewBytesIsADiskFullError)
{
    const QByteArray source = randomBytes(4500);
    writeFile("quelle.bin", source);
    PiecesUpTo sink(dirHandle());
    const int descriptors = openDescriptorCount();
    std::optional<IoErrorKind> code;
    {
        FileSizeLimit limit(1000);
        code = ioErrorKindOf([&] { cut("quelle.bin", sink); });
    }
    EXPECT_EQ(code, IoErrorKind::DiskFull);
    EXPECT_EQ(openDescriptorCount(), descriptors);
    EXPECT_EQ(sink.asked, QStringList{"quelle-bin.s0"});
    EXPECT_EQ(readFile("quelle-bin.s0"), source.left(1000));
    EXPECT_EQ(readFile("quelle.bin"), source);
}

// A stream is cut into the pieces of a file of its bytes, whose names it
// learns only at its end: the sink is asked under the provisional names,
// the counter unpadded, and no piece is made for a stream that ends on a
// piece's end, or for an empty one.
TEST_F(CuttingTest, AStreamGivesThePiecesOfAFileOfItsBytes)
{
    for (const qint64 size : {0, 1000, 1024, 2048, 4500, 9216}) {
        SCOPED_TRACE(size);
        const QByteArray source = randomBytes(size, static_cast<unsigned>(size) + 1);
        writeFile("strom", source);
        File stream = File::openReadOnly(dirHandle(), "strom");
        PiecesUpTo sink(dirHandle());
        RecordingObserver observer(dirHandle());
        const StreamCut cut = cutStreamIntoPieces(stream, "backup.tar", 2048, sink, Durability::Normal, &observer);
        EXPECT_EQ(cut.result, CutResult::Complete);
        const SplitPlan ofFile = planSplit("backup.tar", size, 2048);
        EXPECT_EQ(cut.plan.sourceSize, size);
        EXPECT_EQ(cut.plan.pieceSize, ofFile.pieceSize);
        EXPECT_EQ(cut.plan.pieces.count, ofFile.pieces.count);
        EXPECT_EQ(cut.plan.pieces.counterWidth, ofFile.pieces.counterWidth);
        QStringList provisional;
        for (std::int64_t counter = 0; counter < ofFile.pieces.count; ++counter) {
            provisional.append(provisionalPieceName(u8("backup-tar"), counter));
            EXPECT_EQ(readFile(provisional.last()), source.mid(counter * 1024, 1024)) << counter;
            ASSERT_TRUE(QFile::remove(provisional.last()));
        }
        EXPECT_EQ(sink.asked, provisional);
        EXPECT_EQ(observer.names, provisional);
        EXPECT_EQ(observer.finished, provisional.size());
        EXPECT_EQ(filesInCurrentDirectory(), QStringList{"strom"});
    }
    EXPECT_EQ(provisionalPieceName(u8("backup-tar"), 7), u8("backup-tar.s7"));
    EXPECT_EQ(provisionalPieceName(u8("backup-tar"), 12), u8("backup-tar.s12"));
}

// A stream is read in blocks of its own, which the pieces' ends cut across:
// every byte lands once, in order, and the observer sees them all.
TEST_F(CuttingTest, PiecesOfAStreamCutAcrossItsReadBlocks)
{
    const QByteArray source = randomBytes(3 * 1024 * 1024 + 17);
    writeFile("strom", source);
    File stream = File::openReadOnly(dirHandle(), "strom");
    PiecesUpTo sink(dirHandle());
    RecordingObserver observer(dirHandle());
    const std::int64_t blockSize = 700 * 1024;
    const StreamCut cut = cutStreamIntoPieces(stream, "backup.tar", blockSize, sink, Durability::Normal, &observer);
    ASSERT_EQ(cut.result, CutResult::Complete);
    ASSERT_EQ(cut.plan.pieces.count, planSplit("backup.tar", source.size(), blockSize).pieces.count);
    QByteArray joined;
    for (std::int64_t counter = 0; counter < cut.plan.pieces.count; ++counter) {
        const QByteArray piece = readFile(provisionalPieceName(u8("backup-tar"), counter));
        EXPECT_EQ(piece, observer.bytes.at(counter)) << counter;
        EXPECT_EQ(piece.size(), cut.plan.bytesOf(counter)) << counter;
        joined += piece;
    }
    EXPECT_EQ(joined, source);
}

// A sink that gives no file stops the cut; the plan is of the bytes that
// the pieces before hold.
TEST_F(CuttingTest, AStreamStopsWhereTheSinkGivesNoFile)
{
    const QByteArray source = randomBytes(4500);
    writeFile("strom", source);
    File stream = File::openReadOnly(dirHandle(), "strom");
    PiecesUpTo sink(dirHandle(), 2);
    const StreamCut cut = cutStreamIntoPieces(stream, "backup.tar", 2048, sink, Durability::Normal, nullptr);
    EXPECT_EQ(cut.result, CutResult::Stopped);
    EXPECT_EQ(cut.plan.sourceSize, 2048);
    EXPECT_EQ(sink.asked, (QStringList{"backup-tar.s0", "backup-tar.s1", "backup-tar.s2"}));
    EXPECT_EQ(readFile("backup-tar.s0") + readFile("backup-tar.s1"), source.left(2048));
}

} // namespace
} // namespace teilomat
