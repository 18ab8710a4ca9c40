#pragma once
// The data files of the geometry store that a project keeps beside its
// record files: the feature geometry file (ST4I_SLOT_FEATURE_GEOMETRY,
// opened and created with the feature records of ST4I_SLOT_FEATURES) and the
// quad-tree file (ST4I_SLOT_QUADTREE) with the five spatial-index trees and
// their descriptors.
#include <cstddef>
#include <cstdint>

struct ST4I_SESSION;

// One session's geometry files and loaded trees (held by the session).
struct ST4I_GEOMETRYFILES;
struct ST4I_GeometryFilesDeleter {
    void operator()(ST4I_GEOMETRYFILES* files) const;
};

// Slot 16 and 24 (feature geometry file) and 22 (quad-tree file) of the
// current session; results as ST4I_OpenFileSlot / ST4I_CreateFileSlot.
[[nodiscard]] short ST4I_OpenGeometryFile(int slot);
[[nodiscard]] short ST4I_CreateGeometryFile(int slot);

namespace GMP {
class DataFileC;
class EnvelopeC;
class QuadTreeC;
class QuadTreePointC;
}  // namespace GMP
// The feature geometry file of the current session; null when it has none.
GMP::DataFileC* ST4I_FeatureGeometryFile();

// Quad tree of one spatial-index class (0..4) of the current session. A tree
// marked behind in a quad-tree file that cannot be written is not loaded
// (3328): it cannot be brought up to its records.
[[nodiscard]] short ST4I_LoadQuadTree(int tree);
// `behind`: the new tree stands in for one that did not load, and its
// descriptor is stored marked behind, so that no open trusts it before it
// has been filled from the records and written back.
[[nodiscard]] short ST4I_CreateQuadTree(int tree, bool behind = false);
[[nodiscard]] short ST4I_StoreQuadTree(int tree);
// Axis order. Records and filter areas give a position as (first, second) =
// (dX, dY): northing and easting, or latitude and longitude. The trees hold
// the geometry order of the feature envelopes they share with the points:
// X = easting = dY, Y = northing = dX. These convert, and nothing else does.
GMP::QuadTreePointC ST4I_TreePoint(double dX, double dY, std::uint32_t id);
// The tree envelope of an area given by two corners in record order, in any
// order of the corners.
GMP::EnvelopeC ST4I_AreaEnvelope(const double first[2], const double second[2]);
// A point object (record order dX, dY; id) added to or removed from the
// loaded tree `tree`; 0, or 3334 when the tree refuses or is not loaded.
[[nodiscard]] short ST4I_AddPointToQuadTree(int tree, double dX, double dY, std::uint32_t id);
[[nodiscard]] short ST4I_RemovePointFromQuadTree(int tree, double dX, double dY, std::uint32_t id);
// The loaded tree `tree` of the current session, or null.
GMP::QuadTreeC* ST4I_QuadTree(int tree);
// The loaded tree `tree` for a change, or null (nothing may change then).
// The records a tree indexes reach the disk before the tree (a project is
// written back records first), so a kill in between leaves a tree behind
// its records. Before the first change since its last write-back the tree is
// marked behind on the disk; the write-back that stores it clears the mark,
// and the open of a project rebuilds a tree it finds marked.
GMP::QuadTreeC* ST4I_QuadTreeToChange(int tree);
// Rebuilds every tree of the current session's project that is marked
// behind from the points and features of the record files, and writes it
// back. A project whose trees are not marked is not read: its quad-tree
// file is opened for the descriptors alone (one that does not open is left
// as it is). 0, or the load, read or write failure.
[[nodiscard]] short ST4I_RepairQuadTrees();
// Empties loaded tree `tree` and fills it again from the points and features
// of the record files, marked behind on the disk until it is written back.
// The session's point and feature images and the positions in those files
// are kept. 0, or the failure of the mark, a read or an insertion.
[[nodiscard]] short ST4I_RebuildQuadTree(int tree);
// After the current session's job transaction was taken back: every loaded
// tree changed since its last write-back is filled again from the record
// files as they are now. One that cannot be is let go unstored; its mark
// behind stays on the disk for the next open to rebuild it.
void ST4I_RefillQuadTreesTakenBack();
// Whether a tree made for class `tree` now stands in for one the project had
// (its descriptor is recorded, or it did not load this session).
bool ST4I_QuadTreeReplaces(int tree);
// Whether the current session's quad-tree file is open for reading only
// (write-protected media): no tree of it changes.
bool ST4I_QuadTreeFileReadOnly();
// Whether tree `tree` is loaded in the current session.
bool ST4I_QuadTreeLoaded(int tree);

