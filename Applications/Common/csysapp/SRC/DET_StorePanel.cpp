/*
 * Fills two tabbed pages from one shared coordinate system model and, on F1, writes their editable
 * lines back before handing the model to UtilitiesC for storing. The controller builds both pages
 * at once, so a store reads from both even if just one was opened. Each page reloads its lines
 * when it is activated. The model's kind decides during construction which name lines the second
 * page gets, so it must be settled before the controller is created. The first page also follows
 * the configured coordinate order while it is open.
 */
#include "DET_StorePanel.h"

#include "DET_Kinds.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationSet.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_SharedTexts.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Control.h"

namespace DET {

namespace {

constexpr unsigned short TITLE = 82;
constexpr unsigned short HELP_SUMMARY = 83;
constexpr unsigned short HELP_CRD_SYS = 84;
constexpr unsigned short TAB_SUMMARY = 85;
constexpr unsigned short TAB_CRD_SYS = 6968;
constexpr unsigned short KEY_STORE = 6497;
constexpr unsigned short LABEL_NAME = 6797;
constexpr unsigned short LABEL_SYSTEM_TYPE = 21;
constexpr unsigned short LABEL_PAIRS = 86;
constexpr unsigned short HEADING_RESIDUALS = 87;
constexpr unsigned short LABEL_ORD2 = 6482;
constexpr unsigned short LABEL_ORD1 = 6481;
constexpr unsigned short LABEL_RESIDUAL_HEIGHT = 6598;
constexpr unsigned short LABEL_DISTRIBUTION = 7199;
constexpr unsigned short LABEL_CLASSIC = 7208;
constexpr unsigned short LABEL_DATUM = 7201;
constexpr unsigned short LABEL_ELLIPSOID = 7242;
constexpr unsigned short LABEL_PROJECTION = 7207;
constexpr unsigned short LABEL_GEOID = 7206;
constexpr unsigned short LABEL_TESSEL = 7202;
// Texts of application 0.
constexpr unsigned short TYPE_CLASSIC = 6798;
constexpr unsigned short TYPE_ONE_STEP = 6799;
constexpr unsigned short TYPE_TWO_STEP = 7203;
constexpr long RESIDUAL_DECIMALS = 3;

// Gives the line its label and takes it out of focus, so it only displays. The same pointer comes
// back, which lets the constructors wrap a new line inside their initializer lists.
GUI::ComboLineCtrlC* shownLine(GUI::ComboLineCtrlC* line, unsigned short label, unsigned short app)
{
    line->SetTextTok(label, app);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    return line;
}

GUI::ComboLineCtrlC* residualLine(long id, unsigned short label, unsigned short app)
{
    return shownLine(ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, -1e9, 1e9, RESIDUAL_DECIMALS),
                     label, app);
}

// Stands in for a part the system lacks: a null record yields the text TOK_NONE of application 0
// instead of a name.
template <class Record>
StringC nameOr(const Record* record)
{
    return record != nullptr ? StringC(record->GetName()) : StringC(0, ABL::TOK_NONE);
}

} // namespace

SummaryDialogC::SummaryDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_name(ABL::NewTextLine(LINE_NAME, LABEL_NAME, NAME_CHARS, textAppId)),
      m_type(shownLine(ABL::NewTextLine(LINE_TYPE, LABEL_SYSTEM_TYPE, 0, textAppId), LABEL_SYSTEM_TYPE, textAppId)),
      m_pairs(shownLine(ABL::NewValueLine(LINE_PAIRS, LABEL_PAIRS, GUI::ComboLineCtrlC::IC_Integer, 0, 1e9, 0),
                        LABEL_PAIRS, textAppId)),
      m_ord2(residualLine(LINE_ORD2, LABEL_ORD2, textAppId)),
      m_ord1(residualLine(LINE_ORD1, LABEL_ORD1, textAppId)),
      m_height(residualLine(LINE_HEIGHT, LABEL_RESIDUAL_HEIGHT, textAppId)),
      m_orderObserver(&SummaryDialogC::OnCoordOrderChanged, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetHelpTok(HELP_SUMMARY);
    (void)AddCtrl(m_name); // lines of their own: never refused
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_type);
    (void)AddCtrl(m_pairs);
    (void)InsertEmptyLineHalf();
    auto* heading = new GUI::TextCtrlC;
    heading->SetTextTok(HEADING_RESIDUALS, textAppId);
    (void)AddCtrl(heading);
    // The first call appends both lines at the current end of the page, so its place here, after
    // the heading and before the height, fixes where they stand.
    placeOrdinateLines();
    (void)AddCtrl(m_height);
    // Attached last: a notification then finds both ordinate lines already on the page and can
    // simply swap them.
    m_orderObserver.Attach(GUI::ConfigC::GetCoordOrderSubject());
}

