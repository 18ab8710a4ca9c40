/*
 * Finds the two surface stringlines around the measured position and turns their cut at the
 * current chainage into set-out values. CutLayer settles the pair m_a, m_b and the edge state,
 * CalcSetoutValues computes from them into the active set-out model, and AddPlotLines draws from
 * the shifted heights left on the stringlines, so the three build on each other in that order. The
 * pair stays in the method object as the start of the next search. LayerModelC copies the model's
 * values into database records inside a transaction.
 */
#include "WYM_LayerSetoutMethod.h"

#include "WYM_ConfigContainer.h"
#include "WYM_DbSetoutRecords.h"
#include "WYM_Layer.h"
#include "WYM_LineOffsetData.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"
#include "uikit/GUI_Services.h"

namespace WYM {

LayerModelC::LayerModelC()
{
    AddSetoutData(new SetoutCentrelineDataC());
    AddSetoutData(new SetoutCoordinateDataC());
    AddSetoutData(new SetoutStringlineDataC());
    AddSetoutData(new SetoutLayerDataC());
    AddSetoutData(new SetoutXSlopeDataC());
    AddSetoutData(new SetoutSlopeDataC());
    AddSetoutData(new SetoutBullseyeDataC());
    AddSetoutData(new SetoutErrorDataC());
    AddSetoutData(new Setout2ndDtmDataC());
    AddSetoutData(new SetoutManDtmDataC());
}

// A null point is refused before a transaction is opened. The result of Store2ndDtmPointResult is
// the lambda's result, so it alone decides what StoreInTransaction is told.
bool LayerModelC::StorePointResult(const ODM::DbPointResultRefC& point)
{
    if (point.IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbLayerPointsAccessorC r;
        r.AttachPointResult(point.operator->());
        putValid(GetDouble(SV_L_SL_HDIFF), [&r](double v) { r.SetHeightDiffLeftStringline(v); });
        putValid(GetDouble(SV_R_SL_HDIFF), [&r](double v) { r.SetHeightDiffRightStringline(v); });
        putValid(GetDouble(SV_LAYER_HDIFF), [&r](double v) { r.SetLayerHeightDiff(v); });
        putValid(GetStr(SV_L_SL_NAME), [&r](const char16_t* t) { r.SetLeftStringlineName(t); });
        putValid(GetDouble(SV_LAYER_OFFSET), [&r](double v) { r.SetOffsetFromLayer(v); });
        putValid(GetDouble(SV_L_SL_OFFSET), [&r](double v) { r.SetOffsetLeftStringline(v); });
        putValid(GetDouble(SV_R_SL_OFFSET), [&r](double v) { r.SetOffsetRightStringline(v); });
        putValid(GetStr(SV_R_SL_NAME), [&r](const char16_t* t) { r.SetRightStringlineName(t); });
        putValid(GetDouble(SV_SQUARE_OFFSET), [&r](double v) { r.SetSquareOffset(v); });
        putValid(GetDouble(SV_XS_RATIO), [&r](double v) { r.SetCrossSlopeRatio(v); });
        StoreCommonPointResult(r);
        return Store2ndDtmPointResult(point);
    });
}

bool LayerModelC::StoreApplSettings()
{
    if (GetDbApplication().IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbLayerHeaderAccessorC h;
        h.AttachApplSettings(GetDbApplication().operator->());
        putValid(GetStr(SV_LAYER_NAME), [&h](const char16_t* t) { h.SetLayerName(t); });
        putValid(GetStr(SV_LAYER_TASK), [&h](const char16_t* t) { h.SetLayerTask(t); });
        StoreCommonApplSettings(h);
        return true;
    });
}

void LayerModelC::SetSetoutTypeText(DbHeaderAccessorC& header) const
{
    header.SetSetoutType(ConfigContainerC::Instance()->IsCheckSetoutActive() ? "Check Layer" : "Stake Layer");
}

LayerSetoutMethodC::LayerSetoutMethodC(long setoutType)
    : SetoutMethodI(NewInfoPageConfig(setoutType), NewExtraMenuConfig(setoutType))
{
    Init();
}

// Sets the search back to its start. A model that is already set is kept; without a pair the next
// FindStringlinePair begins again at InitStringlinePair. The pair is held in plain pointers
// obtained from the layer, so it must not outlive the layer's stringlines.
void LayerSetoutMethodC::Init()
{
    if (GetSetoutModel() == nullptr) {
        (void)SetModel(new LayerModelC());
    }
    m_a = m_b = m_edge = nullptr;
    m_edgeState = 0;
}

