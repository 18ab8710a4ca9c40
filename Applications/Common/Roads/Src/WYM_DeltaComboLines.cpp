/*
 * Works out what each delta line shows: a value, a caption and an arrow. Every update takes a
 * fresh snapshot of the road configuration with deltaSettings(), reads the signed value from the
 * active set-out model and derives the arrow, and in some modes the caption, from that sign.
 * Set-out events refresh the value; configuration events refresh the caption first and then the
 * value, because the value step may replace the caption by one that suits the sign. The fourth
 * line reuses the third line's event handlers and replaces only the two update steps.
 */
#include "WYM_DeltaComboLines.h"

#include "WYM_ConfigContainer.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "appframe/ABL_AppSystemInfo.h"

#include <numbers>

namespace WYM {

namespace {

// Add-on tokens: arrows right, left, up (ahead, cut) and down (behind, fill).
constexpr unsigned short ADD_RIGHT = 232, ADD_LEFT = 233, ADD_UP = 234, ADD_DOWN = 235;

// The numbers must stay contiguous from 0 to 2: DelValThreeComboLineC tests the mode as a range,
// and the -1 that DeltaSettingsT starts with has to fall outside it.
enum StakeModeValueT : long { SM_ANGLE_DISTANCE = 0, SM_FORWARD_RIGHT = 1, SM_CHAINAGE_OFFSET = 2 };

// The road configuration's settings the delta lines follow.
struct DeltaSettingsT {
    const RoadConfigModelC* config = nullptr;
    long stakeMode = -1;
    long orientation = -1;
    bool addOn = false;
    bool caption = false;
    bool gnss = false;
};

// Read anew for each update, so the lines hold no copies that could go stale. The instrument type
// is known even without a configuration.
DeltaSettingsT deltaSettings()
{
    DeltaSettingsT g;
    g.config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    g.gnss = ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS;
    if (g.config == nullptr) {
        return g;
    }
    const long mode = g.config->GetGuidance();
    // Guidance 1 gives arrows only, 2 graphic captions only, 3 both; other values give neither.
    g.addOn = mode == 1 || mode == 3;
    g.caption = mode == 2 || mode == 3;
    g.stakeMode = g.config->GetStakeMode();
    g.orientation = g.config->GetOrientate(g.gnss);
    return g;
}

// The caption of a pair (plain token, token with graphic guidance).
unsigned short deltaCaption(const DeltaSettingsT& g, unsigned short plain, unsigned short graphic)
{
    return g.caption ? graphic : plain;
}

// The add-on is set on every path, so an arrow from an earlier value cannot remain; a token that
// fails to load or is empty also ends in the blank.
void setDeltaAddOn(RoadComboLineC& line, const DeltaSettingsT& g, const DoubleC& value, unsigned short token)
{
    StringC text(u" ");
    if (g.addOn && value.IsValid()) {
        StringC loaded;
        if (loaded.LoadTxt(ROADS_TEXT_APP, token) && !loaded.IsEmpty()) {
            text = loaded;
        }
    }
    line.SetSecondAddOn(text);
}

bool isCrownSetout(long type) { return type == ST_STAKE_CROWN || type == ST_CHECK_CROWN; }

// Shared set-up for the constructors. The line observes the configuration active at this moment;
// without one, no observer is attached here.
void makeDeltaLine(RoadComboLineC& line, double maxValue)
{
    (void)line.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    line.SetEmptyAllowed(true);
    line.GetInputCtrl()->SetEmpty();
    line.SetMaxValue(maxValue);
    if (auto* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel()) {
        line.AttachRoadConfigObserver(config->GetSubject());
    }
}

void showDeltaAgain(RoadComboLineC& line)
{
    (void)line.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
}

// The angle of the first line, turned back for the orientations that look
// back along the line (5: point behind on the left, 6: on the right).
bool turnsBack(const DeltaSettingsT& g, const DoubleC& angle)
{
    if (!angle.IsValid()) {
        return false;
    }
    // Both limits are exclusive and in radians, so exactly a quarter turn does not count as
    // behind. For orientation 5 an angle of -3.0 lies below -1.571 and is turned, while +3.0 is
    // not; orientation 6 is the mirror case.
    return (g.orientation == 5 && angle.GetDbl() < -std::numbers::pi / 2) || (g.orientation == 6 && angle.GetDbl() > std::numbers::pi / 2);
}

} // namespace

DelValOneComboLineC::DelValOneComboLineC() : RoadComboLineC(IC_Distance)
{
    makeDeltaLine(*this, MAX_VALUE);
    UpdateCaption();
}

void DelValOneComboLineC::UpdateCaption()
{
    const DeltaSettingsT g = deltaSettings();
    if (g.config == nullptr || g.config->GetGuidance() < 0 || g.config->GetGuidance() > 3) {
        return;
    }
    const bool distance = g.stakeMode == SM_FORWARD_RIGHT || g.stakeMode == SM_CHAINAGE_OFFSET;
    // The control is exchanged only when it is of the opposite kind; the new one then needs its
    // focus state and the permission to be empty set again.
    if (distance ? GetInputKind() == IC_Angle : GetInputKind() == IC_Distance) {
        SetInputControl(distance ? IC_Distance : IC_Angle);
        (void)SetCtrlState(CS_FocusUnable); // a valid state: never refused
        SetEmptyAllowed(true);
    }
    switch (g.stakeMode) {
    case SM_ANGLE_DISTANCE: SetTextTok(g.gnss ? deltaCaption(g, 246, 247) : 250, ROADS_TEXT_APP); break;
    case SM_FORWARD_RIGHT: SetTextTok(deltaCaption(g, 237, 238), ROADS_TEXT_APP); break;
    case SM_CHAINAGE_OFFSET: SetTextTok(deltaCaption(g, 11, 25), ROADS_TEXT_APP); break;
    default: break;
    }
}

void DelValOneComboLineC::UpdateValue()
{
    const DeltaSettingsT g = deltaSettings();
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (g.config == nullptr || model == nullptr || IsInvisible()) {
        return;
    }
    switch (g.stakeMode) {
    case SM_ANGLE_DISTANCE: {
        DoubleC v = model->GetDouble(SV_GUIDE_REL_BEARING);
        if (turnsBack(g, v)) {
            // The result lies within a quarter turn of zero and keeps its side. Orientation 5:
            // -3.0 becomes -(-3.0 + 3.1416) = -0.1416, arrow left. Orientation 6: 3.0 becomes
            // -(3.0 - 3.1416) = 0.1416, arrow right.
            v = g.orientation == 5 ? -(v + std::numbers::pi) : -(v - std::numbers::pi);
        }
        SetAngleValue(v);
        setDeltaAddOn(*this, g, v, v < 0.0 ? ADD_LEFT : ADD_RIGHT);
        break;
    }
    case SM_FORWARD_RIGHT: {
        const DoubleC v = model->GetDouble(SV_GUIDE_FORWARD);
        SetDistanceValue(v);
        // Replaces the caption from UpdateCaption(), which does not look at the sign: a negative
        // value takes the pair 239/240.
        SetTextTok(v < 0.0 ? deltaCaption(g, 239, 240) : deltaCaption(g, 237, 238), ROADS_TEXT_APP);
        setDeltaAddOn(*this, g, v, v < 0.0 ? ADD_DOWN : ADD_UP);
        break;
    }
    case SM_CHAINAGE_OFFSET: {
        const DoubleC v = model->GetDouble(SV_DELTA_CHAINAGE);
        SetDistanceValue(v);
        // The sign of the increment decides which way is ahead. With an increment of -10 a delta
        // of +3 lies behind and gets the down arrow; with +10 or 0 the same delta gets the up
        // arrow.
        const bool back = model->GetDouble(SV_CHAINAGE_INC) >= 0.0 ? v < 0.0 : v > 0.0;
        setDeltaAddOn(*this, g, v, back ? ADD_DOWN : ADD_UP);
        break;
    }
    default: return;
    }
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    // Layer set-outs keep this line only in chainage and offset mode. Once it is hidden, the test
    // at the top of this method ends later updates early.
    if ((type == ST_STAKE_LAYER || type == ST_CHECK_LAYER) && g.stakeMode != SM_CHAINAGE_OFFSET) {
        SetInvisible(true);
    }
}

void DelValOneComboLineC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    if (event == SV_DELTA_CHAINAGE || event == EV_SETOUT_VALUES_CHANGED) {
        UpdateValue();
        showDeltaAgain(*this);
    }
}

