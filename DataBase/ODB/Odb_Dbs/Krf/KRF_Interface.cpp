// The engine's operations as callers see them.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "os/FixedText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace KRF;

namespace {

// Runs the record layer's internal index calls without record-lock side effects.
class RecordOperation {
public:
    explicit RecordOperation(KRF_Context* ctx) : m_p(ctx->priv), m_saved(ctx->priv->recordOperation)
    {
        m_p->recordOperation = true;
    }
    ~RecordOperation() { m_p->recordOperation = m_saved; }
    RecordOperation(const RecordOperation&) = delete;
    RecordOperation& operator=(const RecordOperation&) = delete;

private:
    KRF_ContextPrivate* m_p;
    bool m_saved;
};

// Points the call buffer at `data` for one entry operation.
class CallBuffer {
public:
    CallBuffer(KRF_Context* ctx, std::uint8_t* data, std::int32_t size) : m_p(ctx->priv)
    {
        m_p->callData = data;
        m_p->callSize = size;
    }
    ~CallBuffer()
    {
        m_p->callData = nullptr;
        m_p->callSize = 0;
    }
    CallBuffer(const CallBuffer&) = delete;
    CallBuffer& operator=(const CallBuffer&) = delete;

private:
    KRF_ContextPrivate* m_p;
};

int maxTreeHeight(const KRF_ContextPrivate* p)
{
    int h = p->hdr.treeHeight[0];
    for (int t = 1; t <= kIndexCount; ++t) {
        if (p->hdr.treeRoot[t] != 0) {
            h = std::max(h, int(p->hdr.treeHeight[t]));
        }
    }
    return h;
}

int keyedFieldCount(const KRF_FieldDesc* fields)
{
    int n = 0;
    for (const KRF_FieldDesc* f = fields; f->type != 'E'; ++f) {
        n += f->indexNumber != 0 ? 1 : 0;
    }
    return n;
}

// Positions index 19 exactly on `record`; KRF_NO_CURRENT_RECORD when it is not there.
int positionOnRecord(KRF_Context* ctx, std::int32_t record)
{
    int outcome = 0;
    const int rc = search(ctx, kRecordIndex, kEmptyKey, record, 0, Override::None, outcome);
    if (rc != 0) {
        return rc;
    }
    return (outcome == 0 && position(ctx, kRecordIndex)->entryIndex == kRecordIndex) ? 0 : KRF_NO_CURRENT_RECORD;
}

// The buffer an update or delete reads the stored image into, as large as
// the record buffer; kept with the context, so that it is neither allocated
// nor cleared for each call.
std::vector<std::uint8_t>& storedImageBuffer(KRF_Context* ctx)
{
    std::vector<std::uint8_t>& buffer = ctx->priv->storedImage;
    buffer.resize(std::size_t(std::max(ctx->recordBufferSize, 0)));
    return buffer;
}

// Reads the stored image of `record` into `buffer`; its length, or a code.
int readStoredImage(KRF_Context* ctx, std::int32_t record, std::uint8_t* buffer, int size)
{
    RecordOperation recordOp(ctx);
    CallBuffer call(ctx, buffer, size);
    const int rc = findRecordEntry(ctx, record);
    if (rc != 0) {
        return rc > 0 ? KRF_FAILED : rc;
    }
    if (ctx->dataLength > size) {
        return KRF_BUFFER_TOO_SMALL;
    }
    return ctx->dataLength;
}

// Hands the stored image of `record` to `sink`; its length, or a code (too
// small when longer than `size`).
int readStoredImage(KRF_Context* ctx, std::int32_t record, GroupSink& sink, int size)
{
    RecordOperation recordOp(ctx);
    const int rc = findRecordEntry(ctx, record, &sink);
    if (rc != 0) {
        return rc > 0 ? KRF_FAILED : rc;
    }
    if (ctx->dataLength > size) {
        return KRF_BUFFER_TOO_SMALL;
    }
    return ctx->dataLength;
}

// Gives up the record lock this context holds, wherever its positions are.
int releaseRecordLock(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (ctx->lockedRecord < 0 && p->lockLetter[kRecordIndex] != 'L') {
        return 0;
    }
    int rc = 0;
    if (!p->exclusive && ctx->lockedRecord >= 0) {
        RecordOperation recordOp(ctx);
        rc = positionOnRecord(ctx, ctx->lockedRecord);
    }
    if (rc == 0) {
        rc = unlockEntry(ctx, kRecordIndex);
    }
    if (rc == 0 || rc == KRF_NO_CURRENT_RECORD || rc > 0) {
        p->lockLetter[kRecordIndex] = 'U';
        ctx->lockedRecord = -1;
        return 0;
    }
    return rc;
}

int checkIndexDefs(KRF_Context* ctx, const KRF_IndexDef* defs)
{
    KRF_ContextPrivate* p = ctx->priv;
    for (auto& s : p->segments) {
        s.clear();
    }
    if (defs == nullptr) {
        for (int i = 0; i <= 14; ++i) {
            if (p->hdr.keyTypes[i] != 0) {
                return KRF_INDEX_DEFS_MISMATCH;
            }
        }
        return 0;
    }
    for (int i = 0; i < kIndexCount && defs[i].indexNumber != 0; ++i) {
        const KRF_IndexDef& d = defs[i];
        if (d.indexNumber > 15) {
            return KRF_BAD_INDEX_NUMBER;
        }
        if (d.keyType > 23 || d.keyType != p->hdr.keyTypes[d.indexNumber]) {
            return KRF_INDEX_DEFS_MISMATCH;
        }
        if (d.segments != nullptr) {
            std::vector<KRF_KeySegment> segs;
            for (const KRF_KeySegment* s = d.segments; s->keyType != 31; ++s) {
                if (s->keyType > 23 || segs.size() >= 243) {
                    return KRF_BAD_COMPOUND_KEY;
                }
                segs.push_back(*s);
            }
            if (segs.empty()) {
                return KRF_BAD_COMPOUND_KEY;
            }
            p->segments[d.indexNumber] = std::move(segs);
        }
    }
    return 0;
}

// Page counts and tree shapes that no file can have: the header is refused
// before a page is read, or a count computed, on its word.
bool headerShapeSound(const Header& h)
{
    if (h.pagesInUse < 1 || h.pagesInUse > h.pagesPresent || h.freeHead < -1 || h.freeHead >= h.pagesInUse ||
        h.treeHeight[0] < 1 || h.treeHeight[0] > kMaxLevels) {
        return false;
    }
    for (int i = 1; i <= kIndexCount; ++i) {
        if (h.treeOf[i] > kIndexCount || (h.treeRoot[i] != 0 && (h.treeHeight[i] < 1 || h.treeHeight[i] > kMaxLevels))) {
            return false;
        }
    }
    return true;
}

int readHeader(KRF_Context* ctx)
{
    std::uint8_t raw[kHeaderRecordSize];
    int rc = readAt(ctx, 0, raw, kHeaderRecordSize);
    if (rc == 0) {
        rc = decodeHeader(raw, ctx->priv->hdr);
    }
    if (rc == 0 && !headerShapeSound(ctx->priv->hdr)) {
        rc = KRF_CORRUPT_PAGE;
    }
    // A file shorter than its header says holds fewer pages than claimed:
    // pages written ahead may be missing, pages in use may not.
    Header& h = ctx->priv->hdr;
    std::uint8_t last = 0;
    if (rc == 0 && readAt(ctx, pageOffset(h.pagesPresent) - 1, &last, 1) != 0) {
        std::int32_t pages = 0;
        rc = filePageCount(ctx, pages);
        if (rc == 0 && pages < h.pagesInUse) {
            rc = KRF_CORRUPT_PAGE;
        }
        h.pagesPresent = pages;
    }
    return rc;
}

void resetContext(KRF_Context* ctx)
{
    delete ctx->priv;
    ctx->priv = new KRF_ContextPrivate;
    static const char kMark[8] = {'V', 'A', 'L', 'I', 'D', 'A', 'T', 'E'};
    std::memcpy(ctx->mark, kMark, 8);
    ctx->state = 'C';
    ctx->repairedAtOpen = 0;
}

// Shared open: the system's shared open, an opener slot and a first lock.
int openShared(KRF_Context* ctx, const char* fileName, int access)
{
    if (KRF_OsOpen(ctx, fileName, access) != 0) {
        return KRF_FAILED;
    }
    if (takeOpenerSlot(ctx, 0) != 0 || lockOperation(ctx, false) != 0) {
        releaseOpenerSlot(ctx);
        ctx->priv->operationLock = 0;
        (void)KRF_OsClose(ctx);
        return KRF_FAILED;
    }
    ctx->priv->exclusive = false;
    return 0;
}

int openExclusive(KRF_Context* ctx, const char* fileName, int access)
{
    const int rc = ctx->priv->file.open(fileName, access == 2 ? OS::FileAccess::ReadWrite : OS::FileAccess::Read,
                                        OS::FileShare::None);
    ctx->systemError = rc;
    ctx->priv->exclusive = true;
    return rc == 0 ? 0 : KRF_FAILED;
}

// The part of opening after the file handle is there, inside a reading
// bracket. What a writer that died left is taken up before the header is
// read: its journal rolls the file back (or, for a reader, stands in for the
// file's blocks); a file without a journal that still carries a marker is
// checked and repaired the same way.
int finishOpen(KRF_Context* ctx, const KRF_IndexDef* defs, bool forRepair)
{
    KRF_ContextPrivate* p = ctx->priv;
    p->readNesting = 1;  // the open's own reading bracket, already locked
    bool pending = false;
    bool leftByWriter = false;
    int rc = journalTakeUp(ctx, forRepair, leftByWriter);
    if (rc == 0) {
        rc = readHeader(ctx);
    }
    if (rc == 0) {
        rc = checkUpdateMarker(ctx, pending);
        if (rc == KRF_INTERRUPTED && forRepair) {
            // The level 4 writer died after its journal was emptied: the
            // file is whole, and is checked as a file with a pending marker.
            rc = 0;
            pending = true;
            p->pendingOnDisk = !p->readOnly;
        }
    }
    if (rc == 0) {
        rc = checkIndexDefs(ctx, defs);
    }
    if (rc == 0 && pending) {
        rc = recoverFile(ctx);
    }
    ctx->repairedAtOpen = rc == 0 && (leftByWriter || pending) && p->exclusive && !p->readOnly ? 1 : 0;
    p->changeSeen = p->hdr.changeCounter;
    while (rc == 0 && !p->exclusive && p->readOnly) {
        // A reader keeps away from a slot that still names lock entries.
        bool found = false;
        if ((rc = slotHasLockEntries(ctx, found)) != 0 || !found) {
            break;
        }
        const int previous = p->slot;
        (void)unlockOperation(ctx);
        releaseOpenerSlot(ctx);
        rc = takeOpenerSlot(ctx, previous + 1);
        if (rc == 0) {
            rc = lockOperation(ctx, false);
        }
    }
    if (rc == 0 && !p->exclusive && !p->readOnly) {
        rc = purgeSlotLocks(ctx);
    }
    p->readNesting = 1;
    return endReadOperation(ctx, rc);
}

void abandonOpen(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->writerLock) {
        (void)releaseWriterLock(ctx);
    }
    (void)unlockOperation(ctx);
    dropFileBuffers(ctx);
    journalClose(ctx);
    releaseOpenerSlot(ctx);
    (void)KRF_OsClose(ctx);
    ctx->state = 'C';
}

