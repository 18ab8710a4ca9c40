#include "WYM_BullsEye.h"

#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

namespace WYM {

void BullsEyeC::Redraw(const SetoutModelC& model)
{
    SetOrientationAngle(model.GetDouble(SV_ORIENT_BEARING).GetDbl());
    SetArrowAngle(model.GetDouble(SV_GUIDE_ANGLE).GetDbl());
    SetPointDistances(model.GetDouble(SV_GUIDE_ACROSS).GetDbl(), model.GetDouble(SV_GUIDE_ALONG).GetDbl());
    SetOriPointId(model.GetStr(SV_ORIENT_POINT_NAME));
    BeginDraw();
    EndDraw();
}

} // namespace WYM
