/*
 * Shows the determination's settings on tabbed pages and moves them between the configuration
 * record, the model and the lines. The controller loads the record into the model first and then
 * builds the dialog, because the model's procedure decides which pages follow the method page. The
 * pages share that one model: LoadFromModel() fills their lines from it, and StoreToModel() writes
 * the lines back and reports whether the model is modified. A change of procedure on the method
 * page replaces the pages behind it. F1 gathers the pages, writes the record if the model is
 * modified and closes.
 */
#include "DET_ConfigPanelController.h"

#include "DET_Texts.h"

#include "Api/ODM_DbTransformationParam.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_SharedTexts.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Control.h"
#include "uikit/GUI_EditCtrl.h"

#include <cmath>

namespace DET {

namespace {

constexpr unsigned short CONFIG_TITLE = 7484;
constexpr unsigned short TAB_METHOD = 3;
constexpr unsigned short TAB_RESIDUALS = 4;
constexpr unsigned short TAB_CLASSIC = 5;
constexpr unsigned short TAB_ONE_STEP = 88;
constexpr unsigned short TAB_TWO_STEP = 175;
constexpr unsigned short HELP_METHOD = 23;
constexpr unsigned short HELP_RESIDUALS = 5835;
constexpr unsigned short HELP_CLASSIC = 25;
constexpr unsigned short HELP_LOCALISATION = 90;
constexpr unsigned short HELP_LOC_CLASSIC = 8206;
constexpr unsigned short TEXT_DEFAULTS = 6;
constexpr unsigned short TEXT_LIMITS = 16;
constexpr unsigned short TEXT_LOCALISATION = 7683;
constexpr unsigned short CONFIG_KEY_FIX = 18;
constexpr unsigned short CONFIG_KEY_FREE = 19;
constexpr short COLON_METHOD = 135;
constexpr short COLON_RESIDUALS = 153;
// Offered in place of 1 and 2 when the transformation type is 0. Its own number keeps it distinct
// from the uses 0, 1 and 2 in the stored setting.
constexpr int PAIR_USE_NONE = 3;
constexpr unsigned short PAIR_USE_LABEL = 9;

GUI::TextCtrlC* textLine(unsigned short token, unsigned short app)
{
    auto* text = new GUI::TextCtrlC;
    text->SetTextTok(token, app);
    return text;
}

// Sets the value and marks the model modified only when the choice differs from `value`, the
// model's present one. The mark is not cleared here, so a change stored by another page survives.
void storeChoice(ConfigModelC& model, const GUI::ComboLineCtrlC* line, int value, void (ConfigModelC::*set)(int))
{
    const int chosen = static_cast<int>(ABL::SelectedChoice(line));
    if (chosen != value) {
        (model.*set)(chosen);
        model.Modified(true);
    }
}

// The comparison is exact, without a tolerance: 0.05 changed to 0.051 is stored and marks the
// model, while an equal number leaves it alone.
void storeLimit(ConfigModelC& model, const GUI::ComboLineCtrlC* line, double value, void (ConfigModelC::*set)(double))
{
    const double entered = ABL::ValueOf(line);
    if (entered != value) {
        (model.*set)(entered);
        model.Modified(true);
    }
}

} // namespace

// ----- method page -----

ConfigMethodDialogC::ConfigMethodDialogC(unsigned short textAppId, ConfigModelC* model)
    : m_text(textAppId),
      m_procedure(ABL::NewChoiceLine(LINE_PROCEDURE, 163, {{136, 0}, {137, 1}}, textAppId)),
      m_type(ABL::NewChoiceLine(LINE_TYPE, 7, {{6799, 1}, {7203, 2}, {6798, 0}}, textAppId)),
      m_height(ABL::NewChoiceLine(LINE_HEIGHT, 8, {{7389, 1}, {6800, 0}}, textAppId)),
      m_typeObserver(&ConfigMethodDialogC::OnTypeChanged, this),
      m_procedureObserver(&ConfigMethodDialogC::OnProcedureChanged, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(CONFIG_TITLE);
    SetHelpTok(HELP_METHOD);
    SetColonPosLong(COLON_METHOD);
    // Lines of their own: never refused.
    (void)AddCtrl(m_procedure);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(textLine(TEXT_DEFAULTS, textAppId));
    (void)AddCtrl(m_type);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(textLine(TEXT_DEFAULTS, textAppId));
    (void)AddCtrl(m_height);
    // The default pair use belongs to procedure 0; under the other one m_pairUse stays null, and
    // the methods that use it test for that.
    if (model->GetProcedure() == 0) {
        makePairUse();
    }
    m_typeObserver.Attach(m_type->GetSubject());
    m_procedureObserver.Attach(m_procedure->GetSubject());
}

// The new line starts with the single item 0. fillPairUse() relies on this, since it tells the
// state of the list from the number of items.
void ConfigMethodDialogC::makePairUse()
{
    (void)InsertEmptyLineHalf();
    m_pairUse = ABL::NewChoiceLine(LINE_PAIR_USE, PAIR_USE_LABEL, {{7192, 0}}, m_text);
    fillPairUse(ABL::SelectedChoice(m_type));
    (void)AddCtrl(m_pairUse);
}

// The item count shows which list is present: one item is a new line, two are 0 and 3 for type 0,
// three are 0, 1 and 2 for the other types. Going from type 0 to type 1 removes item 3, which
// leaves one item, and the second test then adds 1 and 2. A further call for type 1 finds three
// items and changes nothing.
void ConfigMethodDialogC::fillPairUse(long type)
{
    GUI::ComboBoxCtrlC* box = m_pairUse->GetComboBoxCtrl();
    if (type != 0 && box->GetItemCount() == 2) {
        (void)box->RemoveItem(PAIR_USE_NONE);
    }
    if (type != 0 && box->GetItemCount() == 1) {
        (void)box->AddItemTok(7194, m_text, 1);
        (void)box->AddItemTok(7193, m_text, 2);
    } else if (type == 0 && box->GetItemCount() != 2) {
        (void)box->RemoveItem(2);
        (void)box->RemoveItem(1);
        (void)box->AddItemTok(ABL::TOK_NONE, 0, PAIR_USE_NONE);
    }
}

void ConfigMethodDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigMethodDialogC::LoadFromModel()
{
    const ConfigModelC* model = Model();
    ABL::SelectChoice(m_procedure, model->GetProcedure());
    ABL::SelectChoice(m_type, model->GetTrafoType());
    ABL::SelectChoice(m_height, model->GetHeightChoice());
    if (m_pairUse != nullptr) {
        // The items must suit the type before the selection: a stored use of 1 or 2 is not in the
        // list made for type 0.
        fillPairUse(model->GetTrafoType());
        ABL::SelectChoice(m_pairUse, model->GetDefaultPairUse());
    }
}

bool ConfigMethodDialogC::StoreToModel()
{
    ConfigModelC* model = Model();
    model->SetProcedure(static_cast<int>(ABL::SelectedChoice(m_procedure)));
    storeChoice(*model, m_type, model->GetTrafoType(), &ConfigModelC::SetTrafoType);
    storeChoice(*model, m_height, model->GetHeightChoice(), &ConfigModelC::SetHeightChoice);
    if (m_pairUse != nullptr) {
        storeChoice(*model, m_pairUse, model->GetDefaultPairUse(), &ConfigModelC::SetDefaultPairUse);
    }
    return model->IsModified();
}

void ConfigMethodDialogC::OnTypeChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED && m_pairUse != nullptr) {
        fillPairUse(ABL::SelectedChoice(m_type));
    }
}

