/*
 * Edits one wake-up session on two tabbed pages, one for job, point and antenna and one for the
 * timing, both working on the session held by the shared model. The controller first prepares that
 * session and then builds the pages, which read it in their constructors. On F1 the way is
 * reversed: the entries are checked, written into the session, validated against the stored
 * sessions and handed to the store, and the editor closes only when the store accepts them. The
 * model's new mode decides at many of these steps, so it must be set before the controller is
 * built and stay unchanged while it lives.
 */
#include "GBL_WakeUpNewEdit.h"

#include "GBL_Assert.h"
#include "GBL_ConfigManageApp.h"
#include "GBL_DbErrorLog.h"

#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbError.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Wup/WUP_DataManager.h"
#include "appframe/ABL_ConfigSetComboBoxCtrl.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobComboLine.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "os/FixedText.h"
#include "uikit/GUI_EditTime.h"

#include <cmath>
#include <cstdlib>

namespace GBL {

namespace {

constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_TITLE_NEW = 5339;
constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_TITLE_EDIT = 5334;
constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_STORE = 6497;
constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_TAB_GENERAL = 5254;
constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_HELP_GENERAL = 5253;
constexpr unsigned short TOK_TAB_TIMING = 5337;
constexpr unsigned short TOK_HELP_TIMING = 5249;

constexpr unsigned short TOK_JOB = 7422;
constexpr unsigned short TOK_NO_JOB = 7847;
constexpr unsigned short TOK_POINT_INPUT = 5036;
constexpr unsigned short TOK_SELECT_POINT = 5257;
constexpr unsigned short TOK_ENTER_POINT = 5256;
constexpr unsigned short TOK_TEMPLATE_POINT = 5255;
constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_POINT = 6970;
constexpr unsigned short TOK_ANTENNA_HEIGHT = 6991;
constexpr unsigned short TOK_TEMPLATE_RUNNING = 6124;
constexpr unsigned short TOK_TEMPLATE_TIME = 6123;
constexpr long POINT_ID_CHARS = 16;
constexpr double MIN_ANTENNA_HEIGHT = -20.0;
constexpr double MAX_ANTENNA_HEIGHT = 20.0;

constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_DATE = 5341;
constexpr unsigned short TOK_START = 6674;
constexpr unsigned short TOK_DURATION = 5338;
constexpr unsigned short TOK_END = 6678;
constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_REPEAT = 5335;
constexpr unsigned short WAKE_UP_NEW_EDIT_TOK_INTERVAL = 5336;
constexpr long MIN_REPEAT = 1;
constexpr long MAX_REPEAT = 366;

constexpr long WAKE_UP_NEW_EDIT_JOB_KIND = 0;
// The two template handles that ShowTemplateText shows with a fixed text; for other handles except
// 0 it shows the id supplied by the template itself.
constexpr long TEMPLATE_RUNNING = 1;
constexpr long TEMPLATE_TIME = 2;
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr double MINUTES_PER_DAY = 1440.0;
// Half a second, so that a span typed to the second is not cut a second short.
constexpr double HALF_SECOND = 0.5 / SECONDS_PER_DAY;

// The lines of a session field kept in fixed UTF-16 arrays.
template <std::size_t N>
void copyInto(char16_t (&to)[N], const StringC& from)
{
    OS::copyText(to, from.c_str());
}

CCF::IDG::IdGeneratorCollectionC* Templates()
{
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    return configurator != nullptr ? configurator->getIdGeneratorCollection() : nullptr;
}

// The handle of the survey points' current template; 0 without templates.
long CurrentTemplate(CDT::IDG::IdGeneratorC& generator)
{
    // The generator is filled as a second result, from which ShowTemplateText reads the id. The
    // handle stays 0 when there is no collection to ask.
    long handle = 0;
    if (CCF::IDG::IdGeneratorCollectionC* templates = Templates()) {
        templates->GetCurrent(CPI::ID_CAT_SURVEY_POINTS, &generator, &handle);
    }
    return handle;
}

GUI::ComboLineCtrlC* NewWakeUpLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label);
    return line;
}

// The timing check of the working session against the stored sessions.
long CheckTiming(WakeUpModelC* model, unsigned short& other)
{
    // Cleared first, so that the caller does not report an old id. Without a model or a store the
    // result is RC_NA, which both pages treat as invalid without showing a message.
    other = 0;
    WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
    if (model == nullptr || store == nullptr) {
        return CPI::RC_NA;
    }
    // The second argument is true for an edited session, which is itself among the stored ones. On
    // an overlap, `other` supplies the session number shown by the Timing page.
    return store->check(*model->GetInfo(), !model->GetNewMode(), other);
}

} // namespace

// ----- General page -----

