#include "joinplan.h"

#include "checksums/sha256.h"
#include "piecenames.h"
#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace teilomat {
namespace {

using Kind = JoinProblem::Kind;

JoinSource look(const DirectoryHandle& directory, const QString& name)
{
    const std::optional<FileFacts> facts = directory.lookAt(name);
    if (!facts)
        return {name, false, 0, {}};
    return {name, true, facts->size, facts->identity};
}

JoinProblem problemOf(Kind kind, const QString& file = {}, const QString& other = {})
{
    JoinProblem problem{kind, file, other, -1, -1, {}, {}, {}, {}, std::nullopt, 0, {}};
    return problem;
}

// The labels of several sets: each by its stem, or by its first piece's
// name where two share a stem.
QStringList labelsOf(const QList<PieceSet>& sets)
{
    QStringList stems;
    for (const PieceSet& set : sets)
        stems.append(set.stem);
    QStringList labels;
    for (const PieceSet& set : sets)
        labels.append(stems.count(set.stem) > 1 ? set.nameOf(0).value_or(set.stem) : set.stem);
    return labels;
}

// The sets that the names are pieces of, in the order of the names. Only
// bare names can be pieces beside each other.
QList<PieceSet> setsAmong(const QStringList& names, const QStringList& directoryNames, SetFinder findSet)
{
    QList<PieceSet> sets;
    for (const QString& name : names) {
        if (name.contains(u'/'))
            continue;
        const bool known =
            std::any_of(sets.begin(), sets.end(), [&](const PieceSet& set) { return set.counterOf(name).has_value(); });
        if (known)
            continue;
        if (std::optional<PieceSet> set = findSet(name, directoryNames); set && set->counterOf(name))
            sets.append(*set);
    }
    // A later name may belong to a set found from an earlier one's that it
    // came before ("xab" before "xaa"): that set counts once.
    QList<PieceSet> distinct;
    for (const PieceSet& set : sets) {
        const bool repeated = std::any_of(distinct.begin(), distinct.end(), [&](const PieceSet& other) {
            return other.scheme == set.scheme && other.stem == set.stem && other.counterWidth == set.counterWidth;
        });
        if (!repeated)
            distinct.append(set);
    }
    return distinct;
}

// The first name given twice, under its name or another one of the same
// file, that is not two pieces of the set (those are SameFile's).
void findNamedTwice(const QList<JoinSource>& given, const std::optional<PieceSet>& set, JoinPlan& plan)
{
    QHash<QString, qsizetype> byName;
    QHash<FileIdentity, qsizetype> byIdentity;
    for (qsizetype i = 0; i < given.size(); ++i) {
        const JoinSource& source = given[i];
        qsizetype earlier = byName.value(source.name, -1);
        const FileIdentity& key = source.identity;
        if (earlier < 0 && source.present)
            earlier = byIdentity.value(key, -1);
        if (earlier >= 0) {
            const std::optional<std::int64_t> counter = set ? set->counterOf(source.name) : std::nullopt;
            const std::optional<std::int64_t> earlierCounter = set ? set->counterOf(given[earlier].name) : std::nullopt;
            if (!(counter && earlierCounter && *counter != *earlierCounter)) {
                JoinProblem problem = problemOf(Kind::NamedTwice, source.name, given[earlier].name);
                problem.index = i;
                problem.otherIndex = earlier;
                plan.problems.append(problem);
                return;
            }
        }
        byName.insert(source.name, i);
        if (source.present)
            byIdentity.insert(key, i);
    }
}

// Reads the checksum file beside the set, keeping what concerns the pieces
// of universe; a file that cannot be used is a problem.
std::optional<JoinProblem> readChecksumFile(const DirectoryHandle& directory, const PieceSet& universe, JoinPlan& plan)
{
    const QString& name = plan.checksumFileName;
    JoinProblem unusable = problemOf(Kind::ChecksumFileUnusable, name);
    const auto fault = [&](ChecksumFileFault kind) {
        unusable.checksumFault = kind;
        return unusable;
    };
    const std::optional<FileFacts> facts = directory.lookAt(name);
    if (!facts) {
        // A link that leads nowhere.
        unusable.ioError = IoError(IoErrorKind::FileNotFound);
        return fault(ChecksumFileFault::Unreadable);
    }
    if (!facts->regular)
        return fault(ChecksumFileFault::NotRegular);
    SetChecksumsCollector collector(universe);
    std::int64_t size = 0;
    try {
        File file = File::openReadOnly(directory, name);
        plan.checksumFileIdentity = file.identity();
        size = file.size();
        readChecksumLines(file, name, [&](ChecksumLine&& line) { collector.take(std::move(line)); });
        file.close();
    } catch (const ChecksumFileError& error) {
        unusable.line = error.line();
        return fault(ChecksumFileFault::BadLine);
    } catch (const IoError& error) {
        unusable.ioError = error;
        return fault(ChecksumFileFault::Unreadable);
    }
    const SetChecksums& checksums = collector.result();
    if (checksums.checksumLines == 0)
        return fault(size == 0 ? ChecksumFileFault::Empty : ChecksumFileFault::NoChecksumLine);
    if (checksums.relation == SetChecksums::Relation::OfAnotherSet) {
        plan.checksumFileOfAnotherSet = true;
        return std::nullopt;
    }
    if (!checksums.ofThisSet())
        return fault(ChecksumFileFault::NamesNoPiece);
    plan.checksums = checksums;
    return std::nullopt;
}

bool isPar2Name(const QString& name)
{
    return name.endsWith(QStringLiteral(".par2"), Qt::CaseInsensitive);
}

// The PAR2 files that belong to the stem by their names: STEM.par2 and its
// volumes, STEM.vol0+5.par2.
QStringList par2FilesOfStem(const QString& stem, const QStringList& directoryNames)
{
    QStringList files;
    const QString index = stem + QStringLiteral(".par2");
    const QString volume = stem + QStringLiteral(".vol");
    for (const QString& name : directoryNames)
        if (name == index || (name.startsWith(volume) && name.endsWith(QStringLiteral(".par2"))))
            files.append(name);
    files.sort();
    if (files.removeAll(index) > 0)
        files.prepend(index);
    return files;
}

Par2Reading readPar2(const DirectoryHandle& directory, const QStringList& names)
{
    try {
        return readPar2Files(directory, names);
    } catch (const IoError&) {
        // A PAR2 file that cannot be read only does not help.
        return {};
    }
}

// The set among those read whose files are all pieces of the set, by the
// counters they give.
std::optional<std::pair<Par2Set, std::map<std::int64_t, std::size_t>>> setDescribing(const Par2Reading& reading,
                                                                                     const PieceSet& found)
{
    for (const Par2Set& set : reading.sets) {
        std::map<std::int64_t, std::size_t> described;
        bool pieces = !set.description.files.empty();
        for (std::size_t i = 0; i < set.description.files.size() && pieces; ++i) {
            const Par2File& file = set.description.files[i];
            const std::optional<QString> name = par2NameInFolder(file.name);
            const std::optional<std::int64_t> counter = name ? found.counterOf(*name) : std::nullopt;
            pieces = counter && described.emplace(*counter, i).second;
        }
        if (pieces)
            return std::pair(set, described);
    }
    return std::nullopt;
}

// Finds the set's PAR2 set: its own files by the stem, or else any PAR2
// files in the folder whose set names exactly these pieces. Files of the
// stem that describe other files are said, and not used.
void findRecovery(const DirectoryHandle& directory, const PieceSet& found, const QStringList& directoryNames,
                  JoinPlan& plan)
{
    QStringList files = par2FilesOfStem(found.stem, directoryNames);
    std::optional<std::pair<Par2Set, std::map<std::int64_t, std::size_t>>> described;
    Par2Reading reading;
    if (!files.isEmpty()) {
        reading = readPar2(directory, files);
        described = setDescribing(reading, found);
        if (!described) {
            plan.par2OfOtherFiles = files.first();
            return;
        }
    } else {
        for (const QString& name : directoryNames) {
            if (!isPar2Name(name))
                continue;
            const Par2Reading one = readPar2(directory, {name});
            if (one.sets.empty())
                continue;
            if (described && one.sets.front().description.setId == described->first.description.setId) {
                files.append(name);
                continue;
            }
            if (described)
                continue;
            if ((described = setDescribing(one, found)))
                files.append(name);
        }
        if (!described)
            return;
        // The recovery blocks of all the set's files.
        reading = readPar2(directory, files);
        described = setDescribing(reading, found);
        if (!described)
            return;
    }
    JoinRecovery recovery;
    recovery.name = files.first();
    recovery.files = files;
    recovery.damagedFiles = reading.damagedFiles;
    recovery.set = described->first;
    const Par2Description& description = recovery.set.description;
    int present = 0;
    int wrongLength = 0;
    for (const auto& [counter, index] : described->second) {
        const QString name = *found.nameOf(counter);
        const Par2File& file = description.files[index];
        recovery.pieces.append(name);
        recovery.fileIndex.append(index);
        const std::optional<FileFacts> facts = directory.lookAt(name);
        if (!facts) {
            recovery.missing.append(name);
            recovery.slicesToRebuild += file.sliceCount(description.sliceSize);
            continue;
        }
        ++present;
        if (facts->size != file.length) {
            ++wrongLength;
            recovery.damaged.append(name);
            recovery.slicesToRebuild += file.sliceCount(description.sliceSize);
        }
    }
    // Every piece there of another length: the PAR2 set is another's.
    if (present > 0 && wrongLength == present) {
        plan.par2OfOtherFiles = recovery.name;
        return;
    }
    plan.recovery = recovery;
}

// The set's problem where its PAR2 set cannot rebuild it: the first piece
// to rebuild, missing or there but not as described. Only these two kinds
// come of the PAR2 set's findings; its listing gives the others.
SetProblem beyondRecovery(const JoinRecovery& recovery, const QString& first)
{
    return {recovery.missing.contains(first) ? SetProblem::Kind::Missing : SetProblem::Kind::TooShort, first};
}

bool isBeyondRecovery(const JoinProblem& problem)
{
    return problem.kind == Kind::NotWhole && problem.setProblem
        && (problem.setProblem->kind == SetProblem::Kind::Missing
            || problem.setProblem->kind == SetProblem::Kind::TooShort);
}

// The first of the pieces to rebuild, in the PAR2 set's counter order.
QString firstToRebuild(const JoinRecovery& recovery)
{
    for (const QString& piece : recovery.pieces)
        if (recovery.missing.contains(piece) || recovery.damaged.contains(piece))
            return piece;
    return {};
}

// A piece of the set as the plan sees it: named or lying beside.
struct Member {
    QString name;
    bool named = false;
    JoinSource source;
};

// The set's problems, its pieces to join and the pieces that are one file.
// named holds the pieces named, by counter; the rest of the set lies
// beside them.
void planSet(const DirectoryHandle& directory, const PieceSet& found, const std::map<std::int64_t, QString>& named,
             bool wholeSet, const JoinRequest& request, const QStringList& directoryNames, JoinPlan& plan)
{
    std::map<std::int64_t, Member> members;
    for (const PieceSet::Piece& piece : found.pieces)
        members[piece.counter] = {piece.name, wholeSet, look(directory, piece.name)};
    for (const auto& [counter, name] : named)
        members[counter] = {name, true, look(directory, name)};
    plan.set = found;
    if (request.recovery)
        findRecovery(directory, found, directoryNames, plan);
    // The checksum file's sums are kept of the pieces there or named, and
    // of those the PAR2 set rebuilds, whose rebuilt bytes must give them.
    PieceSet universe = found;
    universe.pieces.clear();
    for (const auto& [counter, member] : members)
        if (member.source.present || member.named)
            universe.pieces.append({member.name, counter});
    if (plan.recovery)
        for (const QString& piece : plan.recovery->missing)
            if (const std::optional<std::int64_t> counter = found.counterOf(piece); counter && !members.count(*counter))
                universe.pieces.append({piece, *counter});

    std::optional<JoinProblem> unusable;
    if (found.scheme == PieceScheme::Teilomat) {
        plan.checksumFileName = checksumFileName(found.stem);
        if (directory.lookAt(plan.checksumFileName, Links::Keep))
            unusable = readChecksumFile(directory, universe, plan);
    }
    const SetChecksums* checksums = plan.checksums ? &*plan.checksums : nullptr;
    ListedCounters described;
    if (plan.recovery)
        for (const QString& piece : plan.recovery->pieces)
            described.insert(*found.counterOf(piece));
    // The checksum file and the PAR2 set, where they speak, say which
    // pieces belong; else every piece of the stem and width does.
    const auto belongs = [&](std::int64_t counter) {
        return (!checksums || checksums->listed.contains(counter)) && (!plan.recovery || described.contains(counter));
    };

    // The set as it would be joined with every piece beside named too.
    PieceSet full = found;
    full.pieces.clear();
    QList<std::optional<std::int64_t>> sizes;
    PieceSet listedPieces = full;
    QList<std::optional<std::int64_t>> listedSizes;
    std::optional<QString> notSelected;
    for (const auto& [counter, member] : members) {
        if (!member.named && !(member.source.present && belongs(counter)))
            continue;
        if (!member.named && !notSelected)
            notSelected = member.name;
        const std::optional<std::int64_t> size =
            member.source.present ? std::optional(member.source.size) : std::nullopt;
        full.pieces.append({member.name, counter});
        sizes.append(size);
        if (belongs(counter)) {
            listedPieces.pieces.append({member.name, counter});
            listedSizes.append(size);
        }
    }
    std::optional<SetProblem> setProblem;
    // Whose list a listing problem is: the PAR2 set's, where it speaks
    // first, else the checksum file's.
    QString listedIn = plan.checksumFileName;
    if (plan.recovery) {
        // The PAR2 set tells the sizes; a piece missing or of another
        // length is one to rebuild, which its checksum file must not call
        // missing either.
        JoinRecovery& recovery = *plan.recovery;
        const std::optional<SetProblem> par2Listing = firstListingProblem(full, described);
        setProblem = par2Listing;
        if (checksums) {
            std::optional<SetProblem> listing = firstListingProblem(full, checksums->listed);
            if (listing && recovery.missing.contains(listing->name))
                listing.reset();
            setProblem = earlierProblem(full, setProblem, listing);
        }
        if (setProblem && setProblem->kind == SetProblem::Kind::ListedMissing
            && recovery.missing.contains(setProblem->name))
            setProblem.reset();
        if (setProblem && setProblem == par2Listing)
            listedIn = recovery.name;
        if (!setProblem && (!recovery.missing.isEmpty() || !recovery.damaged.isEmpty())) {
            const QString first = recovery.pieces[std::min(
                recovery.missing.isEmpty() ? recovery.pieces.size() : recovery.pieces.indexOf(recovery.missing.first()),
                recovery.damaged.isEmpty() ? recovery.pieces.size()
                                           : recovery.pieces.indexOf(recovery.damaged.first()))];
            if (recovery.canRebuild())
                plan.problems.append(problemOf(Kind::Rebuildable, first));
            else
                setProblem = beyondRecovery(recovery, first);
        }
    } else {
        setProblem = checksums ? earlierProblem(full, firstListingProblem(full, checksums->listed),
                                                firstSetProblem(listedPieces, listedSizes, request.sizeRule))
                               : firstSetProblem(full, sizes, request.sizeRule);
    }

    // Pieces that are one file.
    QHash<FileIdentity, std::int64_t> byIdentity;
    std::optional<JoinProblem> sameFile;
    for (const auto& [counter, member] : members) {
        if (!member.named || !member.source.present)
            continue;
        const FileIdentity& key = member.source.identity;
        if (const auto earlier = byIdentity.constFind(key); earlier != byIdentity.constEnd()) {
            // Tools that deduplicate disks link identical pieces: the
            // checksum file may confirm each of them, as the join checks.
            const bool confirmed = checksums && checksums->digests.contains(*earlier)
                && checksums->digests.contains(counter)
                && checksums->digests.value(*earlier) == checksums->digests.value(counter);
            if (confirmed)
                plan.needsChecksums = true;
            else if (!sameFile)
                sameFile = problemOf(Kind::SameFile, member.name, members[*earlier].name);
            continue;
        }
        byIdentity.insert(key, counter);
    }

    if (sameFile)
        plan.problems.append(*sameFile);
    if (notSelected)
        plan.problems.append(problemOf(Kind::NotSelected, *notSelected));
    if (setProblem) {
        JoinProblem problem = problemOf(Kind::NotWhole, setProblem->name);
        problem.setProblem = setProblem;
        problem.listedIn = listedIn;
        plan.problems.append(problem);
    }
    if (unusable)
        plan.problems.append(*unusable);

    for (const auto& [counter, member] : members)
        if (member.named)
            plan.sources.append(member.source);
}

} // namespace