// The page is stored before the pair use line goes, so the model keeps its choice. With use 2
// selected, a switch to procedure 1 stores 2 and deletes the line; a switch back makes a new line
// and selects 2 from the model.
void ConfigMethodDialogC::OnProcedureChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    (void)StoreToModel();
    if (Model()->GetProcedure() == 1) {
        if (m_pairUse != nullptr) {
            (void)RemoveCtrl(m_pairUse);
            delete m_pairUse;
            // The null tells StoreToModel(), LoadFromModel() and OnTypeChanged() that there is no
            // pair use line.
            m_pairUse = nullptr;
        }
    } else if (m_pairUse == nullptr) {
        makePairUse();
        ABL::SelectChoice(m_pairUse, Model()->GetDefaultPairUse());
    }
}

// ----- residuals page -----

ConfigResidualsDialogC::ConfigResidualsDialogC(unsigned short textAppId, ConfigModelC* model)
    : m_limitA(ABL::NewValueLine(LINE_LIMIT_A, 6482, GUI::ComboLineCtrlC::IC_Distance, LIMIT_MIN, LIMIT_MAX, 3)),
      m_limitB(ABL::NewValueLine(LINE_LIMIT_B, 6481, GUI::ComboLineCtrlC::IC_Distance, LIMIT_MIN, LIMIT_MAX, 3)),
      m_limitHeight(
          ABL::NewValueLine(LINE_LIMIT_HEIGHT, 6598, GUI::ComboLineCtrlC::IC_Distance, LIMIT_MIN, LIMIT_MAX, 3)),
      m_distribution(ABL::NewChoiceLine(LINE_DISTRIBUTION, 17,
                                        {{55, 0}, {7212, 1}, {7200, 2}, {7210, 3}, {7209, 4}}, textAppId)),
      m_orderObserver(&ConfigResidualsDialogC::OnCoordOrderChanged, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(CONFIG_TITLE);
    SetHelpTok(HELP_RESIDUALS);
    SetColonPosLong(COLON_RESIDUALS);
    // NewValueLine() is given no application id, so the labels are set again with the one their
    // tokens belong to.
    m_limitA->SetTextTok(6482, textAppId);
    m_limitB->SetTextTok(6481, textAppId);
    m_limitHeight->SetTextTok(6598, textAppId);
    (void)AddCtrl(textLine(TEXT_LIMITS, textAppId));
    placePlanLines();
    (void)AddCtrl(m_limitHeight);
    (void)InsertEmptyLine();
    (void)AddCtrl(textLine(TEXT_LOCALISATION, textAppId));
    (void)AddCtrl(m_distribution);
    m_orderObserver.Attach(GUI::ConfigC::GetCoordOrderSubject());
}