WakeUpNewEditGeneralDlgC::WakeUpNewEditGeneralDlgC(WakeUpModelC* model)
    : m_bMemory(WakeUpModelC::IsMemoryAvailable()),
      m_jobObserver(&WakeUpNewEditGeneralDlgC::OnJobChanged, this),
      m_ptInputObserver(&WakeUpNewEditGeneralDlgC::OnPointInputChanged, this),
      m_configSetObserver(&WakeUpNewEditGeneralDlgC::OnConfigSetChanged, this)
{
    (void)SetModel(model); // any model is taken
    SetHelpTok(WAKE_UP_NEW_EDIT_TOK_HELP_GENERAL);
    const WUP::InfoC& info = *model->GetInfo();
    const bool isNew = model->GetNewMode();

    m_poConfigSetCtrl = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(
        ConfigSetComboLineCtrlC::COMBO_LINE_ID);
    if (m_poConfigSetCtrl == nullptr) {
        m_poConfigSetCtrl = new ConfigSetComboLineCtrlC;
    }
    auto* configSets = dynamic_cast<ABL::ConfigSetComboBoxCtrlC*>(m_poConfigSetCtrl->GetInputCtrl());
    // Only a stored session has a name to restore; a new one starts with whatever the line offers
    // by itself.
    if (!isNew && configSets != nullptr) {
        Expect(configSets->SetSelectedString(StringC(info.configName)), __FILE__, __LINE__,
               "poConfigSetComboBox->SetSelectedString( strConfigName )");
    }
    // Attached after the stored name was selected, because OnConfigSetChanged writes to the
    // antenna line, which is not built yet. The job and point input lines follow the same pattern:
    // first the value, then the observer.
    m_configSetObserver.Attach(m_poConfigSetCtrl->GetSubject());
    Expect(AddCtrl(m_poConfigSetCtrl), __FILE__, __LINE__, "AddCtrl( m_poConfigSetCtrl )");
    (void)InsertEmptyLine();

    // With job memory the line offers a list of jobs. Without it there is nothing to choose from,
    // so a text line shows the name and cannot be focused.
    if (m_bMemory) {
        m_poJobCtrl = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(ABL::COMBO_LINE_JOB);
        if (m_poJobCtrl == nullptr) {
            m_poJobCtrl = new ABL::JobComboLineC;
        }
        m_poJobCtrl->SetTextTok(TOK_JOB);
        if (ABL::JobComboLineC* jobs = JobCombo(); jobs != nullptr && !isNew) {
            const auto device = WakeUpModelC::GetDevice(info.jobInputDevice);
            // The device is set before the job, because the name alone does not say on which
            // device the job lies. A device of 0 stands for none and leaves the line's own choice.
            if (device != 0 && device != jobs->GetDevice()) {
                jobs->SetDevice(device);
            }
            (void)jobs->SelectJob(StringC(info.jobName)); // a job gone leaves the first chosen
        }
        m_jobObserver.Attach(m_poJobCtrl->GetSubject());
    } else {
        m_poJobCtrl = NewWakeUpLine(GUI::ComboLineCtrlC::IC_String, LINE_JOB, TOK_JOB);
        m_poJobCtrl->GetStringInputCtrl()->SetCharsCountMax(POINT_ID_CHARS);
        m_poJobCtrl->GetStringInputCtrl()->SetValueStr(isNew ? StringC(0, TOK_NO_JOB) : StringC(info.jobName));
        (void)m_poJobCtrl->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    }
    Expect(AddCtrl(m_poJobCtrl), __FILE__, __LINE__, "AddCtrl( m_poJobCtrl )");
    (void)InsertEmptyLine();

    m_poPtInputCtrl = NewWakeUpLine(GUI::ComboLineCtrlC::IC_ComboBox, LINE_POINT_INPUT, TOK_POINT_INPUT);
    GUI::ComboBoxCtrlC* modes = m_poPtInputCtrl->GetComboBoxCtrl();
    // Selecting a point needs the point list of a job, so this mode is offered only when there is
    // memory for jobs.
    if (m_bMemory) {
        (void)modes->AddItemTok(TOK_SELECT_POINT, 0, WUP::POINT_SELECT); // distinct ids: never refused
    }
    (void)modes->AddItemTok(TOK_ENTER_POINT, 0, WUP::POINT_ENTER);
    (void)modes->AddItemTok(TOK_TEMPLATE_POINT, 0, WUP::POINT_TEMPLATE);
    long mode = isNew ? model->GetPointInputMode() : info.pointInputMode;
    // A session stored with POINT_SELECT can be opened on an instrument that has no job memory at
    // the moment; it is then shown with the point id as an entry.
    if (mode == WUP::POINT_SELECT && !m_bMemory) {
        mode = WUP::POINT_ENTER;
    }
    if (!modes->SetSelectedId(mode)) {
        (void)modes->SetSelectedId(WUP::POINT_ENTER); // offered always
    }
    m_ptInputObserver.Attach(m_poPtInputCtrl->GetSubject());
    Expect(AddCtrl(m_poPtInputCtrl), __FILE__, __LINE__, "AddCtrl( m_poPtInputCtrl )");
    // Needs the mode chosen above, since the kind of the point line depends on it.
    BuildPointLine();
    (void)InsertEmptyLine();

    m_poAntHeightCtrl = NewWakeUpLine(GUI::ComboLineCtrlC::IC_Distance, LINE_ANTENNA, TOK_ANTENNA_HEIGHT);
    m_poAntHeightCtrl->GetValueInputCtrl()->SetRangeStd(MIN_ANTENNA_HEIGHT, MAX_ANTENNA_HEIGHT);
    Expect(AddCtrl(m_poAntHeightCtrl), __FILE__, __LINE__, "AddCtrl( m_poAntHeightCtrl )");
    // Comes last because the first refresh writes the antenna height into the line just built.
    RefreshControls();
}