// Brackets for the public operations.
class ReadBracket {
public:
    explicit ReadBracket(KRF_Context* ctx) : m_ctx(ctx), m_rc(beginReadOperation(ctx)) {}
    int begun() const { return m_rc; }
    int end(int result) { return m_rc == 0 ? endReadOperation(m_ctx, result) : m_rc; }

private:
    KRF_Context* m_ctx;
    int m_rc;
};

class WriteBracket {
public:
    explicit WriteBracket(KRF_Context* ctx) : m_ctx(ctx), m_rc(beginOperation(ctx)) {}
    int begun() const { return m_rc; }
    int end(int result)
    {
        const std::int32_t last = m_ctx->lastResult;
        const int rc = m_rc == 0 ? endOperation(m_ctx, result) : m_rc;
        m_ctx->lastResult = last;
        return rc;
    }

private:
    KRF_Context* m_ctx;
    int m_rc;
};

bool sharedContext(const KRF_Context* ctx) { return !ctx->priv->exclusive; }

}  // namespace

KRF_Context::KRF_Context() : mark{}, state('C'), fileName{} {}

KRF_Context::~KRF_Context()
{
    if (contextValid(this)) {
        (void)KRF_CloseFile(this);
    }
    delete priv;
}

namespace {

// The header of a new file with these index definitions, or the refusal.
int newFileHeader(int byteOrderKind, const KRF_IndexDef* indexDefs, Header& h)
{
    if (byteOrderKind < 1 || byteOrderKind > 3) {
        return KRF_BAD_BYTE_ORDER;
    }
    h = Header();
    h.byteOrder = byteOrderKind == 2 ? 16777216 : 1;
    h.treeHeight[0] = 1;
    h.keyTypes[kLockIndex] = 2;
    for (int i = 0; indexDefs != nullptr && i < kIndexCount && indexDefs[i].indexNumber != 0; ++i) {
        if (indexDefs[i].indexNumber > 15) {
            return KRF_BAD_INDEX_NUMBER;
        }
        if (indexDefs[i].keyType > 23) {
            return KRF_INDEX_DEFS_MISMATCH;
        }
        h.keyTypes[indexDefs[i].indexNumber] = indexDefs[i].keyType;
    }
    return 0;
}

// A new file's first image: the header and an empty root leaf, then zero
// pages.
std::vector<std::uint8_t> firstImage(const Header& h)
{
    std::vector<std::uint8_t> image(std::size_t(kPageSize) * 11, 0);
    encodeHeader(h, image.data());
    WorkPage root;
    initPage(root.b, 0, 0);
    std::memcpy(image.data() + kPageSize, root.b, kPageSize);
    return image;
}

}  // namespace

