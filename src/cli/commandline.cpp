#include "commandline.h"

#include "sizetext.h"
#include "usageerror.h"

#include <QCommandLineParser>

#include <optional>

namespace teilomat {

const QList<CommandLineOption>& commandLineOptions()
{
    static const QList<CommandLineOption> options{
        {u'b', QStringLiteral("bytes"), QStringLiteral("GRÖSSE"), QStringLiteral("eine Größe"), ForSplit,
         QStringLiteral("die Blockgröße, wie GRÖSSE nach DATEI (eins von beiden): jedes Teil außer dem letzten "
                        "hält das größte Vielfache von 1024 Bytes unter GRÖSSE, ist also 1 bis 1024 Bytes kleiner, "
                        "wie im Fenster (-b 100M gibt Teile von 104856576 Bytes). Für Teile von genau N Bytes, N "
                        "ein Vielfaches von 1024, ist GRÖSSE N + 1024 (-b 4G gibt Teile von 4294966272 Bytes, "
                        "-b 4195328K solche von genau 4 GiB).")},
        {{},
         QStringLiteral("size"),
         QStringLiteral("GRÖSSE"),
         QStringLiteral("eine Größe"),
         ForSplit,
         QStringLiteral("dasselbe wie --bytes."),
         false},
        {{},
         QStringLiteral("checksum"),
         {},
         {},
         ForSplit,
         QStringLiteral("schreibt dazu <Stamm>.sha256 (Video-mpg.sha256) im Format von sha256sum: eine Zeile je "
                        "Teil und eine für die ganze Datei.")},
        {{},
         QStringLiteral("recovery"),
         QStringLiteral("N"),
         QStringLiteral("eine Anzahl"),
         ForSplit,
         QStringLiteral("schreibt dazu Wiederherstellungsdaten im Format PAR2, aus denen sich bis zu N verlorene "
                        "oder beschädigte Teile wiederherstellen lassen: <Stamm>.par2 und <Stamm>.vol0+N.par2 "
                        "(Video-mpg.vol0+5.par2), jedes Teil ein Block. Jedes PAR2-Werkzeug liest sie (par2 verify "
                        "Video-mpg.par2, par2 repair Video-mpg.par2). N von 1 bis zur Zahl der Teile (höchstens "
                        "32768); die Daten (N mal die Teilgröße) entstehen beim Kopieren im Arbeitsspeicher. Mit "
                        "--force ersetzen sie die PAR2-Dateien einer früheren Teilung (<Stamm>.par2 und jeden Band "
                        "<Stamm>.vol*.par2); ohne --recovery wird neben solchen nicht geteilt.")},
        {u'o', QStringLiteral("output"), QStringLiteral("ZIEL"), QStringLiteral("ein Ziel"), ForSplit | ForMerge,
         QStringLiteral("split: das Verzeichnis der Teile, statt neben der Datei. merge: die neue Datei, oder ein "
                        "Verzeichnis, in dem sie unter dem abgeleiteten Namen entsteht, statt neben dem ersten "
                        "Teil; - ist die Standardausgabe, und wie sie wird eine Pipe oder ein Terminal "
                        "(/dev/stdout) als Strom beschrieben, alle Meldungen dann auf der Standardfehlerausgabe.")},
        {{},
         QStringLiteral("name"),
         QStringLiteral("NAME"),
         QStringLiteral("einen Namen"),
         ForSplit,
         QStringLiteral("split -: der Name der Datei, die auf der Standardeingabe kommt. Nach ihm heißen die Teile "
                        "und die Prüfsummendatei (--name backup.tar gibt backup-tar.s0 und folgende); mit - als "
                        "DATEI nötig, sonst nicht erlaubt.")},
        {{},
         QStringLiteral("verify"),
         {},
         {},
         ForMerge,
         QStringLiteral("verlangt die Prüfung: ohne eine Prüfsummendatei, die jedes Teil nennt, oder einen "
                        "PAR2-Satz, der genau diese Teile beschreibt, wird nicht zusammengefügt.")},
        {{},
         QStringLiteral("no-verify"),
         {},
         {},
         ForMerge,
         QStringLiteral("prüft die Prüfsummen nicht; welche Teile dazugehören, bestimmt die Prüfsummendatei "
                        "trotzdem. Ein PAR2-Satz neben den Teilen prüft sie weiter und stellt fehlende oder "
                        "beschädigte her.")},
        {{},
         QStringLiteral("incomplete"),
         {},
         {},
         ForMerge,
         QStringLiteral("trotzdem zusammenfügen: einzeln genannte TEILE eines Satzes, der nicht ganz ist, werden mit "
                        "einer Warnung zusammengefügt; die neue Datei ist dann nicht die ursprüngliche.")},
        {{},
         QStringLiteral("as-named"),
         {},
         {},
         ForMerge,
         QStringLiteral(
             "fügt genau die genannten Dateien in der angegebenen Reihenfolge zusammen, ohne nach einem Satz "
             "zu sehen.")},
        {{},
         QStringLiteral("force"),
         {},
         {},
         ForSplit | ForMerge,
         QStringLiteral("überschreibt vorhandene Dateien, sonst nichts. Eine vorhandene Datei wird erst am Ende "
                        "ersetzt, mit ihren Zugriffsrechten und (für root) ihrem Besitzer und ihrer Gruppe: bis dahin "
                        "braucht sie Platz neben der neuen. Führt ein "
                        "Verweis (Symlink) zu ihr, wird die Datei ersetzt, auf die er zeigt. Andere harte Links der "
                        "alten Datei behalten den alten Inhalt.")},
        {u'q',
         QStringLiteral("quiet"),
         {},
         {},
         ForEveryCommand,
         QStringLiteral("still: kein Fortschritt und keine Zeile über den Erfolg; Fehler und Warnungen stehen "
                        "weiter auf der Standardfehlerausgabe.")},
        {u'v',
         QStringLiteral("verbose"),
         {},
         {},
         ForEveryCommand,
         QStringLiteral("gesprächig: eine Zeile auf der Standardfehlerausgabe für jedes Teil, das geschrieben, "
                        "angefügt, zum Prüfen gelesen oder, ohne Prüfsummendatei, nach Name und Größe geprüft ist.")},
        {u'h', QStringLiteral("help"), {}, {}, 0, QStringLiteral("zeigt diese Hilfe und endet.")},
        {u'V', QStringLiteral("version"), {}, {}, 0, QStringLiteral("zeigt die Version und endet.")},
    };
    return options;
}

QString optionForms(const CommandLineOption& option)
{
    QString forms = QStringLiteral("--") + option.longName;
    if (!option.valueName.isEmpty())
        forms += u'=' + option.valueName;
    if (!option.shortName.isNull())
        forms = QStringLiteral("-") + option.shortName + QStringLiteral(", ") + forms;
    return forms;
}

QStringList commandWords()
{
    return {QStringLiteral("split"), QStringLiteral("merge"), QStringLiteral("verify"), QStringLiteral("repair")};
}

namespace {

// The switches that set a flag of the invocation.
const struct {
    const char* name;
    bool Invocation::*flag;
} Flags[] = {
    {"checksum", &Invocation::checksum},     {"verify", &Invocation::verify},    {"no-verify", &Invocation::noVerify},
    {"incomplete", &Invocation::incomplete}, {"as-named", &Invocation::asNamed}, {"force", &Invocation::force},
};

const QString OutputOption = QStringLiteral("output");
const QString RecoveryOption = QStringLiteral("recovery");
constexpr int MostRecoveryBlocks = 32768; // as many as PAR2 takes
const QString NameOption = QStringLiteral("name");
const QString BytesOption = QStringLiteral("bytes");
const QString SizeOption = QStringLiteral("size");

const CommandLineOption* optionNamed(QStringView name)
{
    for (const CommandLineOption& option : commandLineOptions())
        if (option.longName == name || (name.size() == 1 && option.shortName == name[0]))
            return &option;
    return nullptr;
}

const CommandLineOption* optionOfLetter(QChar letter)
{
    for (const CommandLineOption& option : commandLineOptions())
        if (option.shortName == letter)
            return &option;
    return nullptr;
}

unsigned commandBit(Invocation::Command command)
{
    switch (command) {
    case Invocation::Command::Split:
        return ForSplit;
    case Invocation::Command::Merge:
        return ForMerge;
    case Invocation::Command::Verify:
        return ForVerify;
    case Invocation::Command::Repair:
        return ForRepair;
    case Invocation::Command::Help:
    case Invocation::Command::Version:
        break;
    }
    return 0;
}

Invocation::Command commandOf(const QString& word)
{
    if (word == u"split")
        return Invocation::Command::Split;
    if (word == u"merge")
        return Invocation::Command::Merge;
    if (word == u"verify")
        return Invocation::Command::Verify;
    if (word == u"repair")
        return Invocation::Command::Repair;
    throw UsageError(QStringLiteral("Unbekannter Befehl '%1' (split, merge, verify oder repair)").arg(word));
}

// The arguments as the parser reads them. It takes single dashes as long
// options ("-checksum"); the habits of the usual tools are spelt out for it
// here: a bundle of short switches (-qv becomes -q -v) and a short option
// with its value joined (-b100M, -o/media/stick). A word that is neither
// stays as typed, so that the parser names it as typed. The first option
// whose value is missing or given where none is taken is kept as problem.
struct SpeltOut {
    QStringList arguments;
    std::optional<QString> problem;
};

SpeltOut spellOut(const QStringList& arguments)
{
    SpeltOut spelt;
    const auto note = [&](const QString& problem) {
        if (!spelt.problem)
            spelt.problem = problem;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || argument == u"--" || !argument.startsWith(u'-') || argument.size() < 2) {
            optionsEnded = optionsEnded || argument == u"--";
            spelt.arguments.append(argument);
            continue;
        }
        const QString word = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const QString name = word.section(u'=', 0, 0);
        QStringList pieces{argument};
        const CommandLineOption* last = nullptr; // the option that may wait for the next argument
        bool valueGiven = word.contains(u'=');
        if (const CommandLineOption* option = optionNamed(name)) {
            last = option;
            if (valueGiven && option->valueName.isEmpty())
                note(QStringLiteral("Option %1 nimmt keinen Wert").arg(argument.section(u'=', 0, 0)));
        } else if (!argument.startsWith(QStringLiteral("--"))) {
            // A bundle, or an unknown word that the parser names.
            QStringList bundle;
            valueGiven = false;
            for (qsizetype at = 0; at < word.size(); ++at) {
                const CommandLineOption* option = optionOfLetter(word[at]);
                if (!option) {
                    bundle.clear();
                    last = nullptr;
                    break;
                }
                bundle.append(QStringLiteral("-") + word[at]);
                last = option;
                if (!option->valueName.isEmpty()) {
                    QString value = word.mid(at + 1);
                    if (value.startsWith(u'='))
                        value = value.mid(1);
                    valueGiven = at + 1 < word.size();
                    if (valueGiven)
                        bundle.append(value);
                    break;
                }
            }
            if (!bundle.isEmpty())
                pieces = bundle;
        }
        spelt.arguments.append(pieces);
        if (!last || last->valueName.isEmpty() || valueGiven)
            continue;
        // The value is the next argument, whatever it looks like ("-o -").
        if (i + 1 < arguments.size())
            spelt.arguments.append(arguments[++i]);
        else
            note(QStringLiteral("Option %1 braucht %2").arg(pieces.last(), last->valueWord));
    }
    return spelt;
}

// The argument as it was typed that the parser calls an unknown option of
// this name: "-x.bin" for "x.bin", since single dashes read as long options.
QString typedOption(const QString& name, const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == u"--")
            break;
        QString bare = argument.section(u'=', 0, 0);
        if (bare == u'-' + name || bare == QStringLiteral("--") + name)
            return bare;
    }
    return QStringLiteral("--") + name;
}