WakeUpNewEditGeneralDlgC::~WakeUpNewEditGeneralDlgC()
{
    // The observers call methods of this page, so they are detached before its members go.
    m_jobObserver.Detach();
    m_ptInputObserver.Detach();
    m_configSetObserver.Detach();
}

// Null when the job line is not a list of jobs, as on an instrument without memory; callers use
// this to tell the two kinds apart.
ABL::JobComboLineC* WakeUpNewEditGeneralDlgC::JobCombo() const
{
    return dynamic_cast<ABL::JobComboLineC*>(m_poJobCtrl);
}

// Null while the point line is the plain text line for an entered id or a template.
ABL::DataManagementPointCtrlC* WakeUpNewEditGeneralDlgC::PointList() const
{
    return dynamic_cast<ABL::DataManagementPointCtrlC*>(m_poPointCtrl);
}

long WakeUpNewEditGeneralDlgC::GetPointInputMode() const
{
    return m_poPtInputCtrl->GetComboBoxCtrl()->GetSelectedId();
}

// Closes the former job before opening the selected one, so m_job holds one database at most. The
// point list created next is given that database.
void WakeUpNewEditGeneralDlgC::ReopenJob()
{
    m_job.Close();
    ODM::DbDatabaseInfoC info;
    if (ABL::JobComboLineC* jobs = JobCombo(); jobs != nullptr && jobs->GetSelectedJob(info)) {
        (void)m_job.Open(info, jobs->GetDevice(), WAKE_UP_NEW_EDIT_JOB_KIND); // a job that does not open lists no points
    }
}

// Brings the point line into agreement with the chosen mode. Selecting uses a point list, while
// entering and templates share one text line. m_builtMode remembers what the present line was
// built for and is 0 before the first build.
void WakeUpNewEditGeneralDlgC::BuildPointLine()
{
    const long mode = GetPointInputMode();
    const bool first = m_builtMode == 0;
    const bool stringLine = mode != WUP::POINT_SELECT;
    // The line is kept when its kind does not change. Going from entering to a template only
    // changes text and state below, whereas going from selecting to entering replaces the list by
    // a text line.
    if (m_poPointCtrl != nullptr &&
        (mode == m_builtMode || (stringLine && m_builtMode != WUP::POINT_SELECT))) {
        m_builtMode = mode;
    } else {
        GUI::ComboLineCtrlC* line = nullptr;
        if (stringLine) {
            line = NewWakeUpLine(GUI::ComboLineCtrlC::IC_String, LINE_POINT_ID, WAKE_UP_NEW_EDIT_TOK_POINT);
            line->GetStringInputCtrl()->SetCharsCountMax(POINT_ID_CHARS);
        } else {
            ReopenJob();
            auto* list = new ABL::DataManagementPointCtrlC(m_job.GetDatabase(), nullptr);
            list->SetId(LINE_POINT_LIST);
            list->SetTextTok(WAKE_UP_NEW_EDIT_TOK_POINT);
            // The stored point is preselected only when the page is first built for an existing
            // session. When the user leaves the list and comes back to it, the new list starts
            // without that preselection.
            if (first && !Model()->GetNewMode()) {
                (void)list->SelectedPoint(StringC(Model()->GetInfo()->pointId), true); // a point gone: none chosen
            }
            line = list;
        }
        // The first line is added to the dialog; later ones take the place of the old line, so the
        // order on the page stays the same.
        if (m_poPointCtrl == nullptr) {
            Expect(AddCtrl(line), __FILE__, __LINE__, "AddCtrl( m_poPointCtrl )");
        } else {
            BeginDraw();
            // The old line is deleted only after ReplaceCtrl has taken it out of the dialog, as
            // the dialog would otherwise still refer to it.
            GUI::ComboLineCtrlC* old = m_poPointCtrl;
            Expect(ReplaceCtrl(old, line), __FILE__, __LINE__, "ReplaceCtrl( poOldCtrl, poNewCtrl )");
            EndDraw();
            delete old;
        }
        m_poPointCtrl = line;
        m_builtMode = mode;
    }
    // Text and state are set on every call, because the text line may have served the other mode
    // before: after a template it has to become writable again and lose the template's text.
    if (mode == WUP::POINT_ENTER) {
        m_poPointCtrl->GetStringInputCtrl()->SetValueStr(
            Model()->GetNewMode() ? StringC() : StringC(Model()->GetInfo()->pointId));
        (void)m_poPointCtrl->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state
    } else if (mode == WUP::POINT_TEMPLATE) {
        ShowTemplateText();
        (void)m_poPointCtrl->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    }
}