// The first call adds the two plan lines; later calls swap them if the coordinate order asks for
// it. m_firstPlan remembers which line is on top, so a notification that leaves the order as it
// was changes nothing.
void ConfigResidualsDialogC::placePlanLines()
{
    // The plan lines follow the platform's order of coordinates.
    GUI::ComboLineCtrlC* first = GUI::ConfigC::GetFormatGrid() != 0 ? m_limitB : m_limitA;
    GUI::ComboLineCtrlC* second = first == m_limitA ? m_limitB : m_limitA;
    if (!m_planLinesPlaced) {
        (void)AddCtrl(first); // lines of their own: never refused
        (void)AddCtrl(second);
        m_planLinesPlaced = true;
        m_firstPlan = first;
        return;
    }
    if (m_firstPlan == first) {
        return;
    }
    // The placeholder keeps a line from standing on the page twice during the swap. From A, B to
    // B, A the steps are: A, placeholder; then B, placeholder; then B, A. The placeholder is a
    // local object, so it must be off the page again before the method returns.
    GUI::EmptyLineCtrlC placeholder(0);
    (void)ReplaceCtrl(first, &placeholder); // both lines are the page's
    (void)ReplaceCtrl(second, first);
    (void)ReplaceCtrl(&placeholder, second);
    m_firstPlan = first;
}

GUI::ComboLineCtrlC* ConfigResidualsDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_LIMIT_A: return m_limitA;
    case LINE_LIMIT_B: return m_limitB;
    case LINE_LIMIT_HEIGHT: return m_limitHeight;
    case LINE_DISTRIBUTION: return m_distribution;
    }
    return nullptr;
}

void ConfigResidualsDialogC::OnCoordOrderChanged(unsigned short, unsigned long)
{
    placePlanLines();
}

void ConfigResidualsDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigResidualsDialogC::LoadFromModel()
{
    const ConfigModelC* model = Model();
    ABL::ShowValue(m_limitA, model->GetResidLimitA());
    ABL::ShowValue(m_limitB, model->GetResidLimitB());
    ABL::ShowValue(m_limitHeight, model->GetResidLimitHeight());
    ABL::SelectChoice(m_distribution, model->GetResidualDistribution());
}

