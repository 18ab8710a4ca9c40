// Groups of record files with one transaction: the commit file, the
// writers of a transaction and its commit.
//
// The commit file holds a magic, the transaction's name and its complement
// (a torn or foreign file names no transaction). It is made, synced, before
// the journal of the second writer of a transaction begins, and named in
// the journal of every writer; a journal names it only once it is on disk.
// The commit writes every member back and syncs it, then removes the commit
// file (the commit point, synced with its directory), then empties the
// journals. A member whose close finds the commit failing closes with its
// journal still naming the transaction, whatever the commit after it does;
// when its own part did not reach the disk under that name (its write-back
// failed too, or its journal names no transaction) the group is broken and
// commits no more: the commit file stays, the next open of each member takes
// the transaction back, and until then no member writes and no file joins.
// A member that changed nothing in the transaction leaves it as it is. A
// writer that dies before the removal leaves journals that roll their files
// back at the next open, all of them; one that dies after it leaves
// journals that take nothing back. A caller's change that committed but
// is not finished (KRF_FinishBeforeCommitFile) is finished before the next
// commit file is made, so that a commit file on disk never stands beside a
// committed change of the caller's as if it were the transaction's own.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "os/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <utility>

namespace KRF {

namespace {

constexpr std::uint8_t kCommitMagic[4] = {'K', 'R', 'F', 'C'};
constexpr int kCommitFileSize = 20;

std::uint64_t newTransaction()
{
    static std::random_device source;
    std::uint64_t name = 0;
    while (name == 0) {
        name = (std::uint64_t(source()) << 32) | source();
    }
    return name;
}

std::string directoryOf(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().parent_path().string();
}

int makeCommitFile(const KRF_GroupPrivate& g)
{
    std::uint8_t bytes[kCommitFileSize];
    std::memcpy(bytes, kCommitMagic, sizeof kCommitMagic);
    std::uint8_t* at = bytes + sizeof kCommitMagic;
    OS::outUnsigned(at, g.transaction, 8, OS::ByteOrderT::LITTLE);
    OS::outUnsigned(at, ~g.transaction, 8, OS::ByteOrderT::LITTLE);
    OS::LockedFileC file;
    // A commit file that is there already was left by a writer that died,
    // and its members are not all taken back yet: nothing is written over it.
    if (file.createNew(g.commitFile.c_str(), OS::FileShare::None) != 0) {
        return KRF_WRITE_FAILED;
    }
    std::size_t done = 0;
    const bool written = file.writeAt(0, bytes, sizeof bytes, done) == 0 && done == sizeof bytes &&
                         file.flush() == 0;
    if (file.close() != 0 || !written || OS::flushDirectoryOf(g.commitFile.c_str()) != 0) {
        return KRF_WRITE_FAILED;
    }
    return 0;
}

bool changedSinceWritten(const KRF_Context* ctx)
{
    const KRF_ContextPrivate* p = ctx->priv;
    return p->journal.active || p->headerDirty || hasDirtyPages(ctx);
}

int commit(KRF_GroupPrivate& g)
{
    if (g.broken) {
        return KRF_WRITE_FAILED;
    }
    int rc = 0;
    // Every member's changes on disk, its journal still holding them (a
    // member whose pages waited in the pool becomes a writer here).
    for (std::size_t i = 0; rc == 0 && i < g.members.size(); ++i) {
        if (changedSinceWritten(g.members[i])) {
            rc = settleFile(g.members[i]);
        }
    }
    if (rc != 0) {
        return rc;
    }
    if (g.commitFileMade) {
        if (OS::LockedFileC::remove(g.commitFile.c_str()) != 0) {
            return KRF_WRITE_FAILED;
        }
        g.commitFileMade = false;
        // Committed now; the flush makes that outlive a power cut.
        rc = OS::flushDirectoryOf(g.commitFile.c_str()) == 0 ? 0 : KRF_WRITE_FAILED;
    }
    g.committing = true;
    for (KRF_Context* writer : g.writers) {
        const int finished = finishTransaction(writer);
        rc = rc != 0 ? rc : finished;
    }
    g.committing = false;
    g.writers.clear();
    g.transaction = newTransaction();
    return rc;
}

// The commit file made, synced, and named in the journal of every writer
// of the transaction so far.
int ensureCommitFile(KRF_GroupPrivate& g)
{
    if (g.commitFileMade) {
        return 0;
    }
    if (g.beforeCommitFile) {
        const int finished = g.beforeCommitFile();
        if (finished != 0) {
            return finished;
        }
    }
    const int rc = makeCommitFile(g);
    if (rc != 0) {
        return rc;
    }
    g.commitFileMade = true;
    for (KRF_Context* writer : g.writers) {
        const int named = journalNameGroup(writer, g.transaction);
        if (named != 0) {
            return named;
        }
    }
    return 0;
}

}  // namespace

int groupWriterBegins(KRF_Context* ctx)
{
    KRF_GroupPrivate& g = *ctx->priv->group;
    if (!g.writers.empty()) {
        const int rc = ensureCommitFile(g);
        if (rc != 0) {
            return rc;
        }
    }
    if (g.commitFileMade) {
        ctx->priv->journal.group = g.transaction;
    }
    g.writers.push_back(ctx);
    return 0;
}

int groupUncommitted(const std::string& commitFile, std::uint64_t transaction)
{
    OS::LockedFileC file;
    const int err = file.open(commitFile.c_str(), OS::FileAccess::Read, OS::FileShare::ReadWrite);
    if (err == ENOENT) {
        return 0;
    }
    std::uint8_t bytes[kCommitFileSize];
    std::size_t done = 0;
    if (err != 0 || file.readAt(0, bytes, sizeof bytes, done) != 0) {
        return -1;
    }
    if (done != sizeof bytes || std::memcmp(bytes, kCommitMagic, sizeof kCommitMagic) != 0) {
        return 0;
    }
    const std::uint8_t* at = bytes + sizeof kCommitMagic;
    const std::uint64_t named = OS::inUnsigned(at, 8, OS::ByteOrderT::LITTLE);
    return named == transaction && OS::inUnsigned(at, 8, OS::ByteOrderT::LITTLE) == ~transaction ? 1 : 0;
}

int groupLeave(KRF_Context* ctx)
{
    KRF_GroupPrivate* g = ctx->priv->group;
    if (g == nullptr) {
        return 0;
    }
    const std::uint64_t transaction = g->transaction;
    const int rc = commit(*g);
    std::erase(g->members, ctx);
    std::erase(g->writers, ctx);
    if (rc == 0 || !changedSinceWritten(ctx)) {
        ctx->priv->group = nullptr;  // committed, or nothing of it in the transaction
    } else if (g->transaction == transaction) {
        g->leaving = ctx;  // failed before the commit point: the transaction goes on
    }
    return rc;
}

void groupDetach(KRF_Context* ctx, int closeResult)
{
    if (KRF_GroupPrivate* g = ctx->priv->group) {
        if (g->leaving == ctx) {
            const JournalWriter& j = ctx->priv->journal;
            g->broken = g->broken || closeResult != 0 || (j.active && j.group == 0);
            g->leaving = nullptr;
        }
        std::erase(g->members, ctx);
        std::erase(g->writers, ctx);
        ctx->priv->group = nullptr;
    }
}

}  // namespace KRF

