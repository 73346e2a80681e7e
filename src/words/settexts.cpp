#include "settexts.h"

namespace teilomat {

QString setProblemText(const SetProblem& problem, const QString& checksumFileName)
{
    const QString piece = QStringLiteral("Teil ") + problem.name;
    switch (problem.kind) {
    case SetProblem::Kind::ListedMissing:
        return piece + QStringLiteral(" fehlt (laut ") + checksumFileName + u')';
    case SetProblem::Kind::Unlisted:
        return piece + QStringLiteral(" steht nicht in ") + checksumFileName;
    case SetProblem::Kind::Missing:
        return piece + QStringLiteral(" fehlt");
    case SetProblem::Kind::TooShort:
        return piece + QStringLiteral(" ist zu kurz");
    case SetProblem::Kind::TooLong:
        return piece + QStringLiteral(" ist zu lang");
    case SetProblem::Kind::Empty:
        return piece + QStringLiteral(" ist leer");
    }
    return {};
}

QString commonChecksumFileFaultText(const JoinProblem& problem)
{
    const QString& file = problem.file;
    switch (*problem.checksumFault) {
    case ChecksumFileFault::Empty:
        return file + QStringLiteral(" ist leer");
    case ChecksumFileFault::NoChecksumLine:
        return file + QStringLiteral(" enthält keine Prüfsummenzeile");
    case ChecksumFileFault::BadLine:
        return QStringLiteral("Zeile %1 von %2 ist keine Prüfsummenzeile").arg(problem.line).arg(file);
    case ChecksumFileFault::NamesNoPiece:
        return file + QStringLiteral(" nennt keine Teile des Satzes");
    case ChecksumFileFault::NotRegular:
    case ChecksumFileFault::Unreadable:
        break;
    }
    return file;
}

QString pieceFaultText(const QString& piece, bool missing)
{
    return QStringLiteral("Teil ") + piece + (missing ? QStringLiteral(" fehlt") : QStringLiteral(" ist beschädigt"));
}

namespace {

// "1 Block", "0 Blöcke", "4 Blöcke".
QString blocksCounted(std::int64_t count)
{
    return count == 1 ? QStringLiteral("1 Block") : QStringLiteral("%1 Blöcke").arg(count);
}

} // namespace

QString shortfallText(const Par2Shortfall& shortfall, const QString& par2Name)
{
    const QString pieces = shortfall.filesToRebuild == 1
        ? QStringLiteral("1 Teil fehlt oder ist beschädigt")
        : QStringLiteral("%1 Teile fehlen oder sind beschädigt").arg(shortfall.filesToRebuild);
    const QString recoveryData = QStringLiteral(", die Wiederherstellungsdaten in ") + par2Name;
    // With one slice per piece, blocks and pieces are the same count.
    if (shortfall.missingSlices == shortfall.filesToRebuild)
        return pieces + recoveryData + QStringLiteral(" können %1 wiederherstellen").arg(shortfall.rebuildableSlices);
    return pieces + QStringLiteral(" (") + blocksCounted(shortfall.missingSlices) + u')' + recoveryData
        + QStringLiteral(" können ") + blocksCounted(shortfall.rebuildableSlices) + QStringLiteral(" wiederherstellen");
}

QString par2OfOtherFilesText(const QString& par2Name)
{
    return par2Name + QStringLiteral(" beschreibt andere Dateien");
}

QString checksumsDisagreeText(const QString& piece, const QString& checksumFileName, const QString& par2Name)
{
    return QStringLiteral("Teil ") + piece + QStringLiteral(": ") + checksumFileName + QStringLiteral(" und ")
        + par2Name + QStringLiteral(" widersprechen sich");
}

} // namespace teilomat