bool ConfigResidualsDialogC::StoreToModel()
{
    ConfigModelC* model = Model();
    storeLimit(*model, m_limitA, model->GetResidLimitA(), &ConfigModelC::SetResidLimitA);
    storeLimit(*model, m_limitB, model->GetResidLimitB(), &ConfigModelC::SetResidLimitB);
    storeLimit(*model, m_limitHeight, model->GetResidLimitHeight(), &ConfigModelC::SetResidLimitHeight);
    storeChoice(*model, m_distribution, model->GetResidualDistribution(), &ConfigModelC::SetResidualDistribution);
    // True also when the change came from another page, since the mark belongs to the shared
    // model.
    return model->IsModified();
}

// ----- classic 3D page -----

ConfigClassic3dDialogC::ConfigClassic3dDialogC(unsigned short textAppId, ConfigModelC* model)
    : m_text(textAppId), m_lines(textAppId), m_scaleObserver(&ConfigClassic3dDialogC::OnScaleEdited, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(CONFIG_TITLE);
    SetHelpTok(HELP_CLASSIC);
    SetColonPosLong(COLON_METHOD);
    m_lines.AddTo(*this, false);
    // Typing in the scale line can change it between empty and filled while it keeps the focus,
    // and the F4 text depends on that.
    m_scaleObserver.Attach(m_lines.Line(Helmert3dLinesC::LINE_SCALE)->GetSubject());
}

void ConfigClassic3dDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigClassic3dDialogC::LoadFromModel()
{
    // Stands in when the model holds no parameter block, so the lines still get values to show.
    const ODM::DbHelmert3dTrfParamC fallback;
    const ODM::DbHelmert3dTrfParamC* p = Model()->GetClassic3dParams();
    m_lines.Show(p != nullptr ? *p : fallback);
}

// Hands over a whole new block without comparing it with the held one, so the model counts as
// modified each time this page is stored. The setter copies, which is why a local block may be
// passed.
bool ConfigClassic3dDialogC::StoreToModel()
{
    ODM::DbHelmert3dTrfParamC parameters;
    m_lines.Store(parameters);
    Model()->SetClassic3dParams(&parameters);
    Model()->Modified(true);
    return true;
}

// The focused line's id is kept in the model, where showF4(), OnF4Pressed() and OnScaleEdited()
// look it up.
void ConfigClassic3dDialogC::OnChildFocusGot(unsigned short id)
{
    Model()->SetFocusCtrlId(id);
    showF4();
}

// F4 acts on the focused parameter: an empty line gets the text CONFIG_KEY_FIX, a filled one
// CONFIG_KEY_FREE. The range test relies on the line ids running without a break from LINE_DX to
// LINE_SCALE; for an id outside it the key is cleared.
void ConfigClassic3dDialogC::showF4()
{
    const long id = Model()->GetFocusCtrlId();
    if (id >= Helmert3dLinesC::LINE_DX && id <= Helmert3dLinesC::LINE_SCALE) {
        SetFunctionKey(GUI::FK_F4, FKDef(m_text, m_lines.IsEmpty(id) ? CONFIG_KEY_FIX : CONFIG_KEY_FREE, FKDef::FLAG_ENABLED, this));
    } else {
        SetFunctionKey(GUI::FK_F4, FKDef());
    }
    ActivateFunctionKeys();
}

void ConfigClassic3dDialogC::OnF4Pressed()
{
    m_lines.Toggle(Model()->GetFocusCtrlId());
    // Toggling can turn an empty line into a filled one or the reverse, so the key text is chosen
    // anew.
    showF4();
}

void ConfigClassic3dDialogC::OnScaleEdited(unsigned short event, unsigned long)
{
    // When the focus is on another line, F4 describes that line and must stay as it is.
    if (event == GUI::ComboLineCtrlC::EV_ENTERED && Model()->GetFocusCtrlId() == Helmert3dLinesC::LINE_SCALE) {
        showF4();
    }
}

// ----- localisation pages -----

