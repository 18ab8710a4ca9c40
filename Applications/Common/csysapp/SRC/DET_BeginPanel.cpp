/*
 * Runs the panel that opens the determination of a coordinate system: the user gives a name, two
 * jobs and a procedure, and F1 fills the shared model with the parts the determination starts
 * from. The dialog carries the name and the procedure between its lines and the model, and the
 * controller watches both lines and stores them on a change. F1 checks the name, activates the
 * jobs, reads the stored system or the job's own, and checks the files of an existing system. That
 * order matters, since reading depends on the active jobs and the last check on what was read. The
 * panel closes once these steps have passed.
 */
#include "DET_BeginPanel.h"

#include "DET_Kinds.h"

#include "DET_ConfigPanelController.h"
#include "DET_CvtSystem.h"
#include "DET_Messages.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_Geoid.h"
#include "CVT_GeoidFileBody.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobComboLine.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SharedTexts.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_TextConvert.h"

#include <memory>

namespace DET {

namespace {

constexpr unsigned short BEGIN_TITLE = 133;
constexpr unsigned short BEGIN_HELP = 22;
constexpr unsigned short BEGIN_LABEL_NAME = 6797;
// The two job labels belong to the position on the panel, not to a job: which job line comes first
// depends on the instrument type.
constexpr unsigned short LABEL_FIRST_JOB = 10;
constexpr unsigned short LABEL_SECOND_JOB = 11;
constexpr unsigned short LABEL_PROCEDURE = 135;
constexpr unsigned short ITEM_NORMAL = 136;
constexpr unsigned short ITEM_LOCALISATION = 137;
constexpr unsigned short KEY_CONF = 7032;
constexpr unsigned short BEGIN_NAME_INSERT = 7204;
constexpr long LINE_NAME = 1;
constexpr long LINE_PROCEDURE = 4;

// The local system's job: the one of the local points.
long localJobUsage() { return ABL::AppSystemInfoC::Instance()->GetInstrumentType() == INSTRUMENT_GNSS ? 2 : 1; }

std::unique_ptr<ODM::DbTransformationC> newTransformation(const StringC& name, const ODM::DbTransformationParamC* p)
{
    return std::make_unique<ODM::DbTransformationC>(name.c_str(), 0.0, std::uint8_t{0}, p);
}

// The configuration's classic 3D parameters, default ones stored first
// when it holds none.
const ODM::DbHelmert3dTrfParamC* classicParams(ConfigModelC& config)
{
    // The pointer is asked for again after the store, because the local defaults end with this
    // block and their address must not be returned.
    if (config.GetClassic3dParams() == nullptr) {
        const ODM::DbHelmert3dTrfParamC defaults;
        config.SetClassic3dParams(&defaults);
    }
    return config.GetClassic3dParams();
}

} // namespace

BeginDialogC::BeginDialogC(unsigned long textAppId, DetCrdSysModelC* model)
    : m_name(ABL::NewTextLine(LINE_NAME, BEGIN_LABEL_NAME, NAME_CHARS, static_cast<unsigned short>(textAppId))),
      m_procedure(ABL::NewChoiceLine(LINE_PROCEDURE, LABEL_PROCEDURE, {{ITEM_NORMAL, 0}, {ITEM_LOCALISATION, 1}},
                                     static_cast<unsigned short>(textAppId)))
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    (void)SetModel(model); // a plain holder takes any model
    SetTitleTok(BEGIN_TITLE);
    SetHelpTok(BEGIN_HELP);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_name); // new lines of their own: never refused
    (void)InsertEmptyLine();
    auto* container = ABL::ComboLineFactoryContainerC::Instance();
    // The cast gives null when the factory returns nothing or a line of another type. Such a line
    // is left off the panel, and takeJobs passes over it.
    m_measJob = dynamic_cast<ABL::JobComboLineC*>(container->CreateComboLineCtrl(ABL::COMBO_LINE_JOB, nullptr, 0));
    m_dataJob =
        dynamic_cast<ABL::UsageJobComboLineC*>(container->CreateComboLineCtrl(ABL::COMBO_LINE_USAGE_JOB, nullptr, 0));
    if (m_dataJob != nullptr) {
        (void)m_dataJob->SetUsage(ABL::UsageJobComboLineC::USAGE_DATA_JOB); // a usage it knows
    }
    if (m_measJob != nullptr) {
        (void)m_measJob->SelectJob(StringC(ABL::AppSystemInfoC::Instance()->GetMeasJobDbInfo().GetJobName()));
    }
    // With a GNSS instrument the measurement job's line stands first, otherwise the data job's.
    // localJobUsage decides by the same test, so a change to one has to be weighed against the
    // other.
    const bool measFirst = ABL::AppSystemInfoC::Instance()->GetInstrumentType() == INSTRUMENT_GNSS;
    GUI::ComboLineCtrlC* first = measFirst ? static_cast<GUI::ComboLineCtrlC*>(m_measJob) : m_dataJob;
    GUI::ComboLineCtrlC* second = measFirst ? static_cast<GUI::ComboLineCtrlC*>(m_dataJob) : m_measJob;
    for (auto [line, label] : {std::pair{first, LABEL_FIRST_JOB}, std::pair{second, LABEL_SECOND_JOB}}) {
        if (line != nullptr) {
            line->SetTextTok(label, static_cast<unsigned short>(textAppId));
            (void)AddCtrl(line);
        }
    }
    (void)InsertEmptyLine();
    (void)AddCtrl(m_procedure);
}

