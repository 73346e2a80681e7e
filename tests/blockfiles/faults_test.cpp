#include "blockfiles/merge.h"
#include "blockfiles/split.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/testing/faultinjection.h"

#include "support/testkit.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace teilomat {
namespace {

using namespace testkit;

void removeAllBut(const QStringList& keep)
{
    for (const QString& name : QDir().entryList(QDir::Files | QDir::Hidden)) {
        if (!keep.contains(name)) {
            ASSERT_TRUE(deleteFile(name)) << name.toStdString();
        }
    }
}

// The file layer fails its n-th operation, for every n over a whole run:
// each failure must reach the caller with its code, close every file and
// leave the sources as they were. Runs with and without flushing to disk.
class FaultTest : public FaultSeamTest, public ::testing::WithParamInterface<Durability> {
protected:
    Durability durability() const { return GetParam(); }

    // Runs the operation with the n-th step failing for n = 1, 2, ... until
    // a run gets through; returns the number of failing runs.
    template <typename Operation, typename Check>
    long failEveryStep(const QStringList& sources, Operation operation, Check checkCompleted)
    {
        QList<QByteArray> contents;
        for (const QString& name : sources)
            contents.append(readFile(name));
        for (long step = 1;; ++step) {
            SCOPED_TRACE(::testing::Message() << "failing step " << step);
            removeAllBut(sources);
            const int descriptors = openDescriptorCount();
            faultinjection::arm(step, ENOSPC);
            const std::optional<IoError> error = errorOf<IoError>(operation);
            const bool failed = error.has_value();
            if (failed) {
                EXPECT_EQ(error->kind(), IoErrorKind::DiskFull);
                EXPECT_EQ(errorText(*error), QStringLiteral("Zu wenig Speicherplatz"));
            }
            const long stepsRun = faultinjection::stepsCounted();
            faultinjection::disarm();
            EXPECT_EQ(openDescriptorCount(), descriptors);
            for (int i = 0; i < sources.size(); ++i)
                EXPECT_EQ(readFile(sources[i]), contents[i]) << sources[i].toStdString();
            if (!failed) {
                checkCompleted();
                // A step the run passes over may fail unseen only where
                // nothing depends on it (a staged merge ending its lock);
                // the run got through once the armed step was never reached.
                if (stepsRun < step)
                    return step - 1;
                continue;
            }
            if (step > 100'000) {
                ADD_FAILURE() << "the run never got through";
                return step;
            }
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Durability, FaultTest, ::testing::Values(Durability::Normal, Durability::FlushToDisk),
                         [](const auto& info) { return info.param == Durability::FlushToDisk ? "Flushed" : "Normal"; });

TEST_P(FaultTest, SplitNeverLooksCompleteAfterAFailure)
{
    const QByteArray source = randomBytes(4000);
    writeFile("quelle.bin", source);
    const long failures = failEveryStep(
        {"quelle.bin"},
        [&] {
            ScriptedFeedback feedback;
            // Reached only when no step failed.
            EXPECT_TRUE(SplitFile(dirHandle(), {"quelle.bin", 2048, false, durability()}, feedback).complete());
        },
        [&] {
            QByteArray joined;
            for (const char* piece : {"quelle-bin.s0", "quelle-bin.s1", "quelle-bin.s2", "quelle-bin.s3"})
                joined += readFile(piece);
            EXPECT_EQ(joined, source);
        });
    // Open, size, four pieces of create, copy and close, the final size, close.
    EXPECT_GE(failures, 16);
}

TEST_P(FaultTest, MergeStopsAtEveryFailure)
{
    const QByteArray first = randomBytes(2048, 1);
    const QByteArray last = randomBytes(3000, 2);
    writeFile("teil-bin.s0", first);
    writeFile("teil-bin.s1", "");
    writeFile("teil-bin.s2", last);
    const QStringList sources{"teil-bin.s0", "teil-bin.s1", "teil-bin.s2"};
    const long failures = failEveryStep(
        sources,
        [&] {
            ScriptedFeedback consent;
            EXPECT_TRUE(MergeFiles(dirHandle(), sources, consent, durability()).completed());
        },
        [&] { EXPECT_EQ(readFile("teil.bin"), first + last); });
    // Create; per source open, copy to the end, close; close.
    EXPECT_GE(failures, 11);
}

} // namespace
} // namespace teilomat