// The parser's own messages are English; the one it can give here, after
// the spelling out found no problem, is told again in German.
[[noreturn]] void refuse(const QCommandLineParser& parser, const QStringList& arguments)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString typed = typedOption(parser.unknownOptionNames().first(), arguments);
        throw UsageError(
            QStringLiteral("Unbekannte Option %1 (Dateinamen, die mit - beginnen, stehen nach --)").arg(typed));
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
        if (invocation.incomplete && invocation.asNamed)
            throw UsageError(QStringLiteral("--incomplete und --as-named schließen einander aus"));
        break;
    case Invocation::Command::Verify:
        if (count != 1)
            throw UsageError(QStringLiteral("verify: genau eine Teildatei angeben"));
        break;
    case Invocation::Command::Repair:
        if (count != 1)
            throw UsageError(QStringLiteral("repair: genau eine Teildatei angeben"));
        break;
    case Invocation::Command::Help:
    case Invocation::Command::Version:
        break;
    }
    if (invocation.verify && invocation.noVerify)
        throw UsageError(QStringLiteral("--verify und --no-verify schließen einander aus"));
}

// The block size of a split: after the file, or with -b, not both.
void takeBlockSize(Invocation& invocation, const QCommandLineParser& parser)
{
    QStringList given; // as the help names them: "'1M'", "-b 2M"
    if (invocation.operands.size() == 2)
        given.append(u'\'' + invocation.operands[1] + u'\'');
    for (const QString& option : {BytesOption, SizeOption})
        if (parser.isSet(option))
            given.append((option == BytesOption ? QStringLiteral("-b ") : QStringLiteral("--size="))
                         + parser.value(option));
    if (given.size() > 1)
        throw UsageError(QStringLiteral("split: zwei Blockgrößen, %1 und %2").arg(given[0], given[1]));
    if (parser.isSet(BytesOption))
        invocation.blockSize = parseSizeText(parser.value(BytesOption));
    else if (parser.isSet(SizeOption))
        invocation.blockSize = parseSizeText(parser.value(SizeOption));
    else if (invocation.operands.size() == 2)
        invocation.blockSize = parseSizeText(invocation.operands.takeLast());
}

