/*
 * Shows the auto-log state and turns keys and confirmed text into calls on the engine and the
 * point model. The observers of the two models all lead to RefreshControls, which sets lines and
 * keys again from the models' present values, so no handler has to know what changed. The key
 * handlers only ask the engine; the display follows once the running flag notifies. The
 * constructor takes the model references before it attaches, and the destructor undoes this in the
 * opposite order.
 */
#include "appframe/ABL_AutoLogPage.h"

#include "appframe/ABL_AutoLogEngine.h"
#include "uikit/GUI_Desktop.h"

namespace ABL {

namespace {
constexpr long AUTO_LOG_PAGE_MAX_POINT_ID = 16;
// The line's subject tells a confirmed entry with this event.
constexpr unsigned short AUTO_LOG_PAGE_EV_ENTER = 6;
} // namespace

AutoLogPageC::AutoLogPageC(AutoLogEngineC* engine, AutoLogModelC* model, SurveyModelC* surveyModel)
    : m_engine(engine),
      m_model(model),
      m_surveyModel(surveyModel),
      m_pointId(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_stored(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_runningObserver(&AutoLogPageC::OnModelChanged, this),
      m_pointIdObserver(&AutoLogPageC::OnModelChanged, this),
      m_countObserver(&AutoLogPageC::OnModelChanged, this),
      m_restrictionObserver(&AutoLogPageC::OnModelChanged, this),
      m_typedObserver(&AutoLogPageC::OnPointIdTyped, this)
{
    // Each model that is not null gets its own reference, matched by one Release in the
    // destructor. The engine gets none, so its owner must keep it alive as long as the page can
    // use it.
    for (GUI::ModelC* held : {static_cast<GUI::ModelC*>(m_model), static_cast<GUI::ModelC*>(m_surveyModel)}) {
        if (held != nullptr) {
            held->AddRef();
        }
    }
    m_pointId->SetId(LINE_POINT_ID);
    m_pointId->SetTextTok(TOK_POINT_ID);
    m_pointId->GetStringInputCtrl()->SetCharsCountMax(AUTO_LOG_PAGE_MAX_POINT_ID);
    m_stored->SetId(LINE_STORED);
    m_stored->SetTextTok(TOK_STORED);
    (void)m_stored->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    (void)AddCtrl(m_pointId);                                      // a new page takes its lines
    (void)AddCtrl(m_stored);
    if (m_model != nullptr) {
        m_runningObserver.Attach(m_model->GetSubject());
    }
    // Without a point model these three stay unattached, and RefreshControls leaves both lines
    // untouched.
    if (SurveyModelC* points = pointModel()) {
        m_pointIdObserver.Attach(points->GetPointIdSubject());
        m_countObserver.Attach(points->GetAutoStoredPointsCountSubject());
        m_restrictionObserver.Attach(points->GetAccessRestrictionSubject());
    }
    m_typedObserver.Attach(m_pointId->GetSubject());
    RefreshControls();
}

AutoLogPageC::~AutoLogPageC()
{
    // Detaching comes before the releases below, because letting go of the last reference would
    // destroy a model together with the subject an observer is still attached to.
    m_runningObserver.Detach();
    m_pointIdObserver.Detach();
    m_countObserver.Detach();
    m_restrictionObserver.Detach();
    m_typedObserver.Detach();
    for (GUI::ModelC* held : {static_cast<GUI::ModelC*>(m_model), static_cast<GUI::ModelC*>(m_surveyModel)}) {
        if (held != nullptr) {
            held->Release();
        }
    }
}

SurveyModelC* AutoLogPageC::pointModel() const
{
    return m_model != nullptr ? m_model->GetPointDescriptionModel() : nullptr;
}

void AutoLogPageC::RefreshControls()
{
    const bool running = m_model != nullptr && m_model->IsRunning();
    if (SurveyModelC* points = pointModel()) {
        // A refresh can arrive in the middle of typing, for instance when the stored count
        // changes; writing the model's id then would overwrite the entry.
        if (!m_pointId->IsEditing()) {
            m_pointId->GetStringInputCtrl()->SetValueStr(points->GetPointId());
        }
        StringC count;
        (void)count.Format(u"%lu", points->GetAutoStoredPointsCount()); // a number always fits
        m_stored->GetStringInputCtrl()->SetValueStr(count);
        const bool editable = !running && !points->IsPointIdReadOnly();
        (void)m_pointId->SetCtrlState(editable ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_FocusUnable);
    }
    SetFunctionKey(GUI::FK_F1, FKDef(running ? TOK_STOP : TOK_START, this));
    if (running) {
        SetFunctionKey(GUI::FK_F3, FKDef(TOK_STORE, this));
    } else {
        HideFunctionKey(GUI::FK_F3);
    }
    // The constructor and the observers refresh a hidden page too, and its keys must not be pushed
    // to the desktop then.
    if (IsShown()) {
        GUI::DesktopC::Instance()->UpdateFunctionKeys();
    }
    GUI::StandardDialogC::RefreshControls();
}

void AutoLogPageC::OnModelChanged(unsigned short, unsigned long) { RefreshControls(); }

void AutoLogPageC::OnPointIdTyped(unsigned short event, unsigned long)
{
    SurveyModelC* points = pointModel();
    // Other events of the line are passed over, so text not yet confirmed stays in the line.
    if (event == AUTO_LOG_PAGE_EV_ENTER && points != nullptr) {
        points->SetPointId(m_pointId->GetStringInputCtrl()->GetValueStr(), true);
    }
}

void AutoLogPageC::OnF1Pressed()
{
    if (m_engine == nullptr) {
        return;
    }
    // The engine's own state picks the action, not the key's label, which comes from the model's
    // flag.
    if (m_engine->IsRunning()) {
        m_engine->Stop(true);
    } else if (!m_engine->Start(true)) {
        ShowMsgTok(TOK_NOT_STARTED);
    }
}

void AutoLogPageC::OnF3Pressed()
{
    if (m_engine != nullptr && m_engine->IsRunning()) {
        m_engine->StoreNextPosition();
    }
}

} // namespace ABL