ConfigLocalisationDialogC::ConfigLocalisationDialogC(unsigned short textAppId, ConfigModelC* model, PageT page)
    : m_page(page), m_scaleObserver(&ConfigLocalisationDialogC::OnScaleMethodChanged, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(CONFIG_TITLE);
    SetHelpTok(page == PAGE_CLASSIC ? HELP_LOC_CLASSIC : HELP_LOCALISATION);
    // Each line is made while its items are there: a braced item list lives only as long as the call it is given to.
    long id = 1;
    // Appends the lines in the order in which LoadFromModel() and StoreToModel() index m_choices:
    // the first gets id 1 and index 0. A line inserted between others shifts the indices used
    // there and in showScaleLines().
    const auto addChoice = [&](unsigned short label, ABL::ChoiceItemsT items, bool textBefore, bool spaceBefore) {
        if (spaceBefore) {
            (void)InsertEmptyLineHalf();
        }
        if (textBefore) {
            (void)AddCtrl(textLine(TEXT_LOCALISATION, textAppId));
        }
        GUI::ComboLineCtrlC* line = ABL::NewChoiceLine(id++, label, items, textAppId);
        (void)AddCtrl(line);
        m_choices.push_back(line);
    };
    // The second number of an item is the value kept in the model, and it has a meaning only
    // within its own line: text 6563 is 1 in this list but 2 in the second line of the one-step
    // page.
    const ABL::ChoiceItemsT rotation = {{91, 0}, {6563, 1}, {92, 2}, {93, 3}};
    switch (page) {
    case PAGE_ONE_STEP:
        addChoice(89, rotation, true, false);
        addChoice(173, {{95, 0}, {96, 1}, {6563, 2}}, true, true);
        break;
    case PAGE_TWO_STEP:
        addChoice(89, rotation, true, false);
        addChoice(154, {{176, 0}, {6563, 1}}, true, true);
        addChoice(177, {{171, 0}, {6563, 1}}, false, true);
        addChoice(178, {{171, 0}, {172, 1}, {6563, 2}}, false, false);
        break;
    case PAGE_CLASSIC: addChoice(97, {{98, 0}, {99, 1}}, true, false); break;
    }
    if (page == PAGE_TWO_STEP) {
        // On the two-step page the choice at index 1 decides whether the lines at 2 and 3 are
        // present.
        m_scaleObserver.Attach(m_choices[1]->GetSubject());
    }
}

// Parked lines are off the page and belong to this object, so they are deleted here. Lines still
// on the page must not be, as they are the page's.
ConfigLocalisationDialogC::~ConfigLocalisationDialogC()
{
    if (m_scaleLinesParked) {
        delete m_choices[2];
        delete m_choices[3];
    }
}

// Choice 0 at index 1 shows the two dependent lines; any other choice parks them. The flag
// m_scaleLinesParked makes repeated calls harmless, and it must match the true state because the
// destructor decides by it what to delete.
void ConfigLocalisationDialogC::showScaleLines()
{
    if (m_page != PAGE_TWO_STEP) {
        return;
    }
    // Lines that depend on a choice are taken out and put back, not hidden.
    const bool shown = ABL::SelectedChoice(m_choices[1]) == 0;
    if (shown && m_scaleLinesParked) {
        (void)AddCtrl(m_choices[2]);
        (void)AddCtrl(m_choices[3]);
        m_scaleLinesParked = false;
    } else if (!shown && !m_scaleLinesParked) {
        (void)RemoveCtrl(m_choices[2]); // the page's lines: handed back
        (void)RemoveCtrl(m_choices[3]);
        m_scaleLinesParked = true;
    }
}

void ConfigLocalisationDialogC::OnScaleMethodChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        showScaleLines();
    }
}