void BeginDialogC::OnDialogActivated()
{
    // The lines have to be loaded before the notification: it reaches OnProcedureChanged, which
    // stores them back, and lines not yet loaded would replace the model's name with whatever they
    // held.
    LoadFromModel();
    m_procedure->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(LINE_PROCEDURE)); // the model takes the procedure
    GUI::StandardDialogC::OnDialogActivated();
}

void BeginDialogC::LoadFromModel()
{
    const DetCrdSysModelC* model = Model();
    const ODM::DbTransformationSetC* set = model->GetTrafoSet();
    ABL::ShowText(m_name, set != nullptr ? StringC(set->GetName()) : StringC());
    ABL::SelectChoice(m_procedure, model->GetConfigModel()->GetProcedure());
}

bool BeginDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    // A new set with at most a name goes to the model, so nothing else of the former set is
    // carried along. An empty entry leaves the set's name as constructed, and OnF1Pressed tests
    // for that.
    ODM::DbTransformationSetC set;
    const StringC name = ABL::TextOf(m_name);
    if (!name.IsEmpty()) {
        set.SetName(name.c_str());
    }
    model->SetTrafoSet(&set);
    model->Modified(true);
    // The procedure is kept in the configuration, not in the set. The settings screen behind F2
    // works on the same configuration object, which is why the lines are reloaded after it.
    model->GetConfigModel()->SetProcedure(static_cast<int>(ABL::SelectedChoice(m_procedure)));
    return model->IsModified();
}

BeginPanelControllerC::BeginPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
    : m_nameObserver(&BeginPanelControllerC::OnNameChanged, this),
      m_procedureObserver(&BeginPanelControllerC::OnProcedureChanged, this)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    SetFunctionKey(GUI::FK_F1, FKDef(static_cast<long>(textAppId), TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(static_cast<long>(textAppId), KEY_CONF, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model); // a plain holder takes any model
    {
        const GUI::HourGlasC busy;
        auto* dialog = new BeginDialogC(textAppId, model);
        (void)AddDialog(DLG_BEGIN, dialog); // the first dialog: taken
        (void)SetActiveDialog(DLG_BEGIN, false);
        // The observers hang on lines of the dialog, so they can be attached only once it has been
        // made.
        m_nameObserver.Attach(dialog->GetNameLine()->GetSubject());
        m_procedureObserver.Attach(dialog->GetProcedureLine()->GetSubject());
    }
    // The model comes from the caller and may still hold parts, so the panel starts by emptying
    // it. It has to hold a set already, as the kind is written through the pointer. With the
    // existing flag down, the first F1 on a stored name asks the user.
    model->GetTrafoSet()->SetKind(ODM::DbTransformationSetC::KindT(0));
    model->SetDatumTransformation(nullptr);
    model->SetEllipsoid(nullptr);
    model->SetProjection(nullptr);
    model->SetGeoidModel(nullptr);
    model->SetTESSELModel(nullptr);
    model->SetExistingCrdSys(false);
}

BeginDialogC* BeginPanelControllerC::GetDialog() const
{
    return dynamic_cast<BeginDialogC*>(GUI::AppBaseC::GetDialog(DLG_BEGIN));
}

void BeginPanelControllerC::OnNameChanged(unsigned short, unsigned long)
{
    // Another name may belong to another stored system, so an earlier consent to overwrite no
    // longer counts and readSystems will ask again.
    Model()->SetExistingCrdSys(false);
    (void)GetDialog()->StoreToModel();
}

void BeginPanelControllerC::OnProcedureChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    (void)GetDialog()->StoreToModel();
}

