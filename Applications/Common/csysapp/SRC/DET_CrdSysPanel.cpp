/*
 * Shows a determined coordinate system, takes its name and has it stored. The controller picks one
 * of two dialogs by the model's kind: one for the three shifts of a 3D Helmert transformation, one
 * for the parameters of a plane Helmert transformation. Both fill their lines from the shared
 * model on activation and offer a second view on a function key: grid differences on F2, or the
 * other form of the scale on F4. F1 first lets the dialog write into the model and then hands that
 * model to the utilities, so the order of these two steps matters.
 */
#include "DET_CrdSysPanel.h"

#include "DET_CvtSystem.h"
#include "DET_Kinds.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_Converter.h"
#include "CVT_Error.h"
#include "SDI_Position.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"

namespace DET {

namespace {

constexpr unsigned short TITLE_STRICT = 155;
constexpr unsigned short HELP_STRICT = 156;
constexpr unsigned short KEY_STORE_SYSTEM = 6497;
constexpr unsigned short KEY_GRID = 6947;
constexpr unsigned short LABEL_SYSTEM_NAME = 6797;
// Needed twice: when the lines are made, and when F2 returns from the grid differences, whose
// labels replace these on the same three lines.
constexpr unsigned short SHIFT_LABELS[3] = {7374, 7367, 7375};
constexpr unsigned short GRID_LABELS[3] = {6575, 6576, 6597};
constexpr long SHIFT_DECIMALS = 4;
constexpr unsigned short TITLE_PLAIN = 131;
constexpr unsigned short HELP_PLAIN = 132;
// Indexed by line number minus 1, so the order here has to follow the dialog's line numbers from
// LINE_NAME to LINE_ORIGIN_Y.
constexpr unsigned short PLAIN_LABELS[7] = {LABEL_SYSTEM_NAME, 7374, 7367, 7354, 7356, 7381, 7382};
// 180 * 3600 / pi. A rotation of 0.00001 rad is shown as about 2.06265 seconds.
constexpr double ARC_SECONDS_PER_RADIAN = 206264.80624709636;
constexpr long ROTATION_DECIMALS = 5;
// Bounds the scale when shown as its deviation from 1; the two constants below belong to the form
// that shows the factor itself.
constexpr double SCALE_DEVIATION_LIMIT = 999999.9999;
constexpr double SCALE_FACTOR_LIMIT = 999;
constexpr long SCALE_FACTOR_DECIMALS = 7;

} // namespace

// The model must not be null, since loading and storing use it unchecked. The shift lines are for
// display only and cannot take the focus; the name line stays open for input.
StrictCrdSystemDialogC::StrictCrdSystemDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_text(textAppId), m_name(ABL::NewTextLine(LINE_NAME, LABEL_SYSTEM_NAME, NAME_CHARS, textAppId)), m_lines{}
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE_STRICT);
    SetHelpTok(HELP_STRICT);
    (void)AddCtrl(m_name); // lines of their own: never refused
    (void)InsertEmptyLine();
    for (long i = 0; i < 3; ++i) {
        // The line ids run on from LINE_X without a gap, and GetLine relies on this when it turns
        // an id back into an index.
        m_lines[i] = ABL::NewValueLine(LINE_X + i, SHIFT_LABELS[i], GUI::ComboLineCtrlC::IC_Distance, -1e12, 1e12,
                                       SHIFT_DECIMALS);
        m_lines[i]->SetTextTok(SHIFT_LABELS[i], textAppId);
        (void)m_lines[i]->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        (void)AddCtrl(m_lines[i]);
    }
    SetFunctionKey(GUI::FK_F2, FKDef(textAppId, KEY_GRID, FKDef::FLAG_ENABLED, this));
}

GUI::ComboLineCtrlC* StrictCrdSystemDialogC::GetLine(LineT line) const
{
    return line == LINE_NAME ? m_name : m_lines[line - LINE_X];
}

void StrictCrdSystemDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

