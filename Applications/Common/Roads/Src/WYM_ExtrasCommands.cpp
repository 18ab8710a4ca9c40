/*
 * Decides whether each extras command may run now and carries the commands out. Most factories
 * answer IsAvailable from the set-out type, some also from the slope method, while the shared
 * tester checks current model values in CanExecute. Function commands change the active set-out
 * model or method and return. Some controller commands prepare the model first, then leave the
 * opening of the screen to the framework's ExecuteCommand. All of them work on the active objects
 * of ConfigContainerC, fetched anew on each call and checked for null before use.
 */
#include "WYM_ExtrasCommands.h"

#include "WYM_ConfigContainer.h"
#include "WYM_DataManagementController.h"
#include "WYM_HeightOverrides.h"
#include "WYM_Layer.h"
#include "WYM_ManualSlope.h"
#include "WYM_ObjectSelect.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizard.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_SlopeSetoutMethod.h"
#include "WYM_Stringline.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CommandFactory.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_TextTable.h"

namespace WYM {

namespace {

constexpr unsigned short NO_TEXT = UTL::TextTableC::NO_TEXT;

// The type 0 is treated below as no set-out being active.
long activeType() { return ConfigContainerC::Instance()->GetActiveSetoutType(); }

// Manual slope types are included. Rules that leave them out, such as the one for XC_RESET_SLOPE,
// compare with ST_STAKE_SLOPE and ST_CHECK_SLOPE themselves.
bool isSlopeType(long t)
{
    return t == ST_STAKE_SLOPE || t == ST_CHECK_SLOPE || t == ST_STAKE_MANUAL_SLOPE || t == ST_CHECK_MANUAL_SLOPE;
}
bool isStringlineType(long t) { return t == ST_STAKE_STRINGLINE || t == ST_CHECK_STRINGLINE; }
bool isIndivType(long t) { return t == ST_STAKE_INDIV_STRINGLINE || t == ST_CHECK_INDIV_STRINGLINE; }

// Returns the bare number without the flag a ShortC is built with, so a caller cannot tell here
// whether the value was ever set.
short shortValue(const SetoutModelC& model, long id) { return model.GetShort(id).GetSht(); }

// The slope method of the active road configuration (0 without one).
long slopeMethod()
{
    // The fallback 0 equals none of the methods 1, 2 and 3 tested for, so without a configuration
    // neither the rail nor the reference offset settings are offered.
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    return config != nullptr ? config->GetSlopeMethod() : 0;
}

// 5012 prepares the cross section it shows: the layer cut at the current chainage.
bool prepareStringlineChoice(SetoutModelC& model)
{
    auto* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    const ChainageC current = model.GetChainage(SV_CUR_CHAINAGE);
    // All checks come before the cut, so a refusal leaves the layer and the cross section as they
    // were.
    if (!current.IsChainageValid() || !isStringlineType(activeType()) || road == nullptr || layer == nullptr) {
        return false;
    }
    // Lives until the function returns and so spans both the cut and the update.
    GUI::HourGlasC busy(true);
    // The cut has to come before UpdateCrossSection, because the cross section is meant to show
    // the layer at this chainage.
    layer->CutLayerStrings(model.GetLine(SV_CUT_LINE), current, 0, false, nullptr);
    road->UpdateCrossSection(true);
    return true;
}

} // namespace

// The framework's own test runs first, and its refusal is passed on without a message from here.
// Missing models are refused next, so the cases below can use the set-out model without null
// checks. The switch only works out a flag, and the single exit at the end turns false into a
// refusal.
bool ExtraMenuExecTesterC::CanExecute()
{
    if (!ABL::DefaultExecuteTesterC::CanExecute()) {
        return false;
    }
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    // Required for every command alike, even for one whose case is simply true, such as
    // XC_INDIV_RUN_POINT_ID.
    if (model == nullptr || GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG) == nullptr ||
        configs->GetActiveRoadConfigModel() == nullptr || configs->GetActiveObjectWizardModel() == nullptr) {
        return RefuseWithMessage();
    }
    const long t = activeType();
    const long s = slopeMethod();
    // PlaceReferencePeg writes 1 here, and any value other than 0 counts as a placed peg.
    const bool noPeg = shortValue(*model, SV_REFPEG_PLACED) == 0;
    const bool check = configs->IsCheckSetoutActive();
    bool can = false;
    switch (GetCommandId()) {
    case XC_MANUAL_HEIGHT: can = t != ST_STAKE_SLOPE && t != ST_CHECK_SLOPE; break;
    case XC_SECOND_DTM: can = ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false) != nullptr; break;
    // Only a height that was entered or taken from a DTM can be reset; with DH_Design already set
    // there is nothing to undo.
    case XC_RESET_DESIGN_HEIGHT:
        can = !isSlopeType(t) && (model->GetDesignHeightType() == SetoutModelC::DH_Entered ||
                                  model->GetDesignHeightType() == SetoutModelC::DH_Dtm);
        break;
    case XC_MANUAL_SLOPE:
    // Except with method 2, a placed peg locks the slope, since the peg's stored offset was
    // derived from the catch point of that slope. With method 1 and a peg placed the command is
    // refused; with method 2 it runs whether or not there is a peg.
    case XC_CURRENT_SLOPE: can = isSlopeType(t) && (s == 2 || noPeg); break;
    case XC_RESET_SLOPE:
        // Needs a slope marked as manual, so the command is refused again once ResetSlopeToDesign
        // has cleared the mark.
        can = (t == ST_STAKE_SLOPE || t == ST_CHECK_SLOPE) && shortValue(*model, SV_SLOPE_MANUAL) != 0 &&
              (s == 2 || noPeg);
        break;
    case XC_EDIT_RAILS: can = isSlopeType(t) && (s == 2 || s == 3); break;
    case XC_EDIT_REFERENCE_PEG: can = isSlopeType(t) && s == 1; break;
    // The test on noPeg keeps a second placement from overwriting the height and offset of the
    // first.
    case XC_PLACE_REFERENCE_PEG: can = isSlopeType(t) && s != 2 && noPeg; break;
    case XC_SETOUT_XY:
    case XC_SETOUT_XYZ: can = isStringlineType(t); break;
    // This test has side effects: when it passes, the layer has been cut and the cross section
    // updated, even if a menu only asked whether to enable the item.
    case XC_CHANGE_STRINGLINE: can = prepareStringlineChoice(*model); break;
    case XC_INDIV_RUN_POINT_ID: can = true; break;
    case XC_EQUALISE_CHAINAGE:
        // The peg matters only for the two slope staking types. ST_STAKE_SLOPE with method 1 and a
        // placed peg is refused, while ST_STAKE_STRINGLINE passes in the same state.
        can = t != 0 && !check && ((t != ST_STAKE_SLOPE && t != ST_STAKE_MANUAL_SLOPE) || s == 2 || noPeg);
        break;
    case XC_DECREMENT_CHAINAGE: can = t != 0 && !check; break;
    case XC_REINITIALISE_SEARCH: can = isIndivType(t); break;
    // An id not listed above leaves the flag false and is refused.
    default: break;
    }
    // The message is reached only when the flag is false, because the right side is not evaluated
    // otherwise.
    return can || RefuseWithMessage();
}

