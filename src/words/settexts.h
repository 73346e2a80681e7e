#pragma once

#include "blockfiles/joinplan.h"
#include "blockfiles/pieceset.h"
#include "recovery/par2repair.h"

#include <QString>

namespace teilomat {

// The words both front ends use for a set that is not whole: "Teil <name>
// fehlt", "Teil <name> ist zu kurz", "Teil <name> ist zu lang", "Teil <name>
// ist leer"; by the set's checksum file: "Teil <name> fehlt (laut <checksum
// file>)", "Teil <name> steht nicht in <checksum file>". The command line
// adds to the last that the piece does not belong (setProblemMessage): it
// refuses the run, while the window asks whether to join all the same.
QString setProblemText(const SetProblem& problem, const QString& checksumFileName = {});

// Why the checksum file beside a set cannot be used, where both front ends
// say it alike: "<file> ist leer", "<file> enthält keine Prüfsummenzeile",
// "Zeile <n> von <file> ist keine Prüfsummenzeile", "<file> nennt keine
// Teile des Satzes". A file that is no regular file or cannot be read each
// front end words itself: the window as one it cannot read, "(...)" with
// the reason, as its question names the file the user selected; the command
// line as its other inputs' refusals read, "<file> ist keine reguläre
// Datei", "<file>: <reason>". For those two this gives the file's name.
QString commonChecksumFileFaultText(const JoinProblem& problem);

// A piece that the set's PAR2 set finds missing or damaged: "Teil <name>
// fehlt", "Teil <name> ist beschädigt".
QString pieceFaultText(const QString& piece, bool missing);

// Why a set cannot be rebuilt: "3 Teile fehlen oder sind beschädigt, die
// Wiederherstellungsdaten in <PAR2 file> können 2 wiederherstellen"; where
// a piece holds several slices, the blocks are counted too: "2 Teile fehlen
// oder sind beschädigt (5 Blöcke), die Wiederherstellungsdaten in <PAR2
// file> können 4 Blöcke wiederherstellen", "... können 1 Block
// wiederherstellen".
QString shortfallText(const Par2Shortfall& shortfall, const QString& par2Name);

// "<PAR2 file> beschreibt andere Dateien": a PAR2 set beside the set that
// is another's, not used.
QString par2OfOtherFilesText(const QString& par2Name);

// "Teil <name>: <checksum file> und <PAR2 file> widersprechen sich": one
// finds the piece sound, the other not, so neither is taken on its word.
QString checksumsDisagreeText(const QString& piece, const QString& checksumFileName, const QString& par2Name);

} // namespace teilomat