// Puts labels and values back to the shifts and clears the grid flag, so the next F2 offers the
// differences again. Without a transformation, or with parameters that are not of the 3D Helmert
// type, the three lines show 0.
void StrictCrdSystemDialogC::showShifts()
{
    const ODM::DbTransformationC* t = Model()->GetTransformation();
    const auto* p = t != nullptr ? dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(t->GetTransformationParameters())
                                 : nullptr;
    const double shifts[3] = {p != nullptr ? p->GetShiftdX() : 0, p != nullptr ? p->GetShiftdY() : 0,
                              p != nullptr ? p->GetShiftdZ() : 0};
    for (int i = 0; i < 3; ++i) {
        m_lines[i]->SetTextTok(SHIFT_LABELS[i], m_text);
        ABL::ShowValue(m_lines[i], shifts[i]);
    }
    m_gridShown = false;
}

void StrictCrdSystemDialogC::LoadFromModel()
{
    const ODM::DbTransformationSetC* set = Model()->GetTrafoSet();
    ABL::ShowText(m_name, set != nullptr ? StringC(set->GetName()) : StringC());
    // Showing the shifts clears the flag, so a reload while the grid differences are on display
    // leaves the three lines alone.
    if (!m_gridShown) {
        showShifts();
    }
    ComputeGridDifferences();
}

// Finds what the datum transformation contributes at one point: the source point of the first pair
// is converted to local grid once with it and once without, and the results are subtracted. With
// no pairs or after a caught conversion or database error the result stays empty.
void StrictCrdSystemDialogC::ComputeGridDifferences()
{
    // Dropped before anything can return or throw, so values from an earlier model state cannot
    // survive.
    m_gridDifferences.reset();
    const DetCrdSysModelC* model = Model();
    if (model->GetCtrlPntPairs().empty()) {
        return;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        CVT::ConverterC withTransformation;
        withTransformation.InitializeFromTransformationSet(BuildCvtSystem(*model, DATUM_DETERMINED));
        CVT::TransformationSetC plain = BuildCvtSystem(*model, DATUM_DETERMINED);
        // The second set is built the same way as the first and differs just in this, so the
        // subtraction leaves the effect of the datum transformation alone.
        plain.SetDatumTransformation(nullptr);
        CVT::ConverterC without;
        without.InitializeFromTransformationSet(plain);
        const SDI::PositionC source = ControlPointPosition(model->GetCtrlPntPairs().front().GetSourcePoint());
        SDI::PositionC first;
        SDI::PositionC second;
        withTransformation.Convert2LocalGridPosition(source, first);
        without.Convert2LocalGridPosition(source, second);
        const SDI::CoordinatePointC a = first.GetCoords();
        const SDI::CoordinatePointC b = second.GetCoords();
        // First minus second, per ordinate: 500.012 with the transformation and 500.000 without it
        // give 0.012.
        m_gridDifferences = SDI::CoordinatePointC(a.GetOrd1() - b.GetOrd1(), a.GetOrd2() - b.GetOrd2(),
                                                  a.GetOrd3() - b.GetOrd3());
        // The result is already set here; should the commit throw a database error, the handler
        // below clears it again.
        transaction.Commit();
    } catch (const CVT::ErrorC&) {
        m_gridDifferences.reset(); // F2 then shows the shifts only
    } catch (const ODM::DbErrorC&) {
        m_gridDifferences.reset();
    }
}

// Toggles between the two views. When there are no differences to show, it falls through and
// displays the shifts again.
void StrictCrdSystemDialogC::OnF2Pressed()
{
    if (!m_gridShown && m_gridDifferences.has_value()) {
        const double values[3] = {m_gridDifferences->GetOrd1(), m_gridDifferences->GetOrd2(),
                                  m_gridDifferences->GetOrd3()};
        for (int i = 0; i < 3; ++i) {
            m_lines[i]->SetTextTok(GRID_LABELS[i], m_text);
            ABL::ShowValue(m_lines[i], values[i]);
        }
        m_gridShown = true;
        return;
    }
    showShifts();
}

bool StrictCrdSystemDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    if (ODM::DbTransformationSetC* set = model->GetTrafoSet()) {
        set->SetName(ABL::TextOf(m_name).c_str());
    }
    // Set whether or not the name was changed, and even when the model has no transformation set.
    model->Modified(true);
    return model->IsModified();
}