void BeginPanelControllerC::OnF2Pressed()
{
    (void)GetDialog()->StoreToModel();
    (void)DestroyController(CHILD_CONFIG); // a settings screen left open before
    // The settings work on the model's own configuration, so the store above must come first for
    // them to start from the procedure now selected.
    auto* settings = new ConfigPanelControllerC(nullptr, GetTxtApplicationId(), Model()->GetConfigModel());
    // A refused controller has not been taken over and is deleted here. An accepted one stays
    // until OnActiveControllerClosed, or the next F2, destroys it.
    if (!AddController(CHILD_CONFIG, settings, false)) {
        delete settings;
        return;
    }
    (void)SetActiveController(CHILD_CONFIG, true);
}

void BeginPanelControllerC::OnActiveControllerClosed(long id, long kind)
{
    // Only a confirmed settings screen reloads the lines, as it may have changed the procedure.
    // The name survives the reload because OnF2Pressed stored it before the screen opened. However
    // the screen was left, it is destroyed and the dialog becomes active again.
    if (id == CHILD_CONFIG && kind == GUI::EC_KEY_CONT) {
        GetDialog()->LoadFromModel();
    }
    (void)DestroyController(id);
    (void)SetActiveDialog(DLG_BEGIN, true);
}

void BeginPanelControllerC::focusName()
{
    (void)GetDialog()->SetFocusCtrl(GetDialog()->GetNameLine());
}

// False means that a selected job could not be activated. A missing line or one without a
// selection is passed over and leaves the active job as it is. A refusal of the measurement job
// ends the method before the data job is tried.
bool BeginPanelControllerC::takeJobs()
{
    BeginDialogC* dialog = GetDialog();
    if (ABL::JobComboLineC* meas = dialog->GetMeasJobLine()) {
        ODM::DbDatabaseInfoC job;
        if (meas->GetSelectedJob(job) &&
            !ABL::AppSystemInfoC::Instance()->ActivateMeasJob(job, meas->GetDevice())) {
            return false;
        }
    }
    if (ABL::UsageJobComboLineC* data = dialog->GetDataJobLine()) {
        ODM::DbDatabaseInfoC job;
        if (data->GetSelectedJob(job) && !data->TakeJob()) {
            return false;
        }
    }
    return true;
}

void BeginPanelControllerC::OnF1Pressed()
{
    BeginDialogC* dialog = GetDialog();
    (void)dialog->StoreToModel();
    // Read back from the model after the store, so that the name tested here is the one the model
    // holds.
    const StringC name(Model()->GetTrafoSet()->GetName());
    if (name.IsEmpty()) {
        ShowNameMessage(ABL::MSG_NO_VALUE, StringC(static_cast<unsigned short>(GetTxtApplicationId()), BEGIN_NAME_INSERT));
        focusName();
        return;
    }
    // Reserved names are refused both as the text table words them and in a fixed spelling, so a
    // translated table does not let "WGS84" or "<None>" through. Parked names are refused too,
    // since they mark records that gave up their own name.
    if (name == StringC(0, TXT::FRAMEWORK_WGS84) || name == StringC(u"WGS84") ||
        name == StringC(0, ABL::TOK_NONE) || name == StringC(u"<None>") || ABL::IsParkedName(name.c_str())) {
        ShowNameMessage(ABL::MSG_NAME_USED, name);
        focusName();
        return;
    }
    const GUI::HourGlasC busy;
    // The jobs must be active before readSystems, which opens the local job by its usage and would
    // otherwise read the one chosen before. If the dialog's controls refuse, the jobs are not
    // touched.
    if (!dialog->ActivateComboBoxDynCtrls() || !takeJobs()) {
        return;
    }
    if (!readSystems(name)) {
        return;
    }
    // The flag counts only now, because readSystems raises or clears it according to what it
    // found.
    if (Model()->IsExistingCrdSys() && !checkExisting()) {
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false);
}

