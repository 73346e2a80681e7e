#include "stoptexts.h"

namespace teilomat {

std::optional<QString> commonStopText(const Stop& stop)
{
    const QString file = QStringLiteral("Datei ") + stop.file;
    switch (stop.reason) {
    case StopReason::PieceIsSource:
        return file + QStringLiteral(" ist die Quelldatei selbst");
    case StopReason::PiecesShareFile:
        return file + QStringLiteral(" ist dieselbe Datei wie ") + stop.otherFile;
    case StopReason::SourceChanged:
        return file + QStringLiteral(" hat sich beim Splitten geändert");
    case StopReason::TargetAmongSources:
        return QStringLiteral("Zieldatei ") + stop.file + QStringLiteral(" ist unter den Quelldateien");
    case StopReason::BlockSizeTooSmall:
    case StopReason::SourceSmallerThanBlock:
    case StopReason::OverwriteDeclined:
    case StopReason::JoinSourceChanged:
        break;
    }
    return std::nullopt;
}

QString fileExistsText(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" existiert.");
}

} // namespace teilomat