std::int64_t JoinPlan::bytes() const
{
    std::int64_t total = 0;
    for (const JoinSource& source : sources)
        total += source.size;
    return total;
}

std::int64_t JoinRecovery::bytes() const
{
    std::int64_t total = 0;
    for (const Par2File& file : set.description.files)
        total += file.length;
    return total;
}

std::int64_t JoinPlan::bytesJoined() const
{
    return recovery && problem(Kind::Rebuildable) ? std::max(bytes(), recovery->bytes()) : bytes();
}

QStringList JoinPlan::sourceNames() const
{
    QStringList names;
    for (const JoinSource& source : sources)
        names.append(source.name);
    return names;
}

const JoinProblem* JoinPlan::problem(JoinProblem::Kind kind) const
{
    for (const JoinProblem& problem : problems)
        if (problem.kind == kind)
            return &problem;
    return nullptr;
}

Par2FileState RecoveryCheck::stateOf(const JoinRecovery& recovery, const QString& piece) const
{
    return check.files[recovery.fileIndex[recovery.pieces.indexOf(piece)]].state;
}

RecoveryCheck checkRecovery(const DirectoryHandle& directory, const JoinPlan& plan)
{
    const JoinRecovery& recovery = *plan.recovery;
    const std::size_t files = recovery.set.description.files.size();
    // The sums of the pieces the checksum file lists, taken in the same pass.
    std::vector<std::unique_ptr<Sha256>> sums(files);
    std::vector<QByteArray> listed(files);
    if (plan.checksums && plan.set) {
        for (qsizetype i = 0; i < recovery.pieces.size(); ++i) {
            const std::optional<std::int64_t> counter = plan.set->counterOf(recovery.pieces[i]);
            if (!counter || !plan.checksums->digests.contains(*counter))
                continue;
            sums[recovery.fileIndex[i]] = std::make_unique<Sha256>();
            listed[recovery.fileIndex[i]] = plan.checksums->digests.value(*counter);
        }
    }
    const bool summing = std::any_of(sums.begin(), sums.end(), [](const auto& sum) { return sum != nullptr; });
    const InputBytes addToSum = [&sums](std::size_t file, const char* data, std::int64_t bytes) {
        if (sums[file] && bytes > 0)
            sums[file]->add(data, bytes);
    };
    RecoveryCheck found;
    found.check = checkPar2Files(directory, recovery.set.description, summing ? addToSum : InputBytes{});
    int present = 0;
    int sound = 0;
    int summed = 0;
    for (qsizetype i = 0; i < recovery.pieces.size(); ++i) {
        const QString& piece = recovery.pieces[i];
        const std::size_t file = recovery.fileIndex[i];
        const Par2FileState state = found.check.files[file].state;
        if (state == Par2FileState::Missing) {
            found.missing.append(piece);
            continue;
        }
        ++present;
        if (state == Par2FileState::Damaged)
            found.damaged.append(piece);
        else
            ++sound;
        if (sums[file]) {
            ++summed;
            if ((sums[file]->finish() == listed[file]) != (state == Par2FileState::Sound))
                found.disagreeing.append(piece);
        }
    }
    const bool contradictedThroughout = summed == present && found.disagreeing.size() == present;
    if (present > 0 && (sound == 0 || contradictedThroughout)) {
        found.ofOtherFiles = true;
        found.damaged.clear();
        found.disagreeing.clear();
        return found;
    }
    if (!found.whole() && found.disagreeing.isEmpty())
        found.shortfall = par2ShortfallOf(recovery.set, found.check);
    return found;
}