// Looks the name up among the stored systems and fills the model from the record found or, for a
// new determination, from the job's system. False comes back only when the user declines to reuse
// the name; a database error is shown and still gives true.
bool BeginPanelControllerC::readSystems(const StringC& name)
{
    DetCrdSysModelC* model = Model();
    ConfigModelC* config = model->GetConfigModel();
    // Declared ahead of the transaction and the record references, so that it is destroyed after
    // them.
    ABL::JobHelperC job;
    ODM::DbDatabaseC* jobDatabase = job.Open(localJobUsage());
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbTransformationSetRefC jobSystem;
        if (jobDatabase != nullptr) {
            jobSystem = ABL::FirstRecordByName<ODM::DbTransformationSetKindT>(jobDatabase);
            if (!jobSystem.IsNull()) {
                model->SetJobCrdSysName(StringC(jobSystem->GetName()));
            }
        }
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        const ODM::DbTransformationSetRefC found =
            systems != nullptr ? ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, name.c_str())
                               : ODM::DbTransformationSetRefC();
        if (found.IsNull()) {
            model->GetTrafoSet()->SetKind(ODM::DbTransformationSetC::KindT(0));
            model->SetExistingCrdSys(false);
        } else {
            const bool normal = config->GetProcedure() == 0;
            // Localisation asks each time. The normal procedure asks only while the existing flag
            // is down: after a first consent, a second F1 with the same name goes straight on. Any
            // answer but ANSWER_NO counts as consent.
            if (!normal || !model->IsExistingCrdSys()) {
                const long answer = ShowDetMessage(normal ? MSG_OVERWRITE_SYSTEM : MSG_UPDATE_SYSTEM,
                                                   static_cast<unsigned long>(GetTxtApplicationId()));
                if (answer == ANSWER_NO) {
                    focusName();
                    return false;
                }
            }
            model->SetStoredTrafoSet(*found.Ptr());
            model->SetExistingCrdSys(true);
        }
        // Null for a new name. The classic, one-step and two-step cases read through s without a
        // test, so they rely on the model reporting those kinds only when a stored system was
        // found.
        const ODM::DbTransformationSetC* s = found.IsNull() ? nullptr : found.Ptr();
        std::unique_ptr<ODM::DbTransformationC> transformation;
        switch (model->GetKind()) {
        case KIND_CLASSIC:
            if (const ODM::DbTransformationC* datum = RecordOf(s->GetDatumTransformation())) {
                // A copy, so that the renaming after the switch does not touch the stored record.
                // The same holds for the projected transformation below.
                transformation = std::make_unique<ODM::DbTransformationC>(*datum);
            } else {
                transformation = newTransformation(name, classicParams(*config));
            }
            model->SetEllipsoid(RecordOf(s->GetReferenceEllipsoid()));
            model->SetProjection(RecordOf(s->GetProjection()));
            model->SetGeoidModel(RecordOf(s->GetGeoidModel()));
            model->SetTESSELModel(RecordOf(s->GetTESSELModel()));
            break;
        case KIND_ONE_STEP:
        case KIND_TWO_STEP:
            if (const ODM::DbTransformationC* projected = RecordOf(s->GetProjectedTransformation())) {
                transformation = std::make_unique<ODM::DbTransformationC>(*projected);
                // Only hybrid parameters carry separate location and height transformations; with
                // others the model's two are left as they are.
                if (const auto* hybrid =
                        dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(projected->GetTransformationParameters())) {
                    model->SetLocationTransformation(RecordOf(hybrid->GetLocationTransformation()));
                    model->SetHeightTransformation(RecordOf(hybrid->GetHeightTransformation()));
                }
            } else {
                const ODM::DbHybrid3dTrfParamC hybrid;
                transformation = newTransformation(name, &hybrid);
            }
            // Only the two-step kind works with a datum transformation. For one step the model's
            // is set to null, so that none from an earlier pass remains.
            model->SetDatumTransformation(model->GetKind() == KIND_TWO_STEP ? RecordOf(s->GetDatumTransformation())
                                                                            : nullptr);
            model->SetEllipsoid(RecordOf(s->GetReferenceEllipsoid()));
            model->SetProjection(RecordOf(s->GetProjection()));
            model->SetGeoidModel(RecordOf(s->GetGeoidModel()));
            break;
        // A new determination: the transformation starts from the configured classic parameters,
        // while the other parts are borrowed from the system in the local job.
        default: {
            transformation = newTransformation(name, classicParams(*config));
            const ODM::DbTransformationSetC* j = RecordOf(jobSystem);
            // Without a job database or a system in it, the parts are cleared, so that those of an
            // earlier F1 do not linger. The break leaves only the switch, and the new
            // transformation still reaches the model.
            if (j == nullptr) {
                model->SetDatumTransformation(nullptr);
                model->SetEllipsoid(nullptr);
                model->SetProjection(nullptr);
                model->SetGeoidModel(nullptr);
                model->SetTESSELModel(nullptr);
                break;
            }
            model->SetEllipsoid(RecordOf(j->GetReferenceEllipsoid()));
            const ODM::DbProjectionC* projection = RecordOf(j->GetProjection());
            const int jobKind = ModelKindOf(static_cast<int>(j->GetKind()));
            // The job's projection is taken over only from a classic or two-step system, and only
            // if its status lacks the PROJECTION_NOT_OFFERED bit. A one-step system in the job
            // therefore leaves the projection null, though its ellipsoid and geoid model are still
            // used.
            const bool offered = (jobKind == KIND_CLASSIC || jobKind == KIND_TWO_STEP) && projection != nullptr &&
                                 (projection->GetStatus() & PROJECTION_NOT_OFFERED) == 0;
            model->SetProjection(offered ? projection : nullptr);
            model->SetDatumTransformation(RecordOf(j->GetDatumTransformation()));
            model->SetGeoidModel(RecordOf(j->GetGeoidModel()));
            model->SetTESSELModel(RecordOf(j->GetTESSELModel()));
            break;
        }
        }
        // A part parked for another system's store gave its name up: the
        // system's name stands in, as for a new transformation.
        if (transformation != nullptr && ABL::IsParkedName(transformation->GetName())) {
            transformation->SetName(name.c_str());
        }
        // Has to follow the renaming, so that the model does not receive a parked name.
        model->SetTransformation(transformation.get());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error); // reported; the step goes on
    }
    return true;
}

