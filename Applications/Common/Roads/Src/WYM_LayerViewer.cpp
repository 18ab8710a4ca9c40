/*
 * Shows one layer of a road design in a tabbed dialog and lets the user change the centreline and
 * the excluded flag of its lines. The controller hands the model with database and layer to the
 * tabs; the general page holds the current chainage, which the plot, vertex and centreline pages
 * work from. Choosing a tab makes the plot page bring itself up to date first. Events of the plot
 * page come back to the controller through an observer, which shows messages or opens the scope
 * selection, whose result returns to the tabs through OnScopeChosen.
 */
#include "WYM_LayerViewer.h"

#include "WYM_Layer.h"
#include "WYM_LayerViewerPages.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SelectScope.h"

#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Services.h"

namespace WYM {

namespace {

constexpr unsigned short TOK_VIEWER_CLOSE = 6497;
constexpr unsigned short TOK_VIEWER_TITLE = 497;
constexpr unsigned short TOK_TAB_GENERAL = 379;
constexpr unsigned short TOK_TAB_LINES = 503;
constexpr unsigned short TOK_TAB_PLOT = 22;
constexpr unsigned short TOK_TAB_VERTICES = 640;
constexpr unsigned short TOK_TAB_CENTRELINE = 641;
constexpr unsigned short TOK_CHAINAGE_MESSAGE = 660;
constexpr unsigned short TOK_NOTHING_CUT = 388;
constexpr unsigned short TOK_NOT_3D = 389;
constexpr unsigned short TOK_NO_CENTRELINE = 550;
constexpr unsigned short TOK_LOAD_FAILED = 5703;
// The close code that counts as a choice in OnActiveControllerClosed; with another code the pages
// stay as they are.
constexpr long SCOPE_CHOSEN = 1;
constexpr unsigned short TOK_LABEL_LAYER = 372;
constexpr unsigned short TOK_LABEL_CENTRELINE = 498;
constexpr unsigned short TOK_LABEL_CHAINAGE = 499;
constexpr unsigned short TOK_LABEL_INCREMENT = 646;
constexpr unsigned short TOK_LABEL_START = 500;
constexpr unsigned short TOK_LABEL_END = 501;
constexpr unsigned short TOK_KEY_TO_START = 339;
constexpr unsigned short TOK_KEY_CENTRELINE = 512;
constexpr unsigned short TOK_KEY_INCLUDE = 513;
constexpr unsigned short TOK_MARK_CENTRELINE = 508;
constexpr unsigned short TOK_MARK_EXCLUDED = 509;
constexpr unsigned short TOK_ASK_CENTRELINE = 551;
constexpr unsigned long MSG_ASK_CENTRELINE = 6758;
constexpr unsigned short HELP_GENERAL = 378;
constexpr short GENERAL_COLON_POSITION = 120; // pixels: room for the chainage range's labels
constexpr unsigned short HELP_LINES = 511;
constexpr long CODE_VIEWER_DONE = 1;
constexpr const char16_t* NO_CENTRELINE = u"-----";

// A null feature or a feature without an id gives an empty string, so titles and fields can be
// filled without a check of their own.
StringC featureId(const ODM::DbFeatureRefC& feature)
{
    return StringC(!feature.IsNull() && feature->GetFeatureId() != nullptr ? feature->GetFeatureId() : u"");
}

} // namespace

// The database is a plain pointer that is not deleted here, so it must outlive the model. The
// pages take a null database as having no layer to show.
class EditLayerModelDataC {
public:
    ODM::DbDatabaseC* database = nullptr;
    ODM::DbFeatureRefC layer;
};

EditLayerModelC::EditLayerModelC() : m_data(std::make_unique<EditLayerModelDataC>()) {}
// Defaulted here, after the data class is defined, because the unique_ptr needs the complete type
// to delete it.
EditLayerModelC::~EditLayerModelC() = default;
void EditLayerModelC::SetDatabase(ODM::DbDatabaseC* database) { m_data->database = database; }
ODM::DbDatabaseC* EditLayerModelC::GetDatabase() const { return m_data->database; }
void EditLayerModelC::SetLayer(const ODM::DbFeatureRefC& layer) { m_data->layer = layer; }
ODM::DbFeatureRefC EditLayerModelC::GetLayer() const { return m_data->layer; }

// ----- General -----

LayerGeneralDialogC::LayerGeneralDialogC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetColonPosLong(GENERAL_COLON_POSITION);
    // Makes one line of the page. The id is also the index into m_lines, so a new id has to fit
    // its size, and the order of the calls below is the order in which the lines are added. Lines
    // that are not editable cannot take the focus.
    const auto add = [this](long id, GUI::ComboLineCtrlC::InputControlT kind, unsigned short label, bool editable) {
        auto* added = new GUI::ComboLineCtrlC(kind);
        added->SetId(id);
        added->SetTextTok(label, ROADS_TEXT_APP);
        (void)added->SetCtrlState(editable ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_FocusUnable);
        m_lines[static_cast<std::size_t>(id)] = added;
        (void)AddCtrl(added); // ids of their own: never refused
    };
    add(LINE_LAYER, GUI::ComboLineCtrlC::IC_String, TOK_LABEL_LAYER, false);
    (void)InsertEmptyLine();
    add(LINE_CENTRELINE, GUI::ComboLineCtrlC::IC_String, TOK_LABEL_CENTRELINE, false);
    (void)InsertEmptyLine();
    add(LINE_CHAINAGE, GUI::ComboLineCtrlC::IC_Distance, TOK_LABEL_CHAINAGE, true);
    add(LINE_INCREMENT, GUI::ComboLineCtrlC::IC_Distance, TOK_LABEL_INCREMENT, true);
    add(LINE_START, GUI::ComboLineCtrlC::IC_Distance, TOK_LABEL_START, false);
    add(LINE_END, GUI::ComboLineCtrlC::IC_Distance, TOK_LABEL_END, false);
    // A step of zero is refused by StepChainage, so stepping does nothing until the user enters an
    // increment.
    setValue(LINE_INCREMENT, 0.0);
    SetHelpTok(HELP_GENERAL, ROADS_TEXT_APP);
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_KEY_TO_START, FKDef::FLAG_ENABLED, this));
}

