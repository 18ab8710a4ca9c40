#pragma once
// The GNSS stake-out dialog: the GNSS stake page, the display mask's page
// and the map, titled by the stake mode (or as the terrain-model
// stake-out).
#include "STO_GPS_StakeoutModel.h"
#include "STO_StakeoutDialog.h"

namespace STO::GPS {

class StakeoutControllerC;

class StakeoutDialogC : public STO::StakeoutDialogC {
public:
    static constexpr unsigned short TOK_TITLE_POLAR = 3;
    static constexpr unsigned short TOK_TITLE_ORTHOGONAL = 4;
    static constexpr unsigned short TOK_TITLE_DTM = 138;
    static constexpr unsigned short TOK_HELP_DTM = 143;
    static constexpr unsigned short TOK_HELP_POLAR = 144;
    static constexpr unsigned short TOK_HELP_ORTHOGONAL = 145;
    static constexpr unsigned short TOK_HELP_DISPLAY = 109;

    StakeoutDialogC(unsigned long textApplicationId, StakeoutControllerC* controller, StakeoutModelC* model,
                    ABL::MapDialogC* mapPage);

    void OnStakeoutConfigChanged(unsigned short event, unsigned long param) override;
    GUI::BaseDialogC* CreateStakePage() override;
    GUI::BaseDialogC* CreateDisplayPage() override;
    void SetDialogTitle() override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;
    // The keys follow the page shown first as they follow a tab change.
    void OnDialogActivated() override;

private:
    StakeoutControllerC* m_gpsController;
};

} // namespace STO::GPS
