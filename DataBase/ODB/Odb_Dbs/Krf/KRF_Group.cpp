// Groups of record files with one transaction: the commit file, the
// writers of a transaction and its commit.
//
// The commit file holds a magic, the transaction's name and its complement
// (a torn or foreign file names no transaction). Its maker keeps it open,
// sharing reads alone, until it removes it or the group ends, so that a
// begin that finds a commit file it did not make tells a live transaction's
// (held open) from one whose maker died or gave up (free). It is made, synced, before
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
//
// A group with shared writers holds the writer lock of every such member
// from the begin of its transaction to its end, taken in the order of the
// members' names: two groups of one job, in this process or two, never each hold a
// lock the other waits for. A member that joins while the transaction runs
// takes its lock only when it is free at once (waiting for it, holding the
// others, could wait for a group that waits for them). What happens in
// between is the group's transaction as above; its commit ends the members'
// transactions, releasing their locks, and a commit that cannot reach its
// commit point takes the transaction back, member by member as each one's
// abort would, and the commit file last (an exclusive member's part waits
// for its next open: the group is broken then).
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "os/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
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

int makeCommitFile(KRF_GroupPrivate& g)
{
    std::uint8_t bytes[kCommitFileSize];
    std::memcpy(bytes, kCommitMagic, sizeof kCommitMagic);
    std::uint8_t* at = bytes + sizeof kCommitMagic;
    OS::outUnsigned(at, g.transaction, 8, OS::ByteOrderT::LITTLE);
    OS::outUnsigned(at, ~g.transaction, 8, OS::ByteOrderT::LITTLE);
    OS::LockedFileC& file = g.commitFileHold;
    // A commit file that is there already was left by a writer that died,
    // and its members are not all taken back yet, or is another live
    // transaction's: nothing is written over it. A journal's reader reads
    // this one while it is held (groupUncommitted).
    if (file.createNew(g.commitFile.c_str(), OS::FileShare::Read) != 0) {
        return KRF_WRITE_FAILED;
    }
    std::size_t done = 0;
    const bool written = file.writeAt(0, bytes, sizeof bytes, done) == 0 && done == sizeof bytes &&
                         file.flush() == 0;
    if (!written || OS::flushDirectoryOf(g.commitFile.c_str()) != 0) {
        (void)file.close();  // no journal names it: it is left to the next begin
        return KRF_WRITE_FAILED;
    }
    return 0;
}

// A removal's answer `removed` (0 or an errno value) with the directory
// entry on disk: the commit point outlives a power cut.
int removalFlushed(int removed, const std::string& path)
{
    return removed == 0 && OS::flushDirectoryOf(path.c_str()) == 0 ? 0 : KRF_WRITE_FAILED;
}

// The commit file gone (one that is not there is gone).
int removeFile(const std::string& path)
{
    const int err = OS::LockedFileC::remove(path.c_str());
    return err == ENOENT ? 0 : removalFlushed(err, path);
}

// The group's own commit file gone, and no longer held.
int removeCommitFile(KRF_GroupPrivate& g)
{
    const int rc = removeFile(g.commitFile);
    if (rc == 0) {
        (void)g.commitFileHold.close();  // nothing is read from it any more
    }
    return rc;
}

// A test's watch of the removal below (watchAbandonedCommitFileRemoval).
std::function<void(const std::string&, CommitFileLook)>& abandonedRemovalWatch()
{
    static auto& watch = *new std::function<void(const std::string&, CommitFileLook)>;
    return watch;
}