int KRF_CreateFile(KRF_Context* ctx, const char* fileName, char modeLetter, int byteOrderKind,
                   const KRF_IndexDef* indexDefs)
{
    OS::LockedFileC probe;
    const int probed = probe.open(fileName, OS::FileAccess::Read, OS::FileShare::ReadWrite);
    if (probed == 0) {
        return KRF_FILE_EXISTS;
    }
    Header h;
    if (const int refused = newFileHeader(byteOrderKind, indexDefs, h); refused != 0) {
        return refused;
    }
    resetContext(ctx);
    // The file is written in full without a name and only then takes its
    // name, so a writer that dies meanwhile leaves no file behind that can
    // neither be opened nor created again, and nothing else (where the file
    // system makes files without a name; elsewhere its making name, which a
    // later create sweeps away). A journal under the name is an earlier
    // file's only where no file has the name: one that another opener holds
    // exclusively (which the probe cannot open) keeps its journal.
    if (probed == ENOENT) {
        journalRemove(fileName);   // of a file of this name that is gone
    }
    // A failure removes only what this call made: the file under its making
    // name where it never moved, under the name where it did. Any other file
    // under the name is another creator's, which may have just put it there.
    bool placed = false;
    int rc = placeNewFile(ctx, fileName, firstImage(h), placed);
    if (rc == 0) {
        rc = KRF_OpenFile(ctx, fileName, modeLetter, 2, indexDefs);
    }
    if (rc != 0 && placed) {
        (void)OS::LockedFileC::remove(fileName);
    }
    return rc;
}

namespace {

// `image`, when given, is the first image of a new file the caller made
// (KRF_CreateFileAside), written through this very open.
int openOnce(KRF_Context* ctx, const char* fileName, char modeLetter, int access, const KRF_IndexDef* indexDefs,
             bool forRepair, const std::vector<std::uint8_t>* image = nullptr)
{
    if (contextValid(ctx)) {
        (void)KRF_CloseFile(ctx);
    }
    resetContext(ctx);
    KRF_ContextPrivate* p = ctx->priv;
    OS::copyText(ctx->fileName, fileName);
    p->filePath = fileName;
    int rc = ensurePool();
    if (rc != 0) {
        return rc;
    }
    p->readOnly = access != 2;
    if (modeLetter == 'E') {
        if (openExclusive(ctx, fileName, access) != 0) {
            return KRF_FAILED;
        }
    } else if (modeLetter == 'D' && p->readOnly) {
        // Lets others read and write; takes no locks and sees no changes.
        if (KRF_OsOpen(ctx, fileName, access) != 0) {
            return KRF_FAILED;
        }
        p->exclusive = true;
    } else {
        p->noChangeDetection = modeLetter == 'D';
        if (openShared(ctx, fileName, access) != 0 && openExclusive(ctx, fileName, access) != 0) {
            return KRF_OPEN_REFUSED;
        }
    }
    if (image != nullptr && (rc = writeFirstImage(ctx, fileName, *image)) != 0) {
        // The refusal is the answer, and nothing the close could add to it
        // matters: the descriptor goes whether or not the close succeeds,
        // a close's failure can only tell of the written bytes (which the
        // refusal disowns), and the file stays its maker's to remove.
        (void)KRF_OsClose(ctx);
        return rc;
    }
    p->level = p->exclusive ? 3 : 1;
    p->journaled = !p->readOnly;
    ctx->state = 'O';
    rc = finishOpen(ctx, indexDefs, forRepair);
    if (rc != 0) {
        abandonOpen(ctx);
        return rc;
    }
    return 0;
}

// Opens the file; a shared writer that finds it left by a writer that died
// repairs it through an exclusive open of its own while nobody else has it
// open, then opens it again.
int openFile(KRF_Context* ctx, const char* fileName, char modeLetter, int access, const KRF_IndexDef* indexDefs,
             bool forRepair, const std::vector<std::uint8_t>* image = nullptr)
{
    int rc = openOnce(ctx, fileName, modeLetter, access, indexDefs, forRepair, image);
    if (rc == KRF_NEEDS_REPAIR) {
        KRF_Context repairer;
        if (openOnce(&repairer, fileName, 'E', 2, indexDefs, forRepair) == 0 && KRF_CloseFile(&repairer) == 0 &&
            (rc = openOnce(ctx, fileName, modeLetter, access, indexDefs, forRepair)) == 0) {
            ctx->repairedAtOpen = 1;
        }
    }
    if (rc != 0) {
        return rc;
    }
    ctx->currentRecord = -1;
    ctx->lockedRecord = -1;
    ctx->presetRecordNumber = -1;
    ctx->validate = 1;
    ctx->reclaimPages = 0;
    ctx->recycleNumbers = 1;
    ctx->writeUnlocked = 0;
    ctx->durable = 1;
    return 0;
}

// Whether a shared writer's close has anything to write: its unsettled
// changes, a marker it could not clear, the entries of the records it holds
// locked, or a group's part it could not commit. Each of its operations
// ends complete on disk, so between operations a shared writer usually has
// nothing: its close then needs no writer lock.
bool sharedCloseWrites(KRF_Context* ctx)
{
    const KRF_ContextPrivate* p = ctx->priv;
    return p->writerLock || p->group != nullptr || p->pendingOnDisk || holdsUnsettledChanges(ctx) ||
           std::find(p->lockLetter + 1, p->lockLetter + kIndexCount + 1, 'L') != p->lockLetter + kIndexCount + 1;
}

}  // namespace

