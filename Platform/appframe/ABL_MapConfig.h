#pragma once
// The maps' datum view: whether the map pages look at the points in WGS84
// (0) or in the local grid of the current coordinate system (1).
//
// Decisions of this stand-in:
// - One value for the whole process, 0 at first; other values are
//   refused (false, the view unchanged).
// - The framework's maps draw every point through its WGS84 position in
//   the map's working grid (MapDialogC) whatever the view: the value is
//   kept for the pages that choose by it.
namespace ABL {

class MapConfigC {
public:
    enum DatumViewT : long { DV_WGS84 = 0, DV_LocalGrid = 1 };

    static bool SetDatumView(long view);
    [[nodiscard]] static long GetDatumView();
};

} // namespace ABL