void ConfigLocalisationDialogC::OnDialogActivated()
{
    LoadFromModel();
    // Follows LoadFromModel() because it goes by the selection made there.
    showScaleLines();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigLocalisationDialogC::LoadFromModel()
{
    const ConfigModelC* m = Model();
    switch (m_page) {
    case PAGE_ONE_STEP:
        ABL::SelectChoice(m_choices[0], m->GetLoc1StepChoice1());
        ABL::SelectChoice(m_choices[1], m->GetLoc1StepChoice2());
        break;
    case PAGE_TWO_STEP:
        ABL::SelectChoice(m_choices[0], m->GetLoc2StepChoice1());
        ABL::SelectChoice(m_choices[1], m->GetLoc2StepChoice2());
        ABL::SelectChoice(m_choices[2], m->GetLoc2StepChoice3());
        ABL::SelectChoice(m_choices[3], m->GetLoc2StepChoice4());
        break;
    case PAGE_CLASSIC: ABL::SelectChoice(m_choices[0], m->GetLocClassic3dChoice()); break;
    }
}

bool ConfigLocalisationDialogC::StoreToModel()
{
    ConfigModelC& m = *Model();
    switch (m_page) {
    case PAGE_ONE_STEP:
        storeChoice(m, m_choices[0], m.GetLoc1StepChoice1(), &ConfigModelC::SetLoc1StepChoice1);
        storeChoice(m, m_choices[1], m.GetLoc1StepChoice2(), &ConfigModelC::SetLoc1StepChoice2);
        break;
    case PAGE_TWO_STEP:
        storeChoice(m, m_choices[0], m.GetLoc2StepChoice1(), &ConfigModelC::SetLoc2StepChoice1);
        storeChoice(m, m_choices[1], m.GetLoc2StepChoice2(), &ConfigModelC::SetLoc2StepChoice2);
        // m_choices keeps its pointers to parked lines, so these two are stored as well when they
        // are off the page.
        storeChoice(m, m_choices[2], m.GetLoc2StepChoice3(), &ConfigModelC::SetLoc2StepChoice3);
        storeChoice(m, m_choices[3], m.GetLoc2StepChoice4(), &ConfigModelC::SetLoc2StepChoice4);
        break;
    case PAGE_CLASSIC: storeChoice(m, m_choices[0], m.GetLocClassic3dChoice(), &ConfigModelC::SetLocClassic3dChoice); break;
    }
    return m.IsModified();
}

// ----- the tabbed dialog -----

ConfigDialogC::ConfigDialogC(unsigned short textAppId, ConfigModelC* model)
    : m_text(textAppId), m_method(new ConfigMethodDialogC(textAppId, model)), m_procedure(model->GetProcedure()),
      m_procedureObserver(&ConfigDialogC::OnProcedureChanged, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(CONFIG_TITLE);
    (void)AddPage(m_method, TAB_METHOD); // pages of their own: never refused
    // The method page attached its own observer to this line in its constructor, so a change of
    // procedure runs two handlers, one in the page and one here.
    m_procedureObserver.Attach(m_method->GetProcedureLine()->GetSubject());
    addProcedurePages(m_procedure);
}

// Puts two pages behind the method page for procedure 0 and three for any other, which makes three
// or four tabs in all. The model must be set before the call, since it is handed to the new pages.
void ConfigDialogC::addProcedurePages(int procedure)
{
    ConfigModelC* model = Model();
    if (procedure == 0) {
        (void)AddPage(new ConfigResidualsDialogC(m_text, model), TAB_RESIDUALS);
        (void)AddPage(new ConfigClassic3dDialogC(m_text, model), TAB_CLASSIC);
    } else {
        (void)AddPage(new ConfigLocalisationDialogC(m_text, model, ConfigLocalisationDialogC::PAGE_ONE_STEP),
                      TAB_ONE_STEP);
        (void)AddPage(new ConfigLocalisationDialogC(m_text, model, ConfigLocalisationDialogC::PAGE_TWO_STEP),
                      TAB_TWO_STEP);
        (void)AddPage(new ConfigLocalisationDialogC(m_text, model, ConfigLocalisationDialogC::PAGE_CLASSIC),
                      TAB_CLASSIC);
    }
    // The model's values from the start: F1 takes every page's lines, also
    // of a page never shown.
    for (int i = 1; i < GetPageCount(); ++i) {
        // Counting starts at 1 because the method page is not new here; it loads itself when it is
        // activated.
        GetPage(i)->LoadFromModel();
    }
}

// Null for a page that does not implement ConfigPageI. The loops here use the result without a
// test, so every page added to this dialog must implement it.
ConfigPageI* ConfigDialogC::GetPage(int index) const
{
    return dynamic_cast<ConfigPageI*>(GetDialogAtTabIndex(index));
}

void ConfigDialogC::LoadFromModel()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        GetPage(i)->LoadFromModel();
    }
}

