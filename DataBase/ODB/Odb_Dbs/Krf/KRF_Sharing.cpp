// Sharing one record file between openers: opener slots, the operation
// lock, the writer lock, change detection and record locks (index 20).
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

namespace KRF {

namespace {

// Key of the lock entry for the entry at an index's position.
int lockKeyOf(KRF_Context* ctx, int index, const Position* pos, std::uint8_t* lockKey)
{
    const int k = keyLength(indexKeyType(ctx, index), pos->key);
    if (k < 1 || k > kMaxKeyLength) {
        return KRF_NO_CURRENT_RECORD;
    }
    lockKey[0] = std::uint8_t(k);
    lockKey[1] = std::uint8_t(index);
    std::memcpy(lockKey + 2, pos->key, std::size_t(k - 1));
    return 0;
}

bool restsOnLiveEntry(KRF_Context* ctx, int index)
{
    const Position* pos = position(ctx, index);
    return pos != nullptr && pos->entryIndex == index && pos->leaf >= 0 && !pos->removed;
}

// Looks the lock entry up; `holder` gets its slot, -1 when there is none.
int findLockEntry(KRF_Context* ctx, const std::uint8_t* lockKey, std::int32_t record, int& holder)
{
    KRF_ContextPrivate* p = ctx->priv;
    std::uint8_t data[2] = {0, 0};
    std::uint8_t* savedData = p->callData;
    const std::int32_t savedSize = p->callSize;
    p->callData = data;
    p->callSize = 2;
    const int rc = findEntry(ctx, kLockIndex, lockKey, record);
    p->callData = savedData;
    p->callSize = savedSize;
    holder = -1;
    if (rc == 0) {
        holder = getI16(data);
        return 0;
    }
    return (rc > 0 || rc == -1) ? 0 : rc;
}

int addLockEntry(KRF_Context* ctx, const std::uint8_t* lockKey, std::int32_t record)
{
    std::uint8_t data[2];
    setI16(data, ctx->priv->slot);
    return writeEntry(ctx, kLockIndex, lockKey, record, data, 2, 4);
}

// Changes to the lock index are writes: they run inside a writing bracket.
class WriteScope {
public:
    explicit WriteScope(KRF_Context* ctx) : m_ctx(ctx), m_rc(beginOperation(ctx)) {}
    int begun() const { return m_rc; }
    int end(int result) { return m_rc == 0 ? endOperation(m_ctx, result) : m_rc; }

private:
    KRF_Context* m_ctx;
    int m_rc;
};

}  // namespace

int holderAlive(KRF_Context* ctx, int slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return -1;
    }
    return byteFree(ctx, kSlotByte + slot) == 0 ? -1 : 0;
}

int takeOpenerSlot(KRF_Context* ctx, int firstSlot)
{
    for (int s = firstSlot; s < kSlotCount; ++s) {
        if (byteFree(ctx, kSlotByte + s) != 0 || tryLockByte(ctx, kSlotByte + s) != 0) {
            continue;
        }
        ctx->priv->slot = s;
        return 0;
    }
    return KRF_NO_OPENER_SLOT;
}

void releaseOpenerSlot(KRF_Context* ctx)
{
    if (ctx->priv->slot >= 0) {
        (void)unlockRange(ctx, kSlotByte + ctx->priv->slot, 1);
        ctx->priv->slot = -1;
    }
}

int slotHasLockEntries(KRF_Context* ctx, bool& found)
{
    KRF_ContextPrivate* p = ctx->priv;
    found = false;
    std::uint8_t data[2];
    p->callData = data;
    p->callSize = 2;
    int rc = firstEntry(ctx, kLockIndex);
    while (rc == 0 && !found) {
        found = getI16(data) == p->slot;
        rc = nextEntry(ctx, kLockIndex);
    }
    p->callData = nullptr;
    p->callSize = 0;
    return (rc == 0 || rc == -1) ? 0 : rc;
}

int purgeSlotLocks(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    bool found = false;
    int rc = slotHasLockEntries(ctx, found);
    if (rc != 0 || !found) {
        return rc;
    }
    WriteScope scope(ctx);
    if (scope.begun() != 0) {
        return scope.begun();
    }
    std::uint8_t data[2];
    p->callData = data;
    p->callSize = 2;
    rc = firstEntry(ctx, kLockIndex);
    while (rc == 0) {
        if (getI16(data) == p->slot) {
            const Position mem = *position(ctx, kLockIndex);
            if ((rc = removeEntries(ctx, kLockIndex, mem.key, mem.record)) != 0) {
                break;
            }
            p->callData = data;
            p->callSize = 2;
        }
        rc = nextEntry(ctx, kLockIndex);
    }
    p->callData = nullptr;
    p->callSize = 0;
    return scope.end(rc == -1 ? 0 : rc);
}

