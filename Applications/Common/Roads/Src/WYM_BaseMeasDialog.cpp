/*
 * Builds the General and Stake pages of the roads measuring screen and keeps their lines in step
 * with the models. The base OnInitDialog attaches the observers, then walks GetCtrlId from index 1
 * and has CreateCtrl make each line; derived pages run it first and afterwards look lines up by
 * id. Values pass both ways between the General page and the active set-out model, while the Stake
 * page mostly changes captions, colon positions and its map when guidance or chainage format
 * changes. Models are fetched afresh through the container or registry at each use, so handlers
 * test them for null.
 */
#include "WYM_BaseMeasDialog.h"

#include "WYM_BullsEye.h"
#include "WYM_ConfigContainer.h"
#include "WYM_DefinedChainageLines.h"
#include "WYM_DeltaComboLines.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadComboLine.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_ValueLineCatalogue.h"

#include "GBL_SurveyModel.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_LogManagement.h"

namespace WYM {

namespace {

constexpr unsigned long PAGE_LOG_LEVEL = 100;

RoadModelC* pageRoadModel() { return GetRegisteredModel<RoadModelC>(MODEL_ROAD); }

bool isGnss() { return ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS; }

// A framework value line over the road model's survey model, or null.
GUI::BaseCtrlC* frameworkLine(long id)
{
    RoadModelC* road = pageRoadModel();
    if (road == nullptr) {
        return nullptr;
    }
    return ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id, road->GetSurveyModel(), 0);
}

} // namespace

// The observers are only bound to their handlers here; OnInitDialog attaches them, each one only
// if its model exists by then.
BaseMeasDialogC::BaseMeasDialogC()
    : m_roadConfigObserver(&BaseMeasDialogC::OnRoadConfigChanged, this),
      m_projectConfigObserver(&BaseMeasDialogC::OnProjectConfigChanged, this),
      m_setoutObserver(&BaseMeasDialogC::OnSetoutModelChanged, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)SetModel(pageRoadModel()); // none: the page builds what needs no road model
}

BaseMeasDialogC::~BaseMeasDialogC()
{
    m_roadConfigObserver.Detach();
    m_projectConfigObserver.Detach();
    m_setoutObserver.Detach();
}

GUI::ComboLineCtrlC* BaseMeasDialogC::CreateComboLine(long lineId) const { return CreateValueLine(lineId); }

void BaseMeasDialogC::OnInitDialog()
{
    SetTitleStr(GetDialogTitleStr(GetId()));
    SetHelpStr(GetDialogHelpStr(GetId()), 0);
    ConfigContainerC* configs = ConfigContainerC::Instance();
    if (SetoutModelC* model = configs->GetActiveSetoutModel()) {
        m_setoutObserver.Attach(model->GetSubject());
    }
    if (RoadConfigModelC* config = configs->GetActiveRoadConfigModel()) {
        m_roadConfigObserver.Attach(config->GetSubject());
    }
    if (auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG)) {
        m_projectConfigObserver.Attach(project->GetSubject());
    }
    // The loop has no upper bound of its own: each GetCtrlId must return END_OF_PAGE at some
    // index, and nothing after that index is asked for.
    for (unsigned short index = 1;; ++index) {
        const long id = GetCtrlId(index);
        if (id == END_OF_PAGE) {
            break;
        }
        if (id == EMPTY_LINE) {
            InsertEmptyLine(0);
            continue;
        }
        if (id == HALF_LINE) {
            InsertEmptyLineHalf();
            continue;
        }
        GUI::BaseCtrlC* control = CreateCtrl(id);
        // A line that cannot be made is skipped without a gap, and the next index follows directly
        // below.
        if (control == nullptr) {
            continue;
        }
        // The id has to be in place before the control is added, since the page tells its lines
        // apart by it and GetComboLineCtrl finds them by it later.
        control->SetId(id);
        // Until it is added the control belongs to this loop, so a refused one is logged and
        // deleted here.
        if (!AddCtrl(control) || !control->IsAdded()) {
            UTL::LogManagementC::Log(__FILE__, __LINE__, PAGE_LOG_LEVEL,
                                     "Control not added; control with given id already exists\n");
            delete control;
        }
    }
    SetFunctionKeys();
    GUI::StandardDialogC::OnInitDialog();
}

GUI::ComboLineCtrlC* BaseMeasDialogC::GetComboLineCtrl(long id) const
{
    // Gives null as well when the control found is no combo line, so callers test the result.
    return dynamic_cast<GUI::ComboLineCtrlC*>(const_cast<BaseMeasDialogC*>(this)->Find(id, false));
}