int KRF_CreateFileEx(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                     char modeLetter, int byteOrderKind, const KRF_IndexDef* indexDefs)
{
    const int rc = KRF_CreateFile(ctx, fileName, modeLetter, byteOrderKind, indexDefs);
    if (rc == 0) {
        ctx->recordBuffer = recordBuffer;
        ctx->recordBufferSize = bufferSize;
    }
    return rc;
}

int KRF_OpenFile(KRF_Context* ctx, const char* fileName, char modeLetter, int access, const KRF_IndexDef* indexDefs)
{
    return openFile(ctx, fileName, modeLetter, access, indexDefs, false);
}

int KRF_OpenFileEx(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                   char modeLetter, int access, const KRF_IndexDef* indexDefs)
{
    const int rc = KRF_OpenFile(ctx, fileName, modeLetter, access, indexDefs);
    if (rc == 0) {
        ctx->recordBuffer = recordBuffer;
        ctx->recordBufferSize = bufferSize;
    }
    return rc;
}

int KRF_CreateFileAside(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                        int byteOrderKind, const KRF_IndexDef* indexDefs)
{
    Header h;
    if (const int refused = newFileHeader(byteOrderKind, indexDefs, h); refused != 0) {
        return refused;
    }
    // A failure leaves the file to its caller, who made it.
    const std::vector<std::uint8_t> image = firstImage(h);
    if (const int failed = openFile(ctx, fileName, 'E', 2, indexDefs, false, &image); failed != 0) {
        return failed;
    }
    ctx->recordBuffer = recordBuffer;
    ctx->recordBufferSize = bufferSize;
    // Nobody's file yet: no journal, no marker and no sync until the close,
    // which writes it back whole and syncs it.
    ctx->priv->journaled = false;
    return KRF_SetSecurityLevel(ctx, 0);
}

void KRF_TakeOpenedAsSynced(KRF_Context* ctx)
{
    // An exclusive open writes nothing but a repair's changes.
    if (contextValid(ctx) && ctx->priv->exclusive && ctx->repairedAtOpen == 0) {
        ctx->priv->syncedSinceWrite = true;
    }
}

int KRF_OpenFileForRepair(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                          int access, const KRF_IndexDef* indexDefs)
{
    const int rc = openFile(ctx, fileName, 'E', access, indexDefs, true);
    if (rc == 0) {
        ctx->recordBuffer = recordBuffer;
        ctx->recordBufferSize = bufferSize;
    }
    return rc;
}

int KRF_CloseFile(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    const bool reader = p->readOnly;
    // A member's group commits before the member goes (a shared member's
    // transaction is the group's, and ends with its commit).
    const int left = groupLeave(ctx);
    // A transaction its caller did not commit is taken back; one that cannot
    // be is left to the journal, and nothing of the file is written again.
    int rc = p->transaction ? KRF_AbortTransaction(ctx) : 0;
    // A shared writer with nothing to write leaves the file as it is and
    // waits for no other opener's writer lock: nothing changed that another
    // opener would have to see. A reader has nothing to write and holds no
    // record lock: its close waits for no writer either (a writer may hold
    // its lock for a whole transaction), and only lets its pages go.
    const bool writeBack = rc == 0 && !reader && (p->exclusive || sharedCloseWrites(ctx));
    if (writeBack) {
        // An exclusive writer's close tells no other opener anything: the
        // file changes only by what waits to be written, and a file that
        // holds nothing unwritten is left as it is.
        rc = beginOperation(ctx, p->exclusive ? Writing::WritesBack : Writing::Changes);
    }
    if (writeBack && rc == 0) {
        for (int i = 1; i <= kIndexCount; ++i) {
            if (p->lockLetter[i] == 'L') {
                (void)(i == kRecordIndex ? releaseRecordLock(ctx) : unlockEntry(ctx, i));
            }
        }
        rc = closeFilePages(ctx);
        if (rc != 0) {
            rc = KRF_NO_RESOURCE;
        }
        rc = endOperation(ctx, rc);
    }
    if (p->writerLock) {
        (void)releaseWriterLock(ctx);
    }
    (void)unlockOperation(ctx);
    dropFileBuffers(ctx);
    groupDetach(ctx, rc);
    journalClose(ctx);
    releaseOpenerSlot(ctx);
    const int closeRc = KRF_OsClose(ctx);
    ctx->state = 'C';
    for (auto& pos : p->positions) {
        pos.reset();
    }
    p->positionsInUse = 0;
    if (rc == 0 && closeRc != 0) {
        rc = KRF_FAILED;
    }
    if (rc == 0 && left != 0) {
        rc = left;
    }
    ctx->detailResult = rc;
    return rc;
}

int KRF_BeginTransaction(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    if (p->readOnly) {
        return KRF_READ_ONLY;
    }
    if (p->exclusive || p->transaction || p->writeNesting != 0) {
        return KRF_FAILED;
    }
    // Its outermost operation: the locks are taken, a dead writer's journal
    // taken back, and what the operations change kept to be undone.
    const int rc = beginOperation(ctx);
    p->transaction = rc == 0;
    return rc;
}

int KRF_CommitTransaction(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    if (!p->transaction || inGroupTransaction(p)) {
        return KRF_FAILED;  // a member's transaction ends with its group's
    }
    p->transaction = false;
    const bool broken = p->undo.callFailed;
    return endWriting(ctx, broken ? KRF_WRITE_FAILED : 0, broken);
}

int KRF_AbortTransaction(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    if (!p->transaction || inGroupTransaction(p)) {
        return KRF_FAILED;
    }
    p->transaction = false;
    return endWriting(ctx, 0, true);
}