void DelValOneComboLineC::OnRoadConfigModelChanged(unsigned short event, unsigned long)
{
    if (event == EV_ORIENTATION_CHANGED || event == EV_STAKE_MODE_CHANGED || event == EV_GUIDANCE_CHANGED) {
        // The caption step may exchange the input control, so it has to run before the value is
        // written. Orientation is among the events because the turned angle depends on it.
        UpdateCaption();
        UpdateValue();
    }
}

DelValTwoComboLineC::DelValTwoComboLineC() : RoadComboLineC(IC_Distance) { makeDeltaLine(*this, MAX_VALUE); }

void DelValTwoComboLineC::UpdateCaption()
{
    const DeltaSettingsT g = deltaSettings();
    switch (g.stakeMode) {
    case SM_ANGLE_DISTANCE: SetTextTok(g.gnss ? deltaCaption(g, 248, 249) : deltaCaption(g, 251, 252), ROADS_TEXT_APP); break;
    case SM_FORWARD_RIGHT: SetTextTok(deltaCaption(g, 241, 347), ROADS_TEXT_APP); break;
    case SM_CHAINAGE_OFFSET: SetTextTok(deltaCaption(g, 9, 26), ROADS_TEXT_APP); break;
    default: break;
    }
}

void DelValTwoComboLineC::UpdateValue()
{
    const DeltaSettingsT g = deltaSettings();
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (g.config == nullptr || model == nullptr) {
        return;
    }
    switch (g.stakeMode) {
    case SM_ANGLE_DISTANCE: {
        DoubleC v = model->GetDouble(SV_GUIDE_DIST);
        // Shown before the sign change, so the turn affects only the arrow: a distance of 5 with
        // orientation 5 and a bearing of -3.0 still reads 5 but gets the down arrow. The bearing
        // comes from the model, not from the first line, so the order in which the lines update
        // does not matter.
        SetDistanceValue(v);
        if (turnsBack(g, model->GetDouble(SV_GUIDE_REL_BEARING))) {
            v.ChangeSign();
        }
        UpdateCaption();
        setDeltaAddOn(*this, g, v, v < 0.0 ? ADD_DOWN : ADD_UP);
        break;
    }
    case SM_FORWARD_RIGHT: {
        const DoubleC v = model->GetDouble(SV_GUIDE_RIGHT);
        SetDistanceValue(v);
        SetTextTok(v < 0.0 ? deltaCaption(g, 241, 347) : deltaCaption(g, 243, 346), ROADS_TEXT_APP);
        setDeltaAddOn(*this, g, v, v < 0.0 ? ADD_LEFT : ADD_RIGHT);
        break;
    }
    case SM_CHAINAGE_OFFSET: {
        const DoubleC v = model->GetDouble(SV_DELTA_OFFSET);
        SetDistanceValue(v);
        SetTextTok(deltaCaption(g, 9, 26), ROADS_TEXT_APP);
        const bool left = model->GetDouble(SV_CHAINAGE_INC) >= 0.0 ? v < 0.0 : v > 0.0;
        setDeltaAddOn(*this, g, v, left ? ADD_LEFT : ADD_RIGHT);
        break;
    }
    default: break;
    }
}