bool LayerSetoutMethodC::SetFixedModelData()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    const LayerC* layer = configs->GetActiveLayer();
    if (model == nullptr || layer == nullptr) {
        return false;
    }
    model->SetStr(SV_LAYER_NAME, StrC(layer->GetFeatureID(), true));
    model->SetStr(SV_LAYER_TASK, StrC(wizard->GetTaskName(), true));
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
    return true;
}

// Walks the sequence numbers from the given one, itself included, passing over numbers without a
// stringline. Backwards from 3 it tries 3, 2 and 1 and ends at 0, before the unsigned counter
// could wrap round. A start of 0 or above the highest number gives null at once, so callers may
// pass a stringline's number plus or minus one unchecked.
StringlineC* LayerSetoutMethodC::FindSurfaceStringline(unsigned long number, bool forward) const
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    if (model == nullptr || layer == nullptr) {
        return nullptr;
    }
    const ChainageC chainage = model->GetChainage(SV_CUR_CHAINAGE);
    const unsigned long highest = layer->GetHighestSequenceNumber();
    for (unsigned long n = number; n >= 1 && n <= highest; n = forward ? n + 1 : n - 1) {
        StringlineC* stringline = layer->GetStringlineBySequenceNo(n);
        if (stringline != nullptr && stringline->GetInLayerSurface() && stringline->ExistsAtChainage(chainage)) {
            return stringline;
        }
    }
    return nullptr;
}

// Chooses the pair at the low end of the layer as the start of the search. If of the numbers 1 to
// 5 number 2 is not in the surface, the pair is 1 and 3. Without valid numbers it takes the first
// two counted from the low edge.
long LayerSetoutMethodC::InitStringlinePair()
{
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    if (layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    if (layer->AreSequenceNumbersValid()) {
        m_a = FindSurfaceStringline(1, true);
        if (m_a == nullptr) {
            return PR_NO_STRINGLINE;
        }
        m_b = FindSurfaceStringline(m_a->GetSequenceNumber() + 1, true);
        return m_b != nullptr ? long{SR_OK} : long{PR_NO_STRINGLINE};
    }
    if (ConfigContainerC::Instance()->GetActiveSetoutModel() == nullptr) {
        return SR_OBJECT_MISSING;
    }
    m_a = layer->GetStringByNumberFromEdge(1, true);
    m_b = layer->GetStringByNumberFromEdge(2, true);
    return m_a != nullptr && m_b != nullptr ? long{SR_OK} : long{PR_NO_PAIR_FROM_EDGE};
}

// Reads the offsets of the last cut, so the pair must have been cut at the current chainage before
// this is called.
long LayerSetoutMethodC::CheckPositionInPair() const
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr || m_a == nullptr || m_b == nullptr) {
        return SR_OBJECT_MISSING;
    }
    const double pO = model->GetDouble(SV_CTL_OFFSET).GetDbl();
    const double a = m_a->GetCutOff().GetDbl();
    const double b = m_b->GetCutOff().GetDbl();
    // Both ends count as inside: with cuts at 2.0 and 5.0 an offset of 5.0 keeps this pair, so a
    // position on a shared stringline causes no move.
    if (a <= pO && pO <= b) {
        return SR_OK;
    }
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    if (layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    if (layer->AreSequenceNumbersValid()) {
        // The offset must lie outside both cuts, because crossing stringlines can leave a above b.
        // With a = 5.0, b = 3.0 and an offset of 4.0 the position is not before the first
        // stringline, and the search gets a direction instead.
        if (static_cast<long>(m_a->GetSequenceNumber()) == layer->GetEdgeStringSequenceNo(true) && pO <= a &&
            pO <= b) {
            return PR_BEFORE_FIRST;
        }
        if (static_cast<long>(m_b->GetSequenceNumber()) == layer->GetEdgeStringSequenceNo(false) && pO >= a &&
            pO >= b) {
            return PR_BEYOND_LAST;
        }
    } else {
        StringlineC* lowest = layer->GetStringByNumberFromEdge(1, true);
        if (lowest == nullptr) {
            return PR_NO_EDGE;
        }
        if (lowest->GetCutOff().GetDbl() > pO) {
            return PR_BEFORE_FIRST;
        }
        StringlineC* highest = layer->GetStringByNumberFromEdge(1, false);
        if (highest == nullptr) {
            return PR_NO_EDGE;
        }
        if (highest->GetCutOff().GetDbl() < pO) {
            return PR_BEYOND_LAST;
        }
    }
    return pO <= a ? PR_MOVE_DOWN : PR_MOVE_UP;
}