int KRF_Close(KRF_Context* ctx)
{
    return KRF_CloseFile(ctx);
}

int KRF_FindKey(KRF_Context* ctx, int indexNumber, const void* key, char keyKind, int mode)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (indexNumber < 1 || indexNumber > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    const int type = indexKeyType(ctx, indexNumber);
    const int kind = static_cast<std::uint8_t>(keyKind);
    if (!(kind == type || keyKind == 'E' || keyKind == 'N' || (keyKind == 'S' && type == 0))) {
        ctx->currentRecord = -1;
        return KRF_KEY_TYPE_MISMATCH;
    }
    // Every mode reads under the shared operation lock, so that no writer
    // changes pages under the search.
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        ctx->currentRecord = -1;
        return KRF_LOCK_TIMEOUT;
    }
    const auto* k = static_cast<const std::uint8_t*>(key);
    CallBuffer call(ctx, nullptr, 0);
    int rc = findEntry(ctx, indexNumber, k, 0);
    Position* pos = position(ctx, indexNumber);
    auto sameKey = [&]() {
        return pos->entryIndex == indexNumber && compareKeys(ctx, indexNumber, type, pos->key, k) == 0;
    };
    int result = rc;
    if (rc >= 0 || rc == KRF_FAILED) {
        switch (mode) {
        case 1:
            result = (rc == 0 || rc == 1) ? 0 : KRF_FAILED;
            break;
        case 2:
            result = rc;
            while (result >= 0 && sameKey()) {
                result = nextEntry(ctx, indexNumber);
            }
            result = result >= 0 ? 0 : result;
            break;
        case 3:
            result = rc == 1 ? 0 : rc;
            break;
        case 4:
            result = previousEntry(ctx, indexNumber);
            break;
        case 5:
            if (rc == 0 || rc == 1) {
                result = 0;
            } else {
                result = previousEntry(ctx, indexNumber);
                result = result == 0 ? 3 : result;
            }
            break;
        default:
            result = rc;
            break;
        }
    }
    result = bracket.end(result);
    ctx->lastResult = result;
    if (result == 0 || result == 2 || result == 3) {
        ctx->currentRecord = ctx->recordNumber;
    } else {
        ctx->currentRecord = -1;
    }
    return result;
}

[[gnu::hot]] int KRF_ReadSequential(KRF_Context* ctx, int indexNumber, int mode)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (indexNumber < 1 || indexNumber > kIndexCount || mode < 1 || mode > 4) {
        ctx->currentRecord = -1;
        return KRF_NO_SUCH_INDEX;
    }
    ReadBracket bracket(ctx);
    int rc = bracket.begun();
    if (rc == 0) {
        CallBuffer call(ctx, nullptr, 0);
        switch (mode) {
        case 1:
            rc = nextEntry(ctx, indexNumber);
            break;
        case 2:
            rc = previousEntry(ctx, indexNumber);
            break;
        case 3:
            rc = firstEntry(ctx, indexNumber);
            break;
        default:
            rc = lastEntry(ctx, indexNumber);
            break;
        }
        rc = bracket.end(rc);
    }
    ctx->lastResult = rc;
    ctx->currentRecord = rc == 0 ? ctx->recordNumber : -1;
    return rc;
}

int KRF_GetCurrentKey(KRF_Context* ctx, int indexNumber, void* key, int size)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (indexNumber < 1 || indexNumber > kIndexCount || key == nullptr) {
        return KRF_NO_SUCH_INDEX;
    }
    const Position* pos = ctx->priv->positions[indexNumber].get();
    if (pos == nullptr || pos->stale != 0 || pos->removed != 0 || pos->entryIndex != indexNumber ||
        ctx->currentRecord < 0 || pos->record != ctx->currentRecord) {
        return KRF_FAILED;
    }
    const int length = keyLength(indexKeyType(ctx, indexNumber), pos->key);
    if (length > size) {
        return KRF_BUFFER_TOO_SMALL;
    }
    std::memcpy(key, pos->key, std::size_t(length));
    ctx->dataLength = length;
    return 0;
}

int KRF_AddRecord(KRF_Context* ctx, KRF_FieldDesc* fields)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    if (p->readOnly) {
        return KRF_READ_ONLY;
    }
    const CheckedFieldList checked(ctx, fields, true);
    if (checked.result() != 0) {
        return checked.result();
    }
    WriteBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    // A number the caller gives was not taken from the file's numbers: a
    // failed add leaves the free numbers without it (it may be a stored
    // record's).
    const bool given = ctx->presetRecordNumber > 0;
    const std::int32_t record = takeRecordNumber(ctx);
    if (record < 0) {
        // A refused call's -1 would read as a key already there.
        return bracket.end(record == KRF_FAILED ? KRF_NO_RESOURCE : record);
    }
    auto releaseNumber = [&]() {
        if (!given) {
            RecordOperation recordOp(ctx);
            (void)releaseRecordNumber(ctx, record);
        }
    };
    std::vector<FieldValue>& items = p->scratch.values;  // the image's items
    const int length =
        buildRecordImage(ctx, ctx->recordBuffer, fields, ctx->statusByte, ctx->recordBufferSize, nullptr, &items);
    if (length < 0) {
        releaseNumber();
        return bracket.end(KRF_BUFFER_TOO_SMALL);
    }
    int rc = extendFile(ctx, (maxTreeHeight(p) + 1) * (keyedFieldCount(fields) + 1));
    if (rc == 0) {
        RecordOperation recordOp(ctx);
        rc = addRecordKeys(ctx, fields, items, record);  // none of its keys stays when it fails
    }
    if (rc != 0) {
        releaseNumber();
        return bracket.end(rc);
    }
    auto undoKeys = [&]() {
        {
            RecordOperation recordOp(ctx);
            (void)removeRecordKeys(ctx, fields, ctx->recordBuffer, length, record);
        }
        releaseNumber();
    };
    rc = writeEntry(ctx, kRecordIndex, kEmptyKey, record, ctx->recordBuffer, length, 4);
    if (rc == 0) {
        ++p->hdr.recordCount;
        rc = headerChanged(ctx);
        if (rc != 0) {
            --p->hdr.recordCount;
            RecordOperation recordOp(ctx);
            (void)removeEntries(ctx, kRecordIndex, kEmptyKey, record);
        }
    } else if (rc == KRF_FAILED) {
        rc = KRF_RECORD_NUMBER_CLASH;
    }
    if (rc != 0) {
        undoKeys();
        return bracket.end(rc);
    }
    ctx->lockedRecord = p->lockLetter[kRecordIndex] == 'L' ? ctx->lockedRecord : -1;
    ctx->currentRecord = record;
    ctx->recordNumber = record;
    return bracket.end(0);
}

