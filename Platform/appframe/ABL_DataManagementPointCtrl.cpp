/*
 * Shows a job's points as choices of a combo line and can measure a new one. PointBoxC builds the
 * choices inside a transaction, asking CurrentJob for the job at each read; the selecting methods
 * move its iterator and then call Placed so that the box follows. F5 runs from SurveyKeyC to the
 * focused line, which opens the measuring screen under a SurveyHostC; the host reports the close
 * to SurveyClosed, which rereads the list and selects the stored point. Line and host point at
 * each other, and whichever goes first clears the other's pointer.
 */
#include "appframe/ABL_DataManagementPointCtrl.h"

#include "Api/ODM_DbError.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CommandListing.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_JobPointListIterator.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/UTL_Command.h"

#include <memory>

namespace ABL {

namespace {

constexpr unsigned short DATA_MANAGEMENT_POINT_CTRL_TOK_POINT_ID = 6970;
constexpr long REAL_TIME_MODE_CHECK_COMMAND = 955;
constexpr long REAL_TIME_MODE_REFERENCE = 1;

// Whether a measuring application other than `own` runs.
bool OtherMeasuringApplicationRuns(const GUI::ApplicationC* own)
{
    const CommandListingC* listing = CommandListingC::Instance();
    long running = GUI::AppMgntC::Instance()->GetNumberOfRunningCmdTypes(UTL::CommandListingI::TYPE_MEASUREMENT,
                                                                          listing);
    // The count includes the line's own application, so that one is taken off: one running and it
    // is our own gives 0 and false, two give true. Without an application nothing is taken off.
    if (own != nullptr && (listing->GetCommandTypes(own->GetType()) & UTL::CommandListingI::TYPE_MEASUREMENT) != 0) {
        --running;
    }
    return running > 0;
}

} // namespace

bool MeasuringOffered()
{
    const std::unique_ptr<UTL::CommandI> check(
        CommandFactoryContainerC::Instance()->CreateCommandObject(REAL_TIME_MODE_CHECK_COMMAND));
    return check == nullptr || check->Execute() != REAL_TIME_MODE_REFERENCE;
}

// F5 of the dialog a line offers measuring on.
class DataManagementPointCtrlC::SurveyKeyC : public GUI::FunctionKeyI {
public:
    SurveyKeyC(GUI::BaseDialogC* dialog, int mode) : m_dialog(dialog), m_mode(mode) {}

    void OnF5Pressed() override
    {
        // The receiver may have been registered by another line of the dialog, so the focus
        // decides. If lines A and B both offer measuring, B's key has replaced A's, yet F5 with
        // the focus on A measures for A in A's mode.
        auto* focused = dynamic_cast<DataManagementPointCtrlC*>(m_dialog->GetFocusCtrl());
        if (focused != nullptr && focused->m_survey != nullptr && focused->m_survey->m_dialog == m_dialog) {
            focused->Survey(focused->m_survey->m_mode);
        }
    }

    GUI::BaseDialogC* const m_dialog;
    int m_mode;
};

// Holds the measuring screen as its only child and tells the line when the
// screen closes; then closes with the screen's code.
class DataManagementPointCtrlC::SurveyHostC : public GUI::ControllerC {
public:
    explicit SurveyHostC(DataManagementPointCtrlC& line) : m_line(&line) { line.m_host = this; }
    ~SurveyHostC() override
    {
        // Null after Forget, when the line is already gone. Otherwise the line must drop its
        // pointer, or its destructor would call into a freed host.
        if (m_line != nullptr) {
            m_line->m_host = nullptr;
        }
    }

    void Forget() { m_line = nullptr; }