QStringList rebuiltDisagreeing(const DirectoryHandle& directory, const JoinPlan& plan, const Par2Check& check,
                               const RebuiltSlices& slices)
{
    QStringList disagreeing;
    if (!plan.recovery || !plan.checksums || !plan.set)
        return disagreeing;
    const JoinRecovery& recovery = *plan.recovery;
    for (qsizetype i = 0; i < recovery.pieces.size(); ++i) {
        const std::size_t file = recovery.fileIndex[i];
        const std::optional<std::int64_t> counter = plan.set->counterOf(recovery.pieces[i]);
        if (check.files[file].state == Par2FileState::Sound || !counter || !plan.checksums->digests.contains(*counter))
            continue;
        Sha256 sum;
        writeRepairedFile(directory, recovery.set, check, slices, file,
                          [&](const char* data, std::int64_t bytes) { sum.add(data, bytes); });
        if (sum.finish() != plan.checksums->digests.value(*counter))
            disagreeing.append(recovery.pieces[i]);
    }
    return disagreeing;
}

void checkAgainstRecovery(const DirectoryHandle& directory, const JoinRequest& request, JoinPlan& plan)
{
    if (!plan.recovery)
        return;
    RecoveryCheck found = checkRecovery(directory, plan);
    if (found.ofOtherFiles) {
        const QString name = plan.recovery->name;
        JoinRequest without = request;
        without.recovery = false;
        plan = planJoin(directory, without);
        plan.par2OfOtherFiles = name;
        return;
    }
    JoinRecovery& recovery = *plan.recovery;
    recovery.missing = found.missing;
    recovery.damaged = found.damaged;
    recovery.slicesToRebuild = std::int64_t(found.check.missingSlices(recovery.set.description).size());
    // What the lengths told gives way to what the read found, in its place
    // among the problems; a listing problem of the names stays first.
    qsizetype at = -1;
    for (qsizetype i = plan.problems.size() - 1; i >= 0; --i) {
        const JoinProblem& problem = plan.problems[i];
        if (problem.kind == Kind::Rebuildable || isBeyondRecovery(problem)) {
            plan.problems.removeAt(i);
            at = i;
        }
    }
    const bool listingProblem = std::any_of(plan.problems.begin(), plan.problems.end(),
                                            [](const JoinProblem& problem) { return problem.kind == Kind::NotWhole; });
    if (at < 0) {
        const auto unusable = std::find_if(plan.problems.begin(), plan.problems.end(), [](const JoinProblem& problem) {
            return problem.kind == Kind::ChecksumFileUnusable;
        });
        at = unusable - plan.problems.begin();
    }
    QList<JoinProblem> read;
    for (const QString& piece : found.disagreeing) {
        JoinProblem problem = problemOf(Kind::ChecksumsDisagree, piece, recovery.name);
        problem.listedIn = plan.checksumFileName;
        read.append(problem);
    }
    if (!listingProblem && !found.whole() && found.disagreeing.isEmpty()) {
        const QString first = firstToRebuild(recovery);
        if (found.shortfall) {
            JoinProblem problem = problemOf(Kind::NotWhole, first);
            problem.setProblem = beyondRecovery(recovery, first);
            read.append(problem);
        } else {
            read.append(problemOf(Kind::Rebuildable, first));
        }
    }
    for (qsizetype i = 0; i < read.size(); ++i)
        plan.problems.insert(at + i, read[i]);
    recovery.checked = std::move(found);
}