// The centreline's segment is reset before the method is notified, so whatever the method does in
// response starts from the reset state. Without a layer or a centreline the method is not notified
// either.
void ReinitialiseSearch()
{
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    StringlineC* centreline = layer != nullptr ? layer->GetCenterline() : nullptr;
    if (centreline == nullptr) {
        return;
    }
    centreline->InitSegment();
    if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
        method->OnRoadModelChanged(5005, 0);
    }
}

void EqualiseChainage()
{
    if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
        (void)method->SetDefChainageToCurrent(); // without a current chainage the defined one stays
    }
}

void ResetToDesignHeight()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    if (model == nullptr) {
        return;
    }
    // Set before the coordinates are renewed below, so that they are worked out with the design
    // height type already in force.
    model->SetDesignHeightType(SetoutModelC::DH_Design);
    SetoutMethodI* method = configs->GetActiveSetoutMethod();
    // In a check set-out, or without a valid defined chainage, only the height type changes and
    // the defined coordinates stay.
    if (!configs->IsCheckSetoutActive() && method != nullptr && model->GetChainage(SV_DEF_CHAINAGE).IsChainageValid()) {
        (void)method->SetDefCoordsToDefChainage(); // a failure is shown by the method
    }
}

void ResetSlopeToDesign()
{
    // The cast also serves as the test for a slope set-out: it gives null for any other method and
    // when no method is active.
    auto* method = dynamic_cast<SlopeSetoutMethodC*>(ConfigContainerC::Instance()->GetActiveSetoutMethod());
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (method == nullptr || model == nullptr) {
        return;
    }
    // Cleared before the method is notified, so the method finds the slope no longer marked as
    // manual when it reacts.
    model->SetShort(SV_SLOPE_MANUAL, ShortC(0, true));
    method->OnRoadModelChanged(5005, 0);
}

