#include "recovery/par2repair.h"

#include "recovery/galoisfield.h"
#include "recovery/par2encoder.h"
#include "recovery/recoverymatrix.h"

#include "support/par2judge.h"

#include "platform/file.h"
#include "platform/filename.h"
#include "support/testkit.h"

#include <QDir>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;

class Par2RepairTest : public TempDirTest {
protected:
    // Five pieces of 40,000 bytes and a short last one.
    void writePieces()
    {
        const QByteArray whole = randomBytes(5 * 40000 + 12345, 3);
        for (int i = 0; i < 6; ++i) {
            names_.append(QStringLiteral("Video-mpg.s%1").arg(i));
            bytes_.append(whole.mid(i * 40000, 40000));
            writeFile(path(names_.back()), bytes_.back());
        }
    }

    void par2Create(const QStringList& options)
    {
        const Par2Run create =
            runPar2(dirPath(), QStringList{"create", "-q"} + options + QStringList{"Video-mpg.par2"} + names_);
        ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
    }

    QStringList par2Files() const { return QDir(dirPath()).entryList({"*.par2"}, QDir::Files); }

    void damage(const QString& name, qsizetype at)
    {
        QByteArray bytes = readFile(path(name));
        bytes[at] = char(bytes[at] ^ 0x10);
        writeFile(path(name), bytes);
    }

    // The one set of the PAR2 files beside the pieces.
    Par2Set readSet(Par2Reading* reading = nullptr)
    {
        Par2Reading read = readPar2Files(dirHandle(), par2Files());
        EXPECT_EQ(read.sets.size(), 1u);
        if (reading)
            *reading = read;
        return read.sets.empty() ? Par2Set{} : read.sets.front();
    }

    // Checks the pieces, rebuilds what is missing and compares each piece
    // that was not sound with the original.
    void expectRebuilt(const Par2Set& set, const std::vector<int>& broken)
    {
        const Par2Check check = checkPar2Files(dirHandle(), set.description);
        ASSERT_EQ(check.files.size(), 6u);
        EXPECT_EQ(check.filesToRebuild(), int(broken.size()));
        auto result = rebuildSlices(dirHandle(), set, check);
        ASSERT_TRUE(std::holds_alternative<RebuiltSlices>(result));
        const RebuiltSlices& rebuilt = std::get<RebuiltSlices>(result);
        for (std::size_t f = 0; f < set.description.files.size(); ++f) {
            const QString name = QString::fromUtf8(set.description.files[f].name);
            const int piece = int(names_.indexOf(name));
            const bool isBroken = std::find(broken.begin(), broken.end(), piece) != broken.end();
            EXPECT_EQ(check.files[f].state != Par2FileState::Sound, isBroken) << name.toStdString();
            if (!isBroken)
                continue;
            QByteArray written;
            writeRepairedFile(dirHandle(), set, check, rebuilt, f,
                              [&](const char* data, std::int64_t bytes) { written.append(data, bytes); });
            EXPECT_EQ(written, bytes_[piece]) << name.toStdString();
        }
    }

    QStringList names_;
    QList<QByteArray> bytes_;
};

TEST_F(Par2RepairTest, RebuildsFromWhatPar2Creates)
{
    struct Case {
        const char* what;
        QStringList options;
        std::vector<int> lost;
        std::vector<int> damaged;
    };
    const Case cases[] = {
        {"one slice per piece, one lost", {"-s40000", "-c3", "-n1"}, {2}, {}},
        {"one slice per piece, the last lost and one damaged", {"-s40000", "-c3", "-n1"}, {5}, {0}},
        {"one slice per piece, three damaged", {"-s40000", "-c3", "-n1"}, {}, {1, 3, 4}},
        {"smaller slices in three volumes, two lost", {"-s4000", "-c25", "-n3"}, {1, 4}, {}},
        {"smaller slices, one lost and two damaged", {"-s4000", "-c12", "-n2"}, {5}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(dirPath()).entryList(QDir::Files))
            QFile::remove(path(name));
        names_.clear();
        bytes_.clear();
        writePieces();
        par2Create(c.options);
        for (const int i : c.lost)
            QFile::remove(path(names_[i]));
        for (const int i : c.damaged)
            damage(names_[i], 100 + i * 3000);
        std::vector<int> broken = c.lost;
        broken.insert(broken.end(), c.damaged.begin(), c.damaged.end());
        expectRebuilt(readSet(), broken);
    }
}

TEST_F(Par2RepairTest, DamagedPar2FilesAreUsedAsFarAsTheirPacketsCheckOut)
{
    writePieces();
    par2Create({"-s40000", "-c3", "-n3"});
    const QStringList files = par2Files();
    ASSERT_EQ(files.size(), 4) << files.join(' ').toStdString();
    // The index file's main packet, and the data of one recovery block.
    damage("Video-mpg.par2", 70);
    const QString volume = files.filter("vol").first();
    damage(volume, 1000);
    // Another volume cut short in its last packet.
    const QString cut = files.filter("vol").last();
    QByteArray bytes = readFile(path(cut));
    writeFile(path(cut), bytes.left(bytes.size() - 10));

    Par2Reading reading;
    const Par2Set set = readSet(&reading);
    EXPECT_GE(reading.damagedPackets, 3);
    EXPECT_TRUE(reading.damagedFiles.contains("Video-mpg.par2"));
    EXPECT_TRUE(reading.damagedFiles.contains(volume));
    EXPECT_EQ(set.description.files.size(), 6u);
    ASSERT_EQ(set.recoveryBlocks.size(), 2u);
    QFile::remove(path(names_[1]));
    damage(names_[3], 5);
    expectRebuilt(set, {1, 3});
}