// split - reads a stream, whose pieces are named after --name: a bare file
// name, as the name of a file split beside its pieces would be.
void takeStreamName(Invocation& invocation, const QCommandLineParser& parser)
{
    const bool fromStream = invocation.operands[0] == StandardStreamOperand;
    if (!parser.isSet(NameOption)) {
        if (fromStream)
            throw UsageError(QStringLiteral("split -: --name fehlt, der Name, nach dem die Teile heißen"));
        return;
    }
    if (!fromStream)
        throw UsageError(QStringLiteral("Option --name gilt nur für split - (die Standardeingabe)"));
    invocation.name = parser.value(NameOption);
    if (invocation.name.isEmpty() || invocation.name == u"." || invocation.name == u".."
        || invocation.name.contains(u'/'))
        throw UsageError(QStringLiteral("--name '%1' ist kein Dateiname (ohne /)").arg(invocation.name));
}

// A call for help or the version is answered whatever else stands beside
// it, help first.
bool asksFor(const QStringList& arguments, const QStringList& spellings)
{
    for (const QString& argument : arguments) {
        if (argument == u"--")
            return false;
        if (spellings.contains(argument))
            return true;
    }
    return false;
}

} // namespace

Invocation parseCommandLine(const QStringList& arguments)
{
    const SpeltOut spelt = spellOut(arguments);
    if (asksFor(spelt.arguments, {QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-help")}))
        return {};
    if (asksFor(spelt.arguments, {QStringLiteral("-V"), QStringLiteral("--version"), QStringLiteral("-version")})) {
        Invocation version;
        version.command = Invocation::Command::Version;
        return version;
    }
    if (spelt.problem)
        throw UsageError(*spelt.problem);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const CommandLineOption& option : commandLineOptions()) {
        QStringList names{option.longName};
        if (!option.shortName.isNull())
            names.prepend(option.shortName);
        parser.addOption(QCommandLineOption(names, QString(), option.valueName));
    }
    // The parser skips the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("teilomat-cli")} + spelt.arguments))
        refuse(parser, arguments);

    Invocation invocation;
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("Befehl fehlt (split, merge, verify oder repair)"));
    const QString commandWord = positional.takeFirst();
    invocation.command = commandOf(commandWord);
    invocation.operands = positional;
    for (const CommandLineOption& option : commandLineOptions()) {
        if (!parser.isSet(option.longName))
            continue;
        if (!(option.commands & commandBit(invocation.command))) {
            const QString shown = option.shortName.isNull() ? QStringLiteral("--") + option.longName
                                                            : QStringLiteral("-") + option.shortName;
            throw UsageError(QStringLiteral("Option %1 gilt nicht für %2").arg(shown, commandWord));
        }
    }
    for (const auto& flag : Flags)
        invocation.*flag.flag = parser.isSet(QString::fromLatin1(flag.name));
    if (parser.isSet(QStringLiteral("quiet")) && parser.isSet(QStringLiteral("verbose")))
        throw UsageError(QStringLiteral("--quiet und --verbose schließen einander aus"));
    if (parser.isSet(QStringLiteral("quiet")))
        invocation.verbosity = Invocation::Verbosity::Quiet;
    if (parser.isSet(QStringLiteral("verbose")))
        invocation.verbosity = Invocation::Verbosity::Verbose;
    if (parser.isSet(OutputOption)) {
        invocation.output = parser.value(OutputOption);
        if (invocation.output.isEmpty())
            throw UsageError(QStringLiteral("Option -o braucht ein Ziel"));
    }
    if (parser.isSet(RecoveryOption)) {
        bool number = false;
        const QString text = parser.value(RecoveryOption);
        const int count = text.toInt(&number);
        if (!number || count < 1 || count > MostRecoveryBlocks || text.startsWith(u'+'))
            throw UsageError(QStringLiteral("Option --recovery braucht eine Anzahl von 1 bis %1, nicht '%2'")
                                 .arg(MostRecoveryBlocks)
                                 .arg(text));
        invocation.recovery = count;
    }
    checkOperandCount(invocation);
    if (invocation.command == Invocation::Command::Split) {
        takeBlockSize(invocation, parser);
        takeStreamName(invocation, parser);
    }
    return invocation;
}

} // namespace teilomat
