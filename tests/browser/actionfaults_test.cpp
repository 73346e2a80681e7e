// Every step of the Split and the Merge action fails in turn, with every
// kind of fault, while "Lösche Quelldateien bei Aktion" is on. After each
// run either every source is whole, or the result is whole and was made
// durable (the result files and their directory flushed) before any source
// went; a source is never changed, only whole or gone; and a result that is
// not whole has been reported.
#include "windowfixture.h"

#include "platform/filesystem.h"
#include "platform/testing/faultinjection.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

namespace teilomat {
namespace {

using namespace testkit;

using faultinjection::Event;
using faultinjection::Fault;

struct FaultKind {
    const char* name;
    Fault fault;
    int errnoValue;
};

const FaultKind FaultKinds[] = {
    {"failing once with ENOSPC", Fault::FailOnce, ENOSPC},
    {"failing once with EIO", Fault::FailOnce, EIO},
    {"failing from then on with ENOSPC", Fault::FailFromThenOn, ENOSPC},
    {"failing from then on with EIO", Fault::FailFromThenOn, EIO},
    {"a short write", Fault::ShortWrite, 0},
};

// One action: its button, the selected sources and the files it makes.
struct Action {
    const char* button;
    std::vector<std::pair<QString, QByteArray>> sources;
    QStringList results;
    QByteArray resultContent; // the results joined in order
};

class ActionFaultTest : public WithFaultSeam<WindowTest> {
protected:
    // Runs the action with step 1, 2, ... failing until a run no longer
    // reaches the armed step; that last run must complete in full.
    void failEveryStep(const Action& action)
    {
        // Block size 2048: pieces of 1024 bytes, so a few steps do it all.
        writeSettingsHere({{"freierblock", "1"}, {"blocksize", "2048"}, {"secur", "0"}, {"killquell", "1"}});
        start();
        for (const FaultKind& kind : FaultKinds) {
            SCOPED_TRACE(kind.name);
            for (long step = 1;; ++step) {
                SCOPED_TRACE(::testing::Message() << "step " << step);
                prepare(action);
                faultinjection::startRecording();
                faultinjection::arm(step, kind.errnoValue, kind.fault);
                clickButton(action.button);
                const long stepsRun = faultinjection::stepsCounted();
                faultinjection::disarm();
                faultinjection::stopRecording();
                check(action);
                if (stepsRun < step) {
                    EXPECT_TRUE(resultIsWhole(action));
                    for (const auto& source : action.sources)
                        EXPECT_FALSE(QFileInfo::exists(path(source.first))) << source.first.toStdString();
                    break;
                }
                ASSERT_LT(step, 1000) << "the action never got through";
            }
        }
    }

private:
    // The directory holds the sources alone, listed and selected.
    void prepare(const Action& action)
    {
        for (const QString& name : QDir(dirPath()).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(path(name)));
        sourceIdentities_.clear();
        QStringList names;
        for (const auto& [name, content] : action.sources) {
            writeFile(path(name), content);
            sourceIdentities_.push_back(*fileIdentity(path(name)));
            names.append(name);
        }
        dialogs_ = ScriptedDialogs();
        clickButton("udb");
        selectNames(names);
    }

    bool resultIsWhole(const Action& action) const
    {
        QByteArray joined;
        for (const QString& name : action.results) {
            if (!QFileInfo::exists(path(name)))
                return false;
            joined += readFile(path(name));
        }
        return joined == action.resultContent;
    }

    // The position of the first such event in the log, or nothing.
    static std::optional<std::size_t> positionOf(Event::Kind kind, const FileIdentity& file)
    {
        const std::vector<Event>& events = faultinjection::recordedEvents();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == Event{kind, file})
                return i;
        return std::nullopt;
    }

    void check(const Action& action)
    {
        bool everySourceWhole = true;
        for (std::size_t i = 0; i < action.sources.size(); ++i) {
            const auto& [name, content] = action.sources[i];
            if (QFileInfo::exists(path(name))) {
                EXPECT_EQ(readFile(path(name)), content) << name.toStdString() << " was changed";
            } else {
                everySourceWhole = false;
                EXPECT_TRUE(positionOf(Event::Kind::Deleted, sourceIdentities_[i])) << name.toStdString();
            }
        }
        const bool resultWhole = resultIsWhole(action);
        if (!resultWhole) {
            EXPECT_FALSE(dialogs_.texts("report").isEmpty()) << "a result that is not whole, and not a word";
        }
        if (everySourceWhole)
            return;
        ASSERT_TRUE(resultWhole) << "a source is gone while the result is not whole";
        const FileIdentity directory = *fileIdentity(dirPath());
        for (const FileIdentity& source : sourceIdentities_) {
            const std::optional<std::size_t> deleted = positionOf(Event::Kind::Deleted, source);
            if (!deleted)
                continue;
            for (const QString& result : action.results) {
                const std::optional<std::size_t> flushed =
                    positionOf(Event::Kind::FileFlushed, *fileIdentity(path(result)));
                EXPECT_TRUE(flushed && *flushed < *deleted) << result.toStdString() << " was not flushed first";
            }
            const std::optional<std::size_t> directoryFlushed = positionOf(Event::Kind::DirectoryFlushed, directory);
            EXPECT_TRUE(directoryFlushed && *directoryFlushed < *deleted) << "the directory was not flushed first";
        }
    }

    std::vector<FileIdentity> sourceIdentities_;
};

TEST_F(ActionFaultTest, SplitKeepsItsSourceUntilThePiecesAreWholeAndDurable)
{
    const QByteArray source = randomBytes(3000);
    failEveryStep({"Splittb", {{"film.bin", source}}, {"film-bin.s0", "film-bin.s1", "film-bin.s2"}, source});
}

TEST_F(ActionFaultTest, MergeKeepsItsSourcesUntilTheTargetIsWholeAndDurable)
{
    // A whole set, so that no question comes before the merge.
    const QByteArray first = randomBytes(1500, 1);
    const QByteArray second = randomBytes(1500, 2);
    failEveryStep(
        {"mergeb", {{"x-bin.s0", first}, {"x-bin.s1", second}, {"x-bin.s2", QByteArray()}}, {"x.bin"}, first + second});
}

} // namespace
} // namespace teilomat
