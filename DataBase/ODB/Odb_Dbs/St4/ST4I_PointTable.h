#pragma once
// The point table (file slot ST4I_SLOT_POINTS) as the add, update and delete paths share it:
// abstract points and coordinates in one record layout, a point's first
// coordinate in the point's own record; the session counts of coordinates;
// the spatial-index tree a coordinate belongs to.
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstdint>

// Flag bits of a point record: it carries the abstract point, a coordinate;
// the abstract point is marked deleted.
constexpr std::uint16_t ST4I_POINT_PART = 0x4000;
constexpr std::uint16_t ST4I_COORD_PART = 0x8000;
constexpr std::uint16_t ST4I_POINT_DELETED = 0x0001;

KRF_Context* ST4I_PointFile();
// Reads point record `number` into the point image: 0, 3347 when there is
// none, 3334 when a read the system refused keeps it from being read.
[[nodiscard]] short ST4I_ReadPointRecord(std::uint32_t number);
// Stores the point image as a new record under `number` (0: the file's next).
[[nodiscard]] short ST4I_StorePointImage(std::uint32_t number);

// The session `sessionNumber` (0: none) counts `delta` (1 or -1) coordinates
// more. Raising the count of a session that is not there fails; lowering it
// does nothing (a session that is gone counts nothing).
[[nodiscard]] short ST4I_CountInSession(std::uint16_t sessionNumber, int delta);
// Counts every session's coordinates again from the point table and writes
// the counts that differ. Used when the project's files were left by a
// writer that died between a coordinate and its count.
[[nodiscard]] short ST4I_RecountSessions();

// The spatial-index tree of a coordinate: 0..2, or 5 when the session keeps
// no index of points or the coordinate is not indexed.
int ST4I_PointTreeOf(const ST4_COORD& coord);
// Adds every stored coordinate of tree `tree` to that loaded tree; 0, or
// 3334 when a record or the tree fails.
[[nodiscard]] short ST4I_AddPointsToQuadTree(int tree);
// Loads the tree `tree` (0..2; made when there is none yet); others: 0.
[[nodiscard]] short ST4I_ReadyPointTree(int tree);
// Moves coordinate `id` in the spatial index of points from tree `fromTree`
// at (`fromX`, `fromY`) to `toTree` (5: none) at (`toX`, `toY`), positions
// in record order (ST4I_UpdatePointQuadTree), and remembers in the open
// journal how to move it back.
[[nodiscard]] short ST4I_MovePointInTree(std::uint32_t id, int fromTree, double fromX, double fromY, int toTree,
                                         double toX, double toY);
// A point id of 1 to 48 characters.
bool ST4I_ValidPointId(const char* id);
