#pragma once
// One station to dial, new or edited: name, telephone number, protocol,
// whether the station's position is known and, when it is, the position as
// WGS 84 latitude, longitude and ellipsoidal height. The dialog refuses a
// station without name or number, a name another station has and a
// position the active coordinate system cannot convert; UpdateData writes
// the entries into the model, the position as WGS 84 Cartesian. The model
// is borrowed from the controller that shows the dialog.
#include "GBL_StnToDialModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"

#include <array>

namespace GUI {
class ComboLineCtrlC;
}

namespace GBL {

class EditStnToDialDialogC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    enum LineT : long { L_NAME = 1, L_NUMBER = 2, L_PROTOCOL = 3, L_AVAILABILITY = 4 };

    EditStnToDialDialogC(StnToDialModelC* model, bool editing);
    ~EditStnToDialDialogC() override;

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;

    GUI::ComboLineCtrlC* GetNameCtrl() const { return m_poName; }
    GUI::ComboLineCtrlC* GetNumberCtrl() const { return m_poNumber; }
    GUI::ComboLineCtrlC* GetProtocolCtrl() const { return m_poProtocol; }
    GUI::ComboLineCtrlC* GetAvailabilityCtrl() const { return m_poAvailability; }
    // The latitude, longitude and height lines; null while not on the page.
    GUI::ComboLineCtrlC* GetCoordinateCtrl(int ordinate) const;

private:
    void OnAvailabilityChanged(unsigned short event, unsigned long param);
    void ShowCoordinates(bool shown);
    // The entered position, WGS 84 ellipsoidal.
    SDI::PositionC EnteredPosition() const;
    // The entered position as WGS 84 Cartesian; false (said) when the
    // active coordinate system cannot convert it.
    bool EnteredCartesian(SDI::PositionC& cartesian, bool say) const;

    StnToDialModelC* m_poModel;
    const bool m_bEditing;
    GUI::ComboLineCtrlC* m_poName = nullptr;
    GUI::ComboLineCtrlC* m_poNumber = nullptr;
    GUI::ComboLineCtrlC* m_poProtocol = nullptr;
    GUI::ComboLineCtrlC* m_poAvailability = nullptr;
    std::array<GUI::ComboLineCtrlC*, 3> m_coordinates{};
    OBS::ObserverC m_availabilityObserver;
    bool m_bCoordinatesShown = false;
    bool m_bFilled = false;
    StringC m_oEditedName; // the station's name before editing

};

} // namespace GBL
