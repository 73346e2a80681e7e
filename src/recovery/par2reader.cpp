#include "par2reader.h"

#include "platform/file.h"
#include "platform/filename.h"

#include <QByteArrayView>

#include <algorithm>
#include <map>
#include <optional>

namespace teilomat {
namespace {

// No critical packet of a set within the format's limits is larger: the
// main packet of 32,768 files, or the checksums of as many slices.
constexpr std::int64_t LargestCriticalPacket = std::int64_t(64) << 20;
constexpr std::int64_t ReadBytes = std::int64_t(1) << 20;
constexpr char Magic[8] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};

struct Packet {
    Par2PacketType type;
    Md5Digest setId;
    QByteArray body;
};

struct FileScan {
    std::vector<Packet> critical;
    std::vector<std::pair<Md5Digest, Par2RecoveryBlock>> blocks;
    std::vector<std::int64_t> blockLengths;
    int damaged = 0;
};

// The MD5 of the packet from its set id on, read in steps.
Md5Digest hashOfPacket(const File& file, std::int64_t at, std::int64_t length, QByteArray& buffer)
{
    Md5 hash;
    for (std::int64_t done = 32; done < length;) {
        const std::int64_t part = std::min(ReadBytes, length - done);
        const std::int64_t got = file.readAt(at + done, buffer.data(), part);
        hash.add(buffer.constData(), got);
        if (got < part)
            break;
        done += part;
    }
    return hash.finish();
}

// Where the next packet's magic starts, from `from` on; the size if none.
std::int64_t nextMagic(const File& file, std::int64_t from, std::int64_t size, QByteArray& buffer)
{
    while (from + qsizetype(sizeof Magic) <= size) {
        const std::int64_t got = file.readAt(from, buffer.data(), std::min(ReadBytes, size - from));
        const qsizetype found = QByteArrayView(buffer.constData(), got).indexOf(QByteArrayView(Magic, sizeof Magic));
        if (found >= 0)
            return from + found;
        if (got < qsizetype(sizeof Magic))
            break;
        from += got - qsizetype(sizeof Magic) + 1;
    }
    return size;
}

FileScan scanFile(const File& file, const QString& name)
{
    FileScan scan;
    const std::int64_t size = file.size();
    QByteArray buffer(ReadBytes, Qt::Uninitialized);
    std::int64_t at = 0;
    while (at + Par2HeaderBytes <= size) {
        char head[Par2HeaderBytes];
        if (file.readAt(at, head, Par2HeaderBytes) < Par2HeaderBytes)
            break;
        const std::optional<Par2PacketHeader> header = parsePar2Header(head, size - at);
        bool sound = false;
        if (header) {
            if (header->type == Par2PacketType::RecoverySlice) {
                sound = header->length >= Par2HeaderBytes + 4
                    && hashOfPacket(file, at, header->length, buffer) == header->hash;
                if (sound) {
                    char exponent[4];
                    file.readAt(at + Par2HeaderBytes, exponent, 4);
                    Par2RecoveryBlock block;
                    block.exponent = static_cast<std::uint32_t>(static_cast<unsigned char>(exponent[0]))
                        | static_cast<std::uint32_t>(static_cast<unsigned char>(exponent[1])) << 8
                        | static_cast<std::uint32_t>(static_cast<unsigned char>(exponent[2])) << 16
                        | static_cast<std::uint32_t>(static_cast<unsigned char>(exponent[3])) << 24;
                    block.file = name;
                    block.offset = at + Par2HeaderBytes + 4;
                    scan.blocks.emplace_back(header->setId, block);
                    scan.blockLengths.push_back(header->length - Par2HeaderBytes - 4);
                }
            } else if (header->type != Par2PacketType::Other && header->length <= LargestCriticalPacket) {
                QByteArray packet(header->length, Qt::Uninitialized);
                if (file.readAt(at, packet.data(), header->length) == header->length) {
                    const QByteArrayView hashed = QByteArrayView(packet).sliced(32);
                    sound = Md5::of(hashed.data(), hashed.size()) == header->hash;
                    if (sound)
                        scan.critical.push_back({header->type, header->setId, packet.sliced(Par2HeaderBytes)});
                }
            } else {
                sound = hashOfPacket(file, at, header->length, buffer) == header->hash;
            }
        }
        if (sound) {
            at += header->length;
            continue;
        }
        ++scan.damaged;
        at = nextMagic(file, at + 1, size, buffer);
    }
    return scan;
}

} // namespace