// A commit file its maker holds open is refused as a lock (-102); one that
// nobody holds is removed (see KRF_RemoveAbandonedCommitFile), and only
// that one. It is opened sharing reads only, which a maker's hold (a
// writer's) refuses and a journal's reader does not (groupUncommitted, in
// another process at that moment, reads the file as it was); while it is
// held so, a maker or another remover, which hold a commit file before they
// remove it, leaves its name alone, and its name is removed only if it
// still leads to it: another remover that opened it first may have removed
// it, and a new maker taken the name, before this open held it. Where none
// is there, nothing is removed: a file made from then on is a live group's.
int removeAbandonedCommitFile(const std::string& path)
{
    const auto& watch = abandonedRemovalWatch();
    if (watch) {
        watch(path, CommitFileLook::Before);
    }
    OS::LockedFileC file;
    const int err = file.open(path.c_str(), OS::FileAccess::ReadWrite, OS::FileShare::Read);
    if (watch) {
        watch(path, CommitFileLook::After);
    }
    if (err == ENOENT) {
        return 0;
    }
    if (err == EBUSY) {
        return KRF_LOCK_TIMEOUT;
    }
    if (err != 0) {
        return KRF_WRITE_FAILED;
    }
    const int removed = file.removeIfNamed(path.c_str());
    if (removed == ENOENT || removed == ESTALE) {
        return 0;  // the one found is gone: what has the name now is not this call's to remove
    }
    return removalFlushed(removed, path);
}

// The shared members' transactions end, each as a transaction of its own
// file (its journal emptied, its locks released); `takeBack` puts back what
// it changed first.
int endSharedTransactions(KRF_GroupPrivate& g, bool takeBack)
{
    g.sharedTransaction = false;
    int rc = 0;
    for (KRF_Context* member : g.members) {
        KRF_ContextPrivate* p = member->priv;
        if (!p->transaction) {
            continue;
        }
        p->transaction = false;
        const int ended = endWriting(member, 0, takeBack);
        rc = rc != 0 ? rc : ended;
    }
    return rc;
}

// A shared transaction that did not reach its commit point is taken back:
// every member as it was at the begin, then the commit file goes. A member
// whose part cannot be put back keeps its journal, which names the commit
// file: the group is broken, and the commit file stays for the member's
// next opener to take it back.
int takeBackShared(KRF_GroupPrivate& g)
{
    int rc = endSharedTransactions(g, true);
    // An exclusive member's part is taken back from its journal, at its
    // next open: the commit file stays for it.
    if (std::any_of(g.writers.begin(), g.writers.end(), [](const KRF_Context* m) { return m->priv->exclusive; })) {
        rc = rc != 0 ? rc : KRF_WRITE_FAILED;
    }
    if (rc == 0 && g.commitFileMade) {
        rc = removeCommitFile(g);
    }
    g.commitFileMade = g.commitFileMade && rc != 0;
    g.broken = g.broken || rc != 0;
    g.writers.clear();
    g.transaction = newTransaction();
    return rc;
}

