// Feature geometry and quad-tree data files of a project.
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"

#include "ODB/Odb_Dbs/St4/ST4I_Features.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"
#include "GMP_RefCountPtr.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

// Descriptor of a quad tree, kept in the session and stored packed as 9
// bytes in an object of the quad-tree file. `behind`, the last byte, is 1
// on the disk from before a tree's first change until the tree is written
// back after the records it follows (a tree always written back holds 0
// there): a tree found behind at the open of its project may lack records
// that the record files hold, or name records they no longer hold.
struct ST4I_QUADTREEDESC {
    std::int32_t rootId = 0;
    std::uint8_t formatVersion = 0;
    std::uint8_t formatRevision = 0;
    std::uint8_t slot = 0;
    std::uint8_t code = 0;
    std::uint8_t behind = 0;
};

// A project's spatial-index trees: one per descriptor id it stores.
constexpr std::size_t kTreeCount = std::size(ST4_PROJECT{}.alQuadTreeDescId);

struct ST4I_GEOMETRYFILES {
    GMP::RefCountPtrC<GMP::DataFileC> featureFile;
    GMP::RefCountPtrC<GMP::DataFileC> quadTreeFile;
    std::array<std::unique_ptr<GMP::QuadTreeC>, kTreeCount> trees;
    std::array<ST4I_QUADTREEDESC, kTreeCount> desc;
    // Trees of the project that did not load this session: whatever is
    // made in their place is filled from the records.
    std::array<bool, kTreeCount> lost = {};
    std::vector<std::unique_ptr<GMP::QuadTreeIteratorC>> spatialIterators;
};

void ST4I_GeometryFilesDeleter::operator()(ST4I_GEOMETRYFILES* files) const
{
    delete files;
}

