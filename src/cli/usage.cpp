#include "usage.h"

#include "commandline.h"
#include "sizetext.h"

#include "blockfiles/blocksize.h"

#include <iterator>

namespace teilomat {
namespace {

using Kind = HelpBlock::Kind;

const QChar NoBreakSpace(0x00A0);

HelpBlock paragraph(const QString& text)
{
    return {Kind::Paragraph, text, {}, {}};
}

HelpBlock item(const QString& term, const QString& text, const QString& note = {})
{
    return {Kind::Item, text, term, note};
}

HelpBlock more(const QString& text)
{
    return {Kind::More, text, {}, {}};
}

HelpBlock example(const QString& line)
{
    return {Kind::Example, line, {}, {}};
}

// "(split, merge)": the commands that take the option.
QString commandsNote(unsigned commands)
{
    if (commands == 0 || commands == ForEveryCommand)
        return {};
    QStringList words;
    // commandWords() names the commands in the order of these bits.
    const unsigned bits[] = {ForSplit, ForMerge, ForVerify};
    const QStringList names = commandWords();
    for (qsizetype i = 0; i < names.size() && i < qsizetype(std::size(bits)); ++i)
        if (commands & bits[i])
            words.append(names[i]);
    return u'(' + words.join(QStringLiteral(", ")) + u')';
}

// "[-b GRÖSSE] [--checksum] ...": the options the command takes.
QString optionsOf(unsigned command)
{
    QStringList forms;
    for (const CommandLineOption& option : commandLineOptions()) {
        if (!(option.commands & command) || !option.inSynopsis)
            continue;
        QString form =
            option.shortName.isNull() ? QStringLiteral("--") + option.longName : QStringLiteral("-") + option.shortName;
        // Kept on one line: the space within is one that does not break.
        if (!option.valueName.isEmpty())
            form += NoBreakSpace + option.valueName;
        forms.append(u'[' + form + u']');
    }
    return forms.join(u' ');
}

HelpSection commandsSection()
{
    return {QStringLiteral("Befehle"),
            {
                item(QStringLiteral("split DATEI [GRÖSSE]"),
                     QStringLiteral(
                         "Schneidet DATEI in Teile, neben der Datei oder mit -o ins Verzeichnis ZIEL: aus Video.mpg "
                         "werden Video-mpg.s0, Video-mpg.s1 und so fort. GRÖSSE (oder -b GRÖSSE) ist die Blockgröße "
                         "wie im Fenster: jedes Teil außer dem letzten ist 1 bis 1024 Bytes kleiner; ohne GRÖSSE "
                         "gilt floppy, die Diskettengröße 1457644 (siehe Größen). DATEI muss mindestens so groß sein "
                         "wie die Blockgröße.")),
                more(QStringLiteral(
                    "Die Teile entstehen unter verborgenen Namen (.Video-mpg.s0.teilomat-...tmp) und bekommen ihre "
                    "Namen erst, wenn die ganze Datei geteilt ist, das erste Teil zuletzt; bei einem Fehler oder "
                    "Abbruch verschwinden sie wieder. Liegt ein Teil einer früheren Teilung im Verzeichnis, das die "
                    "neue nicht überschreibt (Video-mpg.s7 neben fünf neuen Teilen), wird nicht geteilt, auch mit "
                    "--force nicht: es käme beim Zusammenfügen zum neuen Satz. Ebenso wenig wird eine "
                    "Prüfsummendatei oder PAR2-Datei ersetzt, die einen anderen Satz beschreibt (eine andere "
                    "Stellenzahl der Zähler), oder eine PAR2-Datei, die sich nicht lesen lässt.")),
                more(QStringLiteral(
                    "DATEI - liest die Standardeingabe (tar c ORDNER | teilomat-cli split - 700M --name backup.tar "
                    "-o /media/stick), ohne -o ins aktuelle Verzeichnis; --name NAME nennt den Namen, nach dem die "
                    "Teile heißen (backup-tar.s0 und folgende). Die Stellenzahl der Zähler ergibt sich aus der "
                    "gelesenen Größe, daher bekommen die Teile ihre Namen erst am Ende; --checksum und --recovery "
                    "gelten wie für eine Datei. Ob das Ziel genug Platz hat, "
                    "zeigt sich erst beim Schreiben: ist es voll, verschwindet alles wieder. Da sich die "
                    "Standardeingabe nicht noch einmal lesen lässt, wird ohne --force schon vorher nicht geteilt, "
                    "wenn ein Teil dieses Namens oder die Prüfsummendatei im Ziel liegt.")),
                more(QStringLiteral("Mit --checksum prüft man die Teile auch ohne Teilomat, im Verzeichnis der "
                                    "Teile, vor dem Zusammenfügen:")),
                example(QStringLiteral("sha256sum -c --ignore-missing Video-mpg.sha256")),
                more(QStringLiteral("und danach, wenn die ganze Datei unter dem Namen, den die Prüfsummendatei "
                                    "nennt, neben den Teilen liegt:")),
                example(QStringLiteral("sha256sum -c Video-mpg.sha256")),
                item(QStringLiteral("merge TEIL..."),
                     QStringLiteral(
                         "Fügt die TEILE zu einer Datei zusammen, neben dem ersten Teil oder mit -o als ZIEL (ein "
                         "Verzeichnis: darin unter dem abgeleiteten Namen). Video-mpg.s0 und folgende ergeben "
                         "Video.mpg, oder den Namen, den Video-mpg.sha256 für die ganze Datei nennt. Ein einzelnes "
                         "Teil steht für seinen ganzen Satz: alle Teile mit demselben Stamm und derselben "
                         "Stellenzahl, gezählt ab 0. Auch die Sätze anderer Programme werden erkannt: urlaub.mkv.001, "
                         ".002 und so fort (ergibt urlaub.mkv); die mit Buchstaben oder Ziffern, xaa, xab oder x00, "
                         "x01 (auch ab x01, mit jeder Stellenzahl und über die Verlängerung x89, x9000 oder xyz, "
                         "xzaaa hinaus), deren Namen keinen Dateinamen ergeben, daher nennt -o das Ziel; und "
                         "big.bin.aa oder big.bin.00 und folgende, die big.bin ergeben. Ein späteres Teil (xab, x05) "
                         "steht für seinen Satz nur, wenn das erste daneben liegt, sonst ist es eine Datei wie jede "
                         "andere.")),
                more(QStringLiteral(
                    "Fehlt ein Teil des Satzes oder passt eine Größe nicht zu einer Teilung (ein Teil vor dem letzten "
                    "anders groß als das erste, das letzte größer als das erste, ein Teil leer, zu wenige Teile für "
                    "die Stellenzahl der Zähler), wird nicht zusammengefügt: das Teil wird genannt. Einzeln genannte "
                    "TEILE eines Satzes werden in der Reihenfolge ihrer Zähler zusammengefügt, Dateien, von denen "
                    "keine ein Teil ist, in der angegebenen; eine Datei darf nur einmal genannt sein. Stehen andere "
                    "Dateien unter den Teilen eines Satzes (Video-mpg.s2.1, eine fremde Datei) oder Teile mehrerer "
                    "Sätze, wird ohne --as-named nicht zusammengefügt (Status 2); die Prüfsummendatei des Satzes "
                    "unter seinen Teilen wird gelesen, nie angehängt.")),
                more(QStringLiteral(
                    "Liegt <Stamm>.sha256 neben dem Satz, bestimmt sie, welche Teile dazugehören, und jedes Teil und "
                    "die ganze Datei werden beim Zusammenfügen geprüft; ist sie nicht zu gebrauchen (leer, nur "
                    "Kommentare, ohne Zeile eines Teils, nicht lesbar), wird ohne --no-verify nicht zusammengefügt "
                    "(Status 3). Liegen PAR2-Dateien des Satzes daneben (--recovery), werden die Teile auch mit "
                    "ihnen geprüft, und fehlende oder beschädigte Teile stellt merge im Speicher oder in seinen "
                    "verborgenen Dateien wieder her; neben die Teile schreibt es nichts. Die neue Datei entsteht "
                    "unter einem "
                    "verborgenen Namen und bekommt ihren Namen erst, wenn sie ganz und geprüft ist; bei einem Fehler "
                    "oder Abbruch verschwindet sie wieder, und eine vorhandene Datei bleibt, wie sie war.")),
                more(QStringLiteral(
                    "Mit -o - gehen die Bytes auf die Standardausgabe (teilomat-cli merge backup-tar.s0 -o - | tar x), "
                    "ebenso in eine Pipe oder ein Terminal, das -o nennt. Was dort hinausgegangen ist, lässt sich "
                    "nicht zurücknehmen: mit Prüfsummen oder PAR2-Dateien neben dem Satz wird daher jedes Teil "
                    "geprüft, bevor seine Bytes geschrieben werden (es wird zweimal gelesen, das zweite Mal meist aus "
                    "dem Cache). Stimmt eines nicht, endet der Lauf mit Status 3 nach den geprüften Teilen davor. "
                    "Fehlende oder beschädigte Teile werden in einen Strom nicht wiederhergestellt: erst teilomat-cli "
                    "repair, dann zusammenfügen.")),
                item(QStringLiteral("verify TEIL"),
                     QStringLiteral("Prüft den Satz des TEILS: alle Teile da, Größen passend und, wenn es "
                                    "<Stamm>.sha256 gibt, alle Prüfsummen. Liegen PAR2-Dateien des Satzes daneben "
                                    "(<Stamm>.par2 und seine Bände), prüft es die Teile auch mit ihnen und nennt "
                                    "jedes fehlende oder beschädigte Teil mit der Angabe, ob es sich daraus "
                                    "wiederherstellen lässt (mit repair oder merge). Ein fehlendes letztes Teil "
                                    "erkennen die Prüfsummendatei, die PAR2-Dateien und, wo sie es zeigt, die "
                                    "Stellenzahl der Zähler.")),
                item(QStringLiteral("repair TEIL"),
                     QStringLiteral(
                         "Stellt fehlende und beschädigte Teile des Satzes aus seinen PAR2-Dateien wieder her "
                         "(<Stamm>.par2 und seine Bände, oder ein PAR2-Satz daneben, der genau diese Teile nennt) "
                         "und schreibt sie unter ihren Namen: der einzige Befehl, der in das Verzeichnis der Teile "
                         "schreibt, und nur wiederhergestellte Teile. Sie entstehen unter verborgenen Namen und "
                         "bekommen ihre Namen erst, wenn alle geschrieben sind; ein beschädigtes Teil wird durch "
                         "seine wiederhergestellten Bytes ersetzt, ohne Sicherungskopie daneben, und behält seine "
                         "Rechte; ist es schreibgeschützt (etwa von einer CD kopiert), wird nichts geschrieben "
                         "(Status 1), bis es wieder beschreibbar ist (chmod u+w). merge stellt dieselben Teile nur im "
                         "Speicher wieder her und schreibt allein die ganze Datei. Lässt sich der Satz nicht "
                         "wiederherstellen, auch weil keine PAR2-Dateien daneben liegen, wird nichts geschrieben "
                         "(Status 3).")),
                example(QStringLiteral("teilomat-cli repair Video-mpg.s0")),
            }};
}

HelpSection optionsSection()
{
    HelpSection section{
        QStringLiteral("Optionen"),
        {paragraph(QStringLiteral("Optionen dürfen überall stehen; nach -- zählt alles als Dateiname. Kurze Optionen "
                                  "lassen sich bündeln, und ihr Wert darf direkt folgen (-qb100M ist -q -b 100M); der "
                                  "Wert einer langen steht nach = oder als nächstes Argument (--bytes=100M, --bytes "
                                  "100M)."))}};
    for (const CommandLineOption& option : commandLineOptions())
        section.blocks.append(item(optionForms(option), option.help, commandsNote(option.commands)));
    return section;
}

HelpSection sizesSection()
{
    HelpSection section{
        QStringLiteral("Größen"),
        {paragraph(QStringLiteral(
            "GRÖSSE ist ein Name (unten), ganze Bytes (1457644) oder eine ganze Zahl mit Einheit, groß oder klein "
            "geschrieben: K, M, G, T, P, E (auch KiB, MiB, GiB, TiB, PiB, EiB) zählen 1024, 1024², 1024³ und so fort "
            "Bytes, KB, MB, GB, TB, PB, EB zählen 1000, 1000², 1000³ und so fort Bytes. Keine Brüche: 1536K statt "
            "1,5M. Erlaubt sind 1025 Bytes bis 9223372036854775807 (8E - 1), die größte Datei, die das System "
            "kennt; das Fenster nimmt Blockgrößen bis 2147483647. Die Namen, mit ihrer Blockgröße und den Teilen, "
            "die sie geben:"))}};
    for (const NamedSize& size : namedSizes())
        section.blocks.append(item(size.name,
                                   QStringLiteral("%1 Bytes, Teile von %2 Bytes: %3")
                                       .arg(size.blockSize)
                                       .arg(pieceSize(size.blockSize))
                                       .arg(size.medium)));
    return section;
}

HelpSection notesSection()
{
    return {QStringLiteral("Ausgabe und Abbruch"),
            {
                paragraph(QStringLiteral(
                    "Vor dem Schreiben wird geprüft, ob das Ziel genug freien Platz hat, in ganzen Blöcken seines "
                    "Dateisystems gezählt. Ohne --force wird nichts überschrieben. Eingaben werden nur gelesen, nie "
                    "geschrieben (allein repair schreibt wiederhergestellte Teile an ihren Platz), und müssen reguläre "
                    "Dateien sein (keine Pipes, Geräte oder Verzeichnisse); nur split - "
                    "liest einen Strom, die Standardeingabe.")),
                paragraph(QStringLiteral(
                    "Jede neue Datei wird auf den Datenträger geschrieben, bevor sie ihren Namen bekommt: das "
                    "Programm wartet am Ende, bis der Datenträger sie hält (auf einem langsamen Stick so lange, wie "
                    "er zum Schreiben braucht). So steht nach einem Stromausfall unter dem Namen die ganze neue "
                    "Datei oder die alte, nie eine halbe.")),
                paragraph(QStringLiteral(
                    "Das Ergebnis steht auf der Standardausgabe, Fehler und Warnungen auf der "
                    "Standardfehlerausgabe. Fortschritt (Bytes, Prozent, Tempo, Restzeit) erscheint auf der "
                    "Standardfehlerausgabe, wenn sie ein Terminal ist; -q schweigt bis auf Fehler und Warnungen, -v "
                    "nennt dazu jedes Teil. Strg+C oder SIGTERM bricht sauber ab: die Quelldateien bleiben "
                    "unverändert, und was dieser Lauf geschrieben hat, verschwindet wieder.")),
            }};
}

HelpSection exitStatusSection()
{
    return {QStringLiteral("Exit-Status"),
            {
                item(QStringLiteral("0"), QStringLiteral("alles in Ordnung")),
                item(QStringLiteral("1"),
                     QStringLiteral("Fehler beim Lesen oder Schreiben, oder nicht ausgeführt: eine Datei existiert "
                                    "schon, die Datei ist kleiner als die Blockgröße, das Ziel hat zu wenig Platz, "
                                    "...")),
                item(QStringLiteral("2"), QStringLiteral("falscher Aufruf")),
                item(QStringLiteral("3"),
                     QStringLiteral("der Satz ist nicht ganz: ein Teil fehlt, ist zu kurz, zu lang, leer oder "
                                    "beschädigt oder hat eine falsche Prüfsumme (verify: ob sich der Satz aus seinen "
                                    "PAR2-Dateien wiederherstellen lässt oder nicht; merge und repair: er lässt sich "
                                    "nicht wiederherstellen); oder --verify kann nicht prüfen")),
                item(QStringLiteral("130"), QStringLiteral("abgebrochen mit Strg+C (SIGINT)")),
                item(QStringLiteral("143"), QStringLiteral("abgebrochen mit SIGTERM")),
            }};
}

HelpSection examplesSection()
{
    return {QStringLiteral("Beispiele"),
            {
                paragraph(QStringLiteral("Teile für CDs in ein anderes Verzeichnis, mit Prüfsummen:")),
                example(QStringLiteral("teilomat-cli split urlaub.mkv cd --checksum -o /media/stick")),
                paragraph(QStringLiteral("Teile, die ein FAT32-Stick nimmt, und wieder die ganze Datei:")),
                example(QStringLiteral("teilomat-cli split -b fat32 sicherung.tar")),
                example(QStringLiteral("teilomat-cli merge sicherung-tar.s0")),
                paragraph(QStringLiteral("Teile mit Wiederherstellungsdaten für bis zu 5 verlorene oder beschädigte "
                                         "Teile, die auch par2 prüft und repariert:")),
                example(QStringLiteral("teilomat-cli split urlaub.mkv cd --recovery 5")),
                example(QStringLiteral("par2 verify urlaub-mkv.par2")),
                example(QStringLiteral("par2 repair urlaub-mkv.par2")),
                paragraph(QStringLiteral("Verlorene Teile wiederherstellen und den Satz danach prüfen:")),
                example(QStringLiteral("teilomat-cli repair urlaub-mkv.s0")),
                example(QStringLiteral("teilomat-cli verify urlaub-mkv.s0")),
            }};
}

HelpSection seeAlsoSection()
{
    HelpSection section{QStringLiteral("Siehe auch"),
                        {paragraph(QStringLiteral("teilomat, das Fenster; sha256sum(1), par2(1)."))}};
    section.manualOnly = true;
    return section;
}

} // namespace

HelpDocument commandLineHelp()
{
    HelpDocument document;
    document.name = QStringLiteral("teilomat-cli");
    document.summary = QStringLiteral("große Dateien in Teile schneiden und Teile wieder zusammenfügen");
    document.synopsis = {
        QStringLiteral("split DATEI [GRÖSSE] ") + optionsOf(ForSplit),
        QStringLiteral("merge TEIL... ") + optionsOf(ForMerge),
        QStringLiteral("verify TEIL ") + optionsOf(ForVerify),
        QStringLiteral("repair TEIL ") + optionsOf(ForRepair),
        QStringLiteral("--help | --version"),
    };
    document.sections = {
        {QStringLiteral("Beschreibung"),
         {paragraph(QStringLiteral("Teilomat auf der Kommandozeile: schneidet große Dateien in Teile und fügt Teile "
                                   "wieder zusammen, Byte für Byte wie das Fenster."))}},
        commandsSection(),
        optionsSection(),
        sizesSection(),
        notesSection(),
        exitStatusSection(),
        examplesSection(),
        seeAlsoSection(),
    };
    return document;
}

namespace {

constexpr qsizetype Width = 79;
constexpr qsizetype TermIndent = 2;
constexpr qsizetype BodyIndent = 8;

// The words filled into lines of the width, each line indented; the first
// line may begin with text of its own (a term), padded to the indent.
QString filled(const QString& text, qsizetype indent, const QString& first = {})
{
    QString out;
    QString line = first;
    bool lineHasWords = false;
    const auto pad = [&] {
        if (line.size() < indent)
            line += QString(indent - line.size(), u' ');
    };
    pad();
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (lineHasWords && line.size() + 1 + word.size() > Width) {
            out += line + u'\n';
            line.clear();
            pad();
            lineHasWords = false;
        }
        if (lineHasWords)
            line += u' ';
        line += word;
        lineHasWords = true;
    }
    QString lines = out + line + u'\n';
    return lines.replace(NoBreakSpace, u' ');
}

} // namespace