    void OnActiveControllerClosed(long id, long code) override
    {
        if (id == SURVEY_CONTROLLER && m_line != nullptr) {
            // Read before the base class handles the close, while the screen and its model can
            // still be reached. Another kind of model gives a null point, so the line only passes
            // on the close code.
            const auto* model = dynamic_cast<const SurveyModelC*>(GetController(id)->GetModel());
            m_line->SurveyClosed(model != nullptr ? model->GetPointRef() : ODM::DbTechnicalPointRefC(), code);
        }
        GUI::ControllerC::OnActiveControllerClosed(id, code); // nothing left to show: the host closes too
    }

private:
    DataManagementPointCtrlC* m_line;
};

class DataManagementPointCtrlC::PointBoxC : public GUI::ComboBoxDynCtrlC {
public:
    explicit PointBoxC(DataManagementPointCtrlC& line) : m_line(line) {}

    GUI::ListIteratorC* CreateIterator() override
    {
        ODM::DbDatabaseC* database = m_line.CurrentJob();
        if (database == nullptr) {
            // Without a job there is not even the empty choice, whatever the filter says.
            return new JobPointListIteratorC({});
        }
        const DMPointFilterSettingC& filter = m_line.m_settings.GetPointFilterSetting();
        TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            PointListIteratorC points(database, &filter, false);
            // The elements are copied out here because the point list and the transaction both end
            // with this block, while the choices live on in the box.
            auto* list = new JobPointListIteratorC(JobPointListIteratorC::Read(points, !filter.GetNoNonePoints()));
            transaction.Commit();
            return list;
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true);
            // Null marks a failed read, unlike the empty list for a missing job; this is why users
            // of Points() test for null.
            return nullptr;
        }
    }

    // The iterator was placed by the line: the shown choice changed.
    void Placed() { Changed(); }

private:
    DataManagementPointCtrlC& m_line;
};

DataManagementPointCtrlC::DataManagementPointCtrlC() : DataManagementPointCtrlC(JobHelperC::USAGE_DATA_JOB, nullptr) {}

DataManagementPointCtrlC::DataManagementPointCtrlC(JobHelperC::UsageT usage, const DMSettingsC* settings)
    : DataManagementPointCtrlC(nullptr, settings)
{
    // Set after the delegated constructor has run and before CurrentJob, which would otherwise see
    // usage 0 and keep the line without a job.
    m_usage = usage;
    (void)CurrentJob(); // none chosen: the line lists none until one is
}

DataManagementPointCtrlC::DataManagementPointCtrlC(ODM::DbDatabaseC* database, const DMSettingsC* settings)
    : GUI::ComboLineCtrlC(IC_ComboBoxDyn), m_job(database), m_box(new PointBoxC(*this))
{
    if (settings != nullptr) {
        m_settings = *settings;
    }
    (void)SetInputCtrl(m_box); // never refused: the box is not null
    SetTextTok(DATA_MANAGEMENT_POINT_CTRL_TOK_POINT_ID);
    (void)SetCtrlState(CS_ReadWrite); // a valid state: never refused
}

DataManagementPointCtrlC::~DataManagementPointCtrlC()
{
    // The measuring screen may outlast the line; its host must stop reporting to it.
    if (m_host != nullptr) {
        m_host->Forget();
    }
    if (m_survey != nullptr) {
        // Must happen while m_survey still exists, since the dialog's F5 may hold a pointer to it
        // as receiver.
        SurveyOnF5(m_survey->m_dialog, m_survey->m_mode, false, nullptr);
    }
}