namespace {

constexpr std::size_t kPackedDescriptor = 9;

ST4I_GEOMETRYFILES& geometry(ST4I_SESSION& session)
{
    if (!session.geometry) {
        session.geometry.reset(new ST4I_GEOMETRYFILES());
    }
    return *session.geometry;
}

GMP::DataFileC::SecurityLevel geometryLevel(int engineLevel)
{
    return engineLevel >= 3 ? GMP::DataFileC::eSecurityHigh
           : engineLevel == 1 ? GMP::DataFileC::eSecurityNormal
                              : GMP::DataFileC::eSecurityNone;
}

std::uint8_t& state(ST4I_SESSION& session, int slot)
{
    return session.project.aucSlotState[slot];
}

// The file takes the session's level. One that cannot is closed and the
// caller fails with `failure`: nothing is written with less care than the
// session asked for.
short takeSessionLevel(GMP::DataFileC& file, const ST4I_SESSION& session, short failure)
{
    if (file.SetSecurityLevel(geometryLevel(session.securityLevel)) == GMP::S_OK) {
        return ST4_OK;
    }
    (void)file.Close(); // the level's failure is the answer; a failed close adds nothing to it
    return failure;
}

// The feature geometry file opened or made while the job's transaction
// runs belongs to it, as the feature records do; one the transaction
// refuses is closed again, unchanged: outside it its changes would commit
// alone.
short joinOpenedGeometry(ST4I_SESSION& session)
{
    if (ST4I_JoinGeometryTransaction(session) == ST4_OK) {
        return ST4_OK;
    }
    (void)ST4I_CloseFeatureGeometryFile(session);  // nothing of it changed
    return ST4_ERR_INVALID_DATA;
}

short openFeatureGeometry(ST4I_SESSION& session)
{
    ST4I_GEOMETRYFILES& g = geometry(session);
    if (!g.featureFile) {
        g.featureFile = new GMP::DataFileC(nullptr);
    }
    if (state(session, ST4I_SLOT_FEATURE_GEOMETRY) == ST4I_SLOT_OPEN && g.featureFile->IsFileOpen()) {
        return ST4_OK;
    }
    const std::string path = session.slotPath(ST4I_SLOT_FEATURE_GEOMETRY);
    if (!ST4I_FileExists(path)) {
        state(session, ST4I_SLOT_FEATURE_GEOMETRY) = ST4I_SLOT_ABSENT;
        return ST4_ERR_NOT_FOUND_DB;
    }
    if (g.featureFile->Open(ST4I_HostPath(path).c_str()) < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    const short rc = takeSessionLevel(*g.featureFile, session, ST4_ERR_INVALID_DATA);
    if (rc != ST4_OK) {
        return rc;
    }
    state(session, ST4I_SLOT_FEATURE_GEOMETRY) = ST4I_SLOT_OPEN;
    return joinOpenedGeometry(session);
}

void pack(const ST4I_QUADTREEDESC& d, std::uint8_t (&out)[kPackedDescriptor])
{
    std::memcpy(out, &d.rootId, 4);
    out[4] = d.formatVersion;
    out[5] = d.formatRevision;
    out[6] = d.slot;
    out[7] = d.code;
    out[8] = d.behind;
}

ST4I_QUADTREEDESC unpack(const std::uint8_t (&in)[kPackedDescriptor])
{
    ST4I_QUADTREEDESC d;
    std::memcpy(&d.rootId, in, 4);
    d.formatVersion = in[4];
    d.formatRevision = in[5];
    d.slot = in[6];
    d.code = in[7];
    d.behind = in[8];
    return d;
}

// The stored descriptor of tree `b`.
bool readDescriptor(ST4I_SESSION& session, std::size_t b, ST4I_QUADTREEDESC& d)
{
    GMP::DataObjectC object;
    std::uint8_t packed[kPackedDescriptor] = {};
    if (session.geometry->quadTreeFile->GetObjectByID(session.project.alQuadTreeDescId[b], object) < 0 ||
        object.Read(packed, kPackedDescriptor) < 0) {
        return false;
    }
    d = unpack(packed);
    return true;
}

// The session's descriptor of tree `b` over its object in the quad-tree file.
bool storeDescriptor(ST4I_SESSION& session, std::size_t b)
{
    ST4I_GEOMETRYFILES& g = *session.geometry;
    std::uint8_t packed[kPackedDescriptor];
    pack(g.desc[b], packed);
    GMP::DataObjectC object;
    return g.quadTreeFile->GetObjectByID(session.project.alQuadTreeDescId[b], object) >= 0 && object.Clear() >= 0 &&
           object.Write(packed, kPackedDescriptor) >= 0 && object.Store(g.quadTreeFile.Get(), nullptr) >= 0;
}

}  // namespace

short ST4I_OpenGeometryFile(int slot)
{
    ST4I_SESSION& session = ST4I_Session();
    if (slot == ST4I_SLOT_FEATURES || slot == ST4I_SLOT_FEATURE_GEOMETRY) {
        const short rc = openFeatureGeometry(session);
        if (rc != ST4_OK || slot == ST4I_SLOT_FEATURE_GEOMETRY) {
            return rc;
        }
        return ST4_OK;  // the caller goes on with the feature records' file
    }
    if (state(session, ST4I_SLOT_QUADTREE) == ST4I_SLOT_OPEN) {
        return ST4_OK;
    }
    const std::string path = session.slotPath(ST4I_SLOT_QUADTREE);
    if (!ST4I_FileExists(path)) {
        state(session, ST4I_SLOT_QUADTREE) = ST4I_SLOT_ABSENT;
        return ST4_ERR_NOT_FOUND_DB;
    }
    ST4I_GEOMETRYFILES& g = geometry(session);
    if (!g.quadTreeFile) {
        g.quadTreeFile = new GMP::DataFileC(nullptr);
    }
    if (g.quadTreeFile->Open(ST4I_HostPath(path).c_str()) < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    const short rc = takeSessionLevel(*g.quadTreeFile, session, ST4_ERR_INVALID_DATA);
    if (rc != ST4_OK) {
        return rc;
    }
    state(session, ST4I_SLOT_QUADTREE) = ST4I_SLOT_OPEN;
    return ST4_OK;
}

short ST4I_CreateGeometryFile(int slot)
{
    ST4I_SESSION& session = ST4I_Session();
    ST4I_GEOMETRYFILES& g = geometry(session);
    if (slot == ST4I_SLOT_FEATURES || slot == ST4I_SLOT_FEATURE_GEOMETRY) {
        if (!g.featureFile) {
            g.featureFile = new GMP::DataFileC(nullptr);
        }
        const std::string path = session.slotPath(ST4I_SLOT_FEATURE_GEOMETRY);
        if (ST4I_FileExists(path)) {
            if (slot == ST4I_SLOT_FEATURE_GEOMETRY) {
                if (state(session, ST4I_SLOT_FEATURE_GEOMETRY) != ST4I_SLOT_OPEN) {
                    state(session, ST4I_SLOT_FEATURE_GEOMETRY) = ST4I_SLOT_PRESENT;
                }
                return ST4_ERR_CREATE;
            }
            // Feature records whose geometry file is there already (left by
            // an interrupted creation): it is opened, not refused, so that
            // the record file can still be made.
            return openFeatureGeometry(session);
        }
        if (g.featureFile->Create(path.c_str()) < 0) {
            return ST4_ERR_CREATE;
        }
        const short rc = takeSessionLevel(*g.featureFile, session, ST4_ERR_CREATE);
        if (rc != ST4_OK) {
            return rc;
        }
        state(session, ST4I_SLOT_FEATURE_GEOMETRY) = ST4I_SLOT_OPEN;
        return joinOpenedGeometry(session) == ST4_OK ? ST4_OK : ST4_ERR_CREATE;
    }
    const std::string path = session.slotPath(ST4I_SLOT_QUADTREE);
    if (ST4I_FileExists(path)) {
        (void)ST4I_UpdateControlFileTail(session.project);  // the answer is "exists" whatever it gives
        return ST4_ERR_CREATE;
    }
    g.quadTreeFile = new GMP::DataFileC(nullptr);
    if (g.quadTreeFile->Create(path.c_str()) < 0) {
        return ST4_ERR_CREATE;
    }
    // Made whole and empty: a failure from here on leaves it there, closed,
    // for the next use to open (the quad-tree file is found by its name).
    short rc = takeSessionLevel(*g.quadTreeFile, session, ST4_ERR_CREATE);
    if (rc == ST4_OK) {
        state(session, ST4I_SLOT_QUADTREE) = ST4I_SLOT_OPEN;
        if (ST4I_UpdateControlFileTail(session.project) == ST4_OK) {
            return ST4_OK;
        }
        // The control file's failure is the answer. One that took the
        // record all the same (its replacement failed only at the
        // directory's flush) stores the file as open: the close stores it
        // as closed.
        (void)g.quadTreeFile->Close();  // nothing was written to it
        session.tailChanged = session.tailChanged || ST4I_RecordedOnDisk(session, ST4I_SLOT_QUADTREE);
        rc = ST4_ERR_INVALID_DATA;
    }
    state(session, ST4I_SLOT_QUADTREE) = ST4I_FileExists(path) ? ST4I_SLOT_PRESENT : ST4I_SLOT_ABSENT;
    return rc;
}

GMP::DataFileC* ST4I_FeatureGeometryFile()
{
    ST4I_SESSION& session = ST4I_Session();
    return session.geometry ? session.geometry->featureFile.Get() : nullptr;
}

bool ST4I_QuadTreeLoaded(int tree)
{
    ST4I_SESSION& session = ST4I_Session();
    return tree >= 0 && std::size_t(tree) < kTreeCount && session.geometry && session.geometry->trees[std::size_t(tree)] != nullptr;
}

short ST4I_LoadQuadTree(int tree)
{
    if (tree < 0 || tree >= 5) {
        return ST4_ERR_INVALID_DATA;
    }
    if (ST4I_QuadTreeLoaded(tree)) {
        return ST4_OK;
    }
    ST4I_SESSION& session = ST4I_Session();
    short rc = ST4I_OpenGeometryFile(ST4I_SLOT_QUADTREE);
    if (rc == ST4_ERR_NOT_FOUND_DB) {
        return rc;
    }
    ST4I_GEOMETRYFILES& g = geometry(session);
    if (!g.quadTreeFile) {
        return rc;
    }
    const std::size_t b = std::size_t(tree);
    ST4I_QUADTREEDESC d;
    if (!readDescriptor(session, b, d)) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    const _ST4_RELEASE& release = *ST4I_Release(ST4_DBTYPE_PROJECT);
    if (d.formatVersion != release.ucFormatVersion && d.formatRevision != release.ucFormatRevision) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    // A tree behind its records answers wrongly; in a file that cannot be
    // written it cannot be rebuilt either, so it is not used.
    if (d.behind != 0 && g.quadTreeFile->IsReadOnly()) {
        return ST4_ERR_CREATE;
    }
    auto loaded = std::make_unique<GMP::QuadTreeC>(g.quadTreeFile.Get());
    if (loaded->Load(d.rootId, g.quadTreeFile.Get()) < 0) {
        // The project keeps naming the tree until a new one replaces it: a
        // control file written before that leads the next session to it
        // again, which then fills a new tree from the records.
        g.desc[b] = ST4I_QUADTREEDESC();
        g.lost[b] = true;
        return ST4_ERR_CREATE;
    }
    // The tree's file is the quadtree file, which took the session's level
    // when it was opened; one left at another level by a partly failed
    // change of level takes it now, or the tree is not used.
    if (loaded->SetSecurityLevel(geometryLevel(session.securityLevel)) != GMP::S_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    g.trees[b] = std::move(loaded);
    g.desc[b] = d;
    return rc;
}

short ST4I_CreateQuadTree(int tree, bool behind)
{
    ST4I_SESSION& session = ST4I_Session();
    short rc = ST4I_OpenGeometryFile(ST4I_SLOT_QUADTREE);
    if (rc == ST4_ERR_NOT_FOUND_DB) {
        rc = ST4I_CreateGeometryFile(ST4I_SLOT_QUADTREE);
    }
    if (rc != ST4_OK) {
        return rc;
    }
    if (tree < 0 || tree > 2) {
        return ST4_ERR_INVALID_DATA;
    }
    const std::size_t b = std::size_t(tree);
    ST4I_GEOMETRYFILES& g = geometry(session);
    const _ST4_RELEASE& release = *ST4I_Release(ST4_DBTYPE_PROJECT);
    ST4I_QUADTREEDESC d;
    d.formatVersion = release.ucFormatVersion;
    d.formatRevision = release.ucFormatRevision;
    d.slot = std::uint8_t(tree);
    d.code = tree == 0 ? 2 : 3;
    d.behind = behind ? 1 : 0;
    auto made = std::make_unique<GMP::QuadTreeC>(g.quadTreeFile.Get());
    // As when a tree is loaded: the tree writes at the session's level or not at all.
    if (made->SetSecurityLevel(geometryLevel(session.securityLevel)) != GMP::S_OK) {
        return ST4_ERR_CREATE;
    }
    if (made->Store(g.quadTreeFile.Get(), nullptr) < 0) {
        return ST4_ERR_CREATE;
    }
    d.rootId = made->GetID();
    std::uint8_t packed[kPackedDescriptor];
    pack(d, packed);
    GMP::DataObjectC object(g.quadTreeFile.Get());
    if (object.Write(packed, kPackedDescriptor) < 0 || object.Store(g.quadTreeFile.Get(), nullptr) < 0) {
        return ST4_ERR_CREATE;
    }
    session.project.alQuadTreeDescId[b] = object.GetID();
    g.trees[b] = std::move(made);
    g.desc[b] = d;
    // The descriptor's id goes into the control file at once, as a new file
    // slot's state does: without it the tree could not be found again. The
    // tree is made all the same, its id in the session: the close stores it.
    if (ST4I_UpdateControlFileTail(session.project) != ST4_OK) {
        session.tailChanged = true;
        return ST4_ERR_INVALID_DATA;
    }
    return rc;
}

short ST4I_StoreQuadTree(int tree)
{
    if (!ST4I_QuadTreeLoaded(tree)) {
        return ST4_OK;
    }
    ST4I_SESSION& session = ST4I_Session();
    ST4I_GEOMETRYFILES& g = *session.geometry;
    const std::size_t b = std::size_t(tree);
    short rc = g.trees[b]->Store(g.quadTreeFile.Get(), nullptr) < 0 ? ST4_ERR_CREATE : ST4_OK;
    g.desc[b].rootId = g.trees[b]->GetID();
    g.trees[b].reset();
    if (rc == ST4_OK) {
        g.desc[b].behind = 0;
    }
    if (!storeDescriptor(session, b)) {
        rc = ST4_ERR_CREATE;
    }
    return rc;
}

bool ST4I_QuadTreeReplaces(int tree)
{
    ST4I_SESSION& session = ST4I_Session();
    if (tree < 0 || std::size_t(tree) >= kTreeCount) {
        return false;
    }
    const std::size_t b = std::size_t(tree);
    return session.project.alQuadTreeDescId[b] != 0 || (session.geometry && session.geometry->lost[b]);
}

bool ST4I_QuadTreeFileReadOnly()
{
    ST4I_SESSION& session = ST4I_Session();
    return session.geometry && session.geometry->quadTreeFile && session.geometry->quadTreeFile->IsReadOnly();
}

short ST4I_RebuildQuadTree(int tree)
{
    GMP::QuadTreeC* index = ST4I_QuadTreeToChange(tree);
    if (index == nullptr || index->RemoveAllObjects() < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    // The fill reads the record files through the session's images. A tree
    // made again in the middle of an operation (its first change or search
    // found it damaged) leaves that operation's images, file positions and
    // journal as they were.
    ST4I_SESSION& session = ST4I_Session();
    ST4I_JournalPause outsideTheOperation;
    const ST4I_POINTIMAGE pointImage = session.images.point;
    const ST4_FEATUREDATA featureImage = session.images.feature.record();
    KRF_Context* const files[] = {session.slotContext[ST4I_SLOT_POINTS].get(),
                                  session.slotContext[ST4I_SLOT_FEATURES].get()};
    std::int32_t positions[std::size(files)] = {};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        positions[i] = files[i] != nullptr ? files[i]->currentRecord : 0;
    }
    short rc = ST4I_AddPointsToQuadTree(tree);
    if (rc == ST4_OK) {
        rc = ST4I_AddFeaturesToQuadTree(tree);
    }
    session.images.point = pointImage;
    session.images.feature.record() = featureImage;
    for (std::size_t i = 0; i < std::size(files); ++i) {
        if (files[i] != nullptr) {
            files[i]->currentRecord = positions[i];
        }
    }
    if (rc == ST4_OK) {
        session.geometry->lost[std::size_t(tree)] = false;
    }
    return rc;
}

void ST4I_RefillQuadTreesTakenBack()
{
    ST4I_SESSION& session = ST4I_Session();
    if (!session.geometry) {
        return;
    }
    ST4I_GEOMETRYFILES& g = *session.geometry;
    for (int tree = 0; std::size_t(tree) < kTreeCount; ++tree) {
        const std::size_t b = std::size_t(tree);
        if (g.trees[b] && g.desc[b].behind != 0 && ST4I_RebuildQuadTree(tree) != ST4_OK) {
            g.trees[b].reset();
        }
    }
}

short ST4I_RepairQuadTrees()
{
    ST4I_SESSION& session = ST4I_Session();
    const auto& ids = session.project.alQuadTreeDescId;
    if (std::all_of(std::begin(ids), std::end(ids), [](auto id) { return id == 0; })) {
        return ST4_OK;
    }
    // A quad-tree file that does not open (another process holds it, or it
    // is damaged) is left to the first search, as it was before: a holder
    // that is alive keeps its trees itself.
    if (ST4I_OpenGeometryFile(ST4I_SLOT_QUADTREE) != ST4_OK) {
        return ST4_OK;
    }
    // Write-protected media: the project is read as it is, and a tree marked
    // behind is refused when it is loaded instead of being rebuilt.
    if (ST4I_QuadTreeFileReadOnly()) {
        return ST4_OK;
    }
    bool rebuilt = false;
    for (int tree = 0; std::size_t(tree) < kTreeCount; ++tree) {
        const std::size_t b = std::size_t(tree);
        ST4I_QUADTREEDESC d;
        if (ids[b] == 0 || !readDescriptor(session, b, d) || d.behind == 0) {
            continue;
        }
        // A tree that loads is filled again; one that does not any more is
        // made again, which fills it.
        const short rc =
            ST4I_LoadQuadTree(tree) == ST4_OK ? ST4I_RebuildQuadTree(tree) : ST4I_LoadOrCreateQuadTree(tree);
        if (rc != ST4_OK) {
            return rc;
        }
        rebuilt = true;
    }
    return rebuilt ? ST4I_WriteBackGeometryFiles(session) : ST4_OK;
}

short ST4I_JoinGeometryTransaction(ST4I_SESSION& session)
{
    if (!session.transaction || !session.geometry) {
        return ST4_OK;
    }
    GMP::DataFileC* file = session.geometry->featureFile.Get();
    if (file == nullptr || !file->IsFileOpen() || file->IsReadOnly()) {
        return ST4_OK;  // a reader changes nothing
    }
    return file->JoinGroup(session.transaction.get()) == GMP::S_OK ? ST4_OK : ST4_ERR_INVALID_DATA;
}

short ST4I_SettleGeometryTransaction(ST4I_SESSION& session)
{
    GMP::DataFileC* file = session.geometry ? session.geometry->featureFile.Get() : nullptr;
    if (file == nullptr || !file->IsFileOpen() || file->IsReadOnly()) {
        return ST4_OK;
    }
    return file->Flush() >= 0 ? ST4_OK : ST4_ERR_CREATE;
}

short ST4I_CloseFeatureGeometryFile(ST4I_SESSION& session)
{
    if (!session.geometry || !session.geometry->featureFile) {
        return ST4_OK;
    }
    const bool closed = session.geometry->featureFile->Close() >= 0;
    if (session.project.aucSlotState[ST4I_SLOT_FEATURE_GEOMETRY] == ST4I_SLOT_OPEN) {
        session.project.aucSlotState[ST4I_SLOT_FEATURE_GEOMETRY] = ST4I_SLOT_PRESENT;
    }
    return closed ? ST4_OK : ST4_ERR_CLOSE;
}

bool ST4I_FeatureGeometryReadOnly(const ST4I_SESSION& session)
{
    const GMP::DataFileC* file = session.geometry ? session.geometry->featureFile.Get() : nullptr;
    return file != nullptr && file->IsReadOnly();
}

short ST4I_CloseGeometryFiles(ST4I_SESSION& session, bool release)
{
    if (!session.geometry) {
        return ST4_OK;
    }
    ST4I_GEOMETRYFILES& g = *session.geometry;
    short rc = ST4_OK;
    ST4I_SESSION* const saved = ST4I_Lib().current;
    ST4I_Lib().current = &session;
    for (int tree = 0; std::size_t(tree) < kTreeCount; ++tree) {
        if (ST4I_StoreQuadTree(tree) != ST4_OK) {
            rc = ST4_ERR_CLOSE;
        }
    }
    ST4I_Lib().current = saved;
    for (GMP::RefCountPtrC<GMP::DataFileC>* file : {&g.quadTreeFile, &g.featureFile}) {
        if (*file && (*file)->IsFileOpen() && (*file)->Close() < 0) {
            rc = ST4_ERR_CLOSE;
        }
        if (release) {
            *file = nullptr;
        }
    }
    for (int slot : {ST4I_SLOT_QUADTREE, ST4I_SLOT_FEATURE_GEOMETRY}) {
        if (session.project.aucSlotState[slot] == ST4I_SLOT_OPEN) {
            session.project.aucSlotState[slot] = ST4I_SLOT_PRESENT;
        }
    }
    return rc;
}

short ST4I_WriteBackGeometryFiles(ST4I_SESSION& session)
{
    if (!session.geometry) {
        return ST4_OK;
    }
    ST4I_GEOMETRYFILES& g = *session.geometry;
    short rc = ST4_OK;
    for (std::size_t b = 0; b < g.trees.size(); ++b) {
        const auto& tree = g.trees[b];
        if (!tree) {
            continue;
        }
        if (tree->IsDirty() && tree->Store(g.quadTreeFile.Get(), nullptr) < 0) {
            rc = ST4_ERR_CREATE;
            continue;
        }
        // Written with the tree, in the flush below.
        if (g.desc[b].behind != 0) {
            g.desc[b].behind = 0;
            g.desc[b].rootId = tree->GetID();
            if (!storeDescriptor(session, b)) {
                g.desc[b].behind = 1;
                rc = ST4_ERR_CREATE;
            }
        }
    }
    for (GMP::DataFileC* file : {g.featureFile.Get(), g.quadTreeFile.Get()}) {
        if (file != nullptr && file->Flush() < 0) {
            rc = ST4_ERR_CREATE;
        }
    }
    return rc;
}

short ST4I_SetGeometryLevel(ST4I_SESSION& session, int engineLevel)
{
    if (!session.geometry) {
        return ST4_OK;
    }
    ST4I_GEOMETRYFILES& g = *session.geometry;
    const GMP::DataFileC::SecurityLevel level = geometryLevel(engineLevel);
    // Every file and tree gets the level it can take; a failure is reported.
    bool taken = true;
    for (GMP::DataFileC* file : {g.featureFile.Get(), g.quadTreeFile.Get()}) {
        if (file != nullptr && file->IsFileOpen() && file->SetSecurityLevel(level) != GMP::S_OK) {
            taken = false;
        }
    }
    // The trees' file is the quadtree file, given the level just above.
    for (auto& tree : g.trees) {
        if (tree && tree->SetSecurityLevel(level) != GMP::S_OK) {
            taken = false;
        }
    }
    return taken ? ST4_OK : ST4_ERR_INVALID_DATA;
}

std::uint32_t ST4I_AddSpatialIterator(GMP::QuadTreeIteratorC* iterator)
{
    auto& list = geometry(ST4I_Session()).spatialIterators;
    list.emplace_back(iterator);
    return std::uint32_t(list.size() - 1);
}

short ST4I_QueryQuadTree(int tree, int typeMask, bool area, const double (&corners)[4], bool nearest, double nearX,
                         double nearY, std::uint32_t& entry)
{
    if (!ST4I_QuadTreeLoaded(tree)) {
        return ST4_ERR_NOT_FOUND;
    }
    const GMP::QuadTreeC& index = *geometry(ST4I_Session()).trees[std::size_t(tree)];
    auto query = std::make_unique<GMP::QuadTreeIteratorC>();
    GMP::EnvelopeC envelope;
    int32_t rc = 0;
    if (nearest) {
        // A nearest-first query ranks the whole tree from its point; tree 0
        // holds WGS84 latitudes and longitudes, ranked on the ellipsoid.
        const GMP::QuadTreePointC near = ST4I_TreePoint(nearX, nearY, 0);
        const GMP::Point3DC from(near.GetX(), near.GetY(), GMP::GetQuietNAN4Double());
        rc = tree == 0 ? index.GetClosestObjectsOnEllipsoid(typeMask, from, *query)
                       : index.GetClosestObjects(typeMask, envelope, from, *query);
    } else {
        if (area) {
            envelope = ST4I_AreaEnvelope(&corners[0], &corners[2]);
        }
        rc = index.QueryObjects(typeMask, envelope, *query);
    }
    if (rc != 0) {
        return ST4_ERR_NOT_FOUND;
    }
    entry = ST4I_AddSpatialIterator(query.release());
    return ST4_OK;
}

GMP::QuadTreeIteratorC* ST4I_SpatialIterator(std::uint32_t entry)
{
    ST4I_SESSION& session = ST4I_Session();
    if (!session.geometry || entry >= session.geometry->spatialIterators.size()) {
        return nullptr;
    }
    return session.geometry->spatialIterators[entry].get();
}

std::size_t ST4I_SpatialIteratorCount()
{
    ST4I_SESSION& session = ST4I_Session();
    return session.geometry ? session.geometry->spatialIterators.size() : 0;
}

short ST4_FinalizeIteration(short handle, ST4_RECTYPE type, ST4_ITERATORSTATE& state)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (type != ST4_COORD::c_recordType && type != ST4_FEATURE::c_recordType && type != ST4_PNTCOORD::c_recordType) {
        return ST4_ERR_PARAMETER;
    }
    if (state.indexNumber != ST4I_AREA_INDEX) {
        return ST4_ERR_INVALID_DATA;
    }
    ST4I_SESSION& session = ST4I_Session();
    if (session.geometry && state.recordNumber < session.geometry->spatialIterators.size()) {
        auto& list = session.geometry->spatialIterators;
        list[state.recordNumber].reset();
        if (state.recordNumber + 1 == list.size()) {
            list.pop_back();
        }
    }
    return ST4_OK;
}

GMP::QuadTreePointC ST4I_TreePoint(double dX, double dY, std::uint32_t id)
{
    GMP::QuadTreePointC point(dY, dX);
    point.SetObjectID(id);
    return point;
}

GMP::EnvelopeC ST4I_AreaEnvelope(const double first[2], const double second[2])
{
    GMP::EnvelopeC envelope;
    // SetXYCoords orders each axis's bounds.
    envelope.SetXYCoords(first[1], first[0], second[1], second[0]);
    return envelope;
}

GMP::QuadTreeC* ST4I_QuadTree(int tree)
{
    return ST4I_QuadTreeLoaded(tree) ? geometry(ST4I_Session()).trees[std::size_t(tree)].get() : nullptr;
}

GMP::QuadTreeC* ST4I_QuadTreeToChange(int tree)
{
    if (!ST4I_QuadTreeLoaded(tree)) {
        return nullptr;
    }
    ST4I_SESSION& session = ST4I_Session();
    ST4I_GEOMETRYFILES& g = *session.geometry;
    const std::size_t b = std::size_t(tree);
    if (g.desc[b].behind == 0) {
        // On the disk before the change, and so before the record it follows.
        g.desc[b].behind = 1;
        if (!storeDescriptor(session, b) || g.quadTreeFile->Flush() < 0) {
            g.desc[b].behind = 0;  // tried again by the next change; a mark that did reach the disk costs one rebuild
            return nullptr;
        }
    }
    return g.trees[b].get();
}

short ST4I_AddPointToQuadTree(int tree, double dX, double dY, std::uint32_t id)
{
    GMP::QuadTreeC* t = ST4I_QuadTreeToChange(tree);
    return t != nullptr && t->AddObject(ST4I_TreePoint(dX, dY, id)) >= 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

short ST4I_RemovePointFromQuadTree(int tree, double dX, double dY, std::uint32_t id)
{
    GMP::QuadTreeC* t = ST4I_QuadTreeToChange(tree);
    return t != nullptr && t->RemoveObject(ST4I_TreePoint(dX, dY, id)) >= 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}