int lockOperation(KRF_Context* ctx, bool exclusive)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->operationLock != 0 && unlockOperation(ctx) != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    const int rc = exclusive ? lockRange(ctx, kOperationByte, kSlotCount) : lockRange(ctx, kOperationByte + p->slot, 1);
    if (rc != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    p->operationLock = exclusive ? 2 : 1;
    return 0;
}

int unlockOperation(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    int rc = 0;
    if (p->operationLock == 2) {
        rc = unlockRange(ctx, kOperationByte, kSlotCount);
    } else if (p->operationLock == 1) {
        rc = unlockRange(ctx, kOperationByte + p->slot, 1);
    }
    p->operationLock = 0;
    return rc == 0 ? 0 : KRF_LOCK_TIMEOUT;
}

int acquireWriterLock(KRF_Context* ctx)
{
    if (lockRange(ctx, kWriterByte, 1) != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    ctx->priv->writerLock = true;
    return 0;
}

int releaseWriterLock(KRF_Context* ctx)
{
    ctx->priv->writerLock = false;
    ctx->priv->journal.foundMissing = false;   // another writer may make it now
    return unlockRange(ctx, kWriterByte, 1) == 0 ? 0 : KRF_LOCK_TIMEOUT;
}

int checkChange(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->exclusive || p->noChangeDetection) {
        return 0;
    }
    if (p->readOnly || !p->writerLock) {
        // A reader, and a writer between its own writes, does not read what
        // a writer that died inside an operation (or a group's transaction)
        // left half written.
        bool changed = false;
        if (journalFollow(ctx, changed) != 0) {
            return KRF_NO_RESOURCE;
        }
        if (changed) {
            return reloadHeader(ctx);
        }
    } else if (p->overlay != nullptr) {
        // About to write: to the file itself, once the operation has taken
        // the dead writer's part back (beginOperation), as it reads it then.
        p->overlay.reset();
        return reloadHeader(ctx);
    }
    std::uint8_t counter[4];
    if (readAt(ctx, 0, counter, 4) != 0 || getI32(counter) == 0) {
        return KRF_NO_RESOURCE;
    }
    if (getI32(counter) == p->changeSeen) {
        return 0;
    }
    return reloadHeader(ctx);
}

// The file changed under this opener: its pages and positions are read again.
int reloadHeader(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    dropFileBuffers(ctx);
    std::uint8_t raw[kHeaderRecordSize];
    int rc = readAt(ctx, 0, raw, kHeaderRecordSize);
    if (rc == 0) {
        rc = decodeHeader(raw, p->hdr);
    }
    if (rc != 0) {
        return rc;
    }
    p->headerDirty = false;
    p->changeSeen = p->hdr.changeCounter;
    // A marker this writer failed to clear is not known to be on disk any
    // longer: the writer that came between set and cleared it for its own
    // writes. The next write sets it again.
    p->pendingOnDisk = false;
    markPositionsStale(ctx);
    return 0;
}

