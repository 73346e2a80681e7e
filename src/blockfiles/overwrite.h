#pragma once

#include <QString>

#include <optional>

namespace teilomat {

// The question that a split and a merge ask before they replace a file that
// is there: "Datei <name> existiert. Überschreiben?".
QString OverwriteQuestion(const QString& name);

// The file that an overwrite question asks about; nothing for any other
// question. For those who answer in other words, such as the command line.
std::optional<QString> FileOfOverwriteQuestion(const QString& question);

} // namespace teilomat