RoadComboLineC* BaseMeasDialogC::GetRoadLine(long id) const { return dynamic_cast<RoadComboLineC*>(GetComboLineCtrl(id)); }

namespace {

// The General page's lines.
enum GeneralLineT : long { GL_ANTENNA_ID = 3, GL_HEIGHT = 4, GL_DEF_CHAINAGE = 5, GL_INCREMENT = 6, GL_STAKE_OFFSET = 7, GL_STAKE_HDIFF = 8 };

} // namespace

GeneralMeasDialogC::GeneralMeasDialogC() : m_poleHeightObserver(&GeneralMeasDialogC::OnPoleHeightChanged, this)
{
    SetId(DIALOG_ID);
}

GUI::BaseCtrlC* GeneralMeasDialogC::CreateCtrl(long controlId)
{
    switch (controlId) {
    case GL_ANTENNA_ID: return frameworkLine(150);
    case GL_HEIGHT: return frameworkLine(isGnss() ? 200 : 321);
    case GL_DEF_CHAINAGE: return new DefStaComboLineC();
    case GL_INCREMENT: return new DefStaIncComboLineC();
    case GL_STAKE_OFFSET: return new DefHosStkRefComboLineC();
    case GL_STAKE_HDIFF: return new DefVosStkRefComboLineC();
    default: return nullptr;
    }
}

void GeneralMeasDialogC::OnInitDialog()
{
    // The base call creates the lines, so the height line can only be looked up after it.
    BaseMeasDialogC::OnInitDialog();
    FitColonToLabels(); // "Antenna height" and the offsets' captions whole
    if (GUI::ComboLineCtrlC* height = GetComboLineCtrl(GL_HEIGHT)) {
        m_poleHeightObserver.Attach(height->GetSubject());
        // Called once by hand so that the set-out model takes over the height already shown,
        // without waiting for the user to change it.
        OnPoleHeightChanged(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    }
}

void GeneralMeasDialogC::OnPoleHeightChanged(unsigned short event, unsigned long)
{
    // Runs for events of the height line and once from OnInitDialog; without a line, an input
    // control or an active set-out model, the stored pole height stays unchanged.
    GUI::ComboLineCtrlC* height = GetComboLineCtrl(GL_HEIGHT);
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || height == nullptr || model == nullptr ||
        height->GetValueInputCtrl() == nullptr) {
        return;
    }
    model->SetDouble(SV_POLE_HEIGHT, DoubleC(height->GetValueInputCtrl()->GetValueStd(), true));
}

void GeneralMeasDialogC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (event != EV_DEF_CHAINAGE_FROM_COORDS || model == nullptr) {
        return;
    }
    // True only if the line exists and the value is valid; the offset branch below relies on this
    // when it uses the line without a null test.
    auto show = [](RoadComboLineC* line, const DoubleC& value) {
        if (line == nullptr) {
            return false;
        }
        if (value.IsValid()) {
            line->SetDistanceValue(value);
        } else {
            (void)line->ClearValue(); // an input line may refuse to be emptied: it keeps its value
        }
        return value.IsValid();
    };
    (void)show(GetRoadLine(GL_DEF_CHAINAGE), model->GetChainage(SV_DEF_CHAINAGE).GetChainage());
    if (show(GetRoadLine(GL_STAKE_OFFSET), model->GetDouble(SV_STAKE_OFFSET))) {
        // Setting the value only displays it here; the offset line's own input handler is then run
        // explicitly, which the chainage and height difference lines do not get.
        GetRoadLine(GL_STAKE_OFFSET)->OnInputChanged(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    }
    (void)show(GetRoadLine(GL_STAKE_HDIFF), model->GetDouble(SV_STAKE_HDIFF));
}