std::optional<QString> par2NameInFolder(const QByteArray& name)
{
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    const QByteArray last = name.mid(cut + 1);
    if (last.isEmpty() || last == "." || last == ".." || name.contains('\0'))
        return std::nullopt;
    return decodeFileName(last);
}

Par2Reading readPar2Files(const DirectoryHandle& directory, const QStringList& names)
{
    Par2Reading reading;
    std::vector<Packet> critical;
    std::vector<std::pair<Md5Digest, Par2RecoveryBlock>> blocks;
    std::vector<std::int64_t> blockLengths;
    for (const QString& name : names) {
        const File file = File::openReadOnly(directory, name);
        FileScan scan = scanFile(file, name);
        if (scan.damaged > 0) {
            reading.damagedPackets += scan.damaged;
            reading.damagedFiles.append(name);
        }
        std::move(scan.critical.begin(), scan.critical.end(), std::back_inserter(critical));
        std::move(scan.blocks.begin(), scan.blocks.end(), std::back_inserter(blocks));
        blockLengths.insert(blockLengths.end(), scan.blockLengths.begin(), scan.blockLengths.end());
    }

    std::map<Md5Digest, Par2MainBody> mains;
    std::map<std::pair<Md5Digest, Md5Digest>, Par2File> descriptions;
    std::map<std::pair<Md5Digest, Md5Digest>, std::vector<SliceChecksum>> checksums;
    for (const Packet& packet : critical) {
        switch (packet.type) {
        case Par2PacketType::Main:
            // The set's id is the MD5 of its main packet's body.
            if (const auto main = parseMainBody(packet.body);
                main && Md5::of(packet.body.constData(), packet.body.size()) == packet.setId)
                mains.emplace(packet.setId, *main);
            break;
        case Par2PacketType::FileDescription:
            if (const auto file = parseFileDescriptionBody(packet.body))
                descriptions.emplace(std::pair(packet.setId, file->id), *file);
            break;
        case Par2PacketType::SliceChecksums:
            if (const auto sums = parseSliceChecksumsBody(packet.body))
                checksums.emplace(std::pair(packet.setId, sums->fileId), sums->slices);
            break;
        default:
            break;
        }
    }
    for (const auto& [setId, main] : mains) {
        Par2Set set;
        set.description.sliceSize = main.sliceSize;
        set.description.setId = setId;
        bool complete = true;
        for (const Md5Digest& id : main.fileIds) {
            const auto found = descriptions.find({setId, id});
            if (found == descriptions.end()) {
                complete = false;
                break;
            }
            Par2File file = found->second;
            const auto sums = checksums.find({setId, id});
            if (sums != checksums.end()
                && static_cast<std::int64_t>(sums->second.size()) == file.sliceCount(main.sliceSize))
                file.slices = sums->second;
            set.description.files.push_back(std::move(file));
        }
        if (!complete || set.description.sliceCount() > MostPar2InputSlices)
            continue;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const auto& [blockSet, block] = blocks[i];
            const std::uint32_t exponent = block.exponent;
            const bool known = std::any_of(set.recoveryBlocks.begin(), set.recoveryBlocks.end(),
                                           [exponent](const Par2RecoveryBlock& b) { return b.exponent == exponent; });
            if (blockSet == setId && blockLengths[i] == main.sliceSize && !known)
                set.recoveryBlocks.push_back(block);
        }
        reading.sets.push_back(std::move(set));
    }
    return reading;
}

} // namespace teilomat