[[gnu::hot]] int KRF_ReadCurrent(KRF_Context* ctx, KRF_FieldDesc* fields)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    const CheckedFieldList checked(ctx, fields, false);
    if (checked.result() != 0) {
        return checked.result();
    }
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    if (ctx->lockedRecord >= 0 && ctx->lockedRecord != ctx->currentRecord) {
        (void)releaseRecordLock(ctx);
    }
    if (ctx->currentRecord < 0) {
        return bracket.end(KRF_NO_CURRENT_RECORD);
    }
    ImageReader reader(fields, ctx->recordBuffer, ctx->recordBufferSize);
    int rc = readStoredImage(ctx, ctx->currentRecord, reader, ctx->recordBufferSize);
    if (rc >= 0) {
        reader.finish(rc);
        rc = parseRecordImage(ctx->recordBuffer, fields, ctx, rc, reader.diverted());
    }
    ctx->recordNumber = ctx->currentRecord;
    return bracket.end(rc);
}

int KRF_UpdateCurrent(KRF_Context* ctx, KRF_FieldDesc* fields)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    if (p->readOnly) {
        return KRF_READ_ONLY;
    }
    const CheckedFieldList checked(ctx, fields, true);
    if (checked.result() != 0) {
        return checked.result();
    }
    if (ctx->currentRecord < 0) {
        return KRF_NO_CURRENT_RECORD;
    }
    if (sharedContext(ctx) && !ctx->writeUnlocked && ctx->lockedRecord != ctx->currentRecord) {
        return KRF_CHANGE_NOT_LOCKED;
    }
    WriteBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    const std::int32_t record = ctx->currentRecord;
    int rc = extendFile(ctx, (maxTreeHeight(p) + 1) * (keyedFieldCount(fields) + 1));
    if (rc != 0) {
        return bracket.end(rc);
    }
    // The new image is built before any key changes, so that a record that
    // does not fit leaves the stored keys as they were; a large value stays
    // where the caller holds it until its bytes are written. The stored
    // image is read against it: of an image of the same length, what its
    // keys and checksum need and the chunks that change.
    DivertedValue apart;
    std::uint8_t* image = ctx->recordBuffer;
    const int length = buildRecordImage(ctx, image, fields, ctx->statusByte, ctx->recordBufferSize, &apart);
    std::vector<std::uint8_t>& old = storedImageBuffer(ctx);
    ChunkChanges changes;
    int oldLength = 0;
    if (length >= 0) {
        ImageReader reader(fields, old.data(), int(old.size()), image, length, apart, changes);
        oldLength = readStoredImage(ctx, record, reader, int(old.size()));
        changes.stores = p->pageStores;
    }
    if (length < 0 || (oldLength >= 0 && oldLength != length)) {
        oldLength = readStoredImage(ctx, record, old.data(), int(old.size()));
    }
    if (oldLength < 0) {
        return bracket.end(oldLength == KRF_FAILED ? KRF_RECORD_NUMBER_CLASH : oldLength);
    }
    if (length < 0) {
        return bracket.end(KRF_BUFFER_TOO_SMALL);
    }
    {
        RecordOperation recordOp(ctx);
        std::vector<KeyChange> keyChanges;
        rc = updateRecordKeys(ctx, fields, old.data(), oldLength, record, keyChanges);
        // The stored image remembered for the record (see RecordMemory)
        // holds on while none of its leaves was stored since it was read
        // and the new image keeps its length.
        if (RecordMemory::Image* remembered = p->records.find(record);
            remembered != nullptr &&
            !(rc == 0 && length == oldLength && int(remembered->bytes.size()) == length &&
              std::all_of(remembered->chunks.begin(), remembered->chunks.end(), [&](const RecordMemory::Chunk& c) {
                  return p->records.lastStored(c.leaf) <= remembered->stamp;
              }))) {
            p->records.release(*remembered);
        }
        // An image of the same length keeps the stored chunks' layout: it
        // is written over them in place, or not at all, and a record left
        // as it was gets its old keys back.
        if (rc == 0 && length == oldLength) {
            for (const ChunkChange& change : changes.chunks) {
                fillApart(image, fields, apart, change.offset, change.offset + change.length);
            }
            rc = rewriteEntries(ctx, kRecordIndex, kEmptyKey, record, image, old.data(), length, changes);
            if (rc != 0) {
                undoKeyChanges(ctx, fields, keyChanges, record);
            }
            if (RecordMemory::Image* remembered = p->records.find(record); remembered != nullptr && rc == 0) {
                // What the record's chunks now hold, where they lie.
                for (const ChunkChange& change : changes.chunks) {
                    std::memcpy(remembered->bytes.data() + change.offset, image + change.offset,
                                std::size_t(change.length));
                }
                remembered->stamp = p->pageStores;
            } else if (remembered != nullptr) {
                p->records.release(*remembered);
            }
        } else if (rc == 0) {
            fillApart(image, fields, apart, 0, length);
            rc = writeEntry(ctx, kRecordIndex, kEmptyKey, record, image, length, 5);
        }
    }
    ctx->recordNumber = record;
    return bracket.end(rc);
}