int takeSharedReadLock(KRF_Context* ctx)
{
    // Wait for a writer by taking its lock once.
    if (byteFree(ctx, kWriterByte) != 0) {
        if (acquireWriterLock(ctx) != 0 || releaseWriterLock(ctx) != 0) {
            return KRF_LOCK_TIMEOUT;
        }
    }
    if (lockOperation(ctx, false) != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    if (checkChange(ctx) != 0) {
        (void)unlockOperation(ctx);
        return KRF_LOCK_TIMEOUT;
    }
    return 0;
}

int beginOperation(KRF_Context* ctx, Writing writing)
{
    KRF_ContextPrivate* p = ctx->priv;
    int rc = ensurePool();
    if (rc != 0) {
        return rc;
    }
    const bool outermost = p->writeNesting == 0;
    if (p->transaction && p->undo.callFailed) {
        return KRF_WRITE_FAILED;   // the transaction can only be taken back
    }
    if (outermost && p->readNesting == 0) {
        p->memoryError = 0;
        ctx->detailResult = 0;
    }
    bool tookWriter = false;
    if (!p->exclusive && !p->writerLock) {
        if (p->operationLock != 0 && unlockOperation(ctx) != 0) {
            return KRF_LOCK_TIMEOUT;
        }
        if (acquireWriterLock(ctx) != 0) {
            return KRF_LOCK_TIMEOUT;
        }
        tookWriter = true;
        if ((rc = checkChange(ctx)) != 0) {
            (void)releaseWriterLock(ctx);
            return rc;
        }
    }
    if (outermost) {
        if (!p->exclusive) {
            // Nobody reads between the take-back of a writer that died in
            // the middle of an operation and this operation.
            rc = lockOperation(ctx, true);
            bool tookBack = false;
            if (rc == 0 && (rc = journalTakeBack(ctx, tookBack)) == 0 && tookBack) {
                rc = reloadHeader(ctx);
            }
        }
        if (rc == 0 && p->level == 4) {
            bool pending = false;
            rc = checkUpdateMarker(ctx, pending);
        }
        if (rc != 0) {
            if (p->operationLock == 2) {
                (void)unlockOperation(ctx);  // the operation's failure is the answer
            }
            if (tookWriter) {
                (void)releaseWriterLock(ctx);
            }
            return rc;
        }
        if (writing == Writing::Changes) {
            p->hdr.changeCounter = p->hdr.changeCounter + 1 == 0 ? 1 : p->hdr.changeCounter + 1;
            p->changeSeen = p->hdr.changeCounter;
            p->headerDirty = true;
            beginOperationUndo(ctx);
        }
    }
    ++p->writeNesting;
    return 0;
}

int endOperation(KRF_Context* ctx, int result)
{
    return endWriting(ctx, result, result < 0 && ctx->priv->undo.callFailed);
}

int endWriting(KRF_Context* ctx, int result, bool takeBack)
{
    KRF_ContextPrivate* p = ctx->priv;
    int rc = 0;
    if (p->writeNesting == 1) {
        // An operation that failed on a file-changing call is undone before
        // anything of it goes further, one whose changes did not all reach
        // the file as the level asks after; what it put back goes to the
        // file as the level asks. A bracket that only wrote back changed
        // nothing to undo: its failure is the answer.
        const bool undoable = p->undo.active;
        rc = takeBack ? 0 : endOperationDurability(ctx);
        if (undoable && (takeBack || rc != 0)) {
            const int undone = undoOperation(ctx);
            const int durable = endOperationDurability(ctx);
            rc = rc != 0 ? rc : undone != 0 ? undone : durable;
        }
        p->undo.forget();
        if (!p->exclusive) {
            int lockRc = unlockOperation(ctx);
            if (lockRc == 0 && p->readNesting > 0) {
                lockRc = lockOperation(ctx, false);
            }
            const int writerRc = releaseWriterLock(ctx);
            if (rc == 0) {
                rc = lockRc != 0 ? lockRc : writerRc;
            }
        }
    }
    --p->writeNesting;
    if (p->memoryError != 0 && result >= 0) {
        return p->memoryError;
    }
    return (result >= 0 && rc != 0) ? rc : result;
}

int testEntryLock(KRF_Context* ctx, int index)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (!restsOnLiveEntry(ctx, index)) {
        return KRF_NO_CURRENT_RECORD;
    }
    if (p->exclusive) {
        return p->lockLetter[index] == 'L' ? KRF_LOCKED_HERE : KRF_NOT_LOCKED;
    }
    if (p->lockLetter[index] == 'L') {
        return KRF_LOCKED_HERE;
    }
    const Position* pos = position(ctx, index);
    const std::int32_t record = pos->record;
    std::uint8_t lockKey[kChunkRoom + 2];
    int rc = lockKeyOf(ctx, index, pos, lockKey);
    if (rc != 0) {
        return rc;
    }
    int holder = -1;
    if ((rc = findLockEntry(ctx, lockKey, record, holder)) != 0) {
        return rc;
    }
    if (holder < 0) {
        return KRF_NOT_LOCKED;
    }
    if (holder == p->slot) {
        return KRF_LOCKED_HERE;
    }
    if (holderAlive(ctx, holder) == 0) {
        return KRF_LOCKED_ELSEWHERE;
    }
    if (p->readOnly) {
        return KRF_NOT_LOCKED;
    }
    WriteScope scope(ctx);
    rc = scope.begun() == 0 ? removeEntries(ctx, kLockIndex, lockKey, record) : scope.begun();
    rc = scope.end(rc);
    return rc == 0 ? KRF_NOT_LOCKED : rc;
}

