#pragma once
// The tabbed dialog of the GNSS stake-out relative to a reference line or
// arc: the GNSS stake-out's dialog with the reference's stake page
// (REF_GPS_StakePageDialog.h). The stake page is titled "Line" or "Arc";
// a grid point's station and offset title the dialog (token 164), which
// otherwise follows the stake mode as the stake-out's does.
#include "REF_GPS_StakeoutModel.h"

#include "STO_GPS_StakeoutDialog.h"

namespace REF::GPS {

class StakeoutDialogC : public STO::GPS::StakeoutDialogC {
public:
    // Titles of the stake page (texts of the reference line application).
    static constexpr unsigned short TOK_PAGE_LINE = 78;
    static constexpr unsigned short TOK_PAGE_ARC = 171;

    StakeoutDialogC(unsigned long textApplicationId, STO::GPS::StakeoutControllerC* controller, StakeoutModelC* model,
                    ABL::MapDialogC* mapPage);

    // The GNSS stake-out controller's maker of its stake dialog
    // (STO_GPS_StakeoutController.h): this dialog in the stake-out's texts.
    static STO::GPS::StakeoutDialogC* Make(STO::GPS::StakeoutControllerC* controller,
                                           STO::GPS::StakeoutModelC* model, ABL::MapDialogC* mapPage);

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void OnStakeoutConfigChanged(unsigned short event, unsigned long param) override;
    GUI::BaseDialogC* CreateStakePage() override;

private:
    RefLineModelC* Reference() const;
};

} // namespace REF::GPS