int KRF_DeleteCurrent(KRF_Context* ctx, KRF_FieldDesc* fields)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    if (p->readOnly) {
        return KRF_READ_ONLY;
    }
    if (ctx->currentRecord < 0) {
        return KRF_NO_CURRENT_RECORD;
    }
    if (sharedContext(ctx) && !ctx->writeUnlocked && ctx->lockedRecord != ctx->currentRecord) {
        return KRF_CHANGE_NOT_LOCKED;
    }
    WriteBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.end(bracket.begun());
    }
    const std::int32_t record = ctx->currentRecord;
    std::vector<std::uint8_t>& old = storedImageBuffer(ctx);
    const int oldLength = readStoredImage(ctx, record, old.data(), int(old.size()));
    if (oldLength < 0) {
        return bracket.end(oldLength == KRF_FAILED ? KRF_RECORD_NUMBER_CLASH : oldLength);
    }
    int rc = 0;
    {
        RecordOperation recordOp(ctx);
        rc = removeRecordKeys(ctx, fields, old.data(), oldLength, record);
    }
    if (rc == 0) {
        // The record's own lock guards its removal from other openers.
        RecordOperation recordOp(ctx);
        rc = positionOnRecord(ctx, record);
    }
    if (rc == 0 && p->lockLetter[kRecordIndex] != 'L') {
        rc = lockEntry(ctx, kRecordIndex);
    }
    if (rc == 0) {
        RecordOperation recordOp(ctx);
        rc = removeEntries(ctx, kRecordIndex, kEmptyKey, record);
        if (rc == 0) {
            --p->hdr.recordCount;
            rc = headerChanged(ctx);
        }
        if (rc == 0) {
            rc = releaseRecordNumber(ctx, record);
        }
        if (!p->exclusive) {
            std::uint8_t lockKey[2] = {1, kRecordIndex};
            const int unlockRc = removeEntries(ctx, kLockIndex, lockKey, record);
            if (rc == 0 && unlockRc != 0 && unlockRc != KRF_FAILED) {
                rc = unlockRc;
            }
        }
        p->lockLetter[kRecordIndex] = 'U';
        ctx->currentRecord = -1;
        ctx->lockedRecord = -1;
    }
    return bracket.end(rc);
}

int KRF_GetCurrentStatus(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (ctx->currentRecord < 0) {
        return KRF_NO_CURRENT_RECORD;
    }
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    std::uint8_t head[10] = {};
    int rc = readStoredImage(ctx, ctx->currentRecord, head, sizeof head);
    if (rc == KRF_BUFFER_TOO_SMALL || rc >= 5) {
        ctx->statusByte = head[4];
        rc = 0;
    } else if (rc >= 0) {
        rc = KRF_BAD_IMAGE;
    }
    return bracket.end(rc);
}

int KRF_GetFieldValue(KRF_Context* ctx, int indexNumber, KRF_FieldDesc* fields, int position, void* buffer)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    const CheckedFieldList checked(ctx, fields, false);
    if (checked.result() != 0) {
        return checked.result();
    }
    if (position < 0) {
        for (int i = 0; fields[i].type != 'E'; ++i) {
            if (fields[i].indexNumber == indexNumber) {
                position = i;
                break;
            }
        }
        if (position < 0) {
            return KRF_NO_SUCH_INDEX;
        }
    }
    std::uint8_t key[kMaxKeyLength + 2];
    const int len = fieldKeyFromList(ctx, fields, position, key);
    if (len < 0) {
        return len;
    }
    std::memcpy(buffer, key, std::size_t(len));
    return 0;
}

int KRF_BuildCompoundKey(KRF_Context* ctx, KRF_FieldDesc* fields, int position, std::uint8_t* buffer)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    std::uint8_t key[kMaxKeyLength + 2];
    const int len = fieldKeyFromList(ctx, fields, position, key);
    if (len < 0) {
        return len;
    }
    std::memcpy(buffer, key, std::size_t(len));
    return 0;
}

int KRF_LockCurrent(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (ctx->priv->readOnly) {
        return KRF_READ_ONLY;
    }
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    int rc = 0;
    if (ctx->lockedRecord >= 0 && ctx->lockedRecord != ctx->currentRecord) {
        rc = releaseRecordLock(ctx);
    }
    if (rc == 0) {
        if (ctx->currentRecord < 0) {
            rc = KRF_NO_CURRENT_RECORD;
        } else {
            RecordOperation recordOp(ctx);
            rc = positionOnRecord(ctx, ctx->currentRecord);
        }
    }
    if (rc == 0) {
        rc = lockEntry(ctx, kRecordIndex);
    }
    ctx->lockedRecord = rc == 0 ? ctx->currentRecord : -1;
    return bracket.end(rc);
}

int KRF_UnlockCurrent(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (ctx->priv->readOnly) {
        return KRF_READ_ONLY;
    }
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    int rc = 0;
    if (ctx->lockedRecord >= 0) {
        rc = releaseRecordLock(ctx);
    } else if (ctx->currentRecord >= 0) {
        {
            RecordOperation recordOp(ctx);
            rc = positionOnRecord(ctx, ctx->currentRecord);
        }
        if (rc == 0) {
            rc = unlockEntry(ctx, kRecordIndex);
        }
    }
    ctx->lockedRecord = -1;
    return bracket.end(rc);
}

int KRF_VerifyCurrent(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (ctx->currentRecord < 0) {
        return KRF_NO_CURRENT_RECORD;
    }
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    int rc = 0;
    {
        RecordOperation recordOp(ctx);
        rc = positionOnRecord(ctx, ctx->currentRecord);
    }
    if (rc == 0) {
        rc = testEntryLock(ctx, kRecordIndex);
    }
    return bracket.end(rc);
}

int KRF_GetRecordCount(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    ctx->recordNumber = ctx->priv->hdr.recordCount;
    return bracket.end(0);
}

int KRF_NumRecords(KRF_Context* ctx)
{
    return KRF_GetRecordCount(ctx);
}

int KRF_NextRecordNumber(KRF_Context* ctx)
{
    std::int32_t taken = 0;
    return KRF_TakeRecordNumbers(ctx, 1, taken);
}

int KRF_TakeRecordNumbers(KRF_Context* ctx, std::int32_t wanted, std::int32_t& taken)
{
    taken = 0;
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (wanted < 1) {
        return KRF_FAILED;
    }
    if (ctx->priv->readOnly) {
        return KRF_READ_ONLY;
    }
    WriteBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    Header& h = ctx->priv->hdr;
    const std::int64_t left = std::int64_t(std::numeric_limits<std::int32_t>::max()) - h.nextRecord;
    if (left <= 0) {
        return bracket.end(KRF_NO_MORE_NUMBERS);  // every record number has been taken
    }
    const auto count = std::int32_t(std::min<std::int64_t>(wanted, left));
    ctx->recordNumber = h.nextRecord;
    h.nextRecord += count;
    // A header that could not be written leaves the counter where it stood,
    // as an add's take does.
    const int written = headerChanged(ctx);
    if (written != 0) {
        h.nextRecord = ctx->recordNumber;
    }
    const int rc = bracket.end(written);
    taken = rc == 0 ? count : 0;
    return rc;
}