void GeneralMeasDialogC::RefreshControls()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model != nullptr) {
        // Increment and offsets show 0 when the model holds no valid value. The defined chainage
        // is treated differently below: it is left empty, as 0 would read as a real chainage.
        auto orZero = [](const DoubleC& value) { return value.IsValid() ? value : DoubleC(0.0, true); };
        if (RoadComboLineC* line = GetRoadLine(GL_INCREMENT)) {
            line->SetDistanceValue(orZero(model->GetDouble(SV_CHAINAGE_INC)));
        }
        if (RoadComboLineC* line = GetRoadLine(GL_STAKE_OFFSET)) {
            line->SetDistanceValue(orZero(model->GetDouble(SV_STAKE_OFFSET)));
        }
        if (RoadComboLineC* line = GetRoadLine(GL_STAKE_HDIFF)) {
            line->SetDistanceValue(orZero(model->GetDouble(SV_STAKE_HDIFF)));
        }
        if (RoadComboLineC* line = GetRoadLine(GL_DEF_CHAINAGE)) {
            const ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
            if (defined.IsChainageValid()) {
                line->SetDistanceValue(defined.GetChainage());
                // Showing the chainage is not enough: the set-out method must also move its
                // defined coordinates to it, which is why this happens only for a valid one.
                if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
                    (void)method->SetDefCoordsToDefChainage(); // a failure is shown by the method
                }
            } else {
                line->GetInputCtrl()->SetEmpty();
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

bool GeneralMeasDialogC::GreyOutDefinedChainage(bool grey) const
{
    GUI::ComboLineCtrlC* line = GetComboLineCtrl(GL_DEF_CHAINAGE);
    // False also when the page has no such line, as in check mode, where GetCtrlId puts an empty
    // line in its place.
    return line != nullptr && line->SetCtrlState(grey ? GUI::BaseCtrlC::CS_Disabled : GUI::BaseCtrlC::CS_ReadWrite);
}

OBS::SubjectC* GeneralMeasDialogC::GetDefStaSubject() const
{
    GUI::ComboLineCtrlC* line = GetComboLineCtrl(GL_DEF_CHAINAGE);
    return line != nullptr ? line->GetSubject() : nullptr;
}

long RoadGeneralMeasDialogC::GetCtrlId(unsigned short index) const
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    const RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    if (wizard == nullptr || config == nullptr) {
        // Ending at the first index leaves the page without lines.
        return END_OF_PAGE;
    }
    const long type = configs->GetActiveSetoutType();
    const bool check = configs->IsCheckSetoutActive();
    // For example, ST_CHECK_LAYER with check set-out active gives antenna, height, four empty
    // lines (3 to 6), then the height difference at 7 and the end at 8. Empty lines keep the later
    // ones at their usual row.
    switch (index) {
    case 1: return GL_ANTENNA_ID;
    case 2: return GL_HEIGHT;
    case 3: return check ? EMPTY_LINE : GL_DEF_CHAINAGE;
    case 4: return check ? EMPTY_LINE : GL_INCREMENT;
    case 5: return EMPTY_LINE;
    case 6:
        if (type == ST_STAKE_LAYER || type == ST_CHECK_LAYER || type == ST_CHECK_DTM) {
            return EMPTY_LINE;
        }
        if ((type == ST_STAKE_SLOPE || type == ST_CHECK_SLOPE) && config->GetSlopeMethod() != 0) {
            // Ending here also drops the height difference, because index 7 is never reached.
            return END_OF_PAGE;
        }
        return GL_STAKE_OFFSET;
    case 7:
        if ((type == ST_STAKE_STRINGLINE || type == ST_CHECK_STRINGLINE) && wizard->GetStakeMode() == 1) {
            // The stake offset at index 6 is then the last line of the page.
            return END_OF_PAGE;
        }
        return GL_STAKE_HDIFF;
    default: return END_OF_PAGE;
    }
}

namespace {

// The Stake page's lines.
enum StakeLineT : long {
    // Ids start at 3 because GetCtrlId returns them in the same number range as its codes 0, 1 and
    // 2; a line numbered 1 would come out as an empty line.
    SL_CHAINAGE = 3, SL_OFFSET = 4, SL_DELTA1 = 5, SL_DELTA2 = 6, SL_DELTA3 = 7, SL_DELTA4 = 8, SL_HEIGHT = 9, SL_TANGENT = 10
};

bool graphicGuidance() { return UsesGuidanceMode2Or3(); }

void caption(GUI::ComboLineCtrlC* line, unsigned short token)
{
    // Accepting null lets callers pass the result of a lookup or cast directly, since several
    // lines exist only for some set-out types or instruments.
    if (line != nullptr) {
        line->SetTextTok(token, ROADS_TEXT_APP);
    }
}

// A non-zero chainage format puts the colon at 0 whatever the guidance; with format 0 it stands at
// 45 beside the graphic and at 126 without it.
short chainageColon(bool graphic, long chainFormat) { return chainFormat != 0 ? 0 : graphic ? 45 : 126; }

} // namespace

StakeMeasDialogC::StakeMeasDialogC() { SetId(DIALOG_ID); }

GUI::BaseCtrlC* StakeMeasDialogC::CreateCtrl(long controlId)
{
    const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    // The chainage line needs the project's format, but the test covers all ids: without a project
    // configuration, only the empty and half lines remain.
    if (project == nullptr) {
        return nullptr;
    }
    const bool graphic = graphicGuidance();
    RoadComboLineC* line = nullptr;
    switch (controlId) {
    case SL_CHAINAGE: {
        auto* chainage = new ChainageOutComboLineC(graphic ? 23 : 7, SV_CUR_CHAINAGE);
        // Automatic placement is switched off so that the position set next is the one that
        // counts.
        chainage->SetAutoColon(false);
        chainage->SetColonPosition(chainageColon(graphic, project->GetChainFormat()));
        return chainage;
    }
    case SL_OFFSET: return new DistanceOutComboLineC(graphic ? 24 : 8, SV_CTL_OFFSET);
    case SL_DELTA1: line = new DelValOneComboLineC(); caption(line, graphic ? 25 : 11); return line;
    case SL_DELTA2: line = new DelValTwoComboLineC(); caption(line, graphic ? 26 : 9); return line;
    case SL_DELTA3: return new DelValThreeComboLineC();
    case SL_DELTA4: return new DelValFourComboLineC();
    case SL_HEIGHT: {
        // Stays null without GNSS or when the framework offers no such line; the cast and caption
        // then do nothing, and the page skips the line.
        GUI::BaseCtrlC* height = isGnss() ? frameworkLine(154) : nullptr;
        caption(dynamic_cast<GUI::ComboLineCtrlC*>(height), graphic ? 599 : 6580);
        return height;
    }
    case SL_TANGENT: return new DistanceOutComboLineC(graphic ? 28 : 13, SV_CTL_TANGENT_DIST);
    default: return nullptr;
    }
}

void StakeMeasDialogC::FitLabelColumn()
{
    // The chainage line shows no colon and places its value itself.
    GUI::ComboLineCtrlC* chainage = GetComboLineCtrl(SL_CHAINAGE);
    // Read before the fit, which moves the colons, and put back afterwards. The 0 is just a
    // filler, as nothing is written back without a chainage line.
    const short chainageColumn = chainage != nullptr ? chainage->GetColonPosition() : 0;
    FitColonToLabels();
    if (chainage != nullptr) {
        chainage->SetColonPosition(chainageColumn);
    }
}

void StakeMeasDialogC::OnInitDialog()
{
    BaseMeasDialogC::OnInitDialog();
    FitLabelColumn(); // the captions whole; the guidance's captions fit again below
    if (RoadModelC* road = pageRoadModel()) {
        auto* bullsEye = new BullsEyeC();
        (void)bullsEye->SetModel(road); // the road model: never refused
        // The page owns the map only once it is added. If it is refused, m_bullsEye stays null and
        // OnRoadConfigChanged returns early from then on.
        if (AddMap(bullsEye)) {
            m_bullsEye = bullsEye;
            SwitchMapOnOff(graphicGuidance());
            m_bullsEye->SetValid(false);
        } else {
            delete bullsEye;
        }
    }
    if (RoadConfigModelC* config = GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG)) {
        // Sent last, because OnRoadConfigChanged needs the lines and m_bullsEye in place. If this
        // is the model the base attached to, the handler now sets captions, map and colon for the
        // current guidance; other observers of the subject are notified too.
        config->GetSubject()->Notify(EV_GUIDANCE_CHANGED, 0);
    }
}