void WakeUpNewEditGeneralDlgC::ShowTemplateText()
{
    const WUP::InfoC& info = *Model()->GetInfo();
    StringC text;
    if (!Model()->GetNewMode() && info.pointInputMode == WUP::POINT_TEMPLATE) {
        text = StringC(info.pointId);
    } else {
        CDT::IDG::IdGeneratorC generator;
        const long handle = CurrentTemplate(generator);
        // Handles 1 and 2 get their fixed texts, and 0 leaves the text empty. For the rest the id
        // comes from the generator, whose other attributes are fetched only because the call
        // returns them together; the buffer has one character more than MAX_ID_LENGTH for the
        // terminator.
        if (handle == TEMPLATE_RUNNING) {
            text = StringC(0, TOK_TEMPLATE_RUNNING);
        } else if (handle == TEMPLATE_TIME) {
            text = StringC(0, TOK_TEMPLATE_TIME);
        } else if (handle != 0) {
            char16_t id[CDT::IDG::IdGeneratorC::MAX_ID_LENGTH + 1] = {};
            CPI::eIdTemplateIncType type{};
            long increment = 0;
            unsigned char cursor = 0;
            CPI::eIdTemplateMode mode{};
            generator.GetIdGeneratorAttributes(id, &type, &increment, &cursor, &mode);
            text = StringC(id);
        }
    }
    m_poPointCtrl->GetStringInputCtrl()->SetValueStr(text);
}

// A stored session shows its own height. A new one takes the static height of the antenna in the
// selected configuration set, which is why a change of that set calls this method again.
void WakeUpNewEditGeneralDlgC::ShowAntennaHeight()
{
    WakeUpModelC* model = Model();
    if (!model->GetNewMode()) {
        m_poAntHeightCtrl->GetValueInputCtrl()->SetValueStd(model->GetInfo()->antennaHeight);
        return;
    }
    // A height the user typed is not replaced when another configuration set is selected
    // afterwards.
    if (m_poAntHeightCtrl->GetChangedByUser()) {
        return;
    }
    auto* configSets = dynamic_cast<ABL::ConfigSetComboBoxCtrlC*>(m_poConfigSetCtrl->GetInputCtrl());
    QCF::AntennaConfigC antenna;
    const CCF::ConfigSetProxyPtrT proxy = configSets != nullptr ? configSets->GetSelectedConfigSet() : nullptr;
    // The proxy is tested first, so the antenna settings are not requested without a configuration
    // set. On failure the line keeps its value.
    if (Expect(proxy && antenna.get(proxy) == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == oAntennaConfig.get( poConfigSetProxy )")) {
        m_poAntHeightCtrl->GetValueInputCtrl()->SetValueStd(antenna.getStaticHeight().height);
    }
}

void WakeUpNewEditGeneralDlgC::RefreshControls()
{
    // The height is filled in once; later refreshes leave the line alone and with it what the user
    // entered.
    if (m_bFirstRefresh) {
        ShowAntennaHeight();
        m_bFirstRefresh = false;
    }
    GUI::StandardDialogC::RefreshControls();
}

// Replaces the point list when another job is chosen. BuildPointLine would not do it: the mode is
// still POINT_SELECT, so it would take the present list for the right one. In the other modes the
// point line does not depend on the job, and the job is opened once the user switches to
// selecting.
void WakeUpNewEditGeneralDlgC::OnJobChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED && GetPointInputMode() == WUP::POINT_SELECT) {
        // The point list of the job now chosen.
        m_builtMode = 0;
        GUI::ComboLineCtrlC* old = m_poPointCtrl;
        m_poPointCtrl = nullptr;
        ReopenJob();
        // No point is preselected in the new list, since the former selection belonged to the
        // previous job.
        auto* list = new ABL::DataManagementPointCtrlC(m_job.GetDatabase(), nullptr);
        list->SetId(LINE_POINT_LIST);
        list->SetTextTok(WAKE_UP_NEW_EDIT_TOK_POINT);
        BeginDraw();
        Expect(ReplaceCtrl(old, list), __FILE__, __LINE__, "ReplaceCtrl( poOldCtrl, poNewCtrl )");
        EndDraw();
        delete old;
        m_poPointCtrl = list;
        m_builtMode = WUP::POINT_SELECT;
    }
}

void WakeUpNewEditGeneralDlgC::OnPointInputChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        BuildPointLine();
    }
}

void WakeUpNewEditGeneralDlgC::OnConfigSetChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        ShowAntennaHeight();
    }
}

// Writes this page's lines into the working session and leaves the timing fields to the other
// page. It has to run before ValidateInput, whose timing check works on the session and not on the
// controls.
void WakeUpNewEditGeneralDlgC::UpdateData()
{
    WakeUpModelC* model = Model();
    WUP::InfoC& info = *model->GetInfo();
    auto* configSets = dynamic_cast<ABL::ConfigSetComboBoxCtrlC*>(m_poConfigSetCtrl->GetInputCtrl());
    copyInto(info.configName, configSets != nullptr ? configSets->GetSelectedStr() : StringC());
    // Stays JOB_NONE when the job line is not a list of jobs, since a plain text line has no
    // device.
    info.jobInputDevice = WUP::JOB_NONE;
    if (ABL::JobComboLineC* jobs = JobCombo()) {
        copyInto(info.jobName, jobs->GetSelectedJobName());
        info.jobInputDevice = WakeUpModelC::GetJobInput(jobs->GetDevice());
    } else {
        copyInto(info.jobName, m_poJobCtrl->GetStringInputCtrl()->GetValueStr());
    }
    const long mode = GetPointInputMode();
    info.pointInputMode = static_cast<WUP::POINTINPUT_T>(mode);
    // For a template the session keeps the handle of the current template as text, not a point id:
    // handle 3 is stored as the string "3".
    if (mode == WUP::POINT_TEMPLATE) {
        CDT::IDG::IdGeneratorC generator;
        StringC index;
        (void)index.Format(u"%d", CurrentTemplate(generator)); // a number always formats
        copyInto(info.pointId, index);
    } else if (mode == WUP::POINT_ENTER) {
        copyInto(info.pointId, m_poPointCtrl->GetStringInputCtrl()->GetValueStr());
    } else if (ABL::DataManagementPointCtrlC* points = PointList()) {
        copyInto(info.pointId, points->GetSelectedPointStr(false));
    }
    info.antennaHeight = static_cast<float>(m_poAntHeightCtrl->GetValueInputCtrl()->GetValueStd());
    // The modified mark is only ever set here, never cleared; the list controller clears it when
    // it prepares the model for an editor.
    for (GUI::ComboLineCtrlC* line : {m_poConfigSetCtrl, m_poJobCtrl, m_poPtInputCtrl, m_poPointCtrl, m_poAntHeightCtrl}) {
        if (line->GetChangedByUser()) {
            model->Modified(true);
        }
    }
}