// Works in two ways, told apart by m_firstOrdinate: while it is null the lines are appended,
// afterwards they are exchanged in place. The member records which line stands on top, so a call
// that changes nothing returns before any drawing.
void SummaryDialogC::placeOrdinateLines()
{
    // Easting first for grid format 0, northing first otherwise.
    GUI::ComboLineCtrlC* first = GUI::ConfigC::GetFormatGrid() == 0 ? m_ord2 : m_ord1;
    GUI::ComboLineCtrlC* second = first == m_ord2 ? m_ord1 : m_ord2;
    if (m_firstOrdinate == nullptr) {
        (void)AddCtrl(first);
        (void)AddCtrl(second);
        m_firstOrdinate = first;
        return;
    }
    if (m_firstOrdinate == first) {
        return;
    }
    BeginDraw();
    // A control cannot stand in two places, so the swap goes through a placeholder. With ord2
    // above ord1 and a format that wants ord1 first, the page goes from ord2, ord1 to ord2,
    // placeholder, then ord1, placeholder, then ord1, ord2. The placeholder lives on the stack, so
    // the third step must take it off the page before this method returns.
    GUI::EmptyLineCtrlC placeholder(0);
    (void)ReplaceCtrl(first, &placeholder); // both lines are the page's
    (void)ReplaceCtrl(second, first);
    (void)ReplaceCtrl(&placeholder, second);
    EndDraw();
    m_firstOrdinate = first;
}

// Both arguments are ignored; the order is read afresh from the configuration.
void SummaryDialogC::OnCoordOrderChanged(unsigned short, unsigned long)
{
    placeOrdinateLines();
}

GUI::ComboLineCtrlC* SummaryDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_NAME: return m_name;
    case LINE_TYPE: return m_type;
    case LINE_PAIRS: return m_pairs;
    case LINE_ORD2: return m_ord2;
    case LINE_ORD1: return m_ord1;
    case LINE_HEIGHT: return m_height;
    }
    return nullptr;
}

void SummaryDialogC::LoadFromModel()
{
    const DetCrdSysModelC* model = Model();
    const ODM::DbTransformationSetC* set = model->GetTrafoSet();
    ABL::ShowText(m_name, set != nullptr ? StringC(set->GetName()) : StringC());
    // 0 marks a kind without a text of its own, for which the line is left empty.
    unsigned short type = 0;
    switch (model->GetKind()) {
    case KIND_CLASSIC: type = TYPE_CLASSIC; break;
    case KIND_ONE_STEP: type = TYPE_ONE_STEP; break;
    case KIND_TWO_STEP: type = TYPE_TWO_STEP; break;
    default: break;
    }
    ABL::ShowText(m_type, type != 0 ? StringC(0, type) : StringC());
    ABL::ShowValue(m_pairs, static_cast<double>(model->GetCtrlPntPairs().size()));
    ABL::ShowValue(m_ord2, model->GetMaxResidualOrd2());
    ABL::ShowValue(m_ord1, model->GetMaxResidualOrd1());
    ABL::ShowValue(m_height, model->GetMaxResidualHeight());
}

// Only the name is written, as the other lines are display only. Without a transformation set the
// name is skipped, but the model is still marked as modified.
bool SummaryDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    if (ODM::DbTransformationSetC* set = model->GetTrafoSet()) {
        set->SetName(ABL::TextOf(m_name).c_str());
    }
    model->Modified(true);
    return model->IsModified();
}

void SummaryDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

CrdSysDialogC::CrdSysDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_text(textAppId),
      m_distribution(ABL::NewChoiceLine(LINE_DISTRIBUTION, LABEL_DISTRIBUTION,
                                        {{55, 0}, {7212, 1}, {7200, 2}, {7210, 3}, {7209, 4}}, textAppId))
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetHelpTok(HELP_CRD_SYS);
    const int kind = model->GetKind();
    (void)AddCtrl(m_distribution);
    (void)InsertEmptyLine();
    // A classic system shows transformation, ellipsoid, projection, geoid and TESSEL model; a
    // two-step system shows the same without the TESSEL model; any other kind shows just the geoid
    // below the distribution. The first name line is labelled as the classic transformation or as
    // the datum transformation to match what LoadFromModel puts there.
    if (kind == KIND_CLASSIC || kind == KIND_TWO_STEP) {
        (void)addNameLine(LINE_TRANSFORMATION, kind == KIND_CLASSIC ? LABEL_CLASSIC : LABEL_DATUM);
        (void)addNameLine(LINE_ELLIPSOID, LABEL_ELLIPSOID);
        (void)addNameLine(LINE_PROJECTION, LABEL_PROJECTION);
        (void)InsertEmptyLineHalf();
    }
    (void)addNameLine(LINE_GEOID, LABEL_GEOID);
    if (kind == KIND_CLASSIC) {
        (void)InsertEmptyLineHalf();
        (void)addNameLine(LINE_TESSEL, LABEL_TESSEL);
    }
    // Filled now as well: a store from the first page takes this page's
    // choice, which an unshown page would not have.
    LoadFromModel();
}