void LayerGeneralDialogC::setValue(long id, double metres)
{
    if (GUI::EditValueCtrlC* value = line(id)->GetValueInputCtrl()) {
        value->SetValueStd(metres);
    }
}

void LayerGeneralDialogC::OnDialogActivated()
{
    if (m_model != nullptr && m_model->GetDatabase() != nullptr) {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            line(LINE_LAYER)->GetStringInputCtrl()->SetValueStr(featureId(m_model->GetLayer()));
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true);
        }
        // Has to come before OnF5Pressed, which copies the start chainage that UpdateData fills
        // in. The transaction above is over by then, as UpdateData opens its own.
        UpdateData();
        OnF5Pressed(); // each showing starts at the start chainage
    }
    GUI::StandardDialogC::OnDialogActivated();
}

// Fills the centreline's name and the chainage range from the database. Without a centreline the
// name becomes dashes and start and end are emptied, which also keeps F5 from changing the
// chainage. If the layer cannot be built or stationed, only the name is renewed.
void LayerGeneralDialogC::UpdateData()
{
    if (m_model == nullptr || m_model->GetDatabase() == nullptr) {
        return;
    }
    const GUI::HourGlasC busy(true);
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ABL::GenericFeatureRelationIteratorC relations(m_model->GetLayer(), m_model->GetDatabase());
        const ODM::DbFeatureRefC centreline =
            relations.GetSingleChildFeatureByRoll(ABL::GenericFeatureRelationIteratorC::ROLE_CENTERLINE);
        if (centreline.IsNull()) {
            line(LINE_CENTRELINE)->GetStringInputCtrl()->SetValueStr(StringC(NO_CENTRELINE));
            line(LINE_START)->GetValueInputCtrl()->SetEmpty();
            line(LINE_END)->GetValueInputCtrl()->SetEmpty();
        } else {
            line(LINE_CENTRELINE)->GetStringInputCtrl()->SetValueStr(featureId(centreline));
            // This layer is built just to get the range and is freed at the end of the block.
            // Stationing has to be initialised before its limits are asked for, which the order of
            // the conditions ensures.
            const std::unique_ptr<LayerC> layer = BuildLayerFromFeature(m_model->GetDatabase(), m_model->GetLayer());
            double start = 0, end = 0, smallest = 0, largest = 0;
            if (layer != nullptr && layer->InitialiseStationing() &&
                layer->GetStationingInfo(start, end, smallest, largest)) {
                setValue(LINE_START, start);
                setValue(LINE_END, end);
                line(LINE_CHAINAGE)->GetValueInputCtrl()->SetRangeStd(start, end);
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
    }
}

void LayerGeneralDialogC::OnF5Pressed()
{
    const GUI::EditValueCtrlC* start = line(LINE_START)->GetValueInputCtrl();
    if (start != nullptr && !start->IsEmpty()) {
        setValue(LINE_CHAINAGE, start->GetValueStd());
    }
    RefreshControls();
}

// Brings m_chainage in line with the field and returns the member itself. An unchanged value keeps
// the object and with it a scope chosen earlier: if 120.0 is stored and still in the field, the
// scope stays, while 130.0 replaces the object. Read the chainage through this method, since
// m_chainage alone may lag behind the field.
ChainageC& LayerGeneralDialogC::GetCurrentChainage()
{
    const GUI::EditValueCtrlC* typed = line(LINE_CHAINAGE)->GetValueInputCtrl();
    if (typed == nullptr || typed->IsEmpty()) {
        m_chainage.Init();
    } else if (!(m_chainage.GetChainage() == typed->GetValueStd())) {
        m_chainage = ChainageC(typed->GetValueStd()); // a new value: its scope is not known yet
    }
    return m_chainage;
}

void LayerGeneralDialogC::ShowChainage()
{
    if (m_chainage.IsChainageValid()) {
        setValue(LINE_CHAINAGE, m_chainage.GetChainage().GetDbl());
    } else {
        line(LINE_CHAINAGE)->GetValueInputCtrl()->SetEmpty();
    }
    RefreshControls();
}

// An empty field gives an invalid value, not zero, so callers have to test it before use.
DoubleC LayerGeneralDialogC::GetIncrement()
{
    const GUI::EditValueCtrlC* typed = line(LINE_INCREMENT)->GetValueInputCtrl();
    m_increment = typed != nullptr && !typed->IsEmpty() ? DoubleC(typed->GetValueStd(), true) : DoubleC();
    return m_increment;
}

// Only announces a chainage and moves nothing: at 100.0 with an increment of 20.0 it shows 120.0,
// or 100.0 when withIncrement is false.
void LayerGeneralDialogC::ShowChainageMessage(bool withIncrement)
{
    const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    const ChainageC& chainage = GetCurrentChainage();
    if (project == nullptr || !chainage.IsChainageValid()) {
        return;
    }
    const DoubleC increment = GetIncrement();
    const double shown =
        chainage.GetChainage().GetDbl() + (withIncrement && increment.IsValid() ? increment.GetDbl() : 0.0);
    ShowMsgStr(StringC(ROADS_TEXT_APP, TOK_CHAINAGE_MESSAGE) + StringC(u" ") +
               GUI::EditDistanceCtrlC::Value2String(shown, true, project->GetChainFormat()));
}

bool LayerGeneralDialogC::StepChainage(LayerC* layer, bool forward)
{
    const DoubleC increment = GetIncrement();
    // The size of the step is tested without its sign, so a negative increment is allowed and
    // turns the direction round: -20.0 stepped backwards goes on by 20.0.
    if (layer == nullptr || !increment.IsValid() || std::fabs(increment.GetDbl()) <= SMALLEST_STEP) {
        return false;
    }
    // The step is tried on a copy, so a step the layer refuses leaves both the current chainage
    // and the field as they were.
    ChainageC stepped = GetCurrentChainage();
    if (!layer->IncrementChainage(stepped, DoubleC(forward ? increment.GetDbl() : -increment.GetDbl(), true), true)) {
        return false;
    }
    m_chainage = stepped;
    ShowChainage();
    return true;
}

// ----- Lines -----

LinesListCtrlC::LinesListCtrlC()
{
    // The COL_ ids tie together the widths here, the headings below and the cells filled in
    // GetRow; a new column needs all three.
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(27, GUI::ListConfigColsC::AL_RIGHT, COL_SEQUENCE); // ids of their own: never refused
    (void)columns.AddCol(144, GUI::ListConfigColsC::AL_LEFT, COL_NAME);
    (void)columns.AddCol(18, GUI::ListConfigColsC::AL_CENTER, COL_CENTRELINE);
    (void)columns.AddCol(27, GUI::ListConfigColsC::AL_CENTER, COL_EXCLUDED);
    (void)SetConfig(AddColConfig(columns, true));
    AddColTok(504, ROADS_TEXT_APP, COL_SEQUENCE);
    AddColTok(505, ROADS_TEXT_APP, COL_NAME);
    AddColTok(506, ROADS_TEXT_APP, COL_CENTRELINE);
    AddColTok(507, ROADS_TEXT_APP, COL_EXCLUDED);
}

// Fills the row from the relation the iterator stands on. An iterator of another type, an empty
// one or a failed read gives false.
bool LinesListCtrlC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    auto* relations = dynamic_cast<ABL::GenericFeatureRelationIteratorC*>(iterator);
    if (relations == nullptr || row == nullptr || relations->IsEmpty()) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        StringC sequence;
        sequence.Format(u"%ld", static_cast<long>(relations->GetCurrentRelation()->GetChildSequenceNumber()));
        (void)row->SetCellStr(COL_SEQUENCE, sequence);
        (void)row->SetCellStr(COL_NAME, relations->GetElementStr());
        (void)row->SetCellStr(COL_CENTRELINE,
                              relations->IsCenterline() ? StringC(ROADS_TEXT_APP, TOK_MARK_CENTRELINE) : StringC());
        (void)row->SetCellStr(COL_EXCLUDED,
                              relations->IsExcluded() ? StringC(ROADS_TEXT_APP, TOK_MARK_EXCLUDED) : StringC());
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false; // no row from a record that could not be read
    }
}

