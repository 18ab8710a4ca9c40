#pragma once
// The averaging page of the point editor (edit page 5): the measurements
// of the edited average point's id, each by how far it lies from the
// average.
//
// Decisions of this stand-in:
// - The measurements are those the averaging takes (AverageHelperC::
//   GetMeasurements), in the job's order, one row each: its easting,
//   northing and height less the average's, in the user's distance unit.
//   WGS84 positions are compared on a local grid laid at the average
//   (ABL_GridConverter.h). A measurement in another reference system than
//   the average shows "-": the averaging brought it over with the active
//   coordinate system, which this page does not repeat.
// - The page shows; it stores nothing. Cursor up and down move over the
//   rows; left and right are left to the screen, whose tab they change.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "uikit/GUI_TableDialog.h"

#include <vector>

namespace ABL {

class DMPointAveragingPageC : public GUI::TableDialogC {
public:
    enum ColumnIdT : long { COL_EAST = 0, COL_NORTH = 1, COL_HEIGHT = 2 };

    DMPointAveragingPageC();

    // Shows the measurements against the average point; read in the
    // calling task's transaction.
    void ShowMeasurements(const std::vector<ODM::DbTechnicalPointRefC>& measurements,
                          const ODM::DbTechnicalPointRefC& average);
};

} // namespace ABL