// Records the line in m_names as well, because GetLine finds name lines by searching that list for
// their id.
GUI::ComboLineCtrlC* CrdSysDialogC::addNameLine(LineT id, unsigned short label)
{
    GUI::ComboLineCtrlC* line = shownLine(ABL::NewTextLine(id, label, 0, m_text), label, m_text);
    (void)AddCtrl(line);
    m_names.push_back(line);
    return line;
}

GUI::ComboLineCtrlC* CrdSysDialogC::GetLine(LineT line) const
{
    if (line == LINE_DISTRIBUTION) {
        return m_distribution;
    }
    for (GUI::ComboLineCtrlC* name : m_names) {
        if (name->GetId() == line) {
            return name;
        }
    }
    return nullptr;
}

void CrdSysDialogC::LoadFromModel()
{
    const DetCrdSysModelC* model = Model();
    // The selection comes from the configuration, while StoreToModel writes it to the
    // transformation set.
    ABL::SelectChoice(m_distribution, model->GetConfigModel()->GetResidualDistribution());
    // For a one-step system the datum transformation is picked here too, but the constructor added
    // no line for it.
    const ODM::DbTransformationC* transformation =
        model->GetKind() == KIND_CLASSIC ? model->GetTransformation() : model->GetDatumTransformation();
    ABL::ShowText(GetLine(LINE_TRANSFORMATION), nameOr(transformation));
    ABL::ShowText(GetLine(LINE_ELLIPSOID), nameOr(model->GetEllipsoid()));
    ABL::ShowText(GetLine(LINE_PROJECTION), nameOr(model->GetProjection()));
    ABL::ShowText(GetLine(LINE_GEOID), nameOr(model->GetGeoidModel()));
    ABL::ShowText(GetLine(LINE_TESSEL), nameOr(model->GetTESSELModel()));
}

bool CrdSysDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    if (ODM::DbTransformationSetC* set = model->GetTrafoSet()) {
        // The choice values 0 to 4 given in the constructor are the numbers of the enum, so the
        // selected value is cast directly: the item with text 7200 gives kind 2. Reordering the
        // items is harmless, renumbering them is not.
        set->SetResidualDistributionKind(
            ODM::DbTransformationSetC::ResidualDistributionKindT(ABL::SelectedChoice(m_distribution)));
    }
    return model->IsModified();
}

void CrdSysDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

StoreDialogC::StoreDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_summary(new SummaryDialogC(textAppId, model)), m_crdSys(new CrdSysDialogC(textAppId, model))
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE);
    (void)AddPage(m_summary, TAB_SUMMARY); // pages of their own: never refused
    (void)AddPage(m_crdSys, TAB_CRD_SYS);
}

bool StoreDialogC::StoreToModel()
{
    auto* model = dynamic_cast<DetCrdSysModelC*>(GetModel());
    // Both results are taken before they are combined; calling the second inside the || would skip
    // the second page whenever the first returned true.
    const bool summary = m_summary->StoreToModel();
    const bool crdSys = m_crdSys->StoreToModel();
    if (summary || crdSys) {
        model->Modified(true);
    }
    return model->IsModified();
}

void StoreDialogC::OnDialogActivated()
{
    // Does nothing at this level, since each page loads itself on its own activation.
    LoadFromModel();
    GUI::TabbedDialogC::OnDialogActivated();
}

StorePanelControllerC::StorePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    SetFunctionKey(GUI::FK_F1, FKDef(static_cast<long>(textAppId), KEY_STORE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    (void)AddDialog(DLG_STORE, new StoreDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_STORE, false);
}

void StorePanelControllerC::OnF1Pressed()
{
    // The pages must be written first, because StoreCrdSys is given the model and not the dialog.
    // After a failed store the model keeps these values, and the next F1 writes the lines again.
    auto* model = dynamic_cast<DetCrdSysModelC*>(GetModel());
    (void)GetStoreDialog()->StoreToModel();
    if (UtilitiesC().StoreCrdSys(static_cast<unsigned long>(GetTxtApplicationId()), model)) {
        (void)Close(GUI::EC_KEY_CONT, false);
    }
}

} // namespace DET