LinesDialogC::LinesDialogC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)AddTable(new LinesListCtrlC()); // the page's only table
    SetHelpTok(HELP_LINES, ROADS_TEXT_APP);
    SetFunctionKey(GUI::FK_F4, FKDef(ROADS_TEXT_APP, TOK_KEY_CENTRELINE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_KEY_INCLUDE, FKDef::FLAG_ENABLED, this));
}

LinesListCtrlC* LinesDialogC::GetLines() const { return dynamic_cast<LinesListCtrlC*>(GetTable()); }

ABL::GenericFeatureRelationIteratorC* LinesDialogC::relationIterator() const
{
    return GetLines() != nullptr ? GetLines()->GetRelationIterator() : nullptr;
}

// 0 stands for no line: an empty table, a relation or child that is missing, or a failed read. The
// id is fetched before the commit, while the record is still being read inside the transaction.
unsigned long LinesDialogC::GetSelectedLineId() const
{
    ABL::GenericFeatureRelationIteratorC* relations = relationIterator();
    if (relations == nullptr || relations->IsEmpty()) {
        return 0;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbFeatureRelationRefC relation = relations->GetCurrentRelation();
        const ODM::DbFeatureRefC child = relation.IsNull() ? ODM::DbFeatureRefC() : relation->GetChildFeature();
        const unsigned long id = child.IsNull() ? 0 : child->GetUniqueId();
        transaction.Commit();
        return id;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return 0;
    }
}