int commit(KRF_GroupPrivate& g)
{
    if (g.broken) {
        return KRF_WRITE_FAILED;
    }
    const bool shared = g.sharedTransaction;
    // A shared member whose file-changing call failed holds a transaction
    // that can only be taken back.
    if (shared && std::any_of(g.members.begin(), g.members.end(),
                              [](const KRF_Context* m) { return m->priv->undo.callFailed; })) {
        (void)takeBackShared(g);
        return KRF_WRITE_FAILED;
    }
    int rc = 0;
    // Every member's changes on disk, its journal still holding them (a
    // member whose pages waited in the pool becomes a writer here).
    for (std::size_t i = 0; rc == 0 && i < g.members.size(); ++i) {
        if (holdsUnsettledChanges(g.members[i])) {
            rc = settleFile(g.members[i]);
        }
    }
    // The removal is the commit point, done here rather than by
    // removeCommitFile: a commit file this group made that is not there was
    // removed under it (nothing says its transaction committed), and a
    // removal whose flush fails has committed all the same.
    if (rc == 0 && g.commitFileMade) {
        if (OS::LockedFileC::remove(g.commitFile.c_str()) != 0) {
            rc = KRF_WRITE_FAILED;
        } else {
            g.commitFileMade = false;
            (void)g.commitFileHold.close();  // gone: nothing is read from it any more
            // Committed now; the flush makes that outlive a power cut.
            rc = OS::flushDirectoryOf(g.commitFile.c_str()) == 0 ? 0 : KRF_WRITE_FAILED;
            g.committing = true;
        }
    } else if (rc == 0) {
        g.committing = true;
    }
    if (!g.committing) {
        if (shared) {
            (void)takeBackShared(g);
        }
        return rc;
    }
    for (KRF_Context* writer : g.writers) {
        const int finished = finishTransaction(writer);
        rc = rc != 0 ? rc : finished;
    }
    g.committing = false;
    g.writers.clear();
    g.transaction = newTransaction();
    if (shared) {
        const int ended = endSharedTransactions(g, false);
        rc = rc != 0 ? rc : ended;
    }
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

// A shared file that joins while the transaction runs: its writer lock
// now or never (see the top).
int beginLateMember(KRF_Context* ctx)
{
    if (tryLockByte(ctx, kWriterByte) != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    ctx->priv->writerLock = true;
    int rc = checkChange(ctx);
    if (rc == 0) {
        rc = KRF_BeginTransaction(ctx);
    }
    if (rc != 0) {
        (void)releaseWriterLock(ctx);
    }
    return rc;
}

}  // namespace

bool inGroupTransaction(const KRF_ContextPrivate* p)
{
    return p->group != nullptr && (p->exclusive || p->group->sharedTransaction);
}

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
    if (rc == 0 || !holdsUnsettledChanges(ctx)) {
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

void watchAbandonedCommitFileRemoval(std::function<void(const std::string&, CommitFileLook)> watch)
{
    abandonedRemovalWatch() = std::move(watch);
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
    if (priv->sharedTransaction) {
        (void)takeBackShared(*priv);  // never committed
    }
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
    const bool shared = !p->exclusive;
    if (!p->journaled || p->group != nullptr || (shared && p->transaction) || directoryOf(p->filePath) != g->directory ||
        std::filesystem::path(g->commitFile).filename().string().size() >= std::size_t(KRF::kCommitNameSize)) {
        return KRF_FAILED;
    }
    // What the file changed before it joined is its own transaction.
    if (holdsUnsettledChanges(ctx)) {
        const int rc = settleFile(ctx);
        if (rc != 0) {
            return rc;
        }
    }
    if (shared && g->sharedTransaction) {
        const int rc = beginLateMember(ctx);
        if (rc != 0) {
            return rc;
        }
    }
    p->group = g;
    g->members.push_back(ctx);
    return 0;
}

int KRF_BeginGroupTransaction(KRF_Group* group)
{
    KRF_GroupPrivate& g = *group->priv;
    if (g.broken) {
        return KRF_WRITE_FAILED;
    }
    if (g.sharedTransaction) {
        return KRF_FAILED;
    }
    std::vector<KRF_Context*> order;
    std::copy_if(g.members.begin(), g.members.end(), std::back_inserter(order),
                 [](const KRF_Context* m) { return !m->priv->exclusive; });
    std::sort(order.begin(), order.end(),
              [](const KRF_Context* a, const KRF_Context* b) { return a->priv->filePath < b->priv->filePath; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int rc = KRF_BeginTransaction(order[i]);
        if (rc != 0) {
            // The members begun end again, nothing of them changed yet. The
            // begin's failure is the reason; a member whose end failed (its
            // lock still held until its close) breaks the group, so that its
            // caller closes the members and no begin waits for that lock.
            for (std::size_t k = i; k-- > 0;) {
                g.broken = KRF_AbortTransaction(order[k]) != 0 || g.broken;
            }
            return rc;
        }
    }
    g.sharedTransaction = true;
    // A commit file here now that the group did not make (for exclusive
    // members that wrote since its last commit) and that its maker no
    // longer holds was left by a writer that died inside a transaction of
    // this group's files: each begin above took its member's part back, and
    // the transaction is gone. One still held is a live transaction's.
    const int removed = g.commitFileMade ? 0 : removeAbandonedCommitFile(g.commitFile);
    if (removed != 0) {
        // As for a failed begin above: a member whose end fails breaks the group.
        g.broken = endSharedTransactions(g, true) != 0 || g.broken;
        return removed;
    }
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

bool KRF_CommitFileInUse(const char* commitFileName)
{
    // Sharing reads: only the maker's hold, which writes, refuses it, not a
    // journal's reader.
    OS::LockedFileC file;
    return file.open(commitFileName, OS::FileAccess::Read, OS::FileShare::Read) == EBUSY;
}

int KRF_RemoveAbandonedCommitFile(const char* commitFileName)
{
    return removeAbandonedCommitFile(commitFileName);
}
