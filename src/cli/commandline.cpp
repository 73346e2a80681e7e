#include "commandline.h"

#include "usageerror.h"

#include <QCommandLineParser>

namespace teilomat {
namespace {

// The options and the commands that take them; verify takes none.
struct OptionRule {
    const char* name;
    bool Invocation::*flag;
    bool forSplit;
    bool forMerge;

    bool takenBy(Invocation::Command command) const
    {
        return (command == Invocation::Command::Split && forSplit)
            || (command == Invocation::Command::Merge && forMerge);
    }
};

const OptionRule OptionRules[] = {
    {"checksum", &Invocation::checksum, true, false},
    {"verify", &Invocation::verify, false, true},
    {"incomplete", &Invocation::incomplete, false, true},
    {"force", &Invocation::force, true, true},
};

Invocation::Command commandOf(const QString& word)
{
    if (word == u"split")
        return Invocation::Command::Split;
    if (word == u"merge")
        return Invocation::Command::Merge;
    if (word == u"verify")
        return Invocation::Command::Verify;
    throw UsageError(QStringLiteral("Unbekannter Befehl '%1' (split, merge oder verify)").arg(word));
}

// The parser's own messages are English; the ones it can give here are
// told again in German.
[[noreturn]] void refuse(const QCommandLineParser& parser, const QStringList& arguments)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        throw UsageError(QStringLiteral("Unbekannte Option %1%2").arg(name.size() == 1 ? u"-" : u"--", name));
    }
    for (const QString& argument : arguments) {
        if (argument == u"--")
            break;
        if (argument.startsWith(u'-') && argument.contains(u'='))
            throw UsageError(QStringLiteral("Option %1 nimmt keinen Wert").arg(argument.section(u'=', 0, 0)));
    }
    throw UsageError(QStringLiteral("Falscher Aufruf"));
}

void checkOperandCount(const Invocation& invocation)
{
    const qsizetype count = invocation.operands.size();
    switch (invocation.command) {
    case Invocation::Command::Split:
        if (count < 1)
            throw UsageError(QStringLiteral("split: Datei fehlt"));
        if (count > 2)
            throw UsageError(QStringLiteral("split: zu viele Angaben ab '%1'").arg(invocation.operands[2]));
        break;
    case Invocation::Command::Merge:
        if (count < 1)
            throw UsageError(QStringLiteral("merge: Teildatei fehlt"));
        // A piece alone stands for its set, which is joined only when whole.
        if (count < 2 && invocation.incomplete)
            throw UsageError(QStringLiteral("Option --incomplete gilt nur für einzeln genannte Teile"));
        break;
    case Invocation::Command::Verify:
        if (count != 1)
            throw UsageError(QStringLiteral("verify: genau eine Teildatei angeben"));
        break;
    case Invocation::Command::Help:
        break;
    }
}

// A call for help is answered whatever else stands beside it.
bool asksForHelp(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == u"--")
            return false;
        if (argument == u"-h" || argument == u"--help" || argument == u"-help")
            return true;
    }
    return false;
}

} // namespace

Invocation ParseCommandLine(const QStringList& arguments)
{
    if (asksForHelp(arguments))
        return {};
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRule& rule : OptionRules)
        parser.addOption(QCommandLineOption(QString::fromLatin1(rule.name)));
    // The parser skips the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("teilomat-cli")} + arguments))
        refuse(parser, arguments);

    Invocation invocation;
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("Befehl fehlt (split, merge oder verify)"));
    const QString commandWord = positional.takeFirst();
    invocation.command = commandOf(commandWord);
    invocation.operands = positional;
    for (const OptionRule& rule : OptionRules) {
        const QString name = QString::fromLatin1(rule.name);
        if (!parser.isSet(name))
            continue;
        if (!rule.takenBy(invocation.command))
            throw UsageError(QStringLiteral("Option --%1 gilt nicht für %2").arg(name, commandWord));
        invocation.*rule.flag = true;
    }
    checkOperandCount(invocation);
    return invocation;
}

} // namespace teilomat