// The table is handed the database and layer as they are now, so a layer set in the model later
// shows up only after SetModel is called again.
void LinesDialogC::SetModel(EditLayerModelC* model)
{
    if (model != nullptr && GetLines() != nullptr) {
        GetLines()->SetParentFeature(model->GetDatabase(), model->GetLayer());
    }
}

void LinesDialogC::OnF4Pressed()
{
    ABL::GenericFeatureRelationIteratorC* relations = relationIterator();
    if (relations == nullptr || relations->IsEmpty()) {
        return;
    }
    // A line without chainage information may become the centreline only after the user agrees; an
    // answer other than yes leaves everything unchanged.
    if (!relations->HasChainageInformation()) {
        ABL::MsgDefC question(GUI::MessageDialogC::MT_Query, MSG_ASK_CENTRELINE, ROADS_TEXT_APP, TOK_ASK_CENTRELINE, 0,
                              GUI::MessageDialogC::MBR_YES | GUI::MessageDialogC::MBR_NO);
        question.SetTextTok(ROADS_TEXT_APP, TOK_ASK_CENTRELINE);
        if (ABL::ShowMessage(question) != GUI::MessageDialogC::MBR_YES) {
            return;
        }
    }
    const GUI::HourGlasC busy(true);
    (void)relations->SetAsCenterline(); // a failure was told
    GetLines()->Refresh(false);
    // The plot is only marked here and does its work when its tab is next chosen. The pointer is
    // tested because the plot page is given later, through SetPlotPage.
    if (m_plot != nullptr) {
        m_plot->SetReload(true); // the layer's centreline changed
    }
}