QString helpText()
{
    const HelpDocument document = commandLineHelp();
    QString text = QStringLiteral("Aufruf:\n");
    for (const QString& line : document.synopsis) {
        const QString lead = QStringLiteral("  ") + document.name + u' ';
        const QString command = line.section(u' ', 0, 0);
        // Continued under the first word after the command.
        text += filled(line.section(u' ', 1), lead.size() + command.size() + 1, lead + command + u' ');
    }
    for (const HelpSection& section : document.sections) {
        if (section.manualOnly)
            continue;
        text += u'\n' + section.heading + QStringLiteral(":\n");
        bool inItem = false;
        for (const HelpBlock& block : section.blocks) {
            switch (block.kind) {
            case Kind::Paragraph:
                inItem = false;
                text += filled(block.text, TermIndent);
                break;
            case Kind::Item: {
                inItem = true;
                QString term = QString(TermIndent, u' ') + block.term;
                if (!block.note.isEmpty())
                    term += QStringLiteral("  ") + block.note;
                if (term.size() + 2 > BodyIndent) {
                    text += term + u'\n';
                    term.clear();
                }
                text += filled(block.text, BodyIndent, term);
                break;
            }
            case Kind::More:
                text += filled(block.text, BodyIndent);
                break;
            case Kind::Example:
                text += QString((inItem ? BodyIndent : TermIndent) + 2, u' ') + block.text + u'\n';
                break;
            }
        }
    }
    return text;
}

QString programVersion()
{
    return QStringLiteral(TEILOMAT_VERSION);
}

QString versionText()
{
    return QStringLiteral("teilomat-cli ") + programVersion();
}

} // namespace teilomat
