#pragma once

#include <QString>
#include <QStringList>

namespace teilomat {

// The bash completion of teilomat-cli, made at build time from the option
// table, the command words and the sizes: commands, each command's
// options, size units and named sizes, a few counts for --recovery; files
// and folders for split and merge, pieces and folders for verify and
// repair, the pieces as the program itself tells them (piecesAmong).
QString bashCompletion();

// The first argument with which the completion asks the program which of
// the names after it are pieces: "teilomat-cli __complete-pieces NAME...".
// It is no command of the help: only the completion asks it.
inline const QString PieceQueryWord = QStringLiteral("__complete-pieces");

// Those of the paths that verify and repair take as a piece of a set, by
// the engine's own rule, in the order given; a path whose folder cannot be
// read is left out.
QStringList piecesAmong(const QStringList& paths);

} // namespace teilomat
