// The rollback journal of a writer, and the overlay in which a
// reader repairs a file without writing to it.
//
// Journal layout: a 40-byte header (magic, version, the record file's length
// when the transaction began, its device and inode (not read back), the transaction's
// nonce, a checksum of the header), then entries of a block number, a
// checksum over the nonce, the number and the bytes, and the block's 1024
// bytes. The journal of a group's member has a 112-byte header (version 2):
// after the nonce the group's transaction (0: not named yet) and the name of
// the group's commit file in the journal's directory (64 bytes), then the
// checksum. An entry is written whole before its block is overwritten, so the
// entries up to the first one that is short or does not check out are the
// blocks that may have changed; the nonce keeps entries of an earlier
// transaction out.
//
// A rollback is a repair that can itself be killed before any of its
// writes: it puts every block back with the file's marker word left set,
// and only then the marker as it was before the transaction, and removes
// the journal last. Cut short anywhere, it leaves the journal and a set
// marker, and the next open runs it again from the start to the same file
// (also when the marker put back is a repair's, still set); a journal left
// beside a cleared marker is stale and goes.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "os/ConfinedName.h"
#include "os/FixedText.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

namespace KRF {

namespace {

constexpr std::uint8_t kMagic[4] = {'K', 'R', 'F', 'J'};
constexpr std::int32_t kVersion = 1;
constexpr std::int32_t kGroupVersion = 2;
constexpr int kJournalHeaderSize = 40;
constexpr int kGroupHeaderSize = 44 + kCommitNameSize + 4;
constexpr int kEntryHeaderSize = 12;
constexpr int kEntrySize = kEntryHeaderSize + kPageSize;

std::uint32_t fnv1a(std::uint32_t hash, const std::uint8_t* bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

constexpr std::uint32_t kFnvBasis = 2166136261u;

void setI64(std::uint8_t* p, std::int64_t v) { OS::outUnsigned(p, std::uint64_t(v), 8, OS::ByteOrderT::LITTLE); }

std::int64_t getI64(const std::uint8_t* p) { return std::int64_t(OS::inUnsigned(p, 8, OS::ByteOrderT::LITTLE)); }

std::uint32_t entryChecksum(std::uint32_t nonce, std::int64_t block, const std::uint8_t* data)
{
    std::uint8_t head[12];
    setI32(head, std::int32_t(nonce));
    setI64(head + 4, block);
    return fnv1a(fnv1a(kFnvBasis, head, sizeof head), data, kPageSize);
}

// Hidden beside the record file: listings of a job's files ("<job>.*") and
// of the jobs of a folder do not show it.
std::string journalName(const std::string& path)
{
    const std::filesystem::path file(path);
    return (file.parent_path() / ("." + file.filename().string() + ".jnl")).string();
}

std::uint32_t newNonce()
{
    static std::uint32_t next = std::random_device{}();
    return ++next;
}

// A journal as found at open.
struct FoundJournal {
    bool present = false;
    bool hot = false;   // holds a transaction
    std::int64_t length = 0;
    std::uint32_t nonce = 0;
    std::map<std::int64_t, std::vector<std::uint8_t>> blocks;
};

// A header as written, checked: its size (0 when it does not check out).
int headerSizeOf(const std::uint8_t* head)
{
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0) {
        return 0;
    }
    const std::int32_t version = getI32(head + 4);
    const int size = version == kVersion ? kJournalHeaderSize : version == kGroupVersion ? kGroupHeaderSize : 0;
    return size != 0 && std::uint32_t(getI32(head + size - 4)) == fnv1a(kFnvBasis, head, std::size_t(size) - 4) ? size
                                                                                                                  : 0;
}

int loadJournal(const std::string& name, FoundJournal& found)
{
    OS::LockedFileC file;
    const int err = file.open(name.c_str(), OS::FileAccess::Read, OS::FileShare::ReadWrite);
    if (err == ENOENT) {
        return 0;
    }
    if (err != 0) {
        return KRF_FAILED;
    }
    found.present = true;
    std::uint8_t head[kGroupHeaderSize] = {};
    std::size_t done = 0;
    if (file.readAt(0, head, sizeof head, done) != 0 || done < std::size_t(kJournalHeaderSize)) {
        return 0;   // emptied, or its header never got written: nothing to take back
    }
    const int headerSize = headerSizeOf(head);
    if (headerSize == 0 || done < std::size_t(headerSize)) {
        return 0;
    }
    if (headerSize == kGroupHeaderSize) {
        // A group's transaction whose commit file is gone committed: the
        // journal of a member takes nothing back then. A commit file that
        // cannot be read tells neither way, and the open waits for it; a
        // name that leads out of the journal's directory is none the
        // engine wrote: the header does not fit, and the open fails.
        const auto transaction = std::uint64_t(getI64(head + 36));
        if (transaction != 0) {
            const auto* text = reinterpret_cast<const char*>(head + 44);
            const std::string commitName(text, strnlen(text, kCommitNameSize));
            const std::string directory = std::filesystem::path(name).parent_path().string();
            std::string commitFile;
            if (OS::confineName(directory.empty() ? "./" : directory + "/", commitName.c_str(),
                                std::size_t(kCommitNameSize) - 1, commitFile) != nullptr) {
                return KRF_CORRUPT_PAGE;
            }
            const int uncommitted = groupUncommitted(commitFile, transaction);
            if (uncommitted <= 0) {
                return uncommitted;
            }
        }
    }
    found.hot = true;
    found.length = getI64(head + 8);
    const auto nonce = std::uint32_t(getI32(head + 32));
    found.nonce = nonce;
    std::vector<std::uint8_t> entry(kEntrySize);
    for (std::uint64_t at = std::uint64_t(headerSize);; at += kEntrySize) {
        if (file.readAt(at, entry.data(), entry.size(), done) != 0 || done != entry.size()) {
            break;
        }
        const std::int64_t block = getI64(entry.data());
        const std::uint8_t* data = entry.data() + kEntryHeaderSize;
        if (std::uint32_t(getI32(entry.data() + 8)) != entryChecksum(nonce, block, data) || block < 0 ||
            block * kPageSize >= found.length) {
            break;
        }
        // The first copy of a block is the one from before the transaction.
        found.blocks.emplace(block, std::vector<std::uint8_t>(data, data + kPageSize));
    }
    return 0;
}

// The marker word as the file holds it.
int readMarker(KRF_Context* ctx, std::uint16_t& marker)
{
    std::uint8_t word[2] = {};
    std::size_t done = 0;
    if (ctx->priv->file.readAt(kMarkerOffset, word, sizeof word, done) != 0 || done != sizeof word) {
        return KRF_FAILED;
    }
    marker = getU16(word);
    return 0;
}

// The writer sets its marker before its first write of a transaction: a
// file without it was not changed under this journal. A journal belongs to
// the file of its name in its folder, whatever the file's device and inode
// (those of the header are written, not read): a copy of a job's folder
// made after a writer died (a backup, a transfer) opens to the state the
// folder itself opens to.
bool stillHot(const FoundJournal& found, std::uint16_t marker)
{
    return found.hot && (marker == kUpdateMarker || marker == kPendingMarker);
}

// The marker word that the file had before the journal's transaction: the
// one of the journal's copy of block 0 (a repair's transaction began with
// the marker set, and the file it takes back still needs that repair), or
// cleared when block 0 was not changed.
std::uint16_t markerBefore(const FoundJournal& found)
{
    const auto first = found.blocks.find(0);
    return first != found.blocks.end() && found.length >= kMarkerOffset + 2 ? getU16(first->second.data() + kMarkerOffset)
                                                                             : 0;
}

// Every block back and the file cut to its length, the marker word still as
// the file has it (set); on disk, then the marker as it was before the
// transaction, on disk; then the journal goes. The file keeps its marker
// until every block is back, so a rollback cut short anywhere is found hot
// again and runs again from the start, with the same result: a journal left
// after the marker was put back holds nothing the file lacks.
int rollBack(KRF_Context* ctx, const FoundJournal& found, const std::string& name, std::uint16_t marker)
{
    KRF_ContextPrivate* p = ctx->priv;
    std::uint8_t held[2];
    setI16(held, marker);
    std::vector<std::uint8_t> image;
    for (const auto& [block, data] : found.blocks) {
        const int bytes = int(std::min<std::int64_t>(kPageSize, found.length - block * kPageSize));
        const std::uint8_t* bytesBack = data.data();
        if (block == 0 && bytes >= kMarkerOffset + 2) {
            image.assign(data.begin(), data.end());
            std::memcpy(image.data() + kMarkerOffset, held, sizeof held);
            bytesBack = image.data();
        }
        const int rc = writeUnjournaled(ctx, block * kPageSize, bytesBack, bytes);
        if (rc != 0) {
            return rc;
        }
    }
    p->syncedSinceWrite = false;
    if (p->file.truncate(std::uint64_t(found.length)) != 0 || flushChecked(ctx) != 0) {
        return KRF_WRITE_FAILED;
    }
    const std::uint16_t before = markerBefore(found);
    std::uint8_t word[2];
    setI16(word, before);
    if (before != marker && (writeUnjournaled(ctx, kMarkerOffset, word, sizeof word) != 0 || flushChecked(ctx) != 0)) {
        return KRF_WRITE_FAILED;
    }
    (void)OS::LockedFileC::remove(name.c_str());  // one left takes nothing back: the file is as before it
    return 0;
}

// A reader reads the file through the journal's blocks, as it was before
// the journal's transaction.
int readThrough(KRF_Context* ctx, FoundJournal&& found)
{
    KRF_ContextPrivate* p = ctx->priv;
    std::uint8_t word[2];
    setI16(word, markerBefore(found));
    p->overlay = std::make_unique<FileOverlay>();
    p->overlay->length = found.length;
    p->overlay->journalNonce = found.nonce != 0 ? found.nonce : 1;
    p->overlay->blocks = std::move(found.blocks);
    return overlayWrite(ctx, kMarkerOffset, word, sizeof word);
}

// The header of the journal's transaction, in place.
int writeJournalHeader(KRF_Context* ctx)
{
    JournalWriter& j = ctx->priv->journal;
    std::uint8_t head[kGroupHeaderSize] = {};
    std::memcpy(head, kMagic, sizeof kMagic);
    setI32(head + 4, j.headerSize == kGroupHeaderSize ? kGroupVersion : kVersion);
    setI64(head + 8, j.length);
    setI64(head + 16, std::int64_t(j.device));
    setI64(head + 24, std::int64_t(j.inode));
    setI32(head + 32, std::int32_t(j.nonce));
    if (j.headerSize == kGroupHeaderSize) {
        setI64(head + 36, std::int64_t(j.group));
        const std::string commitName = std::filesystem::path(ctx->priv->group->commitFile).filename().string();
        OS::copyText(reinterpret_cast<char*>(head + 44), kCommitNameSize, commitName.c_str());
    }
    const auto size = std::size_t(j.headerSize);
    setI32(head + size - 4, std::int32_t(fnv1a(kFnvBasis, head, size - 4)));
    std::size_t done = 0;
    return j.file.writeAt(0, head, size, done) != 0 || done != size ? KRF_WRITE_FAILED : 0;
}

int beginTransaction(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    JournalWriter& j = p->journal;
    if (!j.file.isOpen()) {
        const std::string name = journalName(p->filePath);
        int err = j.foundMissing ? ENOENT : j.file.open(name.c_str(), OS::FileAccess::ReadWrite, OS::FileShare::None);
        j.foundMissing = false;
        if (err == ENOENT) {
            err = j.file.createNew(name.c_str(), OS::FileShare::None);
        }
        if (err != 0) {
            ctx->systemError = err;
            return KRF_WRITE_FAILED;
        }
    }
    std::uint64_t length = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    if (p->file.size(length) != 0 || p->file.identity(device, inode) != 0) {
        return KRF_WRITE_FAILED;
    }
    j.length = std::int64_t(length);
    j.nonce = newNonce();
    j.group = 0;
    const bool grouped = inGroupTransaction(p);
    j.headerSize = grouped ? kGroupHeaderSize : kJournalHeaderSize;
    j.device = device;
    j.inode = inode;
    if (grouped) {
        const int rc = groupWriterBegins(ctx);
        if (rc != 0) {
            return rc;
        }
    }
    if (writeJournalHeader(ctx) != 0) {
        return KRF_WRITE_FAILED;
    }
    j.entries = 0;
    j.active = true;
    j.unsynced = true;
    return 0;
}

}  // namespace

namespace {

// Entries a save gathers before it writes them, in one write.
constexpr std::size_t kStagedEntries = 64;

void markSaved(JournalWriter& j, std::int64_t block, std::uint8_t mark)
{
    if (std::size_t(block) >= j.saved.size()) {
        j.saved.resize(std::size_t(block) + 1 + std::size_t(block) / 2, 0);
    }
    j.saved[std::size_t(block)] = mark;
}

// Reads the file's bytes of each staged entry's block (its number already in
// the entry) into the entry: the blocks of a run that follow each other up
// or down in one read. Bytes the file does not have read as zeros.
[[nodiscard]] int readStagedBlocks(KRF_ContextPrivate* p, std::uint8_t* staged, std::size_t count)
{
    const JournalWriter& j = p->journal;
    const auto blockAt = [staged](std::size_t i) { return getI64(staged + i * kEntrySize); };
    const auto whole = [&j](std::int64_t block) { return (block + 1) * kPageSize <= j.length; };
    for (std::size_t i = 0; i < count;) {
        const std::int64_t first = blockAt(i);
        std::int64_t step = 0;
        std::size_t n = 1;
        if (whole(first) && i + 1 < count && (blockAt(i + 1) == first + 1 || blockAt(i + 1) == first - 1)) {
            step = blockAt(i + 1) - first;
            while (i + n < count && blockAt(i + n) == first + step * std::int64_t(n) &&
                   whole(first + step * std::int64_t(n))) {
                ++n;
            }
        }
        // The buffers from the lowest block of the run up.
        void* buffers[kStagedEntries];
        for (std::size_t k = 0; k < n; ++k) {
            buffers[k] = staged + (step < 0 ? i + n - 1 - k : i + k) * kEntrySize + kEntryHeaderSize;
        }
        const std::int64_t lowest = step < 0 ? first - std::int64_t(n - 1) : first;
        const auto length = std::size_t(std::min<std::int64_t>(kPageSize, j.length - lowest * kPageSize));
        std::size_t done = 0;
        if (p->file.readScattered(std::uint64_t(lowest) * kPageSize, buffers, n, length, done) != 0) {
            return KRF_FAILED;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t got = std::min(length, done - std::min(done, k * length));
            std::memset(static_cast<std::uint8_t*>(buffers[k]) + got, 0, kPageSize - got);
        }
        i += n;
    }
    return 0;
}

// Writes the staged entries behind those the journal holds, and counts them.
[[nodiscard]] int writeStagedEntries(KRF_ContextPrivate* p, std::uint8_t* staged, std::size_t count)
{
    JournalWriter& j = p->journal;
    int rc = readStagedBlocks(p, staged, count);
    for (std::size_t i = 0; rc == 0 && i < count; ++i) {
        std::uint8_t* entry = staged + i * kEntrySize;
        setI32(entry + 8, std::int32_t(entryChecksum(j.nonce, getI64(entry), entry + kEntryHeaderSize)));
    }
    const std::size_t bytes = count * kEntrySize;
    std::size_t done = 0;
    if (rc == 0 && (j.file.writeAt(std::uint64_t(j.headerSize + j.entries * kEntrySize), staged, bytes, done) != 0 ||
                    done != bytes)) {
        rc = KRF_WRITE_FAILED;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t block = getI64(staged + i * kEntrySize);
        if (rc == 0) {
            j.savedBlocks.push_back(block);
        } else {
            markSaved(j, block, 0);
        }
    }
    if (rc == 0) {
        j.entries += std::int64_t(count);
        j.unsynced = true;
    }
    return rc;
}

}  // namespace

int journalSaveBlocks(KRF_Context* ctx, const std::int64_t* blocks, std::size_t count)
{
    KRF_ContextPrivate* p = ctx->priv;
    JournalWriter& j = p->journal;
    // A broken group's transaction is taken back whole at the next open:
    // nothing more goes into it, from a member that wrote in it or not.
    if (p->group != nullptr && p->group->broken) {
        return KRF_WRITE_FAILED;
    }
    if (!j.active) {
        const int rc = beginTransaction(ctx);
        if (rc != 0) {
            return rc;
        }
    }
    // Kept from one save to the next: a write-back saves many blocks. One
    // buffer serves every file, like the engine's other state (engine()):
    // its callers use the engine from one thread at a time.
    static std::vector<std::uint8_t>& staged = *new std::vector<std::uint8_t>(kStagedEntries * kEntrySize);
    std::size_t held = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t block = blocks[i];
        if (journalKeeps(j, block)) {
            continue;
        }
        markSaved(j, block, 1);
        setI64(staged.data() + held * kEntrySize, block);
        if (++held == kStagedEntries) {
            const int rc = writeStagedEntries(p, staged.data(), held);
            if (rc != 0) {
                return rc;
            }
            held = 0;
        }
    }
    return held != 0 ? writeStagedEntries(p, staged.data(), held) : 0;
}

