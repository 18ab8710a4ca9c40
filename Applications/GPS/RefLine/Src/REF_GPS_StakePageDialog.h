#pragma once
// The stake page of the GNSS stake-out relative to a reference line or
// arc: the GNSS stake page with the typed point id, whose bull's-eye shows
// the reference through the stake point, a line as the orientation line,
// an arc as the orientation arc (offset of the stake point, the
// reference's bearing there and, for an arc, its signed radius). Oriented
// along the reference (orientation 6) the bull's-eye takes the line's or
// the arc's view.
//
// With edit height yes the height line is the design height: a value
// entered there is what the height difference is taken to (height source
// 2); with edit height no the height difference is taken to the stake
// point's height (source 1).
//
// The page is built each time it is shown, and again when the height
// setting (5014) or the stake-out's settings change its lines.
#include "REF_GPS_StakeoutModel.h"

#include "STO_GPS_StakePageDialog.h"

namespace REF::GPS {

class StakeoutControllerC;

class StakePageDialogC : public STO::GPS::StakePageDialogC {
public:
    // Help texts by stake mode (texts of the reference line application).
    static constexpr unsigned short TOK_HELP_POLAR = 125;
    static constexpr unsigned short TOK_HELP_ORTHOGONAL = 126;

    StakePageDialogC(unsigned long textApplicationId, STO::GPS::StakeoutControllerC* controller, StakeoutModelC* model);

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void RefreshControls() override;
    void OnPointIdChanged(unsigned short event, unsigned long param) override;
    void OnStakeoutModelChanged(unsigned short event, unsigned long param) override;
    void OnHeightChanged(unsigned short event, unsigned long param) override;
    void BuildDialog() override;
    GBL::BullsEyeDrawCtrlC::OrientationT GetBullsEyeOri() const override;

    // Shown again, the page is built again.
    void OnHide() override;

    [[nodiscard]] bool IsBuilt() const { return m_built; }

private:
    StakeoutControllerC* RefController() const;
    StakeoutModelC* RefModel() const { return dynamic_cast<StakeoutModelC*>(GetModel()); }
    // Edit height of the reference line settings, which the entry page follows too.
    bool EditsDesignHeight() const;
    // The reference through the stake point on the bull's-eye.
    void ShowReference(GBL::BullsEyeDrawCtrlC& bullsEye, StakeoutModelC& model) const;

    bool m_built = false;
};

} // namespace REF::GPS