void PlaceReferencePeg()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (model == nullptr || wizard == nullptr) {
        return;
    }
    // Both values are read and checked before the first write, so the peg is stored either whole
    // or not at all.
    const DoubleC height = model->GetDouble(SV_MEAS_H);
    const DoubleC catchOffset = model->GetDouble(SV_SLOPE_CATCH_OFFSET);
    if (!height.IsValid() || !catchOffset.IsValid()) {
        return; // a peg placed from missing values would be stored as if it were real
    }
    model->SetShort(SV_REFPEG_PLACED, ShortC(1, true));
    model->SetDouble(SV_REFPEG_HEIGHT, height);
    // The peg stands off the catch point by the wizard's reference offset: a catch offset of 12.50
    // and a reference offset of 1.00 store 13.50.
    model->SetDouble(SV_REFPEG_OFFSET, catchOffset + wizard->GetRefOffset());
    // Sent last, so that observers find the mark, the height and the offset all in place.
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
}

// The method is notified only if DecDefChainage reports success; otherwise nothing further
// happens.
void DecrementChainage()
{
    SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
    if (method != nullptr && method->DecDefChainage()) {
        method->OnRoadModelChanged(5005, 0);
    }
}

void SwitchIndivRunPtId() {}

namespace {

// Fixes the text application and the shared tester for every command that opens a screen, so a
// factory names only its controller, command id and menu text.
template <class Ctl, long id, unsigned short menuTok>
using ControllerCommandT = ABL::ControllerCommandFactoryC<Ctl, id, UTL::CommandI::TYPE_CONTROLLER, NO_TEXT, menuTok,
                                                         ROADS_TEXT_APP, ExtraMenuExecTesterC>;
// The same for commands that call a function. The function is a template argument and thus part of
// the factory's type, so no pointer has to be stored or checked.
template <void (*function)(), long id, unsigned short menuTok>
using FunctionCommandT = ABL::FunctionCommandFactoryC<function, id, NO_TEXT, menuTok, ROADS_TEXT_APP, ExtraMenuExecTesterC>;

bool notSlope() { return !isSlopeType(activeType()); }

class ManualHeightFactoryC : public ControllerCommandT<ManualHeightEntryControllerC, XC_MANUAL_HEIGHT, 348> {
public:
    bool IsAvailable() const override { return notSlope(); }
};

// Does not override IsAvailable, so the set-out type plays no part here; the need for a DTM job is
// checked by the tester.
class SecondDtmHeightFactoryC : public ControllerCommandT<SecondDtmHeightControllerC, XC_SECOND_DTM, 631> {};

using ABL::CommandFactoryI;

bool slopeType() { return isSlopeType(activeType()); }

class ManualSlopeFactoryC : public ControllerCommandT<ManualSlopeControllerC, XC_MANUAL_SLOPE, 474> {
public:
    // Looks at the type alone. With a placed peg the command can therefore be listed and still be
    // refused by the tester.
    bool IsAvailable() const override { return slopeType(); }
    // The slope counts as entered from the moment the screen opens.
    bool ExecuteCommand() override
    {
        if (SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel()) {
            model->SetShort(SV_SLOPE_MANUAL, ShortC(1, true));
        }
        // The qualified call runs the framework's version; an unqualified one would call this
        // override again without end.
        return CommandFactoryI::ExecuteCommand();
    }
};

// The screen opens on the slope from the current position to the hinge.
class CurrentSlopeFactoryC : public ControllerCommandT<ManualSlopeControllerC, XC_CURRENT_SLOPE, 475> {
public:
    bool IsAvailable() const override { return slopeType(); }
    bool ExecuteCommand() override
    {
        SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
        auto* method = dynamic_cast<SlopeSetoutMethodC*>(ConfigContainerC::Instance()->GetActiveSetoutMethod());
        // Everything is checked before the slope is taken, so returning false leaves both the
        // slope and its manual mark unchanged.
        if (GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr || model == nullptr ||
            !model->GetPt3D(SV_MEAS_POS).IsValid() || method == nullptr) {
            return false;
        }
        // Must come before the screen opens, which is to show the slope taken here.
        method->TakeCurrentSlope();
        model->SetShort(SV_SLOPE_MANUAL, ShortC(1, true));
        return CommandFactoryI::ExecuteCommand();
    }
};

class ResetToDesignHeightFactoryC : public FunctionCommandT<&ResetToDesignHeight, XC_RESET_DESIGN_HEIGHT, 349> {
public:
    bool IsAvailable() const override { return notSlope(); }
};

class ResetSlopeToDesignFactoryC : public FunctionCommandT<&ResetSlopeToDesign, XC_RESET_SLOPE, 476> {
public:
    bool IsAvailable() const override
    {
        // The two manual slope types are left out, in line with the tester's rule for
        // XC_RESET_SLOPE.
        const long t = activeType();
        return t == ST_STAKE_SLOPE || t == ST_CHECK_SLOPE;
    }
};

// The slope settings of the task, edited outside the wizard: the rail
// heights (slope methods 2 and 3) or the reference offset (method 1).
template <long id, unsigned short menuTok, bool (*byMethod)(long)>
class SlopeSettingsFactoryC : public ControllerCommandT<ObjectWizardSetoutSlopeControllerC, id, menuTok> {
public:
    // Both commands open the same controller and differ only in this rule. The methods do not
    // overlap, so at most one of the two is offered: method 3 gives the rails, method 1 the
    // reference peg, method 0 neither.
    bool IsAvailable() const override { return slopeType() && byMethod(slopeMethod()); }
};
bool railMethod(long s) { return s == 2 || s == 3; }
bool pegMethod(long s) { return s == 1; }
using EditRailSettingFactoryC = SlopeSettingsFactoryC<XC_EDIT_RAILS, 477, &railMethod>;
using EditReferencePegFactoryC = SlopeSettingsFactoryC<XC_EDIT_REFERENCE_PEG, 478, &pegMethod>;

class PlaceReferencePegFactoryC : public FunctionCommandT<&PlaceReferencePeg, XC_PLACE_REFERENCE_PEG, 479> {
public:
    bool IsAvailable() const override
    {
        const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
        // Methods 0 and 2 are ruled out, so 1 and 3 pass. A peg already placed does not hide the
        // command; the tester refuses it instead.
        return isSlopeType(activeType()) && config != nullptr && config->GetSlopeMethod() != 0 &&
               config->GetSlopeMethod() != 2;
    }
};

// The defined position from a stored point: its plane position (5010),
// with its height (5011).
template <long id, unsigned short menuTok, SetoutModelC::DesignHeightTypeT height>
class SetoutFromPointFactoryC : public ControllerCommandT<DataManagementControllerC, id, menuTok> {
public:
    bool IsAvailable() const override { return isStringlineType(activeType()); }
    bool ExecuteCommand() override
    {
        if (SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel()) {
            // With DH_Design the height keeps coming from the design. DH_Entered puts the point's
            // height on a par with a typed one, which XC_RESET_DESIGN_HEIGHT can undo later.
            model->SetDesignHeightType(height);
        }
        return CommandFactoryI::ExecuteCommand();
    }
};
using SetoutXYFactoryC = SetoutFromPointFactoryC<XC_SETOUT_XY, 570, SetoutModelC::DH_Design>;
using SetoutXYZFactoryC = SetoutFromPointFactoryC<XC_SETOUT_XYZ, 571, SetoutModelC::DH_Entered>;

// The stringline choice opens on the layer cut square to the centreline at
// the defined chainage, once the cut has something to choose from.
class ChangeStringlineFactoryC : public ControllerCommandT<ObjectSelectControllerC, XC_CHANGE_STRINGLINE, 573> {
public:
    bool IsAvailable() const override { return isStringlineType(activeType()); }
    bool ExecuteCommand() override
    {
        ConfigContainerC* configs = ConfigContainerC::Instance();
        const SetoutModelC* model = configs->GetActiveSetoutModel();
        const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
        LayerC* layer = configs->GetActiveLayer();
        // Returning false here comes before the cut, so the layer is not touched and no screen
        // opens.
        if (!isStringlineType(activeType()) || GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr ||
            model == nullptr || wizard == nullptr || layer == nullptr) {
            return false;
        }
        const ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
        // The cut works on this local chainage, built from the number and scope of the defined
        // one, so the model's value is not at stake.
        ChainageC chainage(defined.GetChainage().GetDbl(), defined.GetScopeId());
        // Starts at 0, so a cut that finds nothing ends in the refusal for an empty choice below.
        unsigned short count = 0;
        (void)layer->CutSquareAt(chainage, count); // no centreline point: nothing cut
        // A centreline task does not look at the count. It needs a centreline with 3D geometry
        // and, from the cut, both a height and an offset.
        if (wizard->IsCentrelineTask()) {
            StringlineC* centreline = layer->GetCenterline();
            if (centreline == nullptr || !centreline->Has3DGeometry()) {
                (void)ShowMessage(6710, 425, 2);
                return false;
            }
            if (!centreline->GetCutHgt().IsValid() || !centreline->GetCutOff().IsValid()) {
                (void)ShowMessage(6713, 520, 2);
                return false;
            }
            return CommandFactoryI::ExecuteCommand();
        }
        // Reached only for tasks other than the centreline task, where at least one cut stringline
        // is needed.
        if (count == 0) {
            (void)ShowMessage(6708, 388, 2);
            return false;
        }
        // Counts of 5 and 3 show the message and go on; equal counts open the screen directly.
        if (layer->GetStringlineCount(false, false) > layer->GetStringlineCount(true, false)) {
            (void)ShowMessage(6709, 389, 2); // told, then chosen all the same
        }
        return CommandFactoryI::ExecuteCommand();
    }
};

class IndivRunPtIdFactoryC : public FunctionCommandT<&SwitchIndivRunPtId, XC_INDIV_RUN_POINT_ID, NO_TEXT> {};

// Holds the conditions that the tester shares between XC_EQUALISE_CHAINAGE and
// XC_DECREMENT_CHAINAGE.
bool stakeActive() { return activeType() != 0 && !ConfigContainerC::Instance()->IsCheckSetoutActive(); }

class EqualiseChainageFactoryC : public FunctionCommandT<&EqualiseChainage, XC_EQUALISE_CHAINAGE, 370> {
public:
    // The tester's further rule about a placed peg is not repeated here, so the command may be
    // listed but disabled.
    bool IsAvailable() const override { return stakeActive(); }
};

class DecrementChainageFactoryC : public FunctionCommandT<&DecrementChainage, XC_DECREMENT_CHAINAGE, 556> {
public:
    bool IsAvailable() const override { return stakeActive(); }
};

class ReinitialiseSearchFactoryC : public FunctionCommandT<&ReinitialiseSearch, XC_REINITIALISE_SEARCH, 679> {
public:
    bool IsAvailable() const override { return isIndivType(activeType()); }
};

} // namespace