int journalSave(KRF_Context* ctx, std::int64_t offset, std::int64_t length)
{
    std::int64_t blocks[kStagedEntries];
    std::size_t count = 0;
    for (std::int64_t block = offset / kPageSize; block * kPageSize < offset + length; ++block) {
        blocks[count++] = block;
        if (count == kStagedEntries) {
            const int rc = journalSaveBlocks(ctx, blocks, count);
            if (rc != 0) {
                return rc;
            }
            count = 0;
        }
    }
    return journalSaveBlocks(ctx, blocks, count);
}

int journalSync(KRF_Context* ctx)
{
    JournalWriter& j = ctx->priv->journal;
    if (!j.active || !j.unsynced) {
        return 0;
    }
    if (j.file.flush() != 0) {
        return KRF_FAILED;
    }
    j.unsynced = false;
    return 0;
}

int journalCommit(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    JournalWriter& j = p->journal;
    const bool groupCommits = p->group != nullptr && p->group->committing;
    if (!j.active || ((inGroupTransaction(p) || p->transaction) && !groupCommits)) {
        return 0;   // a member's transaction is its group's, an operation's its caller's
    }
    // Emptied, the journal takes nothing back; at level 4 that is on disk
    // before the operation returns, so a power cut does not undo it.
    if (j.file.truncate(0) != 0 || (p->level == 4 && j.file.flush() != 0)) {
        return KRF_WRITE_FAILED;
    }
    for (const std::int64_t block : j.savedBlocks) {
        j.saved[std::size_t(block)] = 0;
    }
    j.savedBlocks.clear();
    j.active = false;
    j.unsynced = false;
    if (!p->exclusive) {
        // Shared writers take turns under the writer lock: each keeps the
        // journal for one transaction only, so the next one can open it.
        journalClose(ctx);
    }
    return 0;
}

