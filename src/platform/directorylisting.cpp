#include "directorylisting.h"

#include "directoryhandle.h"
#include "faultseam.h"
#include "filename.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace teilomat {
namespace {

struct SortEntry {
    QString foldedName;
    QString name;
};

enum class HiddenNames { LeftOut, Included };

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entries of the directory whose file type is the given one (any type,
// when there is none), sorted by name without regard to case.
QStringList listEntriesOfType(const DirectoryHandle& directory, std::optional<DirectoryEntry::Type> type,
                              HiddenNames hidden)
{
    faultinjection::countStep();
    DirectoryEntries reading(directory);
    std::vector<SortEntry> entries;
    while (const std::optional<DirectoryEntry> entry = reading.next()) {
        if (hidden == HiddenNames::LeftOut && entry->name()[0] == '.')
            continue;
        if (type ? entry->type() != *type : isDotOrDotDot(entry->name()))
            continue;
        QString name = decodeFileName(entry->name());
        QString folded = caseFoldedName(name);
        entries.push_back({std::move(folded), std::move(name)});
    }
    // Folding each name once and comparing the folded texts is much cheaper
    // than a case-insensitive comparison in every step of the sort.
    std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (const int order = a.foldedName.compare(b.foldedName))
            return order < 0;
        return a.name < b.name;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (SortEntry& entry : entries)
        names.push_back(std::move(entry.name));
    return names;
}

} // namespace

QStringList listPlainFiles(const DirectoryHandle& directory)
{
    return listEntriesOfType(directory, DirectoryEntry::Type::RegularFile, HiddenNames::LeftOut);
}

QStringList listAllFiles(const DirectoryHandle& directory)
{
    return listEntriesOfType(directory, DirectoryEntry::Type::RegularFile, HiddenNames::Included);
}

QStringList listAllNames(const DirectoryHandle& directory)
{
    return listEntriesOfType(directory, std::nullopt, HiddenNames::Included);
}

QStringList listSubdirectories(const QString& directory)
{
    return listEntriesOfType(DirectoryHandle(directory), DirectoryEntry::Type::Directory, HiddenNames::LeftOut);
}

} // namespace teilomat