int lockEntry(KRF_Context* ctx, int index)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (index < 1 || index > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    if (p->exclusive) {
        p->lockLetter[index] = 'L';
        return 0;
    }
    if (p->recordOperation || p->lockLetter[index] == 'L') {
        return 0;
    }
    if (!restsOnLiveEntry(ctx, index)) {
        return KRF_NO_CURRENT_RECORD;
    }
    const Position mem = *position(ctx, index);
    std::uint8_t lockKey[kChunkRoom + 2];
    int rc = lockKeyOf(ctx, index, &mem, lockKey);
    if (rc != 0) {
        return rc;
    }
    WriteScope scope(ctx);
    if (scope.begun() != 0) {
        return scope.begun();
    }
    // Inside the bracket the file may have changed: the entry must still be there.
    int outcome = 0;
    rc = search(ctx, index, mem.key, mem.record, 0, Override::None, outcome);
    if (rc == 0 && (outcome != 0 || position(ctx, index)->entryIndex != index)) {
        rc = KRF_NO_CURRENT_RECORD;
    }
    if (rc == 0) {
        rc = addLockEntry(ctx, lockKey, mem.record);
        if (rc == -1) {
            int holder = -1;
            rc = findLockEntry(ctx, lockKey, mem.record, holder);
            if (rc == 0 && holder >= 0 && holder != p->slot && holderAlive(ctx, holder) == 0) {
                rc = KRF_LOCKED_ELSEWHERE;
            } else if (rc == 0) {
                // The holder has gone: its entry is stale.
                rc = removeEntries(ctx, kLockIndex, lockKey, mem.record);
                if (rc == 0) {
                    rc = addLockEntry(ctx, lockKey, mem.record);
                }
            }
        }
    }
    // The position of the locked index stays on the locked entry.
    Position* pos = position(ctx, index);
    if (rc == 0 && (pos->record != mem.record || pos->entryIndex != index)) {
        int outcome2 = 0;
        rc = search(ctx, index, mem.key, mem.record, 0, Override::None, outcome2);
    }
    rc = scope.end(rc);
    if (rc == 0) {
        p->lockLetter[index] = 'L';
    }
    return rc;
}

int unlockEntry(KRF_Context* ctx, int index)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (index < 1 || index > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    if (p->exclusive) {
        p->lockLetter[index] = 'U';
        return 0;
    }
    if (p->recordOperation) {
        return 0;
    }
    if (p->lockLetter[index] != 'L') {
        const int rc = testEntryLock(ctx, index);
        return rc == KRF_NOT_LOCKED ? 0 : rc;
    }
    if (!restsOnLiveEntry(ctx, index)) {
        return KRF_NO_CURRENT_RECORD;
    }
    const Position mem = *position(ctx, index);
    std::uint8_t lockKey[kChunkRoom + 2];
    int rc = lockKeyOf(ctx, index, &mem, lockKey);
    if (rc != 0) {
        return rc;
    }
    WriteScope scope(ctx);
    if (scope.begun() != 0) {
        return scope.begun();
    }
    int holder = -1;
    rc = findLockEntry(ctx, lockKey, mem.record, holder);
    if (rc == 0) {
        rc = holder == p->slot ? removeEntries(ctx, kLockIndex, lockKey, mem.record) : KRF_LOCKED_ELSEWHERE;
    }
    rc = scope.end(rc);
    *position(ctx, index) = mem;
    if (rc == 0) {
        p->lockLetter[index] = 'U';
    }
    return rc;
}

int releaseHeldIndexLock(KRF_Context* ctx, int index)
{
    const int rc = unlockEntry(ctx, index);
    if (rc != 0) {
        return KRF_UNLOCK_FAILED;
    }
    if (index == kRecordIndex) {
        ctx->lockedRecord = -1;
    }
    return 0;
}

int deleteKey(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (!p->exclusive) {
        int outcome = 0;
        int rc = search(ctx, index, key, record, 0, Override::None, outcome);
        if (rc != 0) {
            return rc;
        }
        const Position* pos = position(ctx, index);
        if (outcome != 0 || pos->entryIndex != index) {
            return -1;
        }
        std::uint8_t lockKey[kChunkRoom + 2];
        if (lockKeyOf(ctx, index, pos, lockKey) == 0) {
            int holder = -1;
            if ((rc = findLockEntry(ctx, lockKey, record, holder)) != 0) {
                return rc;
            }
            if (holder >= 0 && holder != p->slot && holderAlive(ctx, holder) == 0) {
                return KRF_LOCKED_ELSEWHERE;
            }
        }
    }
    return removeEntries(ctx, index, key, record);
}

}  // namespace KRF