void DataManagementPointCtrlC::SurveyOnF5(GUI::BaseDialogC* dialog, int surveyMode, bool offer, const FKDef* key)
{
    if (dialog == nullptr) {
        return;
    }
    const FKDef* shown = dialog->GetFunctionKey(GUI::FK_F5);
    // Another line may have taken F5 since. If A offered and then B, withdrawing A must leave B's
    // key on the bar.
    const bool ours = m_survey != nullptr && shown->poReceiver == m_survey.get();
    if (!offer) {
        if (ours) {
            dialog->HideFunctionKey(GUI::FK_F5);
        }
        m_survey.reset();
        return;
    }
    auto survey = std::make_unique<SurveyKeyC>(dialog, surveyMode);
    FKDef definition = key != nullptr ? *key : FKDef(0, TOK_MEASURE);
    // The blank definition hides the key, but the receiver is still entered below, so a later
    // withdrawal recognises it. OffersSurvey therefore tells that measuring was requested, not
    // that F5 is visible.
    if (!MeasuringOffered()) {
        definition = FKDef();
    }
    // Whatever receiver and command the caller's key carried are replaced; only the rest of its
    // definition is used.
    definition.poReceiver = survey.get();
    definition.poCommand = nullptr;
    dialog->SetFunctionKey(GUI::FK_F5, definition);
    // The former receiver is freed only now, after the dialog has been given the new one, so the
    // dialog is never left pointing at a deleted object.
    m_survey = std::move(survey);
}

void DataManagementPointCtrlC::Survey(int surveyMode)
{
    // m_survey must be set here; SurveyKeyC checks that before calling.
    GUI::AppBaseC* owner = m_survey->m_dialog->GetOwner();
    if (owner == nullptr) {
        return;
    }
    if (OtherMeasuringApplicationRuns(owner->GetAppBaseHost())) {
        (void)ShowMessage(MsgDefC(MSG_NOT_POSSIBLE, 0)); // a notice: nothing opens
        return;
    }
    // Lines of one dialog share this child id, so an old host has to make room. It must go before
    // the new host is made: its destructor clears m_host of its line, which would wipe out the new
    // host's entry if both belong to this line.
    if (GUI::ControllerC* previous = owner->GetController(SURVEY_CHILD_ID)) {
        if (dynamic_cast<SurveyHostC*>(previous) == nullptr) {
            return; // the owner keeps a child of its own there
        }
        (void)owner->DestroyController(SURVEY_CHILD_ID); // a closed host the owner kept: present
    }
    // Owned here until the host accepts it, so an early return before that frees the screen.
    std::unique_ptr<GUI::ControllerC> screen(
        ControllerFactoryContainerC::Instance()->CreateController(SURVEY_CONTROLLER));
    auto* model = screen != nullptr ? dynamic_cast<SurveyModelC*>(screen->GetModel()) : nullptr;
    if (model == nullptr) {
        return;
    }
    unsigned long modifier = model->GetSurveyModifier() | SurveyModelC::SM_EndSurvey;
    // Only bit 0x1 depends on the mode and the screen's other bits stay: 0x4 becomes 0x5 in mode
    // 3, and 0x5 becomes 0x4 in any other mode.
    modifier = surveyMode == 3 ? modifier | 0x1ul : modifier & ~0x1ul;
    model->SetSurveyModifier(modifier);
    auto host = std::make_unique<SurveyHostC>(*this);
    if (!host->AddController(SURVEY_CONTROLLER, screen.get(), false)) {
        return;
    }
    screen.release(); // the host owns it now
    (void)host->SetActiveController(SURVEY_CONTROLLER, false); // added just above
    // On refusal the host is freed together with the screen it now owns, and its destructor resets
    // m_host.
    if (!owner->AddController(SURVEY_CHILD_ID, host.get(), false)) {
        return;
    }
    host.release(); // the owner owns it now
    // Shown over the page: no key of the page or of the screens above it runs under the measuring screen.
    (void)owner->SetActiveController(SURVEY_CHILD_ID, true, GUI::ParentKeysT::Hidden); // added just above
}