void journalClose(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    JournalWriter& j = p->journal;
    if (!j.file.isOpen()) {
        return;
    }
    (void)j.file.close();
    // A transaction that never completed stays for the next open to take back.
    if (!j.active) {
        (void)OS::LockedFileC::remove(journalName(p->filePath).c_str());
    }
    j.active = false;
    j.savedBlocks.clear();
    j.saved.clear();
}

int journalNameGroup(KRF_Context* ctx, std::uint64_t transaction)
{
    JournalWriter& j = ctx->priv->journal;
    if (!j.active) {
        return 0;
    }
    j.group = transaction;
    const int rc = writeJournalHeader(ctx);
    if (rc != 0) {
        return rc;
    }
    // At level 4 the header naming the group outlives a power cut: a journal
    // found without it after the commit file went would take its file back
    // alone while the others keep the transaction.
    return ctx->priv->level == 4 && j.file.flush() != 0 ? KRF_WRITE_FAILED : 0;
}

void journalRemove(const char* fileName)
{
    (void)OS::LockedFileC::remove(journalName(fileName).c_str());
}

int journalTakeUp(KRF_Context* ctx, bool forRepair, bool& leftByWriter)
{
    KRF_ContextPrivate* p = ctx->priv;
    leftByWriter = false;
    const std::string name = journalName(p->filePath);
    FoundJournal found;
    int rc = loadJournal(name, found);
    if (rc != 0 || !found.present) {
        return rc;
    }
    // A plain opener of a file whose level 4 writer died inside an operation
    // is refused before anything is touched.
    std::uint16_t marker = 0;
    if ((rc = readMarker(ctx, marker)) != 0) {
        return rc;
    }
    if (!forRepair && marker == kUpdateMarker) {
        return KRF_INTERRUPTED;
    }
    if (!stillHot(found, marker)) {
        if (p->exclusive && !p->readOnly) {
            // Its writer did not close the file: the file is whole, but what
            // the writer kept beside it (in other files) may be one step on.
            (void)OS::LockedFileC::remove(name.c_str());
            leftByWriter = true;
        }
        return 0;
    }
    if (p->readOnly) {
        return readThrough(ctx, std::move(found));
    }
    if (!p->exclusive) {
        return KRF_NEEDS_REPAIR;
    }
    if ((rc = rollBack(ctx, found, name, marker)) != 0) {
        return rc;
    }
    leftByWriter = true;
    return 0;
}

