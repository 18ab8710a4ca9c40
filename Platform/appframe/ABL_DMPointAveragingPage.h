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
// - A fourth column, without heading, tells whether the measurement takes
//   part in the average (yes/no, ABL_OnOffLine.h's texts): its averaging
//   status bit value 1 leaves it out.
// - The page stores nothing itself. Cursor up and down move over the rows;
//   left and right are left to the screen, whose tab they change; ENTER
//   hands the row's measurement to the screen's choice handler
//   (SetChoiceHandler), which may leave it out or take it in again.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_TableDialog.h"

#include <functional>
#include <vector>

namespace ABL {

class DMPointAveragingPageC : public OBS::CommandC, public GUI::TableDialogC {
public:
    enum ColumnIdT : long { COL_EAST = 0, COL_NORTH = 1, COL_HEIGHT = 2, COL_USED = 3 };
    // Averaging status bit value 1: the measurement is left out.
    static constexpr unsigned short AVERAGING_EXCLUDED = 1;
    using ChoiceHandlerT = std::function<void(const ODM::DbTechnicalPointRefC& measurement)>;

    DMPointAveragingPageC();
    ~DMPointAveragingPageC() override;

    void SetChoiceHandler(ChoiceHandlerT handler) { m_choice = std::move(handler); }

    // Shows the measurements against the average point; read in the
    // calling task's transaction.
    void ShowMeasurements(const std::vector<ODM::DbTechnicalPointRefC>& measurements,
                          const ODM::DbTechnicalPointRefC& average);

private:
    void OnRowChosen(unsigned short event, unsigned long row);

    std::vector<ODM::DbTechnicalPointRefC> m_measurements;
    ChoiceHandlerT m_choice;
    OBS::ObserverC m_rowObserver;
};

} // namespace ABL