// Checks the point entry first and the timing afterwards, and names the line to return to in
// `failed`. It stops at the first problem, so the user sees one message at a time.
GUI::InputValidationC::ResultT WakeUpNewEditGeneralDlgC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    const long mode = GetPointInputMode();
    // The running number template is recognised by the text that ShowTemplateText put into the
    // line, so the two must go on using the same token.
    if (mode == WUP::POINT_TEMPLATE &&
        m_poPointCtrl->GetStringInputCtrl()->GetValueStr() == StringC(0, TOK_TEMPLATE_RUNNING)) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_TEMPLATE, 0)); // an information
        failed = m_poPtInputCtrl;
        return GUI::InputValidationC::IV_Invalid;
    }
    // Without a point list, or without a valid point chosen in it, this mode has nothing to store.
    if (mode == WUP::POINT_SELECT && (PointList() == nullptr || !PointList()->IsPointValid())) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POINT, 0)); // an information
        failed = m_poPointCtrl;
        return GUI::InputValidationC::IV_Invalid;
    }
    unsigned short other = 0;
    // The timing results known to the Timing page are passed over here, so they are not reported
    // twice: an overlap gives RC_CONFLICT, this page still counts as valid, and the Timing page
    // then shows the message. Only other results, such as RC_NA without a store, fail here, and no
    // line is named for them.
    switch (CheckTiming(Model(), other)) {
    case CPI::RC_OK:
    case WUP::RC_CONFLICT:
    case WUP::RC_CONFLICT_REPETITION:
    case WUP::RC_START_NOT_IN_FUTURE:
    case WUP::RC_INVALID_SETTINGS:
        return GUI::StandardDialogC::ValidateInput(failed); // the Timing page says these
    default:
        failed = nullptr;
        return GUI::InputValidationC::IV_Invalid;
    }
}

// ----- Timing page -----

WakeUpNewEditTimingDlgC::WakeUpNewEditTimingDlgC(WakeUpModelC* model)
    : m_lineObserver(&WakeUpNewEditTimingDlgC::OnLineChanged, this)
{
    (void)SetModel(model); // any model is taken
    SetHelpTok(TOK_HELP_TIMING);
    // The id of a line serves three purposes: it is the index into m_lines, the id of the control,
    // and the value that OnLineChanged receives as `param`.
    struct LineDefT {
        LineT id;
        GUI::ComboLineCtrlC::InputControlT kind;
        unsigned short label;
    };
    static const LineDefT LINES[] = {
        {LINE_DATE, GUI::ComboLineCtrlC::IC_Date, WAKE_UP_NEW_EDIT_TOK_DATE},
        {LINE_START, GUI::ComboLineCtrlC::IC_Time, TOK_START},
        {LINE_DURATION, GUI::ComboLineCtrlC::IC_Time, TOK_DURATION},
        {LINE_END, GUI::ComboLineCtrlC::IC_Time, TOK_END},
        {LINE_REPEAT, GUI::ComboLineCtrlC::IC_Integer, WAKE_UP_NEW_EDIT_TOK_REPEAT},
        {LINE_INTERVAL, GUI::ComboLineCtrlC::IC_Time, WAKE_UP_NEW_EDIT_TOK_INTERVAL},
    };
    for (const LineDefT& def : LINES) {
        m_lines[def.id] = NewWakeUpLine(def.kind, def.id, def.label);
        m_lines[def.id]->GetInputCtrl()->SetEmpty();
    }
    // The casts rely on the table above, which gives both lines the kind IC_Time. Changing a kind
    // there means changing the range call here.
    static_cast<GUI::EditTimeCtrlC*>(m_lines[LINE_DURATION]->GetInputCtrl())->SetRange(MIN_DURATION, MAX_DURATION);
    static_cast<GUI::EditTimeCtrlC*>(m_lines[LINE_INTERVAL]->GetInputCtrl())->SetRange(MIN_INTERVAL, MAX_INTERVAL);
    m_lines[LINE_REPEAT]->GetValueInputCtrl()->SetRangeStd(MIN_REPEAT, MAX_REPEAT);
    (void)m_lines[LINE_END]->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state

    Expect(AddCtrl(m_lines[LINE_DATE]), __FILE__, __LINE__, "AddCtrl( m_poDateCtrl )");
    (void)InsertEmptyLine();
    Expect(AddCtrl(m_lines[LINE_START]), __FILE__, __LINE__, "AddCtrl( m_poStartTimeCtrl )");
    Expect(AddCtrl(m_lines[LINE_DURATION]), __FILE__, __LINE__, "AddCtrl( m_poDurationCtrl )");
    (void)InsertEmptyLineHalf();
    Expect(AddCtrl(m_lines[LINE_END]), __FILE__, __LINE__, "AddCtrl( m_poEndTimeCtrl )");
    (void)InsertEmptyLine();
    Expect(AddCtrl(m_lines[LINE_REPEAT]), __FILE__, __LINE__, "AddCtrl( m_poRepeatCtrl )");
    Expect(AddCtrl(m_lines[LINE_INTERVAL]), __FILE__, __LINE__, "AddCtrl( m_poIntervalCtrl )");
    // The end is computed and cannot be focused, and the interval influences no other line, so
    // neither of them is observed.
    for (LineT id : {LINE_DATE, LINE_START, LINE_DURATION, LINE_REPEAT}) {
        m_lineObserver.AddSubject(m_lines[id]->GetSubject());
    }
    RefreshControls();
}

