#pragma once
// The antenna management: the receiver's antenna list shown, the antenna
// the receiver uses picked (from the menu it becomes the configured antenna;
// opened from an antenna choice line it is only handed back), antennas made
// from an existing one, edited and deleted, and the built-in antennas
// brought back. The list is the store: every change reaches it at once.
#include "GBL_AntennaManagementDialog.h"
#include "GBL_AntennaManagementModel.h"

#include "appframe/ABL_DefaultExecuteTester.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"

namespace GBL {

class AntennaMgtNewEditControllerC;

// Refuses while an application of command type 64 runs.
class AntennaMgtExecTesterC : public ABL::DefaultExecuteTesterC {
public:
    static constexpr unsigned long BLOCKING_COMMAND_TYPES = 64;

    bool CanExecute() override;
};

class AntennaMgtControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DIALOG_LIST = 0;
    static constexpr long CONTROLLER_NEW = 3;
    static constexpr long CONTROLLER_EDIT = 4;
    static constexpr unsigned long MSG_LAST_ANTENNA = 1057;
    static constexpr unsigned long MSG_REFERENCE_ANTENNA = 1727;
    static constexpr unsigned long MSG_DELETE = 67;

    // An empty model: one of the controller's own.
    explicit AntennaMgtControllerC(AntennaMgtModelC* model);
    ~AntennaMgtControllerC() override;

    void OnInitController() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnSHF5Pressed() override;
    void OnSHF6Pressed() override;

    AntennaMgtDialogC* GetListDialog() const { return m_poDialog; }
    AntennaMgtModelC* GetAntennaModel() const { return static_cast<AntennaMgtModelC*>(GetModel()); }

private:
    void UpdateFunctionKeys();
    void OpenEditor(long id);
    void OnListEvent(unsigned short event, unsigned long param);

    AntennaMgtDialogC* m_poDialog = nullptr;
    OBS::ObserverC m_listObserver;
};

class AntennaMgtApplC : public GUI::SingleControllerAppC, public GUI::ModelHandlerC {
public:
    static constexpr long APPLICATION_TYPE = 600;

    AntennaMgtApplC();
    void OnInitApplication() override;
    AntennaMgtControllerC* GetMgtController() const { return static_cast<AntennaMgtControllerC*>(GetSingleController()); }
};

} // namespace GBL