void StakeMeasDialogC::OnRoadConfigChanged(unsigned short event, unsigned long)
{
    if (event != EV_GUIDANCE_CHANGED || pageRoadModel() == nullptr || m_bullsEye == nullptr) {
        return;
    }
    const bool graphic = graphicGuidance();
    const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    BeginDraw();
    SwitchMapOnOff(graphic);
    GUI::ComboLineCtrlC* chainage = GetComboLineCtrl(SL_CHAINAGE);
    caption(chainage, graphic ? 23 : 7);
    // The project is read only with graphic guidance, so the test lets the other case through
    // without one.
    if (chainage != nullptr && (project != nullptr || !graphic)) {
        chainage->SetColonPosition(graphic ? chainageColon(true, project->GetChainFormat()) : 126);
    }
    caption(GetComboLineCtrl(SL_OFFSET), graphic ? 24 : 8);
    caption(GetComboLineCtrl(SL_TANGENT), graphic ? 28 : 13);
    // Only the crown set-out has captions for deltas 3 and 4 that depend on the guidance; for
    // other types they keep the text they were made with.
    if (type == ST_STAKE_CROWN) {
        caption(GetComboLineCtrl(SL_DELTA3), graphic ? 492 : 213);
        caption(GetComboLineCtrl(SL_DELTA4), graphic ? 491 : 214);
    }
    caption(GetComboLineCtrl(SL_HEIGHT), graphic ? 599 : 6580);
    // Has to follow the caption changes, as the column is fitted to the widest text, and the
    // chainage colon set above, which it preserves.
    FitLabelColumn();
    EndDraw();
    m_bullsEye->SetValid(graphic);
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (type == ST_STAKE_LAYER && config != nullptr) {
        if (GUI::ComboLineCtrlC* delta = GetComboLineCtrl(SL_DELTA1)) {
            // For a layer, the first delta is shown only in stake mode 2. It is hidden rather than
            // removed, so a later guidance event can bring it back.
            delta->SetInvisible(config->GetStakeMode() != 2);
        }
    }
}