// Builds the name line and six display lines. Array slots are line number minus 1; the loop makes
// the lines, and the separate calls after it fix their order and spacing on screen.
CrdSystemDialogC::CrdSystemDialogC(unsigned short textAppId, DetCrdSysModelC* model) : m_text(textAppId), m_lines{}
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE_PLAIN);
    SetHelpTok(HELP_PLAIN);
    m_lines[0] = ABL::NewTextLine(LINE_NAME, LABEL_SYSTEM_NAME, NAME_CHARS, textAppId);
    for (long line = LINE_SHIFT_X; line <= LINE_ORIGIN_Y; ++line) {
        GUI::ComboLineCtrlC* made = nullptr;
        if (line == LINE_ROTATION) {
            made = ABL::NewValueLine(line, PLAIN_LABELS[line - 1], GUI::ComboLineCtrlC::IC_Value, -1e12, 1e12,
                                     ROTATION_DECIMALS);
            // The unit fits the value loaded later, which is converted from radians to arc
            // seconds.
            made->GetValueInputCtrl()->SetUnitStr(u"\"");
        } else if (line == LINE_SCALE) {
            made = ABL::NewValueLine(line, PLAIN_LABELS[line - 1], GUI::ComboLineCtrlC::IC_Fraction, -SCALE_DEVIATION_LIMIT,
                                     SCALE_DEVIATION_LIMIT, SHIFT_DECIMALS);
        } else {
            made = ABL::NewValueLine(line, PLAIN_LABELS[line - 1], GUI::ComboLineCtrlC::IC_Distance, -1e12, 1e12,
                                     SHIFT_DECIMALS);
        }
        made->SetTextTok(PLAIN_LABELS[line - 1], textAppId);
        (void)made->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        m_lines[line - 1] = made;
    }
    // Lines of their own: never refused.
    (void)AddCtrl(m_lines[0]);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_lines[LINE_SHIFT_X - 1]);
    (void)AddCtrl(m_lines[LINE_SHIFT_Y - 1]);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_lines[LINE_ROTATION - 1]);
    (void)AddCtrl(m_lines[LINE_SCALE - 1]);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_lines[LINE_ORIGIN_X - 1]);
    (void)AddCtrl(m_lines[LINE_ORIGIN_Y - 1]);
    SetFunctionKey(GUI::FK_F4, FKDef(textAppId, TXT::KEY_DEVIATION_FORM, FKDef::FLAG_ENABLED, this));
}

void CrdSystemDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

// Always starts in the deviation form, so coming back to the dialog undoes an earlier F4. Missing
// plane parameters are replaced by a default-constructed set, which must outlive the reference
// taken to it.
void CrdSystemDialogC::LoadFromModel()
{
    const ODM::DbTransformationSetC* set = Model()->GetTrafoSet();
    ABL::ShowText(m_lines[0], set != nullptr ? StringC(set->GetName()) : StringC());
    const ODM::DbHelmert2dTrfParamC fallback;
    const ODM::DbHelmert2dTrfParamC* held = Model()->GetPlaneParameters();
    const ODM::DbHelmert2dTrfParamC& plane = held != nullptr ? *held : fallback;
    // The determined scale, also after a store that replaced it.
    const double scale = m_determinedScale.value_or(plane.GetScale());
    setScaleForm(0, scale);
    ABL::ShowValue(GetLine(LINE_SHIFT_X), plane.GetShiftdX());
    ABL::ShowValue(GetLine(LINE_SHIFT_Y), plane.GetShiftdY());
    ABL::ShowValue(GetLine(LINE_ROTATION), plane.GetRotation() * ARC_SECONDS_PER_RADIAN);
    ABL::ShowValue(GetLine(LINE_ORIGIN_X), plane.GetRotationOriginalX());
    ABL::ShowValue(GetLine(LINE_ORIGIN_Y), plane.GetRotationOriginalY());
}