// The pages' own results are dropped because they all report the mark of the same model, which is
// asked once at the end. No page is skipped when an earlier one reports a change.
bool ConfigDialogC::StoreToModel()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        (void)GetPage(i)->StoreToModel();
    }
    return Model()->IsModified();
}

void ConfigDialogC::OnProcedureChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    (void)m_method->StoreToModel();
    // The method page's handler may already have put the new procedure into the model. The change
    // is therefore measured against m_procedure, the one the present pages were built for.
    const int procedure = Model()->GetProcedure();
    if (procedure == m_procedure) {
        return;
    }
    // Removes from the back and stops before index 0: the method page owns the line whose
    // notification is being handled. From procedure 0 to 1 the count goes from three to one, then
    // up to four.
    while (GetPageCount() > 1) {
        (void)DestroyPage(GetPageCount() - 1); // a page after the method page: present
    }
    m_procedure = procedure;
    addProcedurePages(procedure);
}

// ----- the controller -----

ConfigPanelControllerC::ConfigPanelControllerC(GUI::ControllerC*, long textAppId, ConfigModelC* model)
{
    // The order matters: the model must be set before Load() can fill it, and the record must be
    // read before the dialog is made, because ConfigDialogC picks its pages by the model's
    // procedure.
    SetTxtApplicationId(textAppId);
    SetFunctionKey(GUI::FK_F1, FKDef(textAppId, TXT::CONT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model != nullptr ? model : new ConfigModelC); // a plain holder takes any model
    (void)Load(); // a refused set name leaves the model as it is
    (void)AddDialog(DLG_CONFIG, new ConfigDialogC(static_cast<unsigned short>(textAppId), GetConfigModel()));
    (void)SetActiveDialog(DLG_CONFIG, false);
}

// Changes the name alone; the values stay until the next Load(), and Store() writes under the new
// name.
void ConfigPanelControllerC::SetConfigSetName(const StringC& name)
{
    GetConfigModel()->SetConfigSetName(name);
}

void ConfigPanelControllerC::SetDefaults()
{
    GetConfigModel()->SetDefaults();
}

// False means no model or a refused set name, and the values are then unchanged. A record that
// cannot be loaded still gives true, with the defaults in the model and the procedure as it was.
// With an empty name the archive is left on the set it has by itself.
bool ConfigPanelControllerC::Load()
{
    ConfigModelC* model = GetConfigModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(ConfigModelC::ARCHIVE_APPLICATION, ConfigModelC::ARCHIVE_KEY);
    if (!model->GetConfigSetName().IsEmpty() && !archive.SetConfigSetName(model->GetConfigSetName().c_str())) {
        return false;
    }
    if (archive.Load()) {
        model->ReadItems(archive);
    } else {
        SetDefaults();
    }
    return true;
}

bool ConfigPanelControllerC::Store()
{
    const ConfigModelC* model = GetConfigModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(ConfigModelC::ARCHIVE_APPLICATION, ConfigModelC::ARCHIVE_KEY);
    if (!model->GetConfigSetName().IsEmpty() && !archive.SetConfigSetName(model->GetConfigSetName().c_str())) {
        return false;
    }
    // A refused version ends the method before any item is written.
    if (!archive.SetVersionNumber(ConfigModelC::ARCHIVE_VERSION)) {
        return false;
    }
    model->WriteItems(archive);
    return archive.Store();
}

void ConfigPanelControllerC::OnF1Pressed()
{
    ConfigDialogC* dialog = GetConfigDialog();
    // An unmodified model skips the writing, but the panel closes in either case.
    if (dialog->StoreToModel()) {
        (void)Store(); // a record that cannot be written leaves the values in the model for this run
        GetConfigModel()->Modified(false);
    }
    (void)Close(GUI::EC_KEY_CONT, false);
}

// SetDefaults() leaves the procedure alone, so the present pages still fit and only their lines
// need filling again. The record itself is not written here.
void ConfigPanelControllerC::OnF5Pressed()
{
    SetDefaults();
    GetConfigDialog()->LoadFromModel();
}

} // namespace DET