void LinesDialogC::OnF5Pressed()
{
    ABL::GenericFeatureRelationIteratorC* relations = relationIterator();
    if (relations == nullptr || relations->IsEmpty()) {
        return;
    }
    const GUI::HourGlasC busy(true);
    (void)relations->FlipExcludedFlag(); // a failure was told
    GetLines()->Refresh(false);
    if (m_plot != nullptr) {
        m_plot->SetReload(true);
    }
}

// ----- the viewer -----

LayerTabbedDialogC::LayerTabbedDialogC()
    : m_general(new LayerGeneralDialogC()), m_lines(new LinesDialogC()), m_plot(new LayerPlotDialogC(m_general, m_lines)),
      m_vertices(new VertexDialogC(m_general, m_plot)), m_centreline(new ClInfoDialogC(m_general, m_plot))
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    // The plot page is built with the lines page, so the link back can only be set afterwards.
    // Members are initialised in the order the class declares them: m_general, m_lines and m_plot
    // must stay declared before the pages that are given them.
    m_lines->SetPlotPage(m_plot);
    long id = 0;
    // The pages get the ids 1 to 5 in this order, which the PAGE_ constants have to agree with.
    // The first entry names the pair type; the others are converted to it.
    for (auto [page, token] : {std::pair<GUI::BaseDialogC*, unsigned short>{m_general, TOK_TAB_GENERAL},
                               {m_lines, TOK_TAB_LINES},
                               {m_plot, TOK_TAB_PLOT},
                               {m_vertices, TOK_TAB_VERTICES},
                               {m_centreline, TOK_TAB_CENTRELINE}}) {
        page->SetId(++id);
        (void)AddPage(page, token); // pages of their own ids: never refused
    }
}

// The vertex and centreline pages are not handed the model, as they were given the general and
// plot pages at construction.
void LayerTabbedDialogC::SetModel(EditLayerModelC* model)
{
    m_model = model;
    m_general->SetModel(model);
    m_lines->SetModel(model);
    m_plot->SetModel(model);
}

void LayerTabbedDialogC::OnDialogActivated()
{
    SetCaptionTok(ROADS_CAPTION_TOKEN);
    if (m_model != nullptr && m_model->GetDatabase() != nullptr) {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            SetTitleStr(StringC(ROADS_TEXT_APP, TOK_VIEWER_TITLE) + StringC(u": ") + featureId(m_model->GetLayer()));
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true);
        }
    }
    // Holds for one activation only: coming back from the scope selection leaves the user on the
    // same tab, while another showing starts on the general page.
    if (m_keepPage) {
        m_keepPage = false;
        return;
    }
    (void)SelectPage(PAGE_GENERAL);
}

// The cross section is rebuilt first, because the vertex and centreline pages were built on the
// plot page. Only the page on show is then refreshed.
void LayerTabbedDialogC::OnScopeChosen()
{
    m_plot->RebuildCrossSection();
    if (GetActivePage() == PAGE_VERTICES) {
        m_vertices->UpdateData();
    } else if (GetActivePage() == PAGE_CENTRELINE) {
        m_centreline->UpdateData();
    }
}

void LayerTabbedDialogC::OnDialogClosed(long code)
{
    m_general->OnDialogClosed(code);
    m_lines->OnDialogClosed(code);
    m_plot->OnDialogClosed(code);
    GUI::TabbedDialogC::OnDialogClosed(code);
}

bool LayerTabbedDialogC::plotHasCentreline() const { return m_plot->HasCentreline(); }

// Prepares the page before it is shown. The plot, vertex and centreline pages all need a
// centreline, and false is returned for them when the plot page finds none. On the plot tab the
// chainage message stands while the plot is updated and is then cleared with an empty text.
bool LayerTabbedDialogC::OnPreSelectTab(unsigned char newIndex, unsigned char /*oldIndex*/)
{
    switch (newIndex) {
    case PAGE_PLOT:
        m_general->ShowChainageMessage(false);
        m_plot->UpdateData();
        ShowMsgStr(StringC());
        return plotHasCentreline();
    case PAGE_VERTICES:
        m_general->ShowChainageMessage(false);
        m_plot->UpdateData();
        if (!plotHasCentreline()) {
            return false;
        }
        m_vertices->UpdateData();
        return true;
    case PAGE_CENTRELINE:
        m_general->ShowChainageMessage(false);
        // This page needs the plot's layer but no new cut, so the plot is updated only if it has
        // not loaded a layer yet.
        if (m_plot->GetLayer() == nullptr) {
            m_plot->UpdateData();
        }
        ShowMsgStr(StringC());
        return plotHasCentreline();
    default: return true;
    }
}