int journalFollow(KRF_Context* ctx, bool& changed)
{
    KRF_ContextPrivate* p = ctx->priv;
    changed = false;
    if (p->overlay != nullptr && p->overlay->journalNonce == 0) {
        return 0;  // the reader's own repair of the file
    }
    std::uint16_t marker = 0;
    int rc = readMarker(ctx, marker);
    FoundJournal found;
    if (rc == 0 && (marker == kUpdateMarker || marker == kPendingMarker)) {
        rc = loadJournal(journalName(p->filePath), found);
    }
    if (rc != 0) {
        return rc;
    }
    if (!stillHot(found, marker)) {
        // Taken back by a writer, or never left: the file is whole.
        changed = p->overlay != nullptr;
        p->overlay.reset();
        return 0;
    }
    const std::uint32_t nonce = found.nonce != 0 ? found.nonce : 1;
    if (p->overlay != nullptr && p->overlay->journalNonce == nonce) {
        return 0;
    }
    changed = true;
    return readThrough(ctx, std::move(found));
}

int journalTakeBack(KRF_Context* ctx, bool& tookBack)
{
    KRF_ContextPrivate* p = ctx->priv;
    tookBack = false;
    if (p->journal.file.isOpen()) {
        return 0;  // this writer's own
    }
    const std::string name = journalName(p->filePath);
    FoundJournal found;
    int rc = loadJournal(name, found);
    p->journal.foundMissing = rc == 0 && !found.present;
    if (rc != 0 || !found.hot) {
        return rc;
    }
    std::uint16_t marker = 0;
    if ((rc = readMarker(ctx, marker)) != 0) {
        return rc;
    }
    if (!stillHot(found, marker)) {
        return 0;  // nothing of it reached the file: the next transaction writes over it
    }
    // A level 4 operation cut short waits for the open for repair, as it
    // does at a plain open.
    if (marker == kUpdateMarker) {
        return KRF_INTERRUPTED;
    }
    if ((rc = rollBack(ctx, found, name, marker)) != 0) {
        return rc;
    }
    tookBack = true;
    return 0;
}

