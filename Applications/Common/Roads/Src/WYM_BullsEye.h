#pragma once
// The bull's eye of the roads stake page: the GNSS measuring screens'
// target, turned to the road configuration's orientation and put where the
// set-out model's guidance values place the antenna. It registers with the
// road model, whose set-out method redraws it after each calculation while
// the stake page is shown with graphic guidance; the road model's event 13
// redraws it too while it is valid.
//
// Decisions:
// - The road orientations map onto the target's views: 0 north, 1 sun,
//   2 and 3 the orientation point (named by value 12), 4 the direction
//   arrow, 7 the road's tangent as the orientation line. An orientation
//   without a view (5, 6) leaves the target as it was.
// - Without a design position (56, 57) the target is drawn not valid: no
//   antenna on it.
// - Drawing is a repaint request: the toolkit draws the target when it
//   paints the page.
#include "GBL_BullsEyeDrawCtrl.h"
#include "GMP_Point3D.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Model.h"

namespace WYM {

class SetoutModelC;

class BullsEyeC : public OBS::CommandC, public GBL::BullsEyeDrawCtrlC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short EV_REDRAW = 13;

    BullsEyeC();
    ~BullsEyeC() override;

    // Only the road model.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    // From the active set-out model.
    void Redraw();
    void Redraw(const SetoutModelC& model);
    GMP::Point3DC GetOriPointPosition() const { return GMP::Point3DC(0.0, 0.0, 0.0); }

private:
    void OnRoadModelChanged(unsigned short event, unsigned long param);

    OBS::ObserverC m_roadObserver;
};

} // namespace WYM