WakeUpNewEditTimingDlgC::~WakeUpNewEditTimingDlgC()
{
    m_lineObserver.Detach();
}

GUI::ComboLineCtrlC* WakeUpNewEditTimingDlgC::GetLine(LineT line) const
{
    return m_lines[line];
}

// Reads a line whatever its kind: dates and times come back as days with a fraction, the repeat
// count as a plain number. SetValue is the counterpart and takes the same units.
double WakeUpNewEditTimingDlgC::Value(LineT line) const
{
    GUI::EditCtrlC* input = m_lines[line]->GetInputCtrl();
    if (auto* time = dynamic_cast<GUI::EditTimeCtrlC*>(input)) {
        return time->GetValue();
    }
    if (auto* date = dynamic_cast<GUI::EditDateCtrlC*>(input)) {
        return date->GetValue();
    }
    return m_lines[line]->GetValueInputCtrl()->GetValueStd();
}

void WakeUpNewEditTimingDlgC::SetValue(LineT line, double value)
{
    GUI::EditCtrlC* input = m_lines[line]->GetInputCtrl();
    if (auto* time = dynamic_cast<GUI::EditTimeCtrlC*>(input)) {
        time->SetValue(value);
    } else if (auto* date = dynamic_cast<GUI::EditDateCtrlC*>(input)) {
        date->SetValue(value);
    } else {
        m_lines[line]->GetValueInputCtrl()->SetValueStd(value);
    }
}

// Adds two day counts. A start of 0.75 (18:00) and a duration of 0.5 (12 hours) give 1.25, which
// is 06:00 on the following day.
void WakeUpNewEditTimingDlgC::RefreshEnd()
{
    SetValue(LINE_END, Value(LINE_START) + Value(LINE_DURATION));
}

void WakeUpNewEditTimingDlgC::RefreshIntervalState()
{
    // The count comes back as a double, so it is rounded before the comparison. An interval has a
    // meaning only between runs; with a single run the line is disabled, though its value is still
    // written to the session.
    const bool repeats = std::lround(Value(LINE_REPEAT)) != 1;
    (void)m_lines[LINE_INTERVAL]->SetCtrlState(repeats ? GUI::BaseCtrlC::CS_ReadWrite
                                                       : GUI::BaseCtrlC::CS_Disabled); // valid states
}

// The first refresh takes date, start, duration and repetitions from the clock or from the stored
// session; later ones leave these four as the user has them. The end is derived from them each
// time, so it is refreshed only after they are set.
void WakeUpNewEditTimingDlgC::RefreshControls()
{
    WakeUpModelC* model = Model();
    const WUP::InfoC& info = *model->GetInfo();
    const bool first = m_bFirstRefresh;
    if (first) {
        if (model->GetNewMode()) {
            // Now, rounded up to the next whole minute.
            const double now = WakeUpModelC::LocalNow();
            // Splitting off the whole day leaves the fraction to be rounded. At 12:00:30 it is
            // 0.500347, times 1440 gives 720.5, rounded up 721, which is 12:01. At 23:59:30 the
            // result is 1440 / 1440 = 1, so the start moves to midnight of the next day, and the
            // date line follows because it receives the same number.
            const double day = std::floor(now);
            const double start = day + std::ceil((now - day) * MINUTES_PER_DAY) / MINUTES_PER_DAY;
            SetValue(LINE_DATE, start);
            SetValue(LINE_START, start);
            SetValue(LINE_DURATION, MIN_DURATION);
            SetValue(LINE_REPEAT, 1);
        } else {
            SetValue(LINE_DATE, info.start.getDate());
            SetValue(LINE_START, info.start.getDate());
            // The session keeps spans in seconds and the lines want days: 3600 / 86400 = 0.0417
            // for one hour.
            SetValue(LINE_DURATION, info.duration / SECONDS_PER_DAY);
            SetValue(LINE_REPEAT, info.executions);
        }
    }
    RefreshEnd();
    // A new session starts with the duration plus MIN_DURATION as its interval, which leaves a gap
    // between two runs; with the initial duration that is twice MIN_DURATION. A stored session
    // first shows its own interval.
    SetValue(LINE_INTERVAL, first && !model->GetNewMode() ? info.interval / SECONDS_PER_DAY
                                                          : Value(LINE_DURATION) + MIN_DURATION);
    RefreshIntervalState();
    m_bFirstRefresh = false;
    GUI::StandardDialogC::RefreshControls();
}

