#pragma once
// The point list screen: the points of a job on a tab, from which the user
// chooses one with CONT (F1) or ENTER. The chosen point is the current
// point of the model's point list (ABL_DataManagementModel.h) when the
// screen has closed with EC_KEY_CONT; ESC closes it with 2 and no choice.
//
// Decisions of this stand-in:
// - The model is made with the screen and takes the job, the point list
//   and the settings given to the constructor (the model owns the latter
//   two). Without a point list the screen makes one when it first opens,
//   over the job with the settings' point filter (the defaults without
//   settings); a job database error then shows the database error box
//   (9997) and the list stays empty. The constructor's flag is passed as
//   false by its callers and not looked at.
// - The list shows the point list's points by id, in its order, from its
//   first; typed characters search the ids.
// - CONT on an empty list answers framework message 463 and the screen
//   stays. Otherwise the point list is moved to the chosen point and the
//   screen closes with EC_KEY_CONT, not forced: ConfirmClose(false) may
//   still keep it open.
// - CreateDlg makes the screen's dialog: a tabbed dialog whose one page,
//   the points tab, holds the list.
#include "appframe/ABL_DataManagementModel.h"

#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"

namespace GUI {
class ListDynCtrlC;
class TabbedDialogC;
}

namespace ABL {

class DataManagementControllerC : public GUI::ControllerC, public OBS::CommandC {
public:
    static constexpr long DIALOG_ID = 1;

    explicit DataManagementControllerC(ODM::DbDatabaseC* database, PointListIteratorC* points = nullptr,
                                       DMSettingsC* settings = nullptr, bool = false);
    ~DataManagementControllerC() override;

    [[nodiscard]] DataManagementModelC* GetDataManagementModel() const
    {
        return static_cast<DataManagementModelC*>(GetModel());
    }
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    // The list of the points tab; null before the screen first opened.
    [[nodiscard]] GUI::ListDynCtrlC* GetPointList() const { return m_list; }

    void OnInitController() override;
    void OnF1Pressed() override;

protected:
    [[nodiscard]] virtual GUI::TabbedDialogC* CreateDlg();

private:
    void OnListEvent(unsigned short event, unsigned long row);
    void Choose();

    GUI::ListDynCtrlC* m_list = nullptr;
    OBS::ObserverC m_listObserver;
};

} // namespace ABL
