#include "inputs.h"

#include "refusal.h"
#include "usageerror.h"

#include "platform/error.h"
#include "platform/filesystem.h"
#include "words/errortexts.h"

#include <optional>

namespace teilomat {
namespace {

// True when the path names a file, not a folder; false also when that
// cannot be told.
bool namesAFile(const QString& path) noexcept
{
    try {
        return fileExists(path);
    } catch (...) {
        return false;
    }
}

} // namespace

PathParts fileOperand(const QString& path)
{
    PathParts parts = splitPath(path);
    if (parts.name.isEmpty())
        throw UsageError(QStringLiteral("'%1' ist kein Dateiname").arg(path));
    return parts;
}

DirectoryHandle openDirectory(const QString& path)
{
    try {
        return DirectoryHandle(path);
    } catch (const IoError& error) {
        // A device or a plain file where a folder was meant ("-o /dev/full").
        if (namesAFile(path))
            throw Refusal(path + QStringLiteral(" ist kein Verzeichnis"));
        throw Refusal(QStringLiteral("Verzeichnis ") + path + QStringLiteral(": ") + ioErrorText(error));
    }
}

std::int64_t inputSize(const DirectoryHandle& directory, const QString& name, const QString& shownName)
{
    const std::optional<FileFacts> facts = directory.lookAt(name);
    if (!facts)
        throw Refusal(shownName + QStringLiteral(": Datei nicht gefunden"));
    if (!facts->regular)
        throw Refusal(shownName
                      + QStringLiteral(" ist keine reguläre Datei (eine Pipe, ein Gerät oder ein "
                                       "Verzeichnis) - nicht gelesen"));
    return facts->size;
}

PieceOperand pieceOperand(const QString& path)
{
    const PathParts parts = fileOperand(path);
    return {path, openDirectory(parts.directory), parts.name};
}

JoinPlan planWholeSet(const PieceOperand& piece)
{
    inputSize(piece.directory, piece.name, piece.shown);
    const JoinRequest request{{piece.name}, JoinNames::WholeSet, SizeRule::AsSplitWrites, true};
    JoinPlan plan = planJoin(piece.directory, request);
    if (plan.problem(JoinProblem::Kind::NoSet))
        throw UsageError(QStringLiteral("%1 ist kein Teil eines Satzes (<Stamm>.s<Zähler>, <Name>.001, <Name>.00, "
                                        "<Name>.aa, x00, xaa; ein späteres Teil wie xab nur neben dem ersten)")
                             .arg(piece.shown));
    for (const JoinSource& source : plan.sources)
        inputSize(piece.directory, source.name, source.name);
    checkAgainstRecovery(piece.directory, request, plan);
    return plan;
}

} // namespace teilomat
