#pragma once
// The calculations application (number 10020): the begin panel when the
// framework asks for one, then the menu of the calculations; SHIFT F2 opens
// the settings screen (the begin panel holds it off and offers its own
// settings key, F2). The screens live in numbered slots; each
// calculation chosen from the menu gets the run's settings model.
//
// A begin panel that cannot be made (no library registered controller 100)
// leaves the menu as the first screen. A menu item whose screen is not
// registered in this build does nothing.
#include "COG_ConfigModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"

namespace SDI {
class PositionC;
}

namespace COG {

class MenuC : public GUI::MenuDialogC, public GUI::ModelHandlerC {
public:
    enum ItemT : long { ITEM_INVERSE = 1, ITEM_TRAVERSE = 2, ITEM_INTERSECTIONS = 3, ITEM_LINE = 4, ITEM_ARC = 5,
                        ITEM_QUIT = 6, SELECT_LAST_INVERSE_TEST = 7 };

    MenuC();

    // Notified with the chosen item number, parameter 0.
    OBS::SubjectC* GetSelectionSubject() { return &m_selection; }
    void OnSelectionDone() override;
    // Takes only calculation models, and fills the menu again.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;

private:
    void FillMenu();

    OBS::SubjectC m_selection;
};

class CogoApplicationC : public OBS::CommandC, public GUI::ApplicationC, public GUI::ModelHandlerC {
public:
    static constexpr long APPLICATION_NUMBER = 10020;
    enum SlotT : long { SLOT_BEGIN_PANEL = 1, SLOT_CONFIG = 2, DLG_MENU = 3, SLOT_INVERSE = 4,
                        SLOT_LAST_INVERSE_TEST = 5, SLOT_TRAVERSE = 6, SLOT_INTERSECTIONS = 7, SLOT_LINE = 8,
                        SLOT_ARC = 9 };
    static constexpr long BEGIN_PANEL_CONTROLLER = 100;

    CogoApplicationC();

    ConfigModelC* GetConfigModel() const { return dynamic_cast<ConfigModelC*>(m_config.GetModel()); }
    MenuC* GetMenu() const;

    virtual void OnMenuSelectionDone(unsigned short selection, unsigned long parameter);
    void OnActiveControllerClosed(long id, long code) override;
    // ESC on the menu (a close that asks) shows the begin panel again when
    // there is one; the application stays.
    bool ConfirmClose(bool ask) override;
    void OnSHF2Pressed() override;

    // Gives `position` the quality configured in `config` (null: leaves it
    // as it is): Q11 = Q22 = sigma_p^2 / 2, with a height Q33 = sigma_h^2 and
    // status 7, else status 3; mean error 1.
    static void ComputeCQ(const ConfigModelC* config, SDI::PositionC& position);

private:
    OBS::ObserverC m_menuObserver;
    GUI::ModelHandlerC m_config;
};

} // namespace COG
