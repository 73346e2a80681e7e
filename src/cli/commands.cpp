#include "commands.h"

#include "output.h"

#include "blockfiles/blocksize.h"
#include "blockfiles/piecenames.h"
#include "blockfiles/pieceset.h"
#include "checksums/checksumfile.h"
#include "commandline.h"
#include "copywatch.h"
#include "engineadapter.h"
#include "exitstatus.h"
#include "paths.h"
#include "platform/directorylisting.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "sizetext.h"
#include "usageerror.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace teilomat {
namespace {

const QString ProgramName = QStringLiteral("teilomat-cli");

std::optional<std::int64_t> sizeIfPresent(const QString& name)
{
    if (!fileExists(name))
        return std::nullopt;
    try {
        return fileSize(name);
    } catch (const IoError&) {
        return std::nullopt;
    }
}

QList<std::optional<std::int64_t>> sizesOf(const QStringList& names)
{
    QList<std::optional<std::int64_t>> sizes;
    for (const QString& name : names)
        sizes.append(sizeIfPresent(name));
    return sizes;
}

// True unless the file is known to be gone; a name that cannot be looked
// at counts as there.
bool stillThere(const QString& name)
{
    try {
        return fileExists(name);
    } catch (const IoError&) {
        return true;
    }
}

// Removes the files that stopped work has written; the names of those that
// stay.
QStringList removeWritten(const QStringList& names)
{
    QStringList staying;
    for (const QString& name : names)
        if (!deleteFile(name) && stillThere(name))
            staying.append(name);
    return staying;
}

QStringList notRemovedMessages(const QStringList& staying)
{
    QStringList messages;
    for (const QString& name : staying)
        messages.append(QStringLiteral("Datei ") + name + QStringLiteral(" konnte nicht entfernt werden"));
    return messages;
}

void writeWholeFile(const QString& name, const QByteArray& bytes, bool overwrite)
{
    File file = overwrite ? File::create(name) : File::createNew(name);
    if (file.write(bytes.constData(), bytes.size()) != bytes.size())
        throw IoError(ioerror::DiskFull);
    file.close();
}

// "1 Teil", "4 Teile"
QString counted(qsizetype count, const QString& one, const QString& many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

QString rangeText(const QStringList& names)
{
    return names.size() == 1 ? names.first() : names.first() + QStringLiteral(" bis ") + names.last();
}

// The set's pieces as the checksum file lists them: their digests, and the
// line for the whole file, the one whose name is no piece of the set.
struct SidecarExpectation {
    QHash<QString, QByteArray> pieceDigests;
    ChecksumLine whole;
    QStringList problems; // pieces it lists that are missing, pieces it does not list
};

SidecarExpectation expectationOf(const PieceSet& set, const QString& checksumFileName)
{
    SidecarExpectation expectation;
    QList<ChecksumLine> wholeLines;
    QStringList listedPieces;
    for (const ChecksumLine& line : ReadChecksumFile(checksumFileName)) {
        if (set.counterOf(line.name)) {
            expectation.pieceDigests.insert(line.name, line.digest);
            listedPieces.append(line.name);
        } else {
            wholeLines.append(line);
        }
    }
    const QStringList present = set.names();
    // Listed pieces are walked in counter order, so a missing last piece
    // shows here, the one gap that the names alone cannot tell.
    std::sort(listedPieces.begin(), listedPieces.end());
    for (const QString& listed : listedPieces)
        if (!present.contains(listed))
            expectation.problems.append(SetProblem{SetProblem::Kind::Missing, listed}.text());
    for (const QString& piece : present)
        if (!expectation.pieceDigests.contains(piece))
            expectation.problems.append(QStringLiteral("Teil ") + piece + QStringLiteral(" steht nicht in ")
                                        + checksumFileName);
    if (wholeLines.isEmpty())
        expectation.problems.append(checksumFileName + QStringLiteral(" nennt keine ganze Datei"));
    else if (wholeLines.size() > 1)
        expectation.problems.append(checksumFileName + QStringLiteral(" nennt mehr als eine ganze Datei"));
    else
        expectation.whole = wholeLines.first();
    return expectation;
}

// Compares the digests of the files (in the order of names) and of their
// whole stream with the checksum file; the problems found, none when all
// agree.
QStringList digestProblems(const QStringList& names, const Checksummer::Digests& digests,
                           const SidecarExpectation& expectation)
{
    QStringList problems;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (digests.pieces.value(i) != expectation.pieceDigests.value(names[i]))
            problems.append(QStringLiteral("Prüfsumme von ") + names[i] + QStringLiteral(" stimmt nicht"));
    if (problems.isEmpty() && digests.whole != expectation.whole.digest)
        problems.append(QStringLiteral("Prüfsumme der ganzen Datei ") + expectation.whole.name
                        + QStringLiteral(" stimmt nicht"));
    return problems;
}

// A command that stops: its messages, one line each, and the exit status.
class Refusal : public Error {
public:
    explicit Refusal(const QString& message, int status = exitstatus::Failed) : Refusal(QStringList{message}, status) {}
    Refusal(const QStringList& messages, int status) : Error(messages.join(u'\n')), messages_(messages), status_(status)
    {
    }
    const QStringList& messages() const { return messages_; }
    int status() const { return status_; }

private:
    QStringList messages_;
    int status_;
};

Refusal interruptedBeforeWriting()
{
    return Refusal(QStringLiteral("Abgebrochen, nichts geschrieben"), exitstatus::Interrupted);
}

// The bare name of the path, which must name a file.
PathParts fileOf(const QString& path)
{
    PathParts parts = SplitPath(path);
    if (parts.name.isEmpty())
        throw UsageError(QStringLiteral("'%1' ist kein Dateiname").arg(path));
    return parts;
}

// What a merge joins, or verify checks: the names in order and, when they
// are the pieces of one set, that set and its first problem.
struct Joining {
    QStringList names;
    std::optional<PieceSet> set;
    std::optional<SetProblem> problem;
    std::int64_t bytes = 0; // of the files present, measured once for the checks and the progress
};

// The whole set beside the piece, as the directory holds it, and its first
// problem against the sizes a split writes.
Joining wholeSetOf(const QString& piece)
{
    Joining joining;
    joining.set = FindPieceSet(piece, listAllFiles(QStringLiteral(".")));
    joining.names = joining.set->names();
    const QList<std::optional<std::int64_t>> sizes = sizesOf(joining.names);
    for (const std::optional<std::int64_t>& size : sizes)
        joining.bytes += size.value_or(0);
    joining.problem = FirstSetProblem(*joining.set, sizes, SizeRule::AsSplitWrites);
    return joining;
}

class Commands {
public:
    Commands(const Invocation& invocation, CommandOutput& output) : invocation_(invocation), output_(output) {}

    void split();
    void merge();
    void verify();

private:
    void report(const QString& text) { output_.report(text); }
    void warn(const QString& message) { output_.complain(ProgramName + QStringLiteral(": Achtung: ") + message); }

    void checkSplitOutputs(const QString& name, std::int64_t sourceSize, std::int32_t blockSize);
    void cut(const QString& name, std::int64_t sourceSize, std::int32_t blockSize);
    void writeSidecar(const QString& checksumFileName, const QStringList& pieces, const Checksummer::Digests& digests,
                      const QString& sourceName);
    QStringList namesBeside(const PathParts& first) const;
    Joining whatToJoin(const QStringList& names);
    std::optional<SidecarExpectation> expectationToVerify(const Joining& joining);
    QStringList checkAgainstSidecar(const QStringList& names, std::int64_t bytes,
                                    const SidecarExpectation& expectation);
    void join(const Joining& joining, const QString& target, const std::optional<SidecarExpectation>& expectation);

    const Invocation& invocation_;
    CommandOutput& output_;
};

// A piece of an earlier split that the new one does not overwrite would
// later join into the new set, so it stops the split whatever the options
// say; it is named first, since --force does not help. An output that
// exists is overwritten only with --force.
void Commands::checkSplitOutputs(const QString& name, std::int64_t sourceSize, std::int32_t blockSize)
{
    if (sourceSize < blockSize)
        return; // the split itself refuses it
    const SplitPieceNames pieceNames = PieceNamesOfSplit(name, sourceSize, blockSize);
    const std::optional<PieceSet> found = FindPieceSet(pieceNames.name(0), listAllFiles(QStringLiteral(".")));
    for (const PieceSet::Piece& piece : found ? found->pieces : QList<PieceSet::Piece>())
        if (piece.counter >= pieceNames.count)
            throw Refusal(QStringLiteral("Datei ") + piece.name
                          + QStringLiteral(" stammt aus einer früheren Teilung und gehört nicht zum neuen Satz; erst "
                                           "entfernen"));
    if (invocation_.force)
        return;
    for (std::int64_t counter = 0; counter < pieceNames.count; ++counter)
        if (const QString piece = pieceNames.name(counter); fileExists(piece))
            throw Refusal(OverwriteRefusal(piece));
    if (const QString checksumFileName = ChecksumFileName(pieceNames.stem);
        invocation_.checksum && fileExists(checksumFileName))
        throw Refusal(OverwriteRefusal(checksumFileName));
}

// One line per piece, then the whole source's.
void Commands::writeSidecar(const QString& checksumFileName, const QStringList& pieces,
                            const Checksummer::Digests& digests, const QString& sourceName)
{
    QList<ChecksumLine> lines;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        lines.append({digests.pieces[i], pieces[i]});
    lines.append({digests.whole, sourceName});
    try {
        writeWholeFile(checksumFileName, FormatChecksumLines(lines), invocation_.force);
    } catch (const IoError& error) {
        throw Refusal(checksumFileName + QStringLiteral(": ") + error.message());
    }
}

void Commands::split()
{
    const std::int32_t blockSize =
        invocation_.operands.size() == 2 ? ParseSizeText(invocation_.operands[1]) : FloppyBlockSize;
    const PathParts source = fileOf(invocation_.operands[0]);
    const CurrentDirectoryScope here = EnterDirectory(source.directory);
    try {
        const std::int64_t sourceSize = fileSize(source.name);
        checkSplitOutputs(source.name, sourceSize, blockSize);
        ThrowIfInterrupted();
        cut(source.name, sourceSize, blockSize);
    } catch (const Interrupted&) {
        throw interruptedBeforeWriting();
    } catch (const IoError& error) {
        throw Refusal(QStringLiteral("Splitten von ") + source.name + QStringLiteral(": ") + error.message());
    }
}

// The split itself. The checksums are taken from the bytes as they are
// copied, so every byte is read once. A stop removes every piece this run
// has written, and its checksum file: no part of a set is left.
void Commands::cut(const QString& name, std::int64_t sourceSize, std::int32_t blockSize)
{
    CopyWatch watch(output_, sourceSize, invocation_.checksum ? CopyWatch::Hashing::On : CopyWatch::Hashing::Off);
    const QString checksumFileName = ChecksumFileName(PieceBaseName(name));
    bool sidecarWritten = false;
    try {
        const SplitRun run = RunSplit(name, blockSize, invocation_.force, watch);
        if (!run.complete)
            throw Refusal(run.message);
        const QStringList& pieces = watch.piecesStarted();
        QString summary = name + QStringLiteral(" -> ") + rangeText(pieces) + QStringLiteral(" (")
            + counted(pieces.size(), QStringLiteral("Teil"), QStringLiteral("Teile")) + u')';
        if (invocation_.checksum) {
            writeSidecar(checksumFileName, pieces, watch.digests(), name);
            sidecarWritten = true;
            summary += QStringLiteral(", Prüfsummen in ") + checksumFileName;
        }
        // A stop that comes at the very end still undoes the whole run.
        ThrowIfInterrupted();
        watch.endProgress();
        report(summary);
    } catch (const Interrupted&) {
        watch.endProgress();
        QStringList written = watch.piecesStarted();
        if (sidecarWritten)
            written.append(checksumFileName);
        const QStringList staying = removeWritten(written);
        const QString removed =
            staying.isEmpty() ? QStringLiteral("die Teile dieses Laufs sind entfernt, ") : QString();
        throw Refusal(QStringList{QStringLiteral("Splitten von ") + name + QStringLiteral(" abgebrochen: ") + removed
                                  + name + QStringLiteral(" bleibt unverändert")}
                          + notRemovedMessages(staying),
                      exitstatus::Interrupted);
    }
}

// Names in the first one's directory become bare names there, so that they
// can form a set; others keep their whole path.
QStringList Commands::namesBeside(const PathParts& first) const
{
    const QString firstDirectory = absolutePath(first.directory);
    QStringList names;
    for (const QString& operand : invocation_.operands) {
        const PathParts parts = fileOf(operand);
        const bool beside = absolutePath(parts.directory) == firstDirectory;
        names.append(beside ? parts.name : absolutePath(operand));
    }
    return names;
}

// A piece alone stands for its whole set, which is joined only when it is
// whole. Named files are joined as given; when they are the pieces of one
// set that is not whole, only with --incomplete; the problem stays in the
// answer for the warning.
Joining Commands::whatToJoin(const QStringList& names)
{
    Joining joining{names, std::nullopt, std::nullopt};
    const bool standsForItsSet = names.size() == 1 && ParsePieceName(names.first());
    if (standsForItsSet) {
        joining = wholeSetOf(names.first());
    } else {
        QHash<QString, std::int64_t> sizes;
        for (const QString& name : names) {
            const std::optional<std::int64_t> size = sizeIfPresent(name);
            if (!size)
                throw Refusal(name + QStringLiteral(": Datei nicht gefunden"));
            sizes.insert(name, *size);
            joining.bytes += *size;
        }
        const SelectionVerdict verdict = CheckSelectedPieces(
            names, [&](const QString& name) { return sizes.value(name); }, SizeRule::AsSplitWrites);
        joining.set = verdict.set;
        joining.problem = verdict.problem;
    }
    if (!joining.problem)
        return joining;
    const QString refused = joining.problem->text() + QStringLiteral(" - nicht zusammengefügt");
    if (standsForItsSet)
        throw Refusal(refused, exitstatus::NotWhole);
    if (!invocation_.incomplete)
        throw Refusal(refused + QStringLiteral(" (trotzdem: --incomplete)"), exitstatus::NotWhole);
    return joining;
}

// What --verify checks against: the checksum file of the set, when there is
// one, read and matched with the pieces present. Raises IoError.
std::optional<SidecarExpectation> Commands::expectationToVerify(const Joining& joining)
{
    if (!invocation_.verify)
        return std::nullopt;
    if (!joining.set) {
        warn(QStringLiteral("die Dateien sind kein Satz von Teilen - nicht geprüft"));
        return std::nullopt;
    }
    const QString checksumFileName = ChecksumFileName(joining.set->stem);
    if (!fileExists(checksumFileName)) {
        warn(checksumFileName + QStringLiteral(" fehlt - nicht geprüft"));
        return std::nullopt;
    }
    if (joining.problem)
        throw Refusal(QStringLiteral("--verify prüft nur einen ganzen Satz"), exitstatus::NotWhole);
    SidecarExpectation expectation = expectationOf(*joining.set, checksumFileName);
    if (!expectation.problems.isEmpty())
        throw Refusal(expectation.problems, exitstatus::NotWhole);
    return expectation;
}

// Reads the files and compares them with the checksum file; the problems
// found. Raises IoError or Interrupted.
QStringList Commands::checkAgainstSidecar(const QStringList& names, std::int64_t bytes,
                                          const SidecarExpectation& expectation)
{
    CopyWatch watch(output_, bytes, CopyWatch::Hashing::On);
    ReadFiles(names, watch);
    QStringList problems = digestProblems(names, watch.digests(), expectation);
    watch.endProgress();
    return problems;
}

void Commands::merge()
{
    const PathParts first = fileOf(invocation_.operands[0]);
    const QStringList names = namesBeside(first);
    const CurrentDirectoryScope here = EnterDirectory(first.directory);
    const Joining joining = whatToJoin(names);
    const QString target = MergeTargetName(joining.names.first());
    if (fileExists(target) && !invocation_.force)
        throw Refusal(OverwriteRefusal(target));
    if (joining.problem)
        warn(joining.problem->text());
    try {
        const std::optional<SidecarExpectation> expectation = expectationToVerify(joining);
        // A file that is there already is replaced only by a join known to
        // be right, so then the pieces are checked before it is overwritten.
        if (expectation && fileExists(target))
            if (const QStringList problems = checkAgainstSidecar(joining.names, joining.bytes, *expectation);
                !problems.isEmpty())
                throw Refusal(problems, exitstatus::NotWhole);
        ThrowIfInterrupted();
        join(joining, target, expectation);
        report(target + QStringLiteral(" aus ")
               + counted(joining.names.size(), QStringLiteral("Datei"), QStringLiteral("Dateien"))
               + QStringLiteral(": ") + rangeText(joining.names)
               + (expectation ? QStringLiteral(", Prüfsummen stimmen") : QString()));
    } catch (const Interrupted&) {
        throw interruptedBeforeWriting();
    } catch (const IoError& error) {
        throw Refusal(QStringLiteral("Zusammenfügen zu ") + target + QStringLiteral(": ") + error.message());
    }
}

// The merge itself, with the checksums, when asked for, taken from the
// bytes as they are joined. A target that turns out wrong, or a stop,
// removes the target again; the sources stay as they are.
void Commands::join(const Joining& joining, const QString& target, const std::optional<SidecarExpectation>& expectation)
{
    const QStringList& names = joining.names;
    CopyWatch watch(output_, joining.bytes, expectation ? CopyWatch::Hashing::On : CopyWatch::Hashing::Off);
    try {
        const MergeRun run = RunMerge(names, invocation_.force, watch);
        if (!run.completed)
            throw Refusal(run.message);
        if (expectation) {
            QStringList problems = digestProblems(names, watch.digests(), *expectation);
            if (!problems.isEmpty()) {
                watch.endProgress();
                const QStringList staying = removeWritten({target});
                problems += staying.isEmpty() ? QStringList{target + QStringLiteral(" ist wieder entfernt")}
                                              : notRemovedMessages(staying);
                throw Refusal(problems, exitstatus::NotWhole);
            }
        }
        ThrowIfInterrupted();
        watch.endProgress();
    } catch (const Interrupted&) {
        // The observer stops only once the target is created, so it is this run's.
        watch.endProgress();
        const QStringList staying = removeWritten({target});
        const QString removed = staying.isEmpty() ? target + QStringLiteral(" ist entfernt, ") : QString();
        throw Refusal(QStringList{QStringLiteral("Zusammenfügen zu ") + target + QStringLiteral(" abgebrochen: ")
                                  + removed + QStringLiteral("die zusammengefügten Dateien bleiben unverändert")}
                          + notRemovedMessages(staying),
                      exitstatus::Interrupted);
    }
}

void Commands::verify()
{
    const PathParts piece = fileOf(invocation_.operands[0]);
    if (!ParsePieceName(piece.name))
        throw UsageError(QStringLiteral("%1 ist kein Teil eines Satzes (<Stamm>.s<Zähler>)").arg(piece.name));
    const CurrentDirectoryScope here = EnterDirectory(piece.directory);
    const Joining whole = wholeSetOf(piece.name);
    if (whole.problem)
        throw Refusal(whole.problem->text(), exitstatus::NotWhole);
    const PieceSet& set = *whole.set;
    const QStringList& names = whole.names;
    const QString checksumFileName = ChecksumFileName(set.stem);
    const QString summary = QStringLiteral("Satz ") + rangeText(names) + QStringLiteral(" vollständig (")
        + counted(names.size(), QStringLiteral("Teil"), QStringLiteral("Teile")) + u')';
    if (!fileExists(checksumFileName)) {
        report(summary + QStringLiteral(", ") + checksumFileName + QStringLiteral(" fehlt - Prüfsummen nicht geprüft"));
        return;
    }
    try {
        const SidecarExpectation expectation = expectationOf(set, checksumFileName);
        if (!expectation.problems.isEmpty())
            throw Refusal(expectation.problems, exitstatus::NotWhole);
        if (const QStringList problems = checkAgainstSidecar(names, whole.bytes, expectation); !problems.isEmpty())
            throw Refusal(problems, exitstatus::NotWhole);
    } catch (const Interrupted&) {
        throw Refusal(QStringLiteral("Prüfen abgebrochen"), exitstatus::Interrupted);
    } catch (const IoError& error) {
        throw Refusal(checksumFileName + QStringLiteral(": ") + error.message());
    }
    report(summary + QStringLiteral(", Prüfsummen stimmen"));
}

} // namespace

int RunCommandLine(const QStringList& arguments, CommandOutput& output)
{
    const auto complain = [&](const QString& message) {
        output.complain(ProgramName + QStringLiteral(": ") + message);
    };
    try {
        const Invocation invocation = ParseCommandLine(arguments);
        Commands commands(invocation, output);
        switch (invocation.command) {
        case Invocation::Command::Help:
            output.report(HelpText());
            break;
        case Invocation::Command::Split:
            commands.split();
            break;
        case Invocation::Command::Merge:
            commands.merge();
            break;
        case Invocation::Command::Verify:
            commands.verify();
            break;
        }
        return exitstatus::Success;
    } catch (const UsageError& error) {
        complain(error.message());
        output.complain(QStringLiteral("Hilfe: teilomat-cli --help"));
        return exitstatus::Usage;
    } catch (const Refusal& refusal) {
        for (const QString& message : refusal.messages())
            complain(message);
        return refusal.status();
    } catch (const Error& error) {
        complain(error.message());
        return exitstatus::Failed;
    }
}

} // namespace teilomat