namespace GMP {
class QuadTreeIteratorC;
}

// The spatial queries of running area iterations of the current session:
// a new query takes an entry (its number goes into the iterator state);
// a finished one leaves a null entry, or shrinks the list when it was last.
std::uint32_t ST4I_AddSpatialIterator(GMP::QuadTreeIteratorC* iterator);
GMP::QuadTreeIteratorC* ST4I_SpatialIterator(std::uint32_t entry);
std::size_t ST4I_SpatialIteratorCount();
// Opens a spatial query on loaded tree `tree` for objects of `typeMask`:
// those inside the area of corners (dX0, dY0)-(dX1, dY1) in record order
// (corners in any order; `area` false: the whole tree), or with `nearest`
// the points by increasing distance from (nearX, nearY), also in record
// order (dX, dY): in the plane, or for tree 0 (WGS84 latitudes and
// longitudes) on the ellipsoid. Its entry number in `entry`; 0, or 3347 when the tree
// refuses the query.
[[nodiscard]] short ST4I_QueryQuadTree(int tree, int typeMask, bool area, const double (&corners)[4], bool nearest,
                                       double nearX, double nearY, std::uint32_t& entry);

// The feature geometry file, open for writing, joins the session's job
// transaction when one runs (it also joins when opened or made while one
// runs): its parts commit with the feature records that name them, all or
// none. 3334 when the transaction refuses it.
[[nodiscard]] short ST4I_JoinGeometryTransaction(ST4I_SESSION& session);
// Before the commit of the session's job transaction: the feature geometry
// file's changes written to its file under the transaction's journal. The
// file is kept by the geometry library's own copy of the record engine,
// whose page pool the job database's copy, which commits the transaction,
// does not see: left to that commit, its pages would reach the disk only
// after the commit point. 3328 when they could not be written.
[[nodiscard]] short ST4I_SettleGeometryTransaction(ST4I_SESSION& session);
// Closes the feature geometry file alone (its slot state 2), for a job
// transaction taken back: what it held in memory goes, its next open takes
// its part back. 3349 when it did not close.
[[nodiscard]] short ST4I_CloseFeatureGeometryFile(ST4I_SESSION& session);
// Whether the feature geometry file is open for reading only (what a
// writer that died left in it is then taken back in memory only).
bool ST4I_FeatureGeometryReadOnly(const ST4I_SESSION& session);
// Stores and unloads every loaded tree and closes the quad-tree file and the
// feature geometry file; `release` also lets the file objects go.
// 3349 when a file did not close.
[[nodiscard]] short ST4I_CloseGeometryFiles(ST4I_SESSION& session, bool release);
// Stores every loaded tree with changes not yet stored (the trees stay
// loaded) and writes both files back, flushed to the disk; 3328 when
// something could not be written.
[[nodiscard]] short ST4I_WriteBackGeometryFiles(ST4I_SESSION& session);
// Write-through level of the geometry files and trees from the engine level
// of the record files (3 -> 2, 1 -> 1, else 0); 3334 when a file could not
// take it (its flush failed).
[[nodiscard]] short ST4I_SetGeometryLevel(ST4I_SESSION& session, int engineLevel);
