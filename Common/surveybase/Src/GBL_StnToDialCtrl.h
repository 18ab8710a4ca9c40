#pragma once
// The station a phone dials, as the phone device pages show it: a choice of
// the receiver's stations to dial (sorted by name), the chosen station's
// telephone number and, when asked for, its protocol. ENTER on the choice
// opens the station manager on the control's model; a station taken there
// or a list changed there is shown at once, and the control's subject then
// tells the page (event NE_StationChanged).
//
// Ownership: the control makes its lines and owns them until AddToDialog
// hands them to the dialog.
#include "GBL_StnToDialModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Control.h"
#include "uikit/GUI_Model.h"

#include <memory>
#include <vector>

namespace GUI {
class ComboLineCtrlC;
class StandardDialogC;
}

namespace GBL {

class StnToDialCtrlC : public OBS::CommandC, public GUI::InputValidationC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short NE_StationChanged = 1;
    // The control's lines, as ValidateLines names them.
    enum LineT : short { LINE_Station = 1, LINE_TelNumber = 2, LINE_Protocol = 3 };

    explicit StnToDialCtrlC(StnToDialModelC* model);
    ~StnToDialCtrlC() override;
    StnToDialCtrlC(const StnToDialCtrlC&) = delete;
    StnToDialCtrlC& operator=(const StnToDialCtrlC&) = delete;

    StnToDialModelC* GetStnModel() const { return static_cast<StnToDialModelC*>(GetModel()); }

    // The first call only: the station and telephone lines, half an empty
    // line when asked for, the protocol line when shown. The Fix variant
    // places them with the dialog's fixed layout.
    void AddToDialog(GUI::StandardDialogC* dialog);
    void AddToDialogFix(GUI::StandardDialogC* dialog);
    // Before AddToDialog.
    void SetShowEmptyLine(bool show) { m_showEmptyLine = show; }
    void SetShowProtocol(bool show) { m_showProtocol = show; }

    // On every line. The lines of this toolkit take any colon position.
    void SetAutoColon(bool autoColon);
    void SetColonPosition(short pixels);
    void SetCtrlState(GUI::BaseCtrlC::CtrlStateT state);
    GUI::BaseCtrlC::CtrlStateT GetCtrlState() const;
    // The station line; false before the control is on a dialog.
    [[nodiscard]] bool SetFocus();
    bool HasFocus() const;

    // The telephone line.
    bool IsEmpty() const override;
    bool GetEmptyAllowed() const override;
    // The telephone and protocol lines.
    void SetEmptyAllowed(bool allowed) override;
    void SetChangedByUser(bool changed) override;
    bool GetChangedByUser() const override;
    // False with the refusing line (LINE_Station, LINE_TelNumber).
    [[nodiscard]] bool ValidateLines(short& line);
    // IV_Valid, or IV_Empty with the focus on the refusing line.
    ResultT Validate() override;
    // Empties the telephone and protocol lines and takes that over.
    void SetEmpty();

    StringC GetSelectedStnStr() const;
    // False when no station has that name; the choice stays as it was.
    [[nodiscard]] bool SetSelectedStnStr(const StringC& name);
    StringC GetTelNumberStr() const;
    void SetTelNumberStr(const StringC& number);

    OBS::SubjectC* GetSubject() { return &m_subject; }
    // A subject whose events ConfigStnToDialMgntControllerC::STATION_TAKEN
    // and StnsToDialTableDlgC::STATIONS_CHANGED make the control show the
    // stations anew (device pages add theirs).
    void AddStationSubject(OBS::SubjectC* subject);

    // The stations into the choice, the model's station chosen.
    void RefreshControls();
    // The chosen station into the model.
    void UpdateData();

    GUI::ComboLineCtrlC* GetStationLine() const { return m_station; }
    GUI::ComboLineCtrlC* GetTelNumberLine() const { return m_telNumber; }
    GUI::ComboLineCtrlC* GetProtocolLine() const { return m_protocol; }

private:
    // The lines the control shows: the protocol line only when asked for.
    std::vector<GUI::ComboLineCtrlC*> Lines() const;
    void Add(GUI::StandardDialogC* dialog, bool fixed);
    void OnStationChanged(unsigned short event, unsigned long param);
    void OnComboBoxOpen(unsigned short event, unsigned long param);
    void OpenStationManager();

    GUI::ComboLineCtrlC* m_station;
    GUI::ComboLineCtrlC* m_telNumber;
    GUI::ComboLineCtrlC* m_protocol;
    GUI::StandardDialogC* m_dialog = nullptr;
    bool m_showEmptyLine = false;
    bool m_showProtocol = false;
    OBS::SubjectC m_subject;
    // The open station manager's table and controller.
    OBS::ObserverC m_managerTableObserver;
    OBS::ObserverC m_managerObserver;
    // The pages' subjects.
    std::vector<std::unique_ptr<OBS::ObserverC>> m_pageObservers;
    OBS::ObserverC m_comboObserver;
    OBS::ObserverC m_ownObserver;
};

} // namespace GBL
