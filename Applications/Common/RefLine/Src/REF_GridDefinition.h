#pragma once
// The grid definition step of the grid stake-out: the station of the first
// grid row, the distances between stations and between offsets, the
// pattern the rows are walked in and how grid points get their ids, all in
// the reference line part of the stake-out model (REF_StakeoutModel.h).
//
// The pattern and the id mode are kept in the configuration set archive of
// the application (part 4, or part 5 for an instrument type other than 0;
// version 1: pattern, id mode, unsigned 16-bit), read when the step starts
// (pattern 1 and id mode 0 without one) and written by CONT when a value
// changed. The three distances live as long as the stake-out model.
#include "REF_StakeoutModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace REF {

// The stake-out model part as a screen model: the application's GNSS
// stake-out model is both.
StakeoutModelC* RefStakeoutPartOf(GUI::ModelC* model);

class DefGridDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Line ids apart from the dialog's own (1).
    enum LineT : long {
        LINE_START_STATION = 11,
        LINE_STATION_INTERVAL = 12,
        LINE_OFFSET_INTERVAL = 13,
        LINE_PATTERN = 14,
        LINE_POINT_ID_MODE = 15
    };

    DefGridDialogC(GUI::ControllerC* controller, GUI::ModelC* model);

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;

private:
    GUI::ComboLineCtrlC* m_startStation = nullptr;
    GUI::ComboLineCtrlC* m_stationInterval = nullptr;
    GUI::ComboLineCtrlC* m_offsetInterval = nullptr;
    GUI::ComboLineCtrlC* m_pattern = nullptr;
    GUI::ComboLineCtrlC* m_pointIdMode = nullptr;
};

class DefGridControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_GRID = 1;
    static constexpr long CONFIG_CONTROLLER_ID = 1;
    static constexpr unsigned long ARCHIVE_PART = 4;
    static constexpr unsigned long ARCHIVE_PART_OTHER_INSTRUMENT = 5;

    // `model`: the application's GNSS stake-out model.
    DefGridControllerC(GUI::ApplicationC* application, GUI::ModelC* model);

    void OnInitController() override;
    // CONT: the values into the model, the pattern and id mode kept when
    // changed; closes with 1 (the grid stake-out follows).
    void OnF1Pressed() override;
    // Back to the definition (1000).
    void OnF4Pressed() override;
    // The settings of the reference (F5 hidden).
    void OnSHF2Pressed() override;

    // The archive part of this instrument.
    static unsigned long ArchivePart();
};

} // namespace REF
