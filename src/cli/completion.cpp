#include "completion.h"

#include "commandline.h"
#include "paths.h"
#include "sizetext.h"

#include "blockfiles/pieceset.h"
#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"
#include "platform/error.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace teilomat {
namespace {

// The long forms of the options the command takes (0: those before any
// command, which every command takes).
QString longFormsOf(unsigned command)
{
    QStringList forms;
    for (const CommandLineOption& option : commandLineOptions())
        if (command == 0 ? option.commands == ForEveryCommand || option.commands == 0
                         : (option.commands & command) || option.commands == 0)
            forms.append(QStringLiteral("--") + option.longName);
    return forms.join(u' ');
}

// The forms of the options whose value is a size, as a case pattern.
QString sizeForms()
{
    QStringList forms;
    for (const CommandLineOption& option : commandLineOptions()) {
        if (option.valueName != u"GRÖSSE")
            continue;
        if (!option.shortName.isNull())
            forms.append(QStringLiteral("-") + option.shortName);
        forms.append(QStringLiteral("--") + option.longName);
    }
    return forms.join(QStringLiteral(" | "));
}

// The forms of the options whose value is a count, as a case pattern.
QString countForms()
{
    QStringList forms;
    for (const CommandLineOption& option : commandLineOptions())
        if (option.valueName == u"N")
            forms.append(QStringLiteral("--") + option.longName);
    return forms.join(QStringLiteral(" | "));
}

// The forms of the options that take their value from the next word.
QString valueFormsOf(bool longForms)
{
    QStringList forms;
    for (const CommandLineOption& option : commandLineOptions()) {
        if (option.valueName.isEmpty())
            continue;
        if (longForms)
            forms.append(QStringLiteral("--") + option.longName);
        else if (!option.shortName.isNull())
            forms.append(option.shortName);
    }
    return forms.join(longForms ? u'|' : u' ');
}

} // namespace