int overlayRead(KRF_Context* ctx, std::int64_t offset, void* buffer, int length)
{
    KRF_ContextPrivate* p = ctx->priv;
    const FileOverlay& o = *p->overlay;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::int64_t stop = std::min(offset + length, o.length);
    for (std::int64_t pos = offset; pos < stop;) {
        const std::int64_t block = pos / kPageSize;
        const std::int64_t within = pos - block * kPageSize;
        const auto n = std::size_t(std::min(kPageSize - within, stop - pos));
        std::uint8_t* to = out + (pos - offset);
        const auto it = o.blocks.find(block);
        if (it != o.blocks.end()) {
            std::memcpy(to, it->second.data() + within, n);
        } else {
            std::size_t done = 0;
            if (p->file.readAt(std::uint64_t(pos), to, n, done) != 0) {
                return KRF_READ_FAILED;
            }
            std::memset(to + done, 0, n - done);
        }
        pos += std::int64_t(n);
    }
    p->filePos = std::max(offset, stop);
    return stop == offset + length ? 0 : KRF_SHORT_READ;
}

int overlayWrite(KRF_Context* ctx, std::int64_t offset, const void* buffer, int length)
{
    FileOverlay& o = *ctx->priv->overlay;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const std::int64_t end = offset + length;
    for (std::int64_t pos = offset; pos < end;) {
        const std::int64_t block = pos / kPageSize;
        const std::int64_t within = pos - block * kPageSize;
        const auto n = std::size_t(std::min(kPageSize - within, end - pos));
        auto it = o.blocks.find(block);
        if (it == o.blocks.end()) {
            std::vector<std::uint8_t> bytes(kPageSize, 0);
            const std::int64_t present = std::min<std::int64_t>(kPageSize, o.length - block * kPageSize);
            if (present > 0) {
                (void)overlayRead(ctx, block * kPageSize, bytes.data(), int(present));
            }
            it = o.blocks.emplace(block, std::move(bytes)).first;
        }
        std::memcpy(it->second.data() + within, in + (pos - offset), n);
        pos += std::int64_t(n);
    }
    o.length = std::max(o.length, end);
    return 0;
}

}  // namespace KRF