JoinPlan planJoin(const DirectoryHandle& directory, const JoinRequest& request)
{
    JoinPlan plan;
    QStringList names;
    for (const QString& name : request.names)
        names.append(listedName(name));
    QList<JoinSource> given;
    for (const QString& name : names)
        given.append(look(directory, name));
    const auto joinAsGiven = [&](const std::optional<PieceSet>& set) {
        findNamedTwice(given, set, plan);
        plan.sources = given;
        return plan;
    };
    if (request.meaning == JoinNames::AsNamed || names.isEmpty())
        return joinAsGiven(std::nullopt);
    const SetFinder findSet = request.otherSchemes ? findAnySet : findPieceSet;
    const QStringList directoryNames = listAllNames(directory);

    if (request.meaning == JoinNames::WholeSet) {
        const std::optional<PieceSet> set = findSet(names.first(), directoryNames);
        if (!set) {
            plan.problems.append(problemOf(Kind::NoSet, names.first()));
            plan.sources = given;
            return plan;
        }
        planSet(directory, *set, {}, true, request, directoryNames, plan);
        return plan;
    }

    const QList<PieceSet> sets = setsAmong(names, directoryNames, findSet);
    if (sets.size() != 1) {
        if (sets.size() > 1) {
            JoinProblem problem = problemOf(Kind::SeveralSets);
            problem.sets = labelsOf(sets);
            plan.problems.append(problem);
        }
        return joinAsGiven(std::nullopt);
    }
    const PieceSet& set = sets.first();
    const QString checksumName = set.scheme == PieceScheme::Teilomat ? checksumFileName(set.stem) : QString();
    std::map<std::int64_t, QString> named;
    QList<JoinSource> asGiven; // without the set's checksum file
    std::optional<JoinProblem> notAPiece;
    // PAR2 files among the names are weighed once the plan knows the set's:
    // those are read, never joined.
    const auto par2Candidate = [&](const QString& name) { return isPar2Name(name) && !set.counterOf(name); };
    for (const JoinSource& source : given) {
        if (!checksumName.isEmpty() && source.name == checksumName)
            continue;
        if (const std::optional<std::int64_t> counter = set.counterOf(source.name))
            named.emplace(*counter, source.name);
    }
    findNamedTwice(given, set, plan);
    const qsizetype problemsBefore = plan.problems.size();
    planSet(directory, set, named, false, request, directoryNames, plan);
    for (const JoinSource& source : given) {
        if (!checksumName.isEmpty() && source.name == checksumName)
            continue;
        if (par2Candidate(source.name) && plan.recovery && plan.recovery->files.contains(source.name))
            continue;
        asGiven.append(source);
        if (!set.counterOf(source.name) && !notAPiece) {
            notAPiece = problemOf(Kind::NotAPiece, source.name);
            notAPiece->stem = set.stem;
        }
    }
    if (notAPiece)
        plan.problems.insert(problemsBefore, *notAPiece);
    if (notAPiece)
        plan.sources = asGiven;
    return plan;
}