int KRF_SetNextRecordNumber(KRF_Context* ctx, std::int32_t number)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (ctx->priv->readOnly) {
        return KRF_READ_ONLY;
    }
    WriteBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    ctx->priv->hdr.nextRecord = number;
    return bracket.end(headerChanged(ctx));
}

int KRF_GetCustomHeader(KRF_Context* ctx, void* buffer, int size)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    ReadBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    const Header& h = ctx->priv->hdr;
    const int n = std::max(0, std::min(size, int(h.customLength)));
    std::memcpy(buffer, h.custom, std::size_t(n));
    ctx->dataLength = n;
    return bracket.end(size < h.customLength ? KRF_BUFFER_TOO_SMALL : 0);
}

int KRF_SetCustomHeader(KRF_Context* ctx, const void* data, int size)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (ctx->priv->readOnly) {
        return KRF_READ_ONLY;
    }
    if (size < 0 || size > kCustomHeaderMax) {
        return KRF_NO_SUCH_INDEX;
    }
    WriteBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    Header& h = ctx->priv->hdr;
    std::memset(h.custom, 0, sizeof h.custom);
    std::memcpy(h.custom, data, std::size_t(size));
    h.customLength = size;
    return bracket.end(headerChanged(ctx));
}

int KRF_AddIndex(KRF_Context* ctx, int indexNumber, int treeNumber)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (treeNumber < 1 || treeNumber > kIndexCount || indexNumber < 1 || indexNumber > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    if (ctx->priv->readOnly) {
        return KRF_READ_ONLY;
    }
    WriteBracket bracket(ctx);
    if (bracket.begun() != 0) {
        return bracket.begun();
    }
    Header& h = ctx->priv->hdr;
    int rc = 0;
    if (h.treeRoot[treeNumber] == 0) {
        rc = extendFile(ctx, 1);
        std::int32_t page = -1;
        if (rc == 0) {
            rc = allocatePage(ctx, page);
        }
        if (rc == 0) {
            WorkPage root;
            initPage(root.b, 0, 0);
            rc = storePage(ctx, &root, page);
        }
        if (rc == 0) {
            h.treeRoot[treeNumber] = page;
            h.treeHeight[treeNumber] = 1;
        }
    }
    if (rc == 0) {
        h.treeOf[indexNumber] = std::uint8_t(treeNumber);
        rc = writeHeader(ctx);
    }
    return bracket.end(rc);
}

int KRF_FlushFile(KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    return settleFile(ctx);
}

int KRF_SetSecurityLevel(KRF_Context* ctx, int level)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (level < 0 || level > 4) {
        return KRF_FAILED;
    }
    KRF_ContextPrivate* p = ctx->priv;
    const int next = (!p->exclusive && (level == 2 || level == 3)) ? 1 : level;
    // A writer's transaction never spans two levels: the file is complete
    // on disk before the new level's promise begins.
    if (next != p->level && p->journaled && holdsUnsettledChanges(ctx)) {
        const int rc = settleFile(ctx);
        if (rc != 0) {
            return rc;
        }
    }
    p->level = next;
    return 0;
}

int KRF_CompactCopy(KRF_Context* source, void* reserved, KRF_Context* destination)
{
    (void)reserved;
    if (!contextValid(source) || !contextValid(destination)) {
        return KRF_INVALID_CONTEXT;
    }
    int rc = KRF_SetSecurityLevel(destination, 0);
    if (rc != 0) {
        std::printf("Error %d setting security level.\n", rc);
        return KRF_FAILED;
    }
    std::vector<std::uint8_t> data(0x7A00);
    std::int32_t highest = 0;
    int result = 0;
    {
        ReadBracket readBracket(source);
        WriteBracket writeBracket(destination);
        rc = readBracket.begun() != 0 ? readBracket.begun() : writeBracket.begun();
        for (int index = 1; index <= kIndexCount && rc == 0; ++index) {
            if (index == kFreeNumberIndex) {
                continue;
            }
            CallBuffer call(source, data.data(), std::int32_t(data.size()));
            int step = firstEntry(source, index);
            while (step == 0) {
                if (source->dataLength > std::int32_t(data.size())) {
                    step = KRF_BUFFER_TOO_SMALL;  // entries larger than the copy buffer are not cut
                    break;
                }
                const Position* pos = position(source, index);
                int w = writeEntry(destination, index, pos->key, pos->record, data.data(), source->dataLength, 4);
                if (w == KRF_FAILED) {
                    w = 0;  // already there
                }
                if (w != 0) {
                    std::printf("Error %d copying record # %ld\n", w, long(pos->record));
                    rc = KRF_FAILED;
                    break;
                }
                highest = std::max(highest, pos->record);
                CallBuffer again(source, data.data(), std::int32_t(data.size()));
                step = nextEntry(source, index);
            }
            if (rc == 0 && step != KRF_FAILED) {
                std::printf("Error %d reading record in index %d\n", step, index);
                rc = KRF_FAILED;
            }
        }
        if (rc == 0) {
            Header& dh = destination->priv->hdr;
            const Header& sh = source->priv->hdr;
            dh.nextRecord = sh.nextRecord;
            if (highest + 1 > sh.nextRecord) {
                dh.nextRecord = highest + 1;
                std::printf("WARNING: next record number in output file set to %ld\n", long(dh.nextRecord));
            }
            const int hrc = headerChanged(destination);
            if (hrc != 0) {
                std::printf("Error %d setting next record # in destination file %s\n", hrc, destination->fileName);
                result = KRF_FAILED;
            }
            if (sh.customLength != 0) {
                std::memcpy(dh.custom, sh.custom, sizeof dh.custom);
                dh.customLength = sh.customLength;
                const int crc = headerChanged(destination);
                if (crc != 0) {
                    std::printf("Error %d setting custom header info in destination file %s\n", crc,
                                destination->fileName);
                    result = KRF_FAILED;
                }
            }
            dh.freeNumbers = 0;
            dh.recordCount = sh.recordCount;
            destination->priv->headerDirty = true;
        }
        const int wr = writeBracket.end(rc);
        const int rr = readBracket.end(rc);
        if (rc == 0) {
            rc = wr != 0 ? wr : rr;
        }
    }
    if (rc != 0) {
        return KRF_FAILED;
    }
    return result;
}
