/*
 * Turns the configured list of info line ids into controls on the page and keeps them in step with
 * the configuration. Activation attaches the observer and calls Rebuild; later notifications reach
 * OnInfoPageConfigChanged, which either rebuilds the page or only adds or removes the second-DTM
 * block. The flag m_secondDtmShown outlives a rebuild and makes it append that block again, while
 * m_secondDtmLines records how many ids from 17 up are in use and must match what is on the page.
 */
#include "WYM_RoadInfoMeasDialog.h"

#include "WYM_ConfigContainer.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

#include "Cpi/CPI_Archive.h"
#include "GBL_SurveyModel.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/UTL_LogManagement.h"

#include <vector>

namespace WYM {

namespace {

constexpr unsigned long INFO_LOG_LEVEL = 100;
constexpr long FRAMEWORK_HEIGHT_LINE = 154;
// The DTM lines 15 to 19 and their second-DTM twins 21 to 25.
constexpr long SECOND_DTM_OFFSET = 6, FIRST_TWIN = 21, LAST_TWIN = 25;

// The lines the check-DTM set-out shows: its stored choice, or the
// DTM's height difference, height and name.
std::vector<long> checkDtmLines()
{
    CPI::ConfigSetArchiveC archive(ROADS_TEXT_APP, ST_CHECK_DTM);
    if (!ABL::LoadRecordOfVersion(archive, 2)) {
        // After the offset of 6 these become 23, 22, 21 and 7; the 7 lies outside 21 to 25, so
        // AddSecondDtmLines leaves that line out and three remain.
        return {17, 16, 15, 1};
    }
    CheckDTMInfoPageConfigC stored; // reads the same record
    std::vector<long> ids;
    for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
        long id = 0;
        if (stored.GetInfoLineId(i, id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

} // namespace

RoadInfoMeasDialogC::RoadInfoMeasDialogC() : m_infoObserver(&RoadInfoMeasDialogC::OnInfoPageConfigChanged, this)
{
    SetId(DIALOG_ID);
}

// The observer calls a member function on this object, so it is detached before the object goes.
RoadInfoMeasDialogC::~RoadInfoMeasDialogC() { m_infoObserver.Detach(); }

// The order matters: the lines are built before the base class activates the page, and the set-out
// notification goes out last, when the new lines exist to receive it.
void RoadInfoMeasDialogC::OnDialogActivated()
{
    if (InfoPageConfigC* info = ConfigContainerC::Instance()->GetActiveInfoPageConfig()) {
        m_infoObserver.Attach(info->GetSubject());
    }
    (void)Rebuild(); // without a road model the page stays as it is
    BaseMeasDialogC::OnDialogActivated();
    if (SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel()) {
        model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
    }
}

void RoadInfoMeasDialogC::OnDialogClosed(long code)
{
    m_infoObserver.Detach();
    BaseMeasDialogC::OnDialogClosed(code);
}

bool RoadInfoMeasDialogC::Rebuild()
{
    // Tested before DestroyAll, so a missing road model leaves the existing lines in place.
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (road == nullptr) {
        return false;
    }
    DestroyAll(0);
    // Both counters start again because the controls they counted are gone; m_secondDtmShown is
    // kept on purpose for the end of this method.
    m_lineCount = 0;
    m_secondDtmLines = 0;
    const InfoPageConfigC* info = ConfigContainerC::Instance()->GetActiveInfoPageConfig();
    if (info == nullptr) {
        return true;
    }
    // Ends as the number of the last slot holding a real line. With slots 1 and 3 filled it is 3:
    // the gap at slot 2 is still drawn, while slots 4 to 16 are dropped.
    unsigned short shown = 0;
    for (unsigned short i = 0; i < InfoPageConfigC::LINES; ++i) {
        long id = 0;
        if (info->GetInfoLineId(i, id) && id != InfoPageConfigC::EMPTY_LINE && id != InfoPageConfigC::HALF_EMPTY_LINE) {
            shown = static_cast<unsigned short>(i + 1);
        }
    }
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    for (unsigned short i = 0; i < shown; ++i) {
        long id = 0;
        unsigned long applId = 0;
        if (!info->GetInfoLineId(i, id, applId)) {
            (void)info->GetInfoLineId(i, id); // an id no item offers: its application is the roads'
        }
        if (id == InfoPageConfigC::EMPTY_LINE) {
            InsertEmptyLine(12);
            continue;
        }
        if (id == InfoPageConfigC::HALF_EMPTY_LINE) {
            InsertEmptyLine(6);
            continue;
        }
        GUI::ComboLineCtrlC* line = nullptr;
        // This line is fed by the survey model; other lines try the page's own CreateComboLine
        // first and then the framework factory with the set-out model.
        if (id == FRAMEWORK_HEIGHT_LINE) {
            line = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id, road->GetSurveyModel(), 0);
        } else {
            line = CreateComboLine(id);
            if (line == nullptr) {
                line = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id, model,
                                                                                         static_cast<long>(applId));
            }
        }
        if (line == nullptr) {
            UTL::LogManagementC::Log(__FILE__, __LINE__, INFO_LOG_LEVEL, "Create comboLine: Id: %d failed\n",
                                     static_cast<int>(id));
            continue;
        }
        // The id is the slot number, not a running count, so a line that could not be created
        // leaves its number unused. If AddCtrl refuses the line, it still belongs to this method
        // and is deleted here.
        line->SetId(i + 1);
        if (!AddCtrl(line)) {
            delete line;
            continue;
        }
        ++m_lineCount;
    }
    if (m_secondDtmShown) {
        AddSecondDtmLines();
    }
    FitColonToLabels(); // the configured captions whole
    return true;
}

// Must start with no second-DTM lines on the page, since ids are given out from 17 again. Rebuild
// ensures this by destroying all controls, the event handler by testing the flag.
void RoadInfoMeasDialogC::AddSecondDtmLines()
{
    long next = FIRST_SECOND_DTM_LINE;
    for (long id : checkDtmLines()) {
        const long twin = id + SECOND_DTM_OFFSET;
        if (twin < FIRST_TWIN || twin > LAST_TWIN) {
            continue;
        }
        GUI::ComboLineCtrlC* line = CreateComboLine(twin);
        if (line == nullptr) {
            continue;
        }
        line->SetId(next);
        if (!AddCtrl(line)) {
            delete line;
            continue;
        }
        // Advances only for a line that was really added, so the ids stay without gaps;
        // RemoveSecondDtmLines relies on that when it walks from 17 by count.
        ++next;
        ++m_secondDtmLines;
    }
    // Set even if no twin could be added, so the flag records the switch and not the presence of
    // lines.
    m_secondDtmShown = true;
}

void RoadInfoMeasDialogC::RemoveSecondDtmLines()
{
    for (long id = FIRST_SECOND_DTM_LINE; id < FIRST_SECOND_DTM_LINE + m_secondDtmLines; ++id) {
        // A line taken out by RemoveCtrl belongs to the caller and is deleted here; one that could
        // not be removed stays with the dialog.
        if (GUI::ComboLineCtrlC* line = GetComboLineCtrl(id); line != nullptr && RemoveCtrl(line)) {
            delete line;
        }
    }
    m_secondDtmLines = 0;
    m_secondDtmShown = false;
}

void RoadInfoMeasDialogC::OnInfoPageConfigChanged(unsigned short event, unsigned long param)
{
    if (event != InfoPageConfigC::EV_SECOND_DTM) {
        (void)Rebuild(); // without a road model the page stays as it is
        return;
    }
    // A repeated switch-on is ignored, as adding the block twice would reuse its ids. A repeated
    // switch-off finds a count of 0 and removes nothing.
    if (param != 0) {
        if (!m_secondDtmShown) {
            AddSecondDtmLines();
        }
    } else {
        RemoveSecondDtmLines();
    }
    FitColonToLabels(); // the second DTM's captions whole, or the column back to the configured ones
}

} // namespace WYM