EditLayerControllerC::EditLayerControllerC() : m_plotObserver(&EditLayerControllerC::OnPlotEvent, this)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    auto* model = new EditLayerModelC();
    (void)SetModel(model);
    auto* tabbed = new LayerTabbedDialogC();
    tabbed->SetModel(model);
    (void)AddDialog(0, tabbed, true);
    (void)SetActiveDialog(0, false);
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_VIEWER_CLOSE, FKDef::FLAG_ENABLED, this));
    // The plot page exists only once the tabbed dialog is built, so the observer is attached here.
    // It is detached on closing and again in the destructor, which covers a controller destroyed
    // without being closed.
    m_plotObserver.Attach(tabbed->GetPlotPage()->GetSubject());
    (void)AddController(SCOPES_CONTROLLER, new SelectScopeControllerC(), false); // the first child: never refused
}

EditLayerControllerC::~EditLayerControllerC() { m_plotObserver.Detach(); }

EditLayerModelC* EditLayerControllerC::GetLayerModel() const { return dynamic_cast<EditLayerModelC*>(GetModel()); }

LayerTabbedDialogC* EditLayerControllerC::dialog() const { return dynamic_cast<LayerTabbedDialogC*>(GetDialog(0)); }

void EditLayerControllerC::OnControllerActivated()
{
    GUI::ControllerC::OnControllerActivated();
    if (LayerTabbedDialogC* tabbed = dialog()) {
        // The layer may have been set in the model after construction, and the lines table holds
        // its own parent feature, so the model is passed on again at each activation.
        tabbed->SetModel(GetLayerModel());
    }
}

void EditLayerControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == SCOPES_CONTROLLER && code == SCOPE_CHOSEN && dialog() != nullptr) {
        dialog()->OnScopeChosen();
    }
}

void EditLayerControllerC::OnControllerClosed(long code)
{
    m_plotObserver.Detach();
    GUI::ControllerC::OnControllerClosed(code);
}

void EditLayerControllerC::OnF1Pressed() { (void)Close(CODE_VIEWER_DONE, false); }

// Apart from EV_CHOOSE_SCOPE the event number is not looked at: param alone selects the message
// and also serves as its id, and an unknown param is ignored.
void EditLayerControllerC::OnPlotEvent(unsigned short event, unsigned long param)
{
    LayerTabbedDialogC* tabbed = dialog();
    if (tabbed == nullptr) {
        return;
    }
    if (event == LayerPlotDialogC::EV_CHOOSE_SCOPE) {
        auto* scopes = dynamic_cast<SelectScopeControllerC*>(GetController(SCOPES_CONTROLLER));
        // The chainage is passed by address, so a scope chosen there can go straight into the
        // general page's own chainage; OnScopeChosen is handed no value. The selection opens only
        // if both layer and chainage are accepted.
        if (scopes != nullptr && scopes->SetLayer(tabbed->GetPlotPage()->GetLayer()) &&
            scopes->SetChainage(&tabbed->GetGeneralPage()->GetCurrentChainage())) {
            // Set before the change of controller, since the dialog's next activation uses the
            // mark up and would otherwise go to the general page.
            tabbed->KeepPageOnReturn();
            (void)SetActiveController(SCOPES_CONTROLLER, true);
        }
        return;
    }
    long type = 0;
    unsigned short text = 0;
    switch (param) {
    case LayerPlotDialogC::MSG_NOTHING_CUT: text = TOK_NOTHING_CUT; break;
    case LayerPlotDialogC::MSG_NOT_3D: text = TOK_NOT_3D; break;
    case LayerPlotDialogC::MSG_NO_CENTRELINE: type = 3; text = TOK_NO_CENTRELINE; break;
    case LayerPlotDialogC::MSG_LOAD_FAILED: type = 3; text = TOK_LOAD_FAILED; break;
    default: return;
    }
    ABL::MsgDefC message(type, param, ROADS_TEXT_APP, text, 0, GUI::MessageDialogC::MBR_CONT);
    message.SetTextTok(ROADS_TEXT_APP, text);
    (void)ABL::ShowMessage(message);
    // After the message the user is taken to the lines page, where F4 makes the selected line the
    // centreline.
    if (param == LayerPlotDialogC::MSG_NO_CENTRELINE) {
        (void)tabbed->SelectPage(LayerTabbedDialogC::PAGE_LINES);
    }
}

} // namespace WYM