// `param` is the id of the line that changed. Only the values that depend on this line are worked
// out again.
void WakeUpNewEditTimingDlgC::OnLineChanged(unsigned short event, unsigned long param)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED && event != GUI::ComboLineCtrlC::EV_ENTERED) {
        return;
    }
    if (param == LINE_DATE || param == LINE_START || param == LINE_DURATION) {
        RefreshEnd();
    } else if (param == LINE_REPEAT) {
        RefreshIntervalState();
    }
}

void WakeUpNewEditTimingDlgC::UpdateData()
{
    WakeUpModelC* model = Model();
    WUP::InfoC& info = *model->GetInfo();
    // The date line supplies the whole days and the start line the fraction, because either may
    // carry the other part as well. A date of 60005.3 and a start of 60000.75 give 60005 + 0.75 =
    // 60005.75.
    const double start = std::floor(Value(LINE_DATE)) + (Value(LINE_START) - std::floor(Value(LINE_START)));
    info.start = BSS::TIM::ModJulC(start);
    // The lines hold local time, so the value is marked as such before the store compares it with
    // the clock.
    info.start.setTimeBase(BSS::TIM::TB_LOCAL);
    // The cast cuts off the fraction. An hour held as slightly less than 1/24 day would give
    // 3599.9999 seconds and be stored as 3599; with the half second added it is 3600.4999 and
    // becomes 3600. The interval is treated the same way.
    info.duration = static_cast<uint32_t>((Value(LINE_DURATION) + HALF_SECOND) * SECONDS_PER_DAY);
    info.executions = static_cast<uint16_t>(std::lround(Value(LINE_REPEAT)));
    info.interval = static_cast<uint32_t>((Value(LINE_INTERVAL) + HALF_SECOND) * SECONDS_PER_DAY);
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line != nullptr && line->GetChangedByUser()) {
            model->Modified(true);
        }
    }
}

// Turns each result of the store's check into a message and the line to correct, and only RC_OK
// goes on to the general check of the base class. Like the General page it judges the working
// session, so UpdateData must have run. A result without a case of its own is invalid, with
// neither message nor line.
GUI::InputValidationC::ResultT WakeUpNewEditTimingDlgC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    unsigned short other = 0;
    switch (CheckTiming(Model(), other)) {
    case CPI::RC_OK:
        return GUI::StandardDialogC::ValidateInput(failed);
    case WUP::RC_CONFLICT:
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_OVERLAP, 0, static_cast<long>(other))); // an information
        failed = m_lines[LINE_START];
        break;
    case WUP::RC_CONFLICT_REPETITION:
    case WUP::RC_INVALID_SETTINGS:
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_INTERVAL, 0)); // an information
        failed = m_lines[LINE_INTERVAL];
        break;
    case WUP::RC_START_NOT_IN_FUTURE:
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_START_PASSED, 0)); // an information
        failed = m_lines[LINE_START];
        break;
    default:
        failed = nullptr;
        break;
    }
    return GUI::InputValidationC::IV_Invalid;
}

// ----- controller -----

WakeUpNewEditControllerC::WakeUpNewEditControllerC(WakeUpModelC* model)
{
    (void)SetModel(model); // any model is taken
    SetTitleTok(0, model->GetNewMode() ? WAKE_UP_NEW_EDIT_TOK_TITLE_NEW : WAKE_UP_NEW_EDIT_TOK_TITLE_EDIT);
    SetFunctionKey(GUI::FK_F1, FKDef(WAKE_UP_NEW_EDIT_TOK_STORE, this));
    // Must come before the pages are created, because their constructors copy the session's
    // contents into the controls. Done later, the pages would still show a job or point that no
    // longer exists.
    ValidateSession();
    m_poTabbed = new GUI::TabbedDialogC;
    m_poGeneral = new WakeUpNewEditGeneralDlgC(model);
    m_poTiming = new WakeUpNewEditTimingDlgC(model);
    Expect(m_poTabbed->AddPage(m_poGeneral, WAKE_UP_NEW_EDIT_TOK_TAB_GENERAL), __FILE__, __LINE__,
           "poTabbedDlg->AddPage( poGeneralDlg, TT_GENERAL_TOK )");
    Expect(m_poTabbed->AddPage(m_poTiming, TOK_TAB_TIMING), __FILE__, __LINE__,
           "poTabbedDlg->AddPage( poTimingDlg, TT_TIMING_TOK )");
}

WakeUpNewEditControllerC::~WakeUpNewEditControllerC() = default;

void WakeUpNewEditControllerC::OnInitController()
{
    Expect(AddDialog(TABBED_DIALOG, m_poTabbed), __FILE__, __LINE__, "AddDialog( 0, poTabbedDlg )");
    Expect(SetActiveDialog(TABBED_DIALOG), __FILE__, __LINE__, "SetActiveDialog( 0 )");
}