void DataManagementPointCtrlC::SurveyClosed(const ODM::DbTechnicalPointRefC& stored, long code)
{
    // Going back, or closing without a stored point, leaves list and choice alone; the observers
    // are still told below.
    if (code != GUI::EC_KEY_BACK && !stored.IsNull()) {
        StringC unique;
        TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            // The point is kept as text because RefreshList replaces the iterator, and the new one
            // is searched by that text.
            unique = JobPointListIteratorC::UniqueOf(stored);
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true); // the error box: the choice stays
        }
        RefreshList();
        (void)SelectedPoint(unique, true); // a point the line's filter leaves out is not chosen
    }
    m_surveyCloseSubject.Notify(EV_SURVEY_CLOSED, static_cast<unsigned long>(code));
}

ODM::DbDatabaseC* DataManagementPointCtrlC::CurrentJob()
{
    // With usage 0 the job given at construction stays. Otherwise the job is reopened only when
    // the system's choice differs: holding A while B is chosen switches to B, while A again costs
    // nothing.
    if (m_usage != 0) {
        AppSystemInfoC* system = AppSystemInfoC::Instance();
        ODM::DbDatabaseC* chosen = m_usage == JobHelperC::USAGE_MEAS_JOB ? system->GetMeasJobDatabase(false)
                                                                          : system->GetDataJobDatabase(false);
        // The job held stays open while held, so another job never has its address.
        if (chosen != m_job.GetDatabase()) {
            (void)m_job.Open(m_usage); // none when none is chosen
        }
    }
    return m_job.GetDatabase();
}

JobPointListIteratorC* DataManagementPointCtrlC::Points() const
{
    // The unchecked cast holds because PointBoxC::CreateIterator makes no other iterator type; a
    // new type there must change this too.
    return static_cast<JobPointListIteratorC*>(m_box->GetIterator());
}

ODM::DbTechnicalPointRefC DataManagementPointCtrlC::GetSelectedPoint() const
{
    const JobPointListIteratorC* points = Points();
    return points != nullptr ? points->GetPoint() : ODM::DbTechnicalPointRefC();
}

bool DataManagementPointCtrlC::SelectedPoint(const StringC& text, bool exact)
{
    JobPointListIteratorC* points = Points();
    if (points == nullptr || !(exact ? points->SearchUnique(text) : points->Search(text, false))) {
        return false;
    }
    // The iterator was moved without the box knowing; without this call the line would go on
    // showing the old choice.
    m_box->Placed();
    return true;
}

bool DataManagementPointCtrlC::SelectedPointRef(const ODM::DbTechnicalPointRefC& point)
{
    // A null point is refused and does not select the empty choice; SelectedPoint with an empty id
    // does that.
    return !point.IsNull() && SelectedPoint(JobPointListIteratorC::UniqueOf(point), true);
}

StringC DataManagementPointCtrlC::GetSelectedPointStr(bool exact) const
{
    const JobPointListIteratorC* points = Points();
    if (points == nullptr) {
        return {};
    }
    return exact ? points->GetUniqueStr() : points->GetElementStr();
}

void DataManagementPointCtrlC::MoveToEnd(bool notify, bool last)
{
    if (JobPointListIteratorC* points = Points()) {
        points->Reset(last);
        m_box->Placed();
        // Comes after the move, so observers asking for the selected point get the new one. A line
        // without a list tells nobody.
        if (notify) {
            GetSubject()->Notify(EV_CHANGED, static_cast<unsigned long>(GetId()));
        }
    }
}

void DataManagementPointCtrlC::RefreshList()
{
    // Saved before Reload replaces the iterator, and as the unique text because several points may
    // share an id. An empty text means no point was chosen, and the choice made by Reload stands.
    const StringC chosen = GetSelectedPointStr(true);
    // A list that could not be read has told why (the error box).
    if (m_box->Reload() && !chosen.IsEmpty()) {
        (void)SelectedPoint(chosen, true); // a point gone leaves the choice Reload made
    }
}

void DataManagementPointCtrlC::SetCoordinateType(long type)
{
    // Has to precede the reread, since CreateIterator takes the filter from these settings.
    m_settings.GetPointFilterSetting().SetCoordinateType(type);
    RefreshList();
}

} // namespace ABL
