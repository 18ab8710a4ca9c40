#pragma once
// The entry page of a single stake point (step 3): its point id, the offset
// and station on the reference and, unless heights come from the terrain
// model, its height: a height difference to the reference (edit height no)
// or a design height (yes). With edit height yes the design height shown
// follows the reference at the entered station until the user types one.
//
// The entered values are kept for the next use in the temporary archive
// 10010/8 (version 1: offset, station, height difference, design height,
// doubles; whether the height follows the reference, 8-bit; the task they
// belong to, 32-bit), read when the step starts and written by CONT when a
// value changed. A task other than the one they belong to starts from 0.
//
// Keys: CONT (close 1: the stake-out), F4 back (1000), F5 measuring (1002),
// SHIFT F2 the settings, SHIFT F5 the point id mode.
#include "REF_StakeoutModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

#include <memory>

namespace ABL {
class IdGeneratorC;
class SurveyModelC;
} // namespace ABL

namespace REF {

class StakeOffsetControllerC;

// The kept entries of a single stake point.
struct StakeEntriesT {
    double offset = 0.0;
    double station = 0.0;
    double heightDifference = 0.0;
    double designHeight = 0.0;
    bool heightFollows = true;
    int32_t task = 0;
};

// The kept entries; the defaults without a readable archive.
[[nodiscard]] StakeEntriesT LoadStakeEntries();
// False when the archive could not be written.
[[nodiscard]] bool StoreStakeEntries(const StakeEntriesT& entries);

// With edit height yes the page observes its station and height lines: a
// new station puts the reference's height there into the height line while
// the height follows the reference; a height the user enters is his from
// then on.
class StakeOffsetDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_POINT_ID = 150, LINE_OFFSET = 1, LINE_STATION = 2, LINE_HEIGHT = 3 };

    StakeOffsetDialogC(StakeOffsetControllerC* controller, GUI::ModelC* model);
    ~StakeOffsetDialogC() override;

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;

    GUI::ComboLineCtrlC* GetPointIdLine() const { return m_pointId; }

private:
    void BuildLines();
    // The reference's height at the station line's station, 0 where it has none.
    void ShowFollowedHeight();
    void OnStationChanged(unsigned short event, unsigned long line);
    void OnHeightChanged(unsigned short event, unsigned long line);

    StakeOffsetControllerC* m_controller;
    OBS::ObserverC m_stationObserver;
    OBS::ObserverC m_heightObserver;
    GUI::ComboLineCtrlC* m_pointId = nullptr;
    GUI::ComboLineCtrlC* m_offset = nullptr;
    GUI::ComboLineCtrlC* m_station = nullptr;
    GUI::ComboLineCtrlC* m_height = nullptr;
};

class StakeOffsetControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_ENTRY = 0;
    static constexpr long CONFIG_CONTROLLER_ID = 0;
    static constexpr unsigned long ENTRIES_ARCHIVE_PART = 8;
    static constexpr long CODE_BACK = 1000;
    static constexpr long CODE_TO_SURVEY = 1002;

    // `model`: the application's GNSS stake-out model.
    StakeOffsetControllerC(GUI::ApplicationC* application, GUI::ModelC* model);
    ~StakeOffsetControllerC() override;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF5Pressed() override;

    // Until the user enters a height the height line shows the reference's.
    bool IsHeightFollowing() const { return m_heightFollows && !m_heightEdited; }
    void SetHeightEdited() { m_heightEdited = true; }
    // The reference's height at `station` by the height setting: the start's
    // (1) or between the end heights (0); none (NaN) from the terrain model
    // or without heights.
    [[nodiscard]] double DesignHeightAt(double station) const;

private:
    StakeoutModelC* Part() const { return dynamic_cast<StakeoutModelC*>(GetModel()); }
    ABL::SurveyModelC* Survey() const;
    void LabelPointIdMode();
    void StoreEntries();

    std::unique_ptr<ABL::IdGeneratorC> m_ids;
    bool m_heightEdited = false;
    bool m_heightFollows = true;
    int32_t m_task = 0;
};

} // namespace REF