namespace teilomat {

QString HelpText()
{
    return QStringLiteral(R"(Teilomat auf der Kommandozeile: schneidet große Dateien in Teile und fügt
Teile wieder zusammen, Byte für Byte wie das Fenster.

Aufruf:
  teilomat-cli split DATEI [GRÖSSE] [--checksum] [--force]
  teilomat-cli merge TEIL... [--verify] [--incomplete] [--force]
  teilomat-cli verify TEIL
  teilomat-cli --help

split   Schneidet DATEI in Teile neben der Datei: aus Video.mpg werden
        Video-mpg.s0, Video-mpg.s1 und so fort. Jedes Teil ist kleiner als
        GRÖSSE, die Blockgröße wie im Fenster; ohne GRÖSSE gilt die
        Diskettengröße 1457644. Liegt ein Teil einer früheren Teilung im
        Verzeichnis, das die neue nicht überschreibt (Video-mpg.s7 neben
        fünf neuen Teilen), wird nicht geteilt, auch mit --force nicht: es
        käme beim Zusammenfügen zum neuen Satz.
        --checksum  schreibt dazu <Stamm>.sha256 (Video-mpg.sha256) im Format
                    von sha256sum: eine Zeile je Teil und eine für die ganze
                    Datei. Prüfen auch ohne Teilomat, im Verzeichnis der Teile:
                    sha256sum -c Video-mpg.sha256
merge   Fügt die TEILE in der angegebenen Reihenfolge zu einer Datei neben dem
        ersten Teil zusammen; Video-mpg.s0 und folgende ergeben Video.mpg. Ein
        einzelnes Teil steht für seinen ganzen Satz: alle Teile mit demselben
        Stamm und derselben Stellenzahl, gezählt ab 0. Fehlt ein Teil des
        Satzes oder passt eine Größe nicht zu einer Teilung (ein Teil vor
        dem letzten anders groß als das erste, das letzte größer als das
        erste, ein Teil leer), wird nicht zusammengefügt: das Teil wird
        genannt. Sind die einzeln genannten TEILE genau ein solcher Satz,
        gilt dasselbe, außer mit --incomplete.
        --incomplete  trotzdem zusammenfügen: einzeln genannte TEILE eines
                      Satzes, der nicht ganz ist, werden mit einer Warnung
                      zusammengefügt; die neue Datei ist dann nicht die
                      ursprüngliche.
        --verify    prüft die Teile beim Zusammenfügen gegen <Stamm>.sha256,
                    wenn es diese Datei gibt; stimmt eine Prüfsumme nicht,
                    wird die neue Datei wieder entfernt. Eine vorhandene
                    Datei (--force) wird erst überschrieben, wenn die Teile
                    geprüft sind.
verify  Prüft den Satz des TEILS: alle Teile da, Größen passend und, wenn es
        <Stamm>.sha256 gibt, alle Prüfsummen. Ein fehlendes letztes Teil
        erkennt nur die Prüfsummendatei.

--force  überschreibt vorhandene Dateien, sonst nichts. Ohne --force wird
         nichts überschrieben.
Optionen dürfen überall stehen; nach -- zählt alles als Dateiname.

Fortschritt (Bytes, Prozent, Tempo, Restzeit) erscheint auf der
Standardfehlerausgabe, wenn sie ein Terminal ist. Strg+C (oder SIGTERM)
bricht sauber ab: die Quelldateien bleiben unverändert, was dieser Lauf
geschrieben hat, wird entfernt (bei split alle Teile und die
Prüfsummendatei).

GRÖSSE: ganze Bytes (1457644) oder eine ganze Zahl mit Einheit, groß oder
klein geschrieben: K, M, G (auch KiB, MiB, GiB) zählen 1024, 1024² und 1024³
Bytes, KB, MB, GB zählen 1000, 1000² und 1000³ Bytes. Keine Brüche: 1536K
statt 1,5M. Erlaubt sind 1025 Bytes bis 2G; 2G gilt als 2147483647, die
Grenze des Fensters, und gibt dieselben Teile.

Exit-Status:
    0  alles in Ordnung
    1  Fehler beim Lesen oder Schreiben, oder nicht ausgeführt: eine Datei
       existiert schon, die Datei ist kleiner als die Blockgröße, ...
    2  falscher Aufruf
    3  der Satz ist nicht ganz: ein Teil fehlt, ist zu kurz, zu lang oder
       leer oder hat eine falsche Prüfsumme
  130  abgebrochen mit Strg+C oder SIGTERM; Geschriebenes ist entfernt
)");
}

} // namespace teilomat