// Members are constructed in the order declared and destroyed in reverse, so this order is the
// load order given in the header. Moving a field changes that order.
struct ExtrasCommandsC::FactoriesT {
    ReinitialiseSearchFactoryC reinitialise;
    EqualiseChainageFactoryC equalise;
    ResetToDesignHeightFactoryC resetHeight;
    ResetSlopeToDesignFactoryC resetSlope;
    PlaceReferencePegFactoryC placePeg;
    DecrementChainageFactoryC decrement;
    IndivRunPtIdFactoryC indivRunPtId;
    ManualHeightFactoryC manualHeight;
    SecondDtmHeightFactoryC secondDtm;
    ManualSlopeFactoryC manualSlope;
    CurrentSlopeFactoryC currentSlope;
    EditRailSettingFactoryC editRails;
    EditReferencePegFactoryC editReferencePeg;
    SetoutXYFactoryC setoutXY;
    SetoutXYZFactoryC setoutXYZ;
    ChangeStringlineFactoryC changeStringline;
};

ExtrasCommandsC::ExtrasCommandsC() : m_factories(std::make_unique<FactoriesT>()) {}

// Defaulted here rather than in the header, because unique_ptr can delete FactoriesT only where
// the struct is complete.
ExtrasCommandsC::~ExtrasCommandsC() = default;

} // namespace WYM
