// The engine's only way to the operating system's files.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "os/ReplaceFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace KRF {

bool contextValid(const KRF_Context* ctx)
{
    static const char kMark[8] = {'V', 'A', 'L', 'I', 'D', 'A', 'T', 'E'};
    return ctx != nullptr && std::memcmp(ctx->mark, kMark, 8) == 0 && ctx->state == 'O' && ctx->priv != nullptr;
}

KRF_ContextPrivate* ensurePrivate(KRF_Context* ctx)
{
    if (ctx->priv == nullptr) {
        ctx->priv = new KRF_ContextPrivate;
    }
    return ctx->priv;
}

namespace {

// `count` blocks of `length` bytes each from the file at `offset` on, one
// after the other, in one transfer where the system allows; the file
// position ends behind the bytes read.
int osReadBlocks(KRF_ContextPrivate* p, std::int64_t offset, void* const* blocks, int count, int length)
{
    if (!p->file.isOpen() || count < 0 || length < 0) {
        return KRF_FAILED;
    }
    std::size_t done = 0;
    if (p->file.readScattered(std::uint64_t(offset), blocks, std::size_t(count), std::size_t(length), done) != 0) {
        return KRF_READ_FAILED;
    }
    p->filePos = offset + std::int64_t(done);
    return done == std::size_t(count) * std::size_t(length) ? 0 : KRF_SHORT_READ;
}

}  // namespace

int readAt(KRF_Context* ctx, std::int64_t offset, void* buffer, int length)
{
    if (ctx->priv->overlay != nullptr) {
        return overlayRead(ctx, offset, buffer, length);
    }
    return osReadBlocks(ctx->priv, offset, &buffer, 1, length);
}

int readPagesAt(KRF_Context* ctx, std::int32_t page, void* const* blocks, int count)
{
    return osReadBlocks(ctx->priv, pageOffset(page), blocks, count, kPageSize);
}

int noted(KRF_Context* ctx, int rc)
{
    if (rc != 0) {
        ctx->priv->undo.callFailed = true;
    }
    return rc;
}

int writeUnjournaled(KRF_Context* ctx, std::int64_t offset, const void* buffer, int length)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->overlay != nullptr) {
        return overlayWrite(ctx, offset, buffer, length);
    }
    // An exclusive writer at levels 1 and 2 writes the header after every
    // operation (and at level 2 each leaf as it changes), to the system's
    // cache of the file, not to the disk: a store through the file's mapping
    // does that without a system call. Bytes the file does not hold yet, and
    // a file that cannot be mapped, are written, and so is a run of pages (a
    // write-back), which takes one call where its stores would each take a
    // fault of the mapping.
    if (p->exclusive && (p->level == 1 || p->level == 2) && length >= 0 && length <= kPageSize) {
        p->syncedSinceWrite = false;
        const int rc = p->file.storeMapped(std::uint64_t(offset), buffer, std::size_t(length));
        if (rc != ENXIO) {
            p->filePos = offset + (rc == 0 ? length : 0);
            return noted(ctx, rc == 0 ? 0 : KRF_WRITE_FAILED);
        }
    }
    p->filePos = offset;
    return noted(ctx, KRF_OsWrite(ctx, buffer, length));
}

int writeAt(KRF_Context* ctx, std::int64_t offset, const void* buffer, int length)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->journaled && p->overlay == nullptr) {
        int rc = journalKeepsBlocks(p, offset, length) ? 0 : journalSave(ctx, offset, length);
        if (rc == 0 && p->level == 4) {
            rc = journalSync(ctx);
        }
        if (rc != 0) {
            return noted(ctx, rc);
        }
    }
    return writeUnjournaled(ctx, offset, buffer, length);
}

int placeNewFile(KRF_Context* ctx, const char* fileName, const std::vector<std::uint8_t>& image, bool& placed)
{
    placed = false;
    OS::FileReplacementC making;
    int err = making.begin(fileName);
    ctx->systemError = err;
    if (err != 0) {
        return KRF_FAILED;
    }
    // Where a creator that died leaves its file under a name of its own,
    // those of the folder go (this one's is held).
    if (making.namedWhileWritten()) {
        const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
        (void)OS::sweepStaleReplacements(folder.empty() ? "." : folder.c_str());
    }
    err = making.write(image.data(), image.size());
    ctx->systemError = err;
    if (err != 0) {
        return KRF_WRITE_FAILED;
    }
    err = making.commitAsNew(&placed);
    ctx->systemError = err;
    return err == 0 ? 0 : err == EEXIST ? KRF_FILE_EXISTS : KRF_FAILED;
}

