#include "commands.h"

#include "blockfiles/blocksize.h"
#include "blockfiles/piecenames.h"
#include "blockfiles/pieceset.h"
#include "commandline.h"
#include "engineadapter.h"
#include "exitstatus.h"
#include "filenames.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "readonlyfile.h"
#include "sidecar.h"
#include "sizetext.h"
#include "usageerror.h"

#include <QFileInfo>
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
        return SizeOfFile(name);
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

SidecarExpectation expectationOf(const PieceSet& set, const QString& sidecarName)
{
    SidecarExpectation expectation;
    QList<ChecksumLine> wholeLines;
    QStringList listedPieces;
    for (const ChecksumLine& line : ParseChecksumLines(ReadWholeFile(sidecarName), sidecarName)) {
        const std::optional<PieceNameParts> parts = ParsePieceName(line.name);
        if (parts && parts->stem == set.stem && parts->counterWidth == set.counterWidth) {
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
            expectation.problems.append(QStringLiteral("Teil ") + listed + QStringLiteral(" fehlt"));
    for (const QString& piece : present)
        if (!expectation.pieceDigests.contains(piece))
            expectation.problems.append(QStringLiteral("Teil ") + piece + QStringLiteral(" steht nicht in ") + sidecarName);
    if (wholeLines.size() != 1)
        expectation.problems.append(sidecarName + (wholeLines.isEmpty() ? QStringLiteral(" nennt keine ganze Datei")
                                                                         : QStringLiteral(" nennt mehr als eine ganze Datei")));
    else
        expectation.whole = wholeLines.first();
    return expectation;
}

// Reads the pieces and compares their digests and that of their whole
// stream with the checksum file; the problems found, none when all agree.
QStringList checkAgainstSidecar(const PieceSet& set, const QString& sidecarName)
{
    const SidecarExpectation expectation = expectationOf(set, sidecarName);
    if (!expectation.problems.isEmpty())
        return expectation.problems;
    const QStringList names = set.names();
    const Checksummer::Digests digests = DigestsOfFiles(names);
    QStringList problems;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (digests.pieces[i] != expectation.pieceDigests.value(names[i]))
            problems.append(QStringLiteral("Prüfsumme von ") + names[i] + QStringLiteral(" stimmt nicht"));
    if (problems.isEmpty() && digests.whole != expectation.whole.digest)
        problems.append(QStringLiteral("Prüfsumme der ganzen Datei ") + expectation.whole.name
                        + QStringLiteral(" stimmt nicht"));
    return problems;
}

class Commands {
public:
    Commands(const Invocation& invocation, Console& console) : invocation_(invocation), console_(console) {}

    int split();
    int merge();
    int verify();

private:
    int refuse(const QString& message, int status = exitstatus::Failed)
    {
        console_.complain(ProgramName + QStringLiteral(": ") + message);
        return status;
    }
    void warn(const QString& message) { console_.complain(ProgramName + QStringLiteral(": Achtung: ") + message); }
    int refuseAll(const QStringList& problems)
    {
        for (const QString& problem : problems)
            refuse(problem);
        return exitstatus::NotWhole;
    }

    // The bare name of the path, which must name a file.
    static PathParts fileOf(const QString& path)
    {
        const PathParts parts = SplitPath(path);
        if (parts.name.isEmpty())
            throw UsageError(QStringLiteral("'%1' ist kein Dateiname").arg(path));
        return parts;
    }

    std::optional<int> checkSplitOutputs(const QString& name, std::int32_t blockSize);
    void writeSidecar(const QString& sidecarName, const SplitRun& run, const QString& sourceName);
    std::optional<PieceSet> setOfFirstPiece(const QString& name);

    const Invocation& invocation_;
    Console& console_;
};

// Nothing is overwritten without --force, and a piece of an earlier split
// that the new one does not overwrite would later join into its set.
std::optional<int> Commands::checkSplitOutputs(const QString& name, std::int32_t blockSize)
{
    const std::int64_t sourceSize = SizeOfFile(name);
    if (sourceSize < blockSize)
        return std::nullopt; // the split itself refuses it
    QStringList outputs = PieceNamesOfSplit(name, sourceSize, blockSize);
    const qsizetype pieceCount = outputs.size();
    const std::optional<PieceSet> found = FindPieceSet(outputs.first(), NamesInDirectory(QStringLiteral(".")));
    if (invocation_.checksum)
        outputs.append(SidecarName(PieceBaseName(name)));
    for (const QString& output : outputs)
        if (fileExists(output) && !invocation_.force)
            return refuse(OverwriteRefusal(output));
    for (const PieceSet::Piece& piece : found ? found->pieces : QList<PieceSet::Piece>()) {
        if (piece.counter < pieceCount)
            continue;
        const QString leftover = QStringLiteral("Datei ") + piece.name
            + QStringLiteral(" stammt aus einer früheren Teilung und gehört nicht zum neuen Satz");
        if (!invocation_.force)
            return refuse(leftover + QStringLiteral("; erst entfernen oder --force"));
        warn(leftover);
    }
    return std::nullopt;
}

// One line per piece, then the whole source's.
void Commands::writeSidecar(const QString& sidecarName, const SplitRun& run, const QString& sourceName)
{
    QList<ChecksumLine> lines;
    for (qsizetype i = 0; i < run.pieces.size(); ++i)
        lines.append({run.digests->pieces[i], run.pieces[i]});
    lines.append({run.digests->whole, sourceName});
    try {
        writeWholeFile(sidecarName, FormatChecksumLines(lines), invocation_.force);
    } catch (const IoError& error) {
        throw Error(sidecarName + QStringLiteral(": ") + error.message());
    }
}

int Commands::split()
{
    const std::int32_t blockSize
        = invocation_.operands.size() == 2 ? ParseSizeText(invocation_.operands[1]) : FloppyBlockSize;
    const PathParts source = fileOf(invocation_.operands[0]);
    WorkingDirectory here(source.directory);
    try {
        if (const std::optional<int> refused = checkSplitOutputs(source.name, blockSize))
            return *refused;
        const SplitRun run = RunSplit(source.name, blockSize, invocation_.force, invocation_.checksum);
        if (!run.complete)
            return refuse(run.message);
        QString summary = source.name + QStringLiteral(" -> ") + rangeText(run.pieces) + QStringLiteral(" (")
            + counted(run.pieces.size(), QStringLiteral("Teil"), QStringLiteral("Teile")) + u')';
        if (run.digests) {
            const QString sidecarName = SidecarName(PieceBaseName(source.name));
            writeSidecar(sidecarName, run, source.name);
            summary += QStringLiteral(", Prüfsummen in ") + sidecarName;
        }
        console_.report(summary);
        return exitstatus::Success;
    } catch (const IoError& error) {
        return refuse(QStringLiteral("Splitten von ") + source.name + QStringLiteral(": ") + error.message());
    }
}

// The whole set of a first piece given alone; nothing for any other name.
std::optional<PieceSet> Commands::setOfFirstPiece(const QString& name)
{
    if (invocation_.operands.size() != 1 || !ParsePieceName(name))
        return std::nullopt;
    return FindPieceSet(name, NamesInDirectory(QStringLiteral(".")));
}

int Commands::merge()
{
    // Names in the first one's directory become bare names there, so they
    // can form a set; others keep their whole path.
    const PathParts first = fileOf(invocation_.operands[0]);
    const QString firstDirectory = QFileInfo(first.directory).absoluteFilePath();
    QStringList names;
    for (const QString& operand : invocation_.operands) {
        const PathParts parts = fileOf(operand);
        names.append(QFileInfo(parts.directory).absoluteFilePath() == firstDirectory ? parts.name
                                                                                    : QFileInfo(operand).absoluteFilePath());
    }
    WorkingDirectory here(first.directory);

    std::optional<PieceSet> set = setOfFirstPiece(names.first());
    std::optional<SetProblem> problem;
    if (set) {
        names = set->names();
        problem = FirstSetProblem(*set, sizesOf(names));
    } else {
        QList<SizedName> sized;
        for (const QString& name : names) {
            const std::optional<std::int64_t> size = sizeIfPresent(name);
            if (!size)
                return refuse(name + QStringLiteral(": Datei nicht gefunden"));
            sized.append({name, *size});
        }
        const SelectionVerdict verdict = CheckSelectedPieces(sized);
        if (verdict.isOnePieceSet)
            set = FindPieceSet(names.first(), names);
        problem = verdict.problem;
    }
    if (problem && !invocation_.force)
        return refuse(problem->text() + QStringLiteral(" - nicht zusammengefügt (trotzdem: --force)"),
                      exitstatus::NotWhole);
    if (problem)
        warn(problem->text());

    const QString target = MergeTargetName(names.first());
    if (fileExists(target) && !invocation_.force)
        return refuse(OverwriteRefusal(target));

    std::optional<QString> sidecarName;
    if (invocation_.verify) {
        if (set && fileExists(SidecarName(set->stem)))
            sidecarName = SidecarName(set->stem);
        else
            warn(set ? SidecarName(set->stem) + QStringLiteral(" fehlt - nicht geprüft")
                     : QStringLiteral("die Dateien sind kein Satz von Teilen - nicht geprüft"));
    }
    try {
        if (sidecarName) {
            if (problem)
                return refuse(QStringLiteral("--verify prüft nur einen ganzen Satz"), exitstatus::NotWhole);
            if (const QStringList problems = checkAgainstSidecar(*set, *sidecarName); !problems.isEmpty())
                return refuseAll(problems);
        }
        const MergeRun run = RunMerge(names, invocation_.force);
        if (!run.completed)
            return refuse(run.message);
        if (sidecarName) {
            const QByteArray expected = expectationOf(*set, *sidecarName).whole.digest;
            if (DigestsOfFiles({target}).whole != expected)
                return refuse(QStringLiteral("Prüfsumme von ") + target + QStringLiteral(" stimmt nicht"),
                              exitstatus::NotWhole);
        }
    } catch (const IoError& error) {
        return refuse(QStringLiteral("Zusammenfügen zu ") + target + QStringLiteral(": ") + error.message());
    }
    console_.report(target + QStringLiteral(" aus ") + counted(names.size(), QStringLiteral("Datei"), QStringLiteral("Dateien"))
                    + QStringLiteral(": ") + rangeText(names)
                    + (sidecarName ? QStringLiteral(", Prüfsummen stimmen") : QString()));
    return exitstatus::Success;
}

int Commands::verify()
{
    const PathParts piece = fileOf(invocation_.operands[0]);
    if (!ParsePieceName(piece.name))
        throw UsageError(QStringLiteral("%1 ist kein Teil eines Satzes (<Stamm>.s<Zähler>)").arg(piece.name));
    WorkingDirectory here(piece.directory);
    const PieceSet set = *FindPieceSet(piece.name, NamesInDirectory(QStringLiteral(".")));
    const QStringList names = set.names();
    if (const std::optional<SetProblem> problem = FirstSetProblem(set, sizesOf(names)))
        return refuse(problem->text(), exitstatus::NotWhole);
    const QString sidecarName = SidecarName(set.stem);
    const QString summary = QStringLiteral("Satz ") + rangeText(names) + QStringLiteral(" vollständig (")
        + counted(names.size(), QStringLiteral("Teil"), QStringLiteral("Teile")) + u')';
    if (!fileExists(sidecarName)) {
        console_.report(summary + QStringLiteral(", ") + sidecarName + QStringLiteral(" fehlt - Prüfsummen nicht geprüft"));
        return exitstatus::Success;
    }
    try {
        if (const QStringList problems = checkAgainstSidecar(set, sidecarName); !problems.isEmpty())
            return refuseAll(problems);
    } catch (const IoError& error) {
        return refuse(sidecarName + QStringLiteral(": ") + error.message());
    }
    console_.report(summary + QStringLiteral(", Prüfsummen stimmen"));
    return exitstatus::Success;
}

} // namespace

int RunCommandLine(const QStringList& arguments, Console& console)
{
    try {
        const Invocation invocation = ParseCommandLine(arguments);
        Commands commands(invocation, console);
        switch (invocation.command) {
        case Invocation::Command::Help:
            console.report(HelpText());
            return exitstatus::Success;
        case Invocation::Command::Split:
            return commands.split();
        case Invocation::Command::Merge:
            return commands.merge();
        case Invocation::Command::Verify:
            return commands.verify();
        }
    } catch (const UsageError& error) {
        console.complain(ProgramName + QStringLiteral(": ") + error.message());
        console.complain(QStringLiteral("Hilfe: teilomat-cli --help"));
        return exitstatus::Usage;
    } catch (const Error& error) {
        console.complain(ProgramName + QStringLiteral(": ") + error.message());
    }
    return exitstatus::Failed;
}

} // namespace teilomat