TEST_F(Par2RepairTest, MoreMissingThanRecoveryBlocksIsAShortfall)
{
    writePieces();
    par2Create({"-s40000", "-c3", "-n1"});
    for (const int i : {0, 2, 3})
        QFile::remove(path(names_[i]));
    damage(names_[5], 12000);
    const Par2Set set = readSet();
    const Par2Check check = checkPar2Files(dirHandle(), set.description);
    const auto result = rebuildSlices(dirHandle(), set, check);
    ASSERT_TRUE(std::holds_alternative<Par2Shortfall>(result));
    EXPECT_EQ(std::get<Par2Shortfall>(result), (Par2Shortfall{4, 4, 3}));
}

TEST_F(Par2RepairTest, BlocksSingularForTheSlicesAtHandArePassedOver)
{
    const GaloisField& field = par2Field();
    // Slice 0 and its twin, whose constants cubed agree: the blocks of
    // exponents 0 and 3 cannot rebuild both.
    int twin = 1;
    while (field.power(inputSliceConstant(twin), 3) != field.power(inputSliceConstant(0), 3))
        ++twin;
    const QByteArray original = randomBytes(4 * (twin + 2), 4);
    const Md5Digest head = Md5::of(original.constData(), Par2HeadBytes);
    Par2Encoder encoder({{"long-bin.s0", original.size(), head}}, 4, 4);
    encoder.add(original.constData(), original.size());
    ASSERT_TRUE(encoder.finish());
    writeFile(path("long-bin.par2"), encoder.indexFile());
    File volume = File::create(dirHandle(), par2VolumeName("long-bin", 0, 4));
    encoder.writeVolume(volume);
    volume.close();

    QByteArray damaged = original;
    damaged[1] = char(damaged[1] ^ 1);
    damaged[4 * twin + 2] = char(damaged[4 * twin + 2] ^ 1);
    writeFile(path("long-bin.s0"), damaged);

    Par2Set set = readPar2Files(dirHandle(), {"long-bin.par2", par2VolumeName("long-bin", 0, 4)}).sets.at(0);
    const Par2Check check = checkPar2Files(dirHandle(), set.description);
    EXPECT_EQ(check.missingSlices(set.description), (std::vector<int>{0, twin}));
    auto keep = [&](const std::vector<std::uint32_t>& exponents) {
        Par2Set part = set;
        part.recoveryBlocks.clear();
        for (const std::uint32_t exponent : exponents) {
            for (const Par2RecoveryBlock& block : set.recoveryBlocks) {
                if (block.exponent == exponent)
                    part.recoveryBlocks.push_back(block);
            }
        }
        return part;
    };
    const auto singular = rebuildSlices(dirHandle(), keep({0, 3}), check);
    ASSERT_TRUE(std::holds_alternative<Par2Shortfall>(singular));
    EXPECT_EQ(std::get<Par2Shortfall>(singular), (Par2Shortfall{1, 2, 1}));

    const Par2Set others = keep({0, 3, 2});
    const auto result = rebuildSlices(dirHandle(), others, check);
    ASSERT_TRUE(std::holds_alternative<RebuiltSlices>(result));
    QByteArray written;
    writeRepairedFile(dirHandle(), others, check, std::get<RebuiltSlices>(result), 0,
                      [&](const char* data, std::int64_t bytes) { written.append(data, bytes); });
    EXPECT_EQ(written, original);
}

// A description's name is looked for in the set's folder by its last part,
// whatever folders it gives, and never as "." or "..".
TEST(Par2NamesTest, NamesAreLookedForInTheFolderByTheirLastPart)
{
    const struct {
        QByteArray held;
        std::optional<QString> inFolder;
    } cases[] = {
        {"Video-mpg.s0", u8("Video-mpg.s0")},
        {"..s0", u8("..s0")},
        {"set/big-bin.s0", u8("big-bin.s0")},
        {"/media/stick/set/big-bin.s0", u8("big-bin.s0")},
        {"set\\big-bin.s0", u8("big-bin.s0")},
        {"C:\\Sicherung/set\\big-bin.s0", u8("big-bin.s0")},
        {"../Video-mpg.s0", u8("Video-mpg.s0")},
        {"M\xFCll-bin.s0", decodeFileName("M\xFCll-bin.s0")},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"set/", std::nullopt},
        {"set\\", std::nullopt},
        {"set/.", std::nullopt},
        {"set\\..", std::nullopt},
        {QByteArray("a\0b", 3), std::nullopt},
        {QByteArray("a\0/b", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.toStdString());
        EXPECT_EQ(par2NameInFolder(c.held), c.inFolder);
    }
}

} // namespace
} // namespace teilomat