int writeFirstImage(KRF_Context* ctx, const char* fileName, const std::vector<std::uint8_t>& image)
{
    std::uint64_t length = 0;
    int err = ctx->priv->file.size(length);
    if (err == 0 && length != 0) {
        err = EEXIST;
    }
    ctx->systemError = err;
    if (err != 0) {
        return KRF_FAILED;
    }
    journalRemove(fileName);   // of an earlier file of this name, now gone
    return writeAt(ctx, 0, image.data(), int(image.size()));
}

int flushChecked(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->overlay != nullptr || p->syncedSinceWrite || ctx->durable == 0) {
        return 0;
    }
    if (p->file.flush() != 0) {
        return noted(ctx, KRF_FAILED);
    }
    p->syncedSinceWrite = true;
    return 0;
}

int filePageCount(KRF_Context* ctx, std::int32_t& pages)
{
    // The largest n whose page n - 1 ends inside the file.
    std::int64_t lo = 0;
    std::int64_t hi = 0x7FFFFFFF;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        std::uint8_t byte = 0;
        const int rc = readAt(ctx, pageOffset(std::int32_t(mid - 1)) + kPageSize - 1, &byte, 1);
        if (rc == 0) {
            lo = mid;
        } else if (rc == KRF_SHORT_READ) {
            hi = mid - 1;
        } else {
            return rc;
        }
    }
    pages = std::int32_t(lo);
    return 0;
}

int lockRange(KRF_Context* ctx, int offset, int length)
{
    const auto wait = std::chrono::milliseconds(ctx->lockWaitMilliseconds);
    return ctx->priv->file.lock(std::uint64_t(offset), std::uint64_t(length), wait) == 0 ? 0 : KRF_FAILED;
}

int tryLockByte(KRF_Context* ctx, int offset)
{
    return ctx->priv->file.tryLock(std::uint64_t(offset), 1) == 0 ? 0 : KRF_FAILED;
}

int unlockRange(KRF_Context* ctx, int offset, int length)
{
    return ctx->priv->file.unlock(std::uint64_t(offset), std::uint64_t(length)) == 0 ? 0 : KRF_FAILED;
}

int byteFree(KRF_Context* ctx, int offset)
{
    return ctx->priv->file.testLockedByOther(std::uint64_t(offset), 1) == 0 ? 0 : KRF_FAILED;
}

}  // namespace KRF

using namespace KRF;

int KRF_OsCreateNew(KRF_Context* ctx, const char* fileName)
{
    KRF_ContextPrivate* p = ensurePrivate(ctx);
    const int rc = p->file.createNew(fileName, OS::FileShare::None);
    ctx->systemError = rc;
    return rc == 0 ? 0 : KRF_FAILED;
}

int KRF_OsOpen(KRF_Context* ctx, const char* fileName, int access)
{
    KRF_ContextPrivate* p = ensurePrivate(ctx);
    const bool writer = access == 2;
    // A 'D' writer lets the others only read.
    const OS::FileShare share =
        (writer && p->noChangeDetection) ? OS::FileShare::Read : OS::FileShare::ReadWrite;
    const int rc = p->file.open(fileName, writer ? OS::FileAccess::ReadWrite : OS::FileAccess::Read, share);
    ctx->systemError = rc;
    return rc == 0 ? 0 : KRF_FAILED;
}

int KRF_OsClose(KRF_Context* ctx)
{
    if (ctx->priv == nullptr) {
        return KRF_FAILED;
    }
    ctx->priv->syncedSinceWrite = false;
    return ctx->priv->file.close() == 0 ? 0 : KRF_FAILED;
}

int KRF_OsSeek(KRF_Context* ctx, std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (ctx->priv == nullptr || !ctx->priv->file.isOpen()) {
        return KRF_FAILED;
    }
    const std::int64_t target = (b == 0) ? std::int64_t(a) + c : std::int64_t(a) * b + c;
    if (target < 0) {
        return KRF_FAILED;
    }
    ctx->priv->filePos = target;
    return 0;
}

int KRF_OsRead(KRF_Context* ctx, void* buffer, int length)
{
    if (ctx->priv == nullptr) {
        return KRF_FAILED;
    }
    return osReadBlocks(ctx->priv, ctx->priv->filePos, &buffer, 1, length);
}

int KRF_OsWrite(KRF_Context* ctx, const void* buffer, int length)
{
    if (ctx->priv == nullptr || !ctx->priv->file.isOpen() || length < 0) {
        return KRF_WRITE_FAILED;
    }
    std::size_t done = 0;
    ctx->priv->syncedSinceWrite = false;
    const int rc = ctx->priv->file.writeAt(std::uint64_t(ctx->priv->filePos), buffer, std::size_t(length), done);
    ctx->priv->filePos += std::int64_t(done);
    return (rc == 0 && done == std::size_t(length)) ? 0 : KRF_WRITE_FAILED;
}

int KRF_CompareStrings(const char* a, const char* b)
{
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    while (*ua != 0 && *ua == *ub) {
        ++ua;
        ++ub;
    }
    return int(*ua) - int(*ub);
}