void DelValTwoComboLineC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    if (event == EV_SETOUT_VALUES_CHANGED) {
        UpdateValue();
        showDeltaAgain(*this);
    }
}

void DelValTwoComboLineC::OnRoadConfigModelChanged(unsigned short event, unsigned long)
{
    if (event == EV_STAKE_MODE_CHANGED || event == EV_GUIDANCE_CHANGED) {
        UpdateCaption();
        UpdateValue();
        showDeltaAgain(*this);
    }
}

namespace {

// The cut/fill caption of the third line.
unsigned short cutFillCaption(const DeltaSettingsT& g, const DoubleC& cutFill)
{
    if (g.stakeMode == SM_CHAINAGE_OFFSET) {
        return deltaCaption(g, 10, 27);
    }
    // Zero takes the second pair, in step with the down arrow UpdateValue() gives to a value that
    // is not above zero.
    return cutFill > 0.0 ? deltaCaption(g, 245, 268) : deltaCaption(g, 244, 267);
}

} // namespace

DelValThreeComboLineC::DelValThreeComboLineC() : RoadComboLineC(IC_Distance)
{
    makeDeltaLine(*this, MAX_VALUE);
    // While a DelValFourComboLineC is being built, this call still runs this class's version,
    // since the derived part does not exist yet.
    UpdateCaption();
}