void StakeMeasDialogC::OnProjectConfigChanged(unsigned short event, unsigned long param)
{
    GUI::ComboLineCtrlC* chainage = GetComboLineCtrl(SL_CHAINAGE);
    if (event != EV_CHAIN_FORMAT_CHANGED || pageRoadModel() == nullptr || chainage == nullptr) {
        return;
    }
    BeginDraw();
    if (graphicGuidance()) {
        caption(chainage, 23);
        // `param` carries the new format, giving the same positions as chainageColon with graphic
        // guidance: 45 for format 0, otherwise 0.
        chainage->SetColonPosition(param == 0 ? 45 : 0);
    } else {
        caption(chainage, 7);
    }
    EndDraw();
}

void StakeMeasDialogC::RefreshControls()
{
    // SL_HEIGHT is left out: it is a framework value line over the survey model, not one the roads
    // pages fill.
    for (long id : {SL_CHAINAGE, SL_OFFSET, SL_DELTA1, SL_DELTA2, SL_DELTA3, SL_DELTA4, SL_TANGENT}) {
        if (RoadComboLineC* line = GetRoadLine(id)) {
            (void)line->ClearValue(); // every one of them may be empty
        }
    }
    if (RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
        config != nullptr && config->GetOrientate(isGnss()) == 3) {
        // Follows the clearing, so whatever observers of the to-point event write into the lines
        // is not wiped again.
        config->GetSubject()->Notify(EV_TO_POINT_CHANGED, 0);
    }
    GUI::StandardDialogC::RefreshControls();
}

void StakeMeasDialogC::OnShown(bool shown)
{
    if (shown && m_bullsEye != nullptr) {
        m_bullsEye->Redraw();
    }
    GUI::StandardDialogC::OnShown(shown);
}

long RoadStakeMeasDialogC::GetCtrlId(unsigned short index) const
{
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    // The height line exists only with GNSS. Without it the tangent distance moves up into its
    // place and the page ends one line earlier: a slope has height at 8 and tangent at 9, or just
    // tangent at 8.
    const long height = isGnss() ? SL_HEIGHT : SL_TANGENT;
    const long afterHeight = isGnss() ? SL_TANGENT : END_OF_PAGE;
    switch (type) {
    case ST_STAKE_STRINGLINE:
    case ST_STAKE_SLOPE:
    case ST_STAKE_XSLOPE:
    case ST_STAKE_MANUAL_SLOPE:
    case ST_STAKE_INDIV_STRINGLINE: {
        static constexpr long LINES[] = {SL_CHAINAGE, SL_OFFSET, HALF_LINE, SL_DELTA1, SL_DELTA2, SL_DELTA3, HALF_LINE};
        // The table counts from 0 and the index from 1; index 0 falls through to END_OF_PAGE.
        if (index >= 1 && index <= 7) {
            return LINES[index - 1];
        }
        return index == 8 ? height : index == 9 ? afterHeight : END_OF_PAGE;
    }
    case ST_STAKE_CROWN: {
        // All four deltas are needed here, so the half lines that group the other layouts are
        // missing.
        static constexpr long LINES[] = {SL_CHAINAGE, SL_OFFSET, SL_DELTA1, SL_DELTA2, SL_DELTA3, SL_DELTA4};
        if (index >= 1 && index <= 6) {
            return LINES[index - 1];
        }
        return index == 7 ? height : index == 8 ? afterHeight : END_OF_PAGE;
    }
    case ST_STAKE_LAYER: {
        // The empty line stands where the second delta would be, which keeps SL_DELTA3 at index 6
        // as in the stringline and slope layout.
        static constexpr long LINES[] = {SL_CHAINAGE, SL_OFFSET, HALF_LINE, SL_DELTA1, EMPTY_LINE, SL_DELTA3, HALF_LINE, EMPTY_LINE};
        if (index >= 1 && index <= 8) {
            return LINES[index - 1];
        }
        return index == 9 ? height : index == 10 ? afterHeight : END_OF_PAGE;
    }
    // Types not listed, the check types among them, get a page without lines.
    default: return END_OF_PAGE;
    }
}

} // namespace WYM
