#include "messages.h"

#include "blockfiles/blocksize.h"

namespace teilomat {

QString StopMessage(const Stop& stop)
{
    const QString file = QStringLiteral("Datei ") + stop.file;
    switch (stop.reason) {
    case StopReason::BlockSizeTooSmall:
        return QStringLiteral("Blockgröße zu klein: mindestens %1 Bytes").arg(SmallestBlockSize);
    case StopReason::SourceSmallerThanBlock:
        return file + QStringLiteral(" ist kleiner als die Blockgröße");
    case StopReason::OverwriteDeclined:
        return OverwriteRefusal(stop.file);
    case StopReason::PieceIsSource:
        return file + QStringLiteral(" ist die Quelldatei selbst");
    case StopReason::PiecesShareFile:
        return file + QStringLiteral(" ist dieselbe Datei wie ") + stop.otherFile;
    case StopReason::SourceChanged:
        return file + QStringLiteral(" hat sich beim Splitten geändert");
    case StopReason::TargetAmongSources:
        return QStringLiteral("Zieldatei ") + stop.file + QStringLiteral(" ist unter den Quelldateien");
    }
    return {};
}

QString OverwriteRefusal(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" existiert. Überschreiben nur mit --force");
}

QString SetProblemMessage(const SetProblem& problem)
{
    const QString piece = QStringLiteral("Teil ") + problem.name;
    switch (problem.kind) {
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

} // namespace teilomat
