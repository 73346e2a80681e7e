// Times the window's Splitte path on one file: the engine's split into
// floppy pieces as the window asks for it, without and with "Lösche
// Quelldateien bei Aktion" (then every piece is on the device before the
// source is deleted), against one flushed plain copy of the file into the
// same directory (dd bs=1M conv=fsync). Prints the median of several runs
// of each, taking turns, and the ratios to the copy.
//
//   teilomat_splitpath_bench DIRECTORY [MIB [REPETITIONS]]

#include "benchkit/timing.h"
#include "blockfiles/blocksize.h"
#include "blockfiles/split.h"
#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <QProcess>

#include <cstdio>

namespace {

using namespace teilomat;

const QString Original = QStringLiteral("original.bin");
const QString Source = QStringLiteral("Film.avi");
const QString Copy = QStringLiteral("Kopie.avi");

// The source stands again, and nothing else but the original.
void freshSource(const DirectoryHandle& directory)
{
    for (const QString& name : listAllFiles(directory))
        if (name != Original)
            deleteFile(directory, name);
    File original = File::openReadOnly(directory, Original);
    File source = File::create(directory, Source);
    original.copyRestTo(source);
    source.close();
}

class Agreeing : public SplitFeedback {
public:
    void pieceAnnounced(const QString&, const QString&) override {}
    bool mayOverwrite(const QString&) override { return true; }
};

// The Splitte button's work for one selected file, less the status line
// and the questions: the split and, when the sources go, the deletion of
// the file that was read.
void windowSplit(const DirectoryHandle& directory, bool deleteSources)
{
    Agreeing feedback;
    const SplitRequest request{Source, FloppyBlockSize, true,
                               deleteSources ? Durability::FlushToDisk : Durability::Normal};
    const SplitOutcome outcome = SplitFile(directory, request, feedback);
    if (!outcome.complete())
        throw Error(QStringLiteral("the split stopped"));
    if (deleteSources && deleteFileIfStill(directory, Source, outcome.source) != DeletionResult::Deleted)
        throw Error(QStringLiteral("the source stayed"));
}

void flushedCopy(const DirectoryHandle& directory)
{
    QProcess dd;
    dd.setWorkingDirectory(directory.path());
    dd.start(QStringLiteral("dd"),
             {QStringLiteral("if=") + Original, QStringLiteral("of=") + Copy, QStringLiteral("bs=1M"),
              QStringLiteral("conv=fsync"), QStringLiteral("status=none")});
    if (!dd.waitForFinished(-1) || dd.exitStatus() != QProcess::NormalExit || dd.exitCode() != 0)
        throw Error(QStringLiteral("dd failed"));
}

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<benchkit::Arguments> arguments = benchkit::argumentsOf(argc, argv, "teilomat_splitpath_bench");
    if (!arguments)
        return 2;
    try {
        const DirectoryHandle directory(arguments->directory);
        benchkit::writeRandomFile(directory, Original, arguments->mebibytes);
        const auto fresh = [&] { freshSource(directory); };
        benchkit::timeInTurns(
            {
                {"flushed copy", "flushed copy (dd bs=1M conv=fsync)", fresh, [&] { flushedCopy(directory); }},
                {"split", "window split", fresh, [&] { windowSplit(directory, false); }},
                {"split deleting the source", "window split, source deleted", fresh,
                 [&] { windowSplit(directory, true); }},
            },
            arguments->repetitions, QStringLiteral("%1 MiB, pieces of the floppy block size").arg(arguments->mebibytes),
            "copy");
        for (const QString& name : listAllFiles(directory))
            deleteFile(directory, name);
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