// Renews the cut of the pair alone. It checks no pointer: the caller must have made sure of the
// model, the layer and both stringlines.
void LayerSetoutMethodC::CutPair() const
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    for (StringlineC* stringline : {m_a, m_b}) {
        layer->CutLayerStrings(model->GetLine(SV_CUT_LINE), model->GetChainage(SV_CUR_CHAINAGE),
                               stringline->GetUniqueId(), false, nullptr);
    }
}

// Moves the kept pair until it encloses the position or an edge is reached; while the position
// stays between the same consecutive stringlines no move is needed. A move that finds no neighbour
// leaves a null in the pair, which makes the next call start over through InitStringlinePair.
long LayerSetoutMethodC::FindStringlinePair()
{
    const GUI::HourGlasC hourglass;
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    if (ConfigContainerC::Instance()->GetActiveSetoutModel() == nullptr || layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    if (m_a == nullptr || m_b == nullptr) {
        const long code = InitStringlinePair();
        if (code != SR_OK) {
            return code;
        }
    }
    const bool numbered = layer->AreSequenceNumbersValid();
    long code = SR_OK;
    // A pair that is not consecutive is moved before it is checked; code is still SR_OK then, so
    // this first move goes up.
    bool move = !layer->StringsAreConsectutive(m_a, m_b);
    if (!move) {
        CutPair();
    }
    // Each move takes the pair one stringline on: more moves than the
    // layer has stringlines go round in circles.
    for (unsigned short moves = 0; moves <= layer->GetStringlineCount(false, false); ++moves) {
        if (move) {
            if (numbered) {
                // m_b is searched again from the new m_a, so both exist at the current chainage.
                // From the pair 3 and 4 a move down normally gives 2 and 3; from 1 it asks for
                // number 0 and gets null.
                m_a = code == PR_MOVE_DOWN ? FindSurfaceStringline(m_a->GetSequenceNumber() - 1, false)
                                           : FindSurfaceStringline(m_a->GetSequenceNumber() + 1, true);
                m_b = m_a != nullptr ? FindSurfaceStringline(m_a->GetSequenceNumber() + 1, true) : nullptr;
            } else if (code == PR_MOVE_DOWN) {
                m_b = m_a;
                m_a = layer->GetAdjacentStringline(m_a, true);
            } else {
                m_a = m_b;
                m_b = layer->GetAdjacentStringline(m_b, false);
            }
            if (m_a == nullptr || m_b == nullptr) {
                return PR_NO_STRINGLINE;
            }
            // Numbered stringlines are cut as the search reaches them. Without numbers CutLayer
            // has made its cut before the search, so a moved pair is not cut here.
            if (numbered) {
                CutPair();
            }
        }
        code = CheckPositionInPair();
        if (code == SR_OK || code == PR_BEFORE_FIRST || code == PR_BEYOND_LAST) {
            return code;
        }
        move = true;
    }
    return PR_NO_STRINGLINE;
}

long LayerSetoutMethodC::CutLayer()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    LayerC* layer = configs->GetActiveLayer();
    if (model == nullptr || layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    if (!layer->AreSequenceNumbersValid()) {
        layer->CutLayerStrings(model->GetLine(SV_CUT_LINE), model->GetChainage(SV_CUR_CHAINAGE), 0, false, nullptr);
    }
    long code = FindStringlinePair();
    // Every other code of the search, a missing object included, reaches the caller as
    // PR_NO_PAIR_FROM_EDGE.
    if (code != SR_OK && code != PR_BEFORE_FIRST && code != PR_BEYOND_LAST) {
        return PR_NO_PAIR_FROM_EDGE;
    }
    if (code == SR_OK) {
        m_edgeState = 0;
    } else if (wizard->IsEndSlopeExpanded()) {
        // With the end slope expanded, code 8 goes into m_edgeState and SR_OK is returned, so the
        // calculation carries on along the pair's line. Otherwise m_edgeState is 0 and 8 itself is
        // returned, though the names below are still set.
        m_edgeState = code;
        code = SR_OK;
    } else {
        m_edgeState = 0;
    }
    if (m_a == nullptr || m_b == nullptr) {
        return SR_OBJECT_MISSING;
    }
    model->SetStr(SV_L_SL_NAME, StrC(m_a->GetStringlineName(), true));
    model->SetStr(SV_R_SL_NAME, StrC(m_b->GetStringlineName(), true));
    if (configs->IsCheckSetoutActive()) {
        // With the defined chainage emptied, CalcSetoutValues places no design point for a check
        // and leaves its E and N empty.
        model->InitValue(SV_DEF_CHAINAGE);
    }
    return code;
}

// Works first on the line as cut, for the ratio, and then on the line raised by the vertical
// shift, for the differences. If an object is missing the model keeps the values of the last
// calculation.
void LayerSetoutMethodC::CalcSetoutValues()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    const ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    if (m_a == nullptr || m_b == nullptr || model == nullptr || layer == nullptr || !layer->IsCenterlineValid() ||
        project == nullptr) {
        return;
    }
    const DoubleC pO = model->GetDouble(SV_CTL_OFFSET);
    const DoubleC pH = model->GetDouble(SV_MEAS_H);
    LineOffsetDataC line;
    line.Set(m_a->GetCutOff(), m_a->GetCutHgt(), m_b->GetCutOff(), m_b->GetCutHgt(), pO, pH);
    const DoubleC ratio = AlignSign(line.GetRatioAngle(), pO, project->GetGradeSignConvention(), true);
    model->SetDouble(SV_XS_RATIO, ratio);
    model->SetGrade(SV_SLOPE_RATIO, GradeC(ratio));
    const DoubleC shiftV = model->GetDouble(SV_SHIFT_VT);
    // The shifted copies stay on the stringlines for AddPlotLines. With a shift of 0.05, heights
    // of 100.00 and 100.20 become 100.05 and 100.25; the offsets pass unchanged.
    m_a->SetCutOffShf(m_a->GetCutOff());
    m_a->SetCutHgtShf(m_a->GetCutHgt() + shiftV);
    m_b->SetCutOffShf(m_b->GetCutOff());
    m_b->SetCutHgtShf(m_b->GetCutHgt() + shiftV);
    const DoubleC centreHeight = model->GetDouble(SV_CTL_HEIGHT);
    if (centreHeight.IsValid()) {
        model->SetDouble(SV_SL_DESIGN_HEIGHT, m_a->GetCutHgt() - centreHeight);
    } else {
        model->InitValue(SV_SL_DESIGN_HEIGHT);
    }
    model->SetDouble(SV_XS_WIDTH, (m_a->GetCutOff() - m_b->GetCutOff()).dfabs());
    // Position minus stringline: at offset 3.0 between cuts at 2.0 and 5.0 the left offset is 1.0
    // and the right one -2.0. Height differences are positive above the stringline.
    model->SetDouble(SV_L_SL_OFFSET, pO - m_a->GetCutOffShf());
    model->SetDouble(SV_L_SL_HDIFF, pH - m_a->GetCutHgtShf());
    model->SetDouble(SV_R_SL_OFFSET, pO - m_b->GetCutOffShf());
    model->SetDouble(SV_R_SL_HDIFF, pH - m_b->GetCutHgtShf());
    const DoubleC stakeHeight = model->GetDouble(SV_STAKE_HDIFF);
    if (m_a->GetCutHgt().IsValid() && m_b->GetCutHgt().IsValid()) {
        line.Set(m_a->GetCutOffShf(), m_a->GetCutHgtShf(), m_b->GetCutOffShf(), m_b->GetCutHgtShf(), pO, pH);
        model->SetDouble(SV_SQUARE_OFFSET, line.GetSquareOffset());
        model->SetDouble(SV_XS_OFFSET, line.GetHorzDiff());
        model->SetDouble(SV_LAYER_OFFSET, line.GetHorzDiff());
        model->SetDouble(SV_XS_HDIFF, line.GetVertDiff());
        model->SetDouble(SV_LAYER_HDIFF, -line.GetVertDiff());
        // The stake height enters here but not the plain differences: a vertical difference of
        // 0.30 with a stake height of 0.10 gives 0.40, while SV_XS_HDIFF stays 0.30 and
        // SV_LAYER_HDIFF is -0.30.
        model->SetDouble(SV_CUT_FILL, line.GetVertDiff() + stakeHeight);
        model->SetDouble(SV_DELTA_HEIGHT, line.GetVertDiff() + stakeHeight);
        model->SetDouble(SV_GUIDE_RIGHT, DoubleC(0.0, true));
        model->SetDouble(SV_CUR_DESIGN_E, model->GetDouble(SV_MEAS_E));
        model->SetDouble(SV_CUR_DESIGN_N, model->GetDouble(SV_MEAS_N));
        model->SetDouble(SV_CUR_DESIGN_H, line.GetLineHeight() + stakeHeight);
        // Notes where the prolonged line starts, for AddPlotLines. An older m_edge may remain
        // while m_edgeState is 0, so the state has to be asked first.
        if (m_edgeState == PR_BEFORE_FIRST) {
            m_edge = m_a;
        } else if (m_edgeState == PR_BEYOND_LAST) {
            m_edge = m_b;
        }
    } else {
        for (long id : {SV_SQUARE_OFFSET, SV_XS_OFFSET, SV_LAYER_OFFSET, SV_XS_HDIFF, SV_LAYER_HDIFF, SV_CUT_FILL,
                        SV_DELTA_HEIGHT, SV_GUIDE_RIGHT}) {
            model->InitValue(id);
        }
    }
    // The design point takes the defined chainage but the position's own offset, so it differs
    // from the position along the layer and not across it. The chainage is written back to keep
    // any change the conversion makes to it, and a failed conversion empties E and N.
    ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
    Pt3DC point;
    const bool placed = defined.IsChainageValid() &&
                        layer->CoordsFromCentreline(point, defined, pO, nullptr, GMP::CurveC::eExtNone) == SR_OK;
    if (defined.IsChainageValid()) {
        model->SetChainage(SV_DEF_CHAINAGE, defined);
    }
    model->SetDouble(SV_DESIGN_E, placed ? point.GetE() : DoubleC());
    model->SetDouble(SV_DESIGN_N, placed ? point.GetN() : DoubleC());
    // Has to come last, since it replaces the differences to the surface by those to the typed
    // height: 100.00 entered and 99.40 measured give 0.60.
    if (model->GetDesignHeightType() == SetoutModelC::DH_Entered) {
        const DoubleC delta = model->GetDouble(SV_DESIGN_H_ENTERED) - pH;
        model->SetDouble(SV_DELTA_HEIGHT, delta);
        model->SetDouble(SV_CUT_FILL, delta);
    }
}