void DelValThreeComboLineC::UpdateCaption()
{
    const DeltaSettingsT g = deltaSettings();
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (g.stakeMode < SM_ANGLE_DISTANCE || g.stakeMode > SM_CHAINAGE_OFFSET) {
        return;
    }
    SetTextTok(cutFillCaption(g, model != nullptr ? model->GetDouble(SV_CUT_FILL) : DoubleC()), ROADS_TEXT_APP);
}

void DelValThreeComboLineC::UpdateValue()
{
    const DeltaSettingsT g = deltaSettings();
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (g.config == nullptr || model == nullptr) {
        return;
    }
    // The crown case ignores the stake mode. It also replaces the cut/fill caption that
    // UpdateCaption() sets without looking at the set-out type, which is why the handlers call
    // UpdateCaption() before UpdateValue() and not after it.
    if (isCrownSetout(ConfigContainerC::Instance()->GetActiveSetoutType())) {
        const DoubleC v = model->GetDouble(SV_CROWN_DH_LEFT);
        SetDistanceValue(v);
        setDeltaAddOn(*this, g, v, v > 0.0 ? ADD_UP : ADD_DOWN);
        SetTextTok(deltaCaption(g, 213, 492), ROADS_TEXT_APP);
        return;
    }
    const DoubleC v = model->GetDouble(SV_CUT_FILL);
    SetDistanceValue(v);
    setDeltaAddOn(*this, g, v, v > 0.0 ? ADD_UP : ADD_DOWN);
    if (g.stakeMode >= SM_ANGLE_DISTANCE && g.stakeMode <= SM_CHAINAGE_OFFSET) {
        SetTextTok(cutFillCaption(g, v), ROADS_TEXT_APP);
    }
}

void DelValThreeComboLineC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    if (event == EV_SETOUT_VALUES_CHANGED) {
        UpdateValue();
        showDeltaAgain(*this);
    }
}

void DelValThreeComboLineC::OnRoadConfigModelChanged(unsigned short event, unsigned long)
{
    if (event == EV_STAKE_MODE_CHANGED || event == EV_GUIDANCE_CHANGED) {
        UpdateCaption();
        UpdateValue();
        showDeltaAgain(*this);
    }
}

DelValFourComboLineC::DelValFourComboLineC() = default;

// Reached through the handlers inherited from DelValThreeComboLineC, which call it virtually.
// Outside a crown set-out the caption is left as it is.
void DelValFourComboLineC::UpdateCaption()
{
    if (isCrownSetout(ConfigContainerC::Instance()->GetActiveSetoutType())) {
        SetTextTok(deltaCaption(deltaSettings(), 214, 491), ROADS_TEXT_APP);
    }
}

void DelValFourComboLineC::UpdateValue()
{
    const SetoutModelC* model = GetSetoutModel();
    if (!isCrownSetout(ConfigContainerC::Instance()->GetActiveSetoutType()) || model == nullptr) {
        return;
    }
    // Without a configuration these settings keep their defaults, so the value is still shown,
    // with the plain caption and a blank add-on.
    const DeltaSettingsT g = deltaSettings();
    const DoubleC v = model->GetDouble(SV_CROWN_DH_RIGHT);
    SetDistanceValue(v);
    setDeltaAddOn(*this, g, v, v > 0.0 ? ADD_UP : ADD_DOWN);
    SetTextTok(deltaCaption(g, 214, 491), ROADS_TEXT_APP);
}

} // namespace WYM
