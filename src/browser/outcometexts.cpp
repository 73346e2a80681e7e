#include "outcometexts.h"

namespace teilomat {

QString StopText(const Stop& stop)
{
    const QString file = QStringLiteral("Datei ") + stop.file;
    switch (stop.reason) {
    case StopReason::BlockSizeTooSmall:
        return QStringLiteral("Blockgröße zu klein (<1024 Bytes) - Ende");
    case StopReason::SourceSmallerThanBlock:
        return QStringLiteral("Datei kleiner als Blockgröße - Ende");
    case StopReason::OverwriteDeclined:
        return {};
    case StopReason::PieceIsSource:
        return file + QStringLiteral(" ist die Quelldatei selbst - Ende");
    case StopReason::PiecesShareFile:
        return file + QStringLiteral(" ist dieselbe Datei wie ") + stop.otherFile + QStringLiteral(" - Ende");
    case StopReason::SourceChanged:
        return file + QStringLiteral(" hat sich beim Splitten geändert - Ende");
    case StopReason::TargetAmongSources:
        return QStringLiteral("Zieldatei ") + stop.file + QStringLiteral(" ist unter den Quelldateien - Ende");
    }
    return {};
}

QString SetProblemText(const SetProblem& problem, const QString& checksumFileName)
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

QString MergeConcernText(const MergeConcern& concern, const QString& checksumFileName)
{
    switch (concern.kind) {
    case MergeConcern::Kind::SeveralSets:
        return QStringLiteral("Die Auswahl enthält Teile von %1 Sätzen (%2)")
            .arg(concern.sets.size())
            .arg(concern.sets.join(QStringLiteral(", ")));
    case MergeConcern::Kind::NotAPiece:
        return concern.file + QStringLiteral(" ist kein Teil von ") + concern.stem;
    case MergeConcern::Kind::SetNotWhole:
        return SetProblemText(*concern.problem, checksumFileName);
    case MergeConcern::Kind::ChecksumFileUnreadable:
        if (concern.checksumFileFault == ChecksumFileError::Kind::TooLarge)
            return concern.file + QStringLiteral(" ist zu groß für eine Prüfsummendatei");
        if (concern.checksumFileFault == ChecksumFileError::Kind::NoChecksumLine)
            return QStringLiteral("Zeile %1 von %2 ist keine Prüfsummenzeile").arg(concern.line).arg(concern.file);
        return concern.file + QStringLiteral(" ist nicht lesbar (") + concern.reason + u')';
    }
    return {};
}

QString ChecksumMismatchText(const QStringList& pieces, const QString& checksumFileName, const QString& target)
{
    QStringList lines;
    for (const QString& piece : pieces)
        lines.append(QStringLiteral("Prüfsumme von Teil ") + piece + QStringLiteral(" stimmt nicht (laut ")
                     + checksumFileName + u')');
    lines.append(target + QStringLiteral(" wurde wieder gelöscht"));
    return lines.join(QStringLiteral("\r\n"));
}

QString OverwriteQuestion(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" existiert. Überschreiben?");
}

} // namespace teilomat