// Resolves the defined chainage at offset 0 and keeps only the code and the chainage, not the
// point. The design coordinates are emptied, and the next CalcSetoutValues works out E and N at
// the position's offset.
long LayerSetoutMethodC::SetDefCoordsToDefChainage()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    if (model == nullptr || layer == nullptr || !layer->IsCenterlineValid()) {
        return SR_OBJECT_MISSING;
    }
    ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
    Pt3DC point;
    const long code = layer->CoordsFromCentreline(point, defined, DoubleC(0.0, true), nullptr, GMP::CurveC::eExtNone);
    model->SetChainage(SV_DEF_CHAINAGE, defined);
    for (long id : {SV_DESIGN_E, SV_DESIGN_N, SV_DESIGN_H}) {
        model->InitValue(id);
        model->GetSubject()->Notify(static_cast<unsigned short>(id), 0);
    }
    return code;
}

void LayerSetoutMethodC::AddPlotLines()
{
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    if (m_a == nullptr || m_b == nullptr || road == nullptr || model == nullptr || layer == nullptr) {
        return;
    }
    CrossSectionC* section = road->GetCrossSection();
    // The shifted offsets tested here equal the plain ones drawn below, because CalcSetoutValues
    // copies them unchanged.
    if (IsValidValue(&m_a->GetCutOffShf(), &m_a->GetCutHgtShf(), &m_b->GetCutOffShf(), &m_b->GetCutHgtShf())) {
        section->AddLine(DoubleC(), DoubleC(), DoubleC(), DoubleC(), CrossSectionPointC::LW_NONE);
        section->AddLine(m_a->GetCutOff(), m_a->GetCutHgtShf(), m_b->GetCutOff(), m_b->GetCutHgtShf(),
                         CrossSectionPointC::LW_THICK);
    }
    const DoubleC pO = model->GetDouble(SV_CTL_OFFSET);
    const DoubleC design = model->GetDouble(SV_CUR_DESIGN_H);
    layer->CrossSectionAddReferencePoint(section, pO, design);
    // Draws the prolonged piece from the edge stringline to the position's design height, only
    // after CutLayer has let a position beyond the edge pass.
    if (m_edgeState != 0 && m_edge != nullptr) {
        section->AddLine(DoubleC(), DoubleC(), DoubleC(), DoubleC(), CrossSectionPointC::LW_NONE);
        section->AddLine(m_edge->GetCutOffShf(), m_edge->GetCutHgtShf(), pO, design, CrossSectionPointC::LW_THIN_SECOND);
    }
}

} // namespace WYM