QString bashCompletion()
{
    QStringList sizes;
    for (const NamedSize& size : namedSizes())
        sizes.append(size.name);
    const QString script = QStringLiteral(R"BASH(# bash completion for teilomat-cli
# Made at build time from the program's option table; do not edit.

# Named sizes, and after digits the units.
_teilomat_cli_sizes()
{
    local cur=$1 unit words=""
    if [[ $cur =~ ^[0-9]+ ]]; then
        for unit in @UNITS@; do words+=" ${cur%%[!0-9]*}$unit"; done
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -W "@SIZES@" -- "$cur")
    fi
}

# Of the files named, those that verify takes as pieces, as the program
# itself tells them (one rule, in the engine); every file where it cannot
# be asked.
_teilomat_cli_pieces_among()
{
    local program=${1/#\~/$HOME} said
    shift
    (($#)) || return 0
    if type -P -- "$program" >/dev/null && said=$("$program" @PIECE_QUERY@ "$@" 2>/dev/null); then
        [[ -n $said ]] && printf '%s\n' "$said"
    else
        printf '%s\n' "$@"
    fi
}

# Files and folders; with "pieces" only the pieces among the files (the
# program that tells them comes third), with "folders" only folders.
_teilomat_cli_files()
{
    local cur=$1 which=$2 program=${3:-} name
    local -a names files
    compopt -o filenames 2>/dev/null
    if [[ $which == folders ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    mapfile -t names < <(compgen -f -- "$cur")
    if [[ $which != pieces ]]; then
        COMPREPLY=("${names[@]}")
        return
    fi
    COMPREPLY=()
    for name in "${names[@]}"; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
        elif [[ -f $name ]]; then
            files+=("$name")
        fi
    done
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(_teilomat_cli_pieces_among "$program" "${files[@]}")
}

_teilomat_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" operands=0 word i after_options=no
    # "--bytes=1" comes as "--bytes", "=", "1".
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]} cur=""
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $after_options == no ]]; then
            case $word in
            --) after_options=yes; continue ;;
            @VALUE_LONG@)
                # The value is the next word, or the one after "=".
                [[ ${COMP_WORDS[i + 1]:-} == = ]] && ((i++))
                ((i++))
                continue
                ;;
            --*=* | = | --?*) continue ;;
            -[!-]*)
                # A bundle whose last letter takes the next word as its value.
                [[ $word =~ ^-[a-zA-Z]*[@VALUE_SHORT@]$ ]] && ((i++))
                continue
                ;;
            esac
        fi
        if [[ -z $command ]]; then command=$word; else ((operands++)); fi
    done

    case $prev in
    @SIZE_OPTIONS@) _teilomat_cli_sizes "$cur"; return ;;
    --name) return ;; # a name of the user's choosing
    @COUNT_OPTIONS@) mapfile -t COMPREPLY < <(compgen -W "1 2 3 5 10" -- "$cur"); return ;;
    -o | --output)
        if [[ $command == merge ]]; then _teilomat_cli_files "$cur" all; else _teilomat_cli_files "$cur" folders; fi
        return
        ;;
    esac
    if [[ $cur == -* && $after_options == no ]]; then
        case $command in
        split) mapfile -t COMPREPLY < <(compgen -W "@SPLIT_OPTIONS@" -- "$cur") ;;
        merge) mapfile -t COMPREPLY < <(compgen -W "@MERGE_OPTIONS@" -- "$cur") ;;
        verify) mapfile -t COMPREPLY < <(compgen -W "@VERIFY_OPTIONS@" -- "$cur") ;;
        repair) mapfile -t COMPREPLY < <(compgen -W "@REPAIR_OPTIONS@" -- "$cur") ;;
        *) mapfile -t COMPREPLY < <(compgen -W "@COMMON_OPTIONS@" -- "$cur") ;;
        esac
        return
    fi
    case $command in
    "") mapfile -t COMPREPLY < <(compgen -W "@COMMANDS@" -- "$cur") ;;
    split) if ((operands == 0)); then _teilomat_cli_files "$cur" all; else _teilomat_cli_sizes "$cur"; fi ;;
    merge) _teilomat_cli_files "$cur" all ;;
    *) _teilomat_cli_files "$cur" pieces "${COMP_WORDS[0]}" ;;
    esac
}
complete -F _teilomat_cli teilomat-cli
)BASH");
    return QString(script)
        .replace(QStringLiteral("@UNITS@"), sizeUnits().join(u' '))
        .replace(QStringLiteral("@SIZES@"), sizes.join(u' '))
        .replace(QStringLiteral("@VALUE_LONG@"),
                 valueFormsOf(true) + u'|' + QStringLiteral("-[") + valueFormsOf(false).remove(u' ') + u']')
        .replace(QStringLiteral("@VALUE_SHORT@"), valueFormsOf(false).remove(u' '))
        .replace(QStringLiteral("@SIZE_OPTIONS@"), sizeForms())
        .replace(QStringLiteral("@COUNT_OPTIONS@"), countForms())
        .replace(QStringLiteral("@PIECE_QUERY@"), PieceQueryWord)
        .replace(QStringLiteral("@SPLIT_OPTIONS@"), longFormsOf(ForSplit))
        .replace(QStringLiteral("@MERGE_OPTIONS@"), longFormsOf(ForMerge))
        .replace(QStringLiteral("@VERIFY_OPTIONS@"), longFormsOf(ForVerify))
        .replace(QStringLiteral("@REPAIR_OPTIONS@"), longFormsOf(ForRepair))
        .replace(QStringLiteral("@COMMON_OPTIONS@"), longFormsOf(0))
        .replace(QStringLiteral("@COMMANDS@"), commandWords().join(u' '));
}

QStringList piecesAmong(const QStringList& paths)
{
    // Each folder is listed once (nothing for one that cannot be read), and
    // a name that a set found there counts is one of its pieces: a piece of
    // a set finds that set, or another, itself. So a folder of many pieces
    // is looked through once per set, not once per piece.
    struct Folder {
        std::optional<QStringList> names;
        QList<PieceSet> sets;
    };
    QHash<QString, Folder> folders;
    QStringList pieces;
    for (const QString& path : paths) {
        const PathParts parts = splitPath(path);
        if (parts.name.isEmpty())
            continue;
        auto folder = folders.find(parts.directory);
        if (folder == folders.end()) {
            folder = folders.insert(parts.directory, {});
            try {
                folder->names = listAllNames(DirectoryHandle(parts.directory));
            } catch (const IoError&) {
            }
        }
        if (!folder->names)
            continue;
        const bool known = std::any_of(folder->sets.begin(), folder->sets.end(),
                                       [&](const PieceSet& set) { return set.counterOf(parts.name).has_value(); });
        if (known) {
            pieces.append(path);
        } else if (std::optional<PieceSet> set = findAnySet(parts.name, *folder->names)) {
            folder->sets.append(*set);
            pieces.append(path);
        }
    }
    return pieces;
}

} // namespace teilomat