// Mode 0 shows the deviation from 1, any other mode the factor. The scale passed in is always the
// full factor: 1.0002 appears as 0.0002 in mode 0 and as 1.0002 otherwise.
void CrdSystemDialogC::setScaleForm(int mode, double scale)
{
    GUI::ComboLineCtrlC* line = GetLine(LINE_SCALE);
    // The kind of value is given at construction, so changing the form means a new input control
    // with its own decimals, range and value.
    auto* input = new GUI::EditValueCtrlC(mode == 0 ? GUI::EditValueCtrlC::Q_Fraction : GUI::EditValueCtrlC::Q_Float);
    input->SetDecimalPlaces(mode == 0 ? SHIFT_DECIMALS : SCALE_FACTOR_DECIMALS);
    input->SetRangeStd(mode == 0 ? -SCALE_DEVIATION_LIMIT : -SCALE_FACTOR_LIMIT,
                       mode == 0 ? SCALE_DEVIATION_LIMIT : SCALE_FACTOR_LIMIT);
    input->SetValueStd(mode == 0 ? scale - 1 : scale);
    (void)line->SetInputCtrl(input); // not null
    line->SetInvisible(true); // drawn anew
    line->SetInvisible(false);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    m_scaleMode = mode;
    // The key's text depends on the form now shown, so it is set again on each change.
    SetFunctionKey(GUI::FK_F4, FKDef(m_text, mode == 0 ? TXT::KEY_DEVIATION_FORM : TXT::KEY_FACTOR_FORM, FKDef::FLAG_ENABLED,
                                     this));
    ActivateFunctionKeys();
}

void CrdSystemDialogC::OnF4Pressed()
{
    const double value = ABL::ValueOf(GetLine(LINE_SCALE));
    // The line holds the deviation in mode 0, so 1 is added to get back the factor setScaleForm
    // expects: 0.0002 becomes 1.0002. In mode 1 the value already is the factor.
    setScaleForm(m_scaleMode == 0 ? 1 : 0, m_scaleMode == 0 ? value + 1 : value);
}

// Writes the name and replaces the plane scale with its mirror about 1. The display keeps the
// determined scale, because loading prefers the remembered value.
bool CrdSystemDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    if (ODM::DbTransformationSetC* set = model->GetTrafoSet()) {
        set->SetName(ABL::TextOf(m_lines[0]).c_str());
    }
    if (const ODM::DbHelmert2dTrfParamC* plane = model->GetPlaneParameters()) {
        // Remembered on the first store only. A repeated store, for instance after a failed F1,
        // starts from the same value; reading the model again would mirror the scale back.
        if (!m_determinedScale.has_value()) {
            m_determinedScale = plane->GetScale();
        }
        // Equals 2 minus the determined scale: 1.0002 is stored as 0.9998.
        model->SetPlaneScale(1 - (*m_determinedScale - 1));
    }
    model->Modified(true);
    return model->IsModified();
}

// Undoes the mirroring in the model. Forgetting the value afterwards lets the next store pick up
// whatever scale the model then holds; without an earlier store the model is left untouched.
void CrdSystemDialogC::RestoreDeterminedScale()
{
    if (m_determinedScale.has_value()) {
        Model()->SetPlaneScale(*m_determinedScale);
    }
    m_determinedScale.reset();
}

// The model must not be null, as its kind is read here to choose the dialog. Both kinds use the
// same dialog id, so just one of them exists per controller.
CrdSysPanelControllerC::CrdSysPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    const auto app = static_cast<long>(textAppId);
    SetTxtApplicationId(app);
    SetFunctionKey(GUI::FK_F1, FKDef(app, KEY_STORE_SYSTEM, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    const auto text = static_cast<unsigned short>(textAppId);
    if (model->GetKind() == KIND_CLASSIC) {
        (void)AddDialog(DLG_CRD_SYS, new StrictCrdSystemDialogC(text, model));
    } else {
        (void)AddDialog(DLG_CRD_SYS, new CrdSystemDialogC(text, model));
    }
    (void)SetActiveDialog(DLG_CRD_SYS, false);
}

void CrdSysPanelControllerC::OnF1Pressed()
{
    auto* model = dynamic_cast<DetCrdSysModelC*>(GetModel());
    // Follows the choice made in the constructor: if there is no strict dialog, the plain one is
    // there.
    if (StrictCrdSystemDialogC* strict = GetStrictDialog()) {
        (void)strict->StoreToModel();
    } else {
        (void)GetPlainDialog()->StoreToModel();
    }
    // The panel closes only when storing succeeds. Otherwise it stays open with the model already
    // changed, and F1 can be pressed again.
    if (UtilitiesC().StoreCrdSys(static_cast<unsigned long>(GetTxtApplicationId()), model)) {
        (void)Close(GUI::EC_KEY_CONT, false);
    }
}

} // namespace DET