// Checks the files the existing system refers to and reloads its point pairs. Most findings are
// only reported, some with the part dropped from the model; false comes back only when reading the
// geoid file raises a conversion error, and the panel then stays open.
bool BeginPanelControllerC::checkExisting()
{
    DetCrdSysModelC* model = Model();
    const unsigned long text = static_cast<unsigned long>(GetTxtApplicationId());
    const UtilitiesC utilities;
    if (const ODM::DbGeoidModelC* geoid = model->GetGeoidModel()) {
        char path[UtilitiesC::PATH_CHARS + 1];
        // The search also fills path, which the ellipsoid check below opens. A geoid model whose
        // file is not found is dropped, and the system goes on without it.
        if (!utilities.FindGeoidFile(geoid->GetFileName(), path)) {
            (void)ShowDetMessage(MSG_GEOID_FILE_NOT_FOUND, text, UTL::AsciiToUnicode(geoid->GetFileName()));
            model->SetGeoidModel(nullptr);
        } else if (static_cast<int>(geoid->GetSystemKind()) == SYS_GEODETIC &&
                   static_cast<int>(geoid->GetDatumKind()) == DATUM_LOCAL && model->GetEllipsoid() != nullptr) {
            // A system without an ellipsoid has nothing to compare the geoid's with.
            try {
                CVT::GeoidC file;
                const CVT::EllipsoidC* ellipsoid = file.GetGeoidFileBody(path).GetEllips();
                // A file that names no ellipsoid counts as a mismatch too. The user is only told:
                // unlike with a missing file, the geoid model stays in the model.
                if (ellipsoid == nullptr || StringC(ellipsoid->GetName()) != StringC(model->GetEllipsoid()->GetName())) {
                    (void)ShowDetMessage(MSG_GEOID_ELLIPSOID, text);
                }
            } catch (const CVT::ErrorC& error) {
                ShowCvtError(error);
                return false;
            }
        }
    }
    if (const ODM::DbTESSELModelC* grid = model->GetTESSELModel()) {
        // The kind is looked at only when the file was found, so one message at most appears for
        // the grid. In both cases the grid is dropped from the model.
        if (!utilities.FindTESSELFile(grid->GetFileName(), nullptr)) {
            (void)ShowDetMessage(MSG_GRID_FILE_NOT_FOUND, text, UTL::AsciiToUnicode(grid->GetFileName()));
            model->SetTESSELModel(nullptr);
        } else if (static_cast<int>(grid->GetModelKind()) == GRID_KIND_UNUSABLE) {
            (void)ShowDetMessage(MSG_GRID_UNUSABLE, text);
            model->SetTESSELModel(nullptr);
        }
    }
    // Cleared for both procedures, so that pairs of an earlier pass do not remain. Only the normal
    // procedure then brings the stored pairs back; localisation goes on with an empty list.
    model->GetCtrlPntPairs().clear();
    if (model->GetConfigModel()->GetProcedure() == 0) {
        try {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            AppendStoredPairs(*model);
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            // Failing to read the pairs does not hold the user back: the error is shown and the
            // method still returns true.
            ShowDbError(error);
        } catch (const CVT::ErrorC& error) {
            ShowCvtError(error);
        }
    }
    return true;
}

} // namespace DET