using namespace KRF;

KRF_Group::KRF_Group(const char* commitFileName) : priv(new KRF_GroupPrivate)
{
    priv->commitFile = std::filesystem::path(commitFileName).lexically_normal().string();
    priv->directory = directoryOf(priv->commitFile);
    priv->transaction = newTransaction();
}

KRF_Group::~KRF_Group()
{
    for (KRF_Context* member : priv->members) {
        member->priv->group = nullptr;
    }
    delete priv;
}

int KRF_JoinGroup(KRF_Group* group, KRF_Context* ctx)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    KRF_ContextPrivate* p = ctx->priv;
    KRF_GroupPrivate* g = group->priv;
    if (p->group == g || p->readOnly) {
        return 0;
    }
    if (g->broken) {
        return KRF_WRITE_FAILED;
    }
    if (!p->exclusive || !p->journaled || p->group != nullptr || directoryOf(p->filePath) != g->directory ||
        std::filesystem::path(g->commitFile).filename().string().size() >= std::size_t(KRF::kCommitNameSize)) {
        return KRF_FAILED;
    }
    // What the file changed before it joined is its own transaction.
    if (changedSinceWritten(ctx)) {
        const int rc = settleFile(ctx);
        if (rc != 0) {
            return rc;
        }
    }
    p->group = g;
    g->members.push_back(ctx);
    return 0;
}

int KRF_CommitGroup(KRF_Group* group)
{
    return commit(*group->priv);
}

int KRF_MakeGroupCommitFile(KRF_Group* group)
{
    return group->priv->broken ? KRF_WRITE_FAILED : ensureCommitFile(*group->priv);
}

void KRF_FinishBeforeCommitFile(KRF_Group* group, std::function<int()> finish)
{
    group->priv->beforeCommitFile = std::move(finish);
}

bool KRF_GroupBroken(const KRF_Group* group)
{
    return group->priv->broken;
}
