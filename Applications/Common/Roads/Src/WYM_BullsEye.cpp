/*
 * Keeps the stake target in step with the set-out model. SetModel ties it to the road model both
 * ways: it observes the road's events and registers itself as the road's bull's eye, and the
 * destructor undoes both. A redraw copies orientation, angles and distances into the target and
 * then asks for a repaint.
 */
#include "WYM_BullsEye.h"

#include "WYM_ConfigContainer.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "appframe/ABL_AppSystemInfo.h"

namespace WYM {

BullsEyeC::BullsEyeC() : m_roadObserver(&BullsEyeC::OnRoadModelChanged, this) {}

BullsEyeC::~BullsEyeC()
{
    m_roadObserver.Detach();
    // Clears the registration only while it still names this target, so that another one
    // registered since is left alone.
    if (auto* road = dynamic_cast<RoadModelC*>(GetModel()); road != nullptr && road->GetBullsEye() == this) {
        road->SetBullsEye(nullptr);
    }
}

bool BullsEyeC::SetModel(GUI::ModelC* model)
{
    auto* road = dynamic_cast<RoadModelC*>(model);
    if (road == nullptr || !GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    m_roadObserver.Attach(road->GetSubject());
    road->SetBullsEye(this);
    return true;
}

void BullsEyeC::OnRoadModelChanged(unsigned short event, unsigned long)
{
    // An invalid target ignores the event; a direct Redraw with a valid design position makes it
    // valid again.
    if (event == EV_REDRAW && IsValid()) {
        Redraw();
    }
}

void BullsEyeC::Redraw()
{
    if (const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel()) {
        Redraw(*model);
    }
}

void BullsEyeC::Redraw(const SetoutModelC& model)
{
    if (!model.GetDouble(SV_DESIGN_E).IsValid() || !model.GetDouble(SV_DESIGN_N).IsValid()) {
        SetValid(false);
        BeginDraw();
        EndDraw();
        return;
    }
    if (const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel()) {
        switch (config->GetOrientate(true)) {
        case 0: SetOrientation(OT_North); break;
        case 1: SetOrientation(OT_Sun); break;
        case 2:
        case 3:
            SetOrientation(OT_OriPoint);
            SetOriPointId(model.GetStr(SV_ORIENT_POINT_NAME));
            break;
        case 4: SetOrientation(OT_Arrow); break;
        case 7:
            SetOrientation(OT_OriLine);
            SetOriLine(0.0, model.GetDouble(SV_CTL_TANGENT).GetDbl());
            break;
        default: return;
        }
    }
    SetOrientationAngle(model.GetDouble(SV_ORIENT_BEARING).GetDbl());
    SetArrowAngle(model.GetDouble(SV_GUIDE_ANGLE).GetDbl());
    // Both signs are turned: guidance of 0.30 across and -1.20 along places the antenna at -0.30
    // and 1.20.
    SetPointDistances(-model.GetDouble(SV_GUIDE_ACROSS).GetDbl(), -model.GetDouble(SV_GUIDE_ALONG).GetDbl());
    SetValid(true);
    BeginDraw();
    EndDraw();
}

} // namespace WYM
