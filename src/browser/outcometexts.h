#pragma once

#include "blockfiles/joinplan.h"
#include "blockfiles/pieceset.h"
#include "blockfiles/stagedjoin.h"
#include "blockfiles/stop.h"
#include "words/settexts.h"

#include <QString>

namespace teilomat {

// The window's words for what the engine answers in values: the status
// line's and the error report's texts of a split or merge that stopped,
// the merge's questions about a set, the overwrite question.

// "Blockgröße zu klein (<1024 Bytes) - Ende", "Datei kleiner als Blockgröße
// - Ende", "Datei <name> ist die Quelldatei selbst - Ende", "Datei <name>
// ist dieselbe Datei wie <other> - Ende", "Datei <name> hat sich beim
// Splitten geändert - Ende", "Zieldatei <name> ist unter den Quelldateien -
// Ende", "<name> hat sich beim Zusammenfügen geändert" (for the error
// report); empty for a declined overwrite, after which the status line keeps
// what it showed.
QString stopText(const Stop& stop);

// The first line of the Merge button's question about a problem of its
// plan: "Die Auswahl enthält Teile von 2 Sätzen (Video-mpg, Film-avi)",
// "notiz.txt ist kein Teil von Video-mpg", "Teil Video-mpg.s4 liegt
// daneben, ist aber nicht ausgewählt", "Video-mpg.s2 und Video-mpg.s1 sind
// dieselbe Datei", a setProblemText, "<checksum file> ist leer", "<checksum
// file> enthält keine Prüfsummenzeile", "<checksum file> nennt keine Teile
// des Satzes", "Zeile <n> von <checksum file> ist keine Prüfsummenzeile",
// "<checksum file> ist nicht lesbar (<reason>)". The target's problems are
// stops (stopText), not questions: empty for those.
QString joinProblemText(const JoinProblem& problem, const QString& checksumFileName);

// The question before pieces are rebuilt from the set's PAR2 files: "Teil
// Video-mpg.s3 fehlt. Aus Video-mpg.par2 wiederherstellen und
// zusammenfügen?", "Teil <name> ist beschädigt. ...", several as "Teile
// <a>, <b> fehlen." and "... sind beschädigt.".
QString rebuildQuestion(const QStringList& missing, const QStringList& damaged, const QString& par2Name);

// Lines of a question's reasons as sentences, as the window's other
// questions state theirs before they ask: each ends with a full stop (one
// that has it already keeps it), a CR LF between them.
QString sentences(const QStringList& lines);

// Why the pieces, once read, are not rebuilt, asked before they are joined
// as they are, in sentences: "<PAR2 file> beschreibt andere Dateien." with
// each piece missing ("Teil <name> fehlt."), "Teil <name>: <checksum file>
// und <PAR2 file> widersprechen sich.", or the pieces found missing or
// damaged and the shortfall ("Teile <a>, <b> fehlen. Teil <c> ist
// beschädigt." and "3 Teile fehlen oder sind beschädigt, ..."), a line each.
QString notRebuiltText(const RebuildNeed& need, const QString& checksumFileName);

// "Zieldatei <name> ist die Prüfsummendatei des Satzes - Ende"
QString targetIsChecksumFileText(const QString& target);

// What the error report says of a joined file whose pieces do not match
// their checksum file: "Prüfsumme von Teil <piece> stimmt nicht (laut
// <checksum file>)", one line each, and "<target> wurde wieder gelöscht".
QString checksumMismatchText(const QStringList& pieces, const QString& checksumFileName, const QString& target);

// "Datei <name> existiert. Überschreiben?"
QString overwriteQuestion(const QString& name);

} // namespace teilomat