std::optional<QString> defaultTargetName(const JoinPlan& plan)
{
    if (plan.sources.isEmpty())
        return std::nullopt;
    if (plan.set && !plan.problem(Kind::NotAPiece))
        return plan.set->targetName();
    return MergeTargetName(plan.sources.first().name);
}

void aimJoin(JoinPlan& plan, const DirectoryHandle& sourceDirectory, const DirectoryHandle& targetDirectory,
             const QString& targetName)
{
    plan.targetName = targetName;
    const std::optional<FileIdentity> target = fileIdentity(targetDirectory, targetName);
    bool sameDirectory = false;
    try {
        sameDirectory = sourceDirectory.identity() == targetDirectory.identity();
    } catch (const IoError&) {
    }
    for (const JoinSource& source : plan.sources)
        if ((target && source.present && source.identity == *target) || (sameDirectory && source.name == targetName)) {
            plan.problems.append(problemOf(Kind::TargetIsSource, targetName, source.name));
            break;
        }
    if (plan.checksumFileIdentity
        && ((target && *target == *plan.checksumFileIdentity)
            || (sameDirectory && targetName == plan.checksumFileName)))
        plan.problems.append(problemOf(Kind::TargetIsChecksumFile, targetName, plan.checksumFileName));
}

QStringList mismatchingPieces(const JoinPlan& plan, const QList<QByteArray>& digests)
{
    QStringList mismatching;
    if (!plan.set || !plan.checksums)
        return mismatching;
    for (qsizetype i = 0; i < plan.sources.size() && i < digests.size(); ++i) {
        const std::optional<std::int64_t> counter = plan.set->counterOf(plan.sources[i].name);
        if (counter && !digests[i].isEmpty() && plan.checksums->digests.contains(*counter)
            && plan.checksums->digests.value(*counter) != digests[i])
            mismatching.append(plan.sources[i].name);
    }
    return mismatching;
}

std::optional<QByteArray> listedDigest(const JoinPlan& plan, qsizetype source)
{
    if (!plan.set || !plan.checksums || source < 0 || source >= plan.sources.size())
        return std::nullopt;
    const std::optional<std::int64_t> counter = plan.set->counterOf(plan.sources[source].name);
    if (!counter || !plan.checksums->digests.contains(*counter))
        return std::nullopt;
    return plan.checksums->digests.value(*counter);
}

bool listsEverySource(const JoinPlan& plan)
{
    for (qsizetype source = 0; source < plan.sources.size(); ++source)
        if (!listedDigest(plan, source))
            return false;
    return !plan.sources.isEmpty();
}

const Par2File* describedFile(const JoinPlan& plan, qsizetype source)
{
    if (!plan.recovery || source < 0 || source >= plan.sources.size())
        return nullptr;
    const qsizetype piece = plan.recovery->pieces.indexOf(plan.sources[source].name);
    if (piece < 0)
        return nullptr;
    return &plan.recovery->set.description.files[plan.recovery->fileIndex[piece]];
}

} // namespace teilomat