// The editor consists of a tabbed dialog, so it runs only where the caller's flags include that
// kind.
bool WakeUpNewEditControllerC::CanRun(unsigned long flags) const
{
    return (flags & GUI::ControllerC::WR_TabbedDialog) != 0;
}

// Prepares the working session for the pages. A new session is blanked; in a stored one, a job or
// selected point that can no longer be found is replaced or cleared. Only the model's copy changes
// here; the store sees it when the user stores the session.
void WakeUpNewEditControllerC::ValidateSession()
{
    WakeUpModelC* model = Model();
    WUP::InfoC& info = *model->GetInfo();
    if (model->GetNewMode()) {
        // 0 marks a session the store does not know yet; OnF1Pressed puts the real id in. Point
        // input mode and job device are not reset here, as UpdateData sets both before the session
        // is stored.
        info.unSessionId = 0;
        copyInto(info.jobName, StringC());
        copyInto(info.configName, StringC());
        info.start = BSS::TIM::ModJulC(0.0);
        info.duration = 0;
        info.antennaHeight = 0.0f;
        copyInto(info.pointId, StringC());
        info.executions = 0;
        info.interval = 0;
        return;
    }
    const auto device = WakeUpModelC::GetDevice(info.jobInputDevice);
    bool jobExists = false;
    if (WakeUpModelC::IsMemoryAvailable()) {
        jobExists = ABL::JobHelperC::DoesExist(StringC(info.jobName), device);
        // A missing job is replaced by the current measurement job, or by an empty name when none
        // can be opened. jobExists stays false, so a selected point is cleared below and not
        // searched for in a job it never belonged to.
        if (!jobExists) {
            ABL::JobHelperC current;
            ODM::DbDatabaseC* database = current.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
            copyInto(info.jobName, database != nullptr ? StringC(current.GetDatabaseInfo().GetJobName()) : StringC());
        }
    } else {
        copyInto(info.jobName, StringC(0, TOK_NO_JOB));
    }
    // Only a point chosen from a job has to exist there. An entered id or a template is kept as it
    // is.
    if (info.pointInputMode != WUP::POINT_SELECT) {
        return;
    }
    bool pointExists = false;
    if (jobExists) {
        ABL::JobHelperC job;
        if (ODM::DbDatabaseC* database = job.Open(StringC(info.jobName), device, WAKE_UP_NEW_EDIT_JOB_KIND)) {
            try {
                ABL::TransactionManagerC transaction;
                transaction.Begin(false, true);
                pointExists = !ABL::DBCommonFunctionsC::GetMain(
                                   ABL::DBCommonFunctionsC::GetAbstractPoint(StringC(info.pointId), database), database)
                                   .IsNull();
                transaction.Commit();
            } catch (const ODM::DbErrorC& error) {
                // An error before pointExists was set counts as a missing point: it is logged and
                // the point id is cleared below, but the editor still opens.
                LogDbError(__FILE__, __LINE__, error);
            }
        }
    }
    if (!pointExists) {
        copyInto(info.pointId, StringC());
    }
}

// Both pages write into the same session, each its own fields. Both must be finished before either
// is validated, as the timing check is also made by the General page.
void WakeUpNewEditControllerC::UpdateData()
{
    m_poGeneral->UpdateData();
    m_poTiming->UpdateData();
}

bool WakeUpNewEditControllerC::ValidateInput()
{
    return m_poTabbed->ValidatePages();
}

// Stores the session in stages, each of which may end the attempt and leave the editor open: check
// the entries, copy them into the session, validate the pages against the store, then write. The
// closing code EC_KEY_CONT tells the list controller to reload its table.
void WakeUpNewEditControllerC::OnF1Pressed()
{
    GUI::BaseCtrlC* failed = nullptr;
    // The qualified name calls the base class's check directly, past any override. It runs before
    // UpdateData, so entries it rejects do not reach the working session.
    if (m_poTabbed->GUI::BaseDialogC::ValidateInput(failed) != GUI::InputValidationC::IV_Valid) {
        return;
    }
    UpdateData();
    if (!ValidateInput()) {
        return;
    }
    WakeUpModelC* model = Model();
    WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
    if (store == nullptr) {
        return;
    }
    WUP::InfoC& info = *model->GetInfo();
    long result = CPI::RC_OK;
    // A new session gets its id only now, immediately before it is stored. If storing fails, the
    // next F1 asks for a free id again, because the model is still in new mode.
    if (model->GetNewMode()) {
        unsigned short id = 0;
        result = store->getFreeWakeUpSessionId(id);
        if (result == CPI::RC_OK) {
            info.unSessionId = id;
            result = store->newWakeUpSession(info);
        }
    } else {
        result = store->updateWakeUpSession(info.unSessionId, info);
    }
    if (result != CPI::RC_OK) {
        return; // the editor stays open
    }
    // Reached only after the session was stored, so a refused or abandoned edit leaves the default
    // unchanged. The mode just used becomes the one a new session starts with when no other
    // session is selected.
    WakeUpConfigSetC stored;
    stored.LoadConfig();
    stored.SetPointInputMode(info.pointInputMode);
    (void)stored.StoreConfig(); // a default not stored is logged; the session is
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
