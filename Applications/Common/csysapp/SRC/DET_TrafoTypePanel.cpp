/*
 * Lets the user set the name, type and height kind of a transformation and prepares the model for
 * the steps that follow. Activation fills the lines from the model, falling back to the
 * configuration where the model has no matching parameters. F1 writes the lines to the model,
 * checks the name, asks before an existing transformation is overwritten and, for a new system,
 * takes over the parts of the job's system. The model is written before the checks, so a refused
 * name leaves it changed while the panel stays open. Database errors caught in the last two steps
 * are shown, and the panel still closes.
 */
#include "DET_TrafoTypePanel.h"

#include "DET_Kinds.h"

#include "DET_Messages.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationExtent.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "appframe/ABL_SharedTexts.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_Transfer.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Services.h"

#include <memory>

namespace DET {

namespace {

constexpr unsigned short TYPE_TITLE = 20;
constexpr unsigned short TYPE_HELP = 26;
constexpr unsigned short TYPE_LABEL_NAME = 138;
constexpr unsigned short LABEL_TYPE = 21;
constexpr unsigned short LABEL_HEIGHT = 8;
constexpr unsigned short ITEM_CLASSIC = 6798;
constexpr unsigned short ITEM_ONE_STEP = 6799;
constexpr unsigned short ITEM_TWO_STEP = 7203;
constexpr unsigned short ITEM_ORTHOMETRIC = 7389;
constexpr unsigned short ITEM_ELLIPSOIDAL = 6800;
constexpr unsigned short TYPE_NAME_INSERT = 7405;

} // namespace

TrafoTypeDialogC::TrafoTypeDialogC(unsigned long textAppId, DetCrdSysModelC* model)
    : m_name(ABL::NewTextLine(LINE_NAME, TYPE_LABEL_NAME, NAME_CHARS, static_cast<unsigned short>(textAppId)))
{
    const auto app = static_cast<unsigned short>(textAppId);
    SetTxtApplicationId(app);
    (void)SetModel(model);
    SetTitleTok(TYPE_TITLE);
    SetHelpTok(TYPE_HELP);
    const bool existing = model->IsExistingCrdSys();
    if (existing) {
        // The type of an existing system is shown, not chosen.
        const int kind = model->GetKind();
        // The single item has value 0 whatever the kind, so the selected value says nothing about
        // the type. For this reason LoadFromModel and StoreToModel leave the type alone when the
        // system exists.
        m_type = ABL::NewChoiceLine(LINE_TYPE, LABEL_TYPE,
                                    {{kind == KIND_ONE_STEP ? ITEM_ONE_STEP : kind == KIND_TWO_STEP ? ITEM_TWO_STEP
                                                                                                   : ITEM_CLASSIC,
                                      0}},
                                    app);
        ABL::SetLineEditable(m_type, false);
        // An existing classic system can still be renamed here; one-step and two-step systems keep
        // their name.
        if (kind == KIND_ONE_STEP || kind == KIND_TWO_STEP) {
            ABL::SetLineEditable(m_name, false);
        }
    } else {
        // The values matter beyond this line: LoadFromModel selects by them, and StoreToModel adds
        // 1 to get the kind of the transformation set.
        m_type = ABL::NewChoiceLine(LINE_TYPE, LABEL_TYPE, {{ITEM_ONE_STEP, 1}, {ITEM_TWO_STEP, 2}, {ITEM_CLASSIC, 0}},
                                    app);
    }
    m_height = ABL::NewChoiceLine(LINE_HEIGHT, LABEL_HEIGHT, {{ITEM_ORTHOMETRIC, 1}, {ITEM_ELLIPSOIDAL, 0}}, app);
    // Lines of their own: never refused.
    (void)InsertEmptyLine();
    (void)AddCtrl(m_name);
    (void)AddCtrl(m_type);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_height);
}

GUI::ComboLineCtrlC* TrafoTypeDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_NAME: return m_name;
    case LINE_TYPE: return m_type;
    case LINE_HEIGHT: return m_height;
    }
    return nullptr;
}

void TrafoTypeDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

// The height choice follows the parameters of the transformation when they are of the class that
// fits the kind, and otherwise the configuration. Missing parameters need no check of their own,
// since a dynamic_cast of null gives null and so leads to the configuration.
void TrafoTypeDialogC::LoadFromModel()
{
    const DetCrdSysModelC* model = Model();
    const ConfigModelC* config = model->GetConfigModel();
    const ODM::DbTransformationC* t = model->GetTransformation();
    const bool existing = model->IsExistingCrdSys();
    const int kind = model->GetKind();
    const ODM::DbTransformationParamC* p = t != nullptr ? t->GetTransformationParameters() : nullptr;
    if (kind == KIND_CLASSIC) {
        if (!existing) {
            ABL::SelectChoice(m_type, 0);
        }
        const auto* helmert = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(p);
        // Every height kind other than ellipsoidal is shown as orthometric, choice 1. The hybrid
        // branch below applies the same rule with the test turned round.
        ABL::SelectChoice(m_height, helmert != nullptr ? (static_cast<int>(helmert->GetHeightKind()) != HEIGHT_ELLIPSOIDAL ? 1 : 0)
                                                       : config->GetHeightChoice());
    } else if (kind == KIND_ONE_STEP || kind == KIND_TWO_STEP) {
        if (!existing) {
            ABL::SelectChoice(m_type, kind == KIND_ONE_STEP ? 1 : 2);
        }
        const auto* hybrid = dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(p);
        ABL::SelectChoice(m_height, hybrid != nullptr ? (static_cast<int>(hybrid->GetHeightKind()) == HEIGHT_ELLIPSOIDAL ? 0 : 1)
                                                      : config->GetHeightChoice());
    } else {
        // With no kind in the model yet, both type and height start from the configured defaults.
        if (!existing) {
            ABL::SelectChoice(m_type, config->GetTrafoType());
        }
        ABL::SelectChoice(m_height, config->GetHeightChoice());
    }
    // A transformation without a name leaves the line as it is, so text already typed there is not
    // wiped on a new activation.
    if (t != nullptr && !StringC(t->GetName()).IsEmpty()) {
        ABL::ShowText(m_name, StringC(t->GetName()));
    }
}

bool TrafoTypeDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    model->Modified(true);
    const StringC name = ABL::TextOf(m_name);
    if (!name.IsEmpty()) {
        model->GetTransformation()->SetName(name.c_str());
    }
    if (!model->IsExistingCrdSys()) {
        // Choice values start at 0 and set kinds at 1: classic 0 becomes 1, one-step 1 becomes 2
        // and two-step 2 becomes 3.
        model->GetTrafoSet()->SetKind(ODM::DbTransformationSetC::KindT(ABL::SelectedChoice(m_type) + 1));
    }
    const auto heightKind = ODM::DbTransformationParamC::HeightKindT(ABL::SelectedChoice(m_height) == 1 ? HEIGHT_ORTHOMETRIC : HEIGHT_ELLIPSOIDAL);
    ODM::DbTransformationC* t = model->GetTransformation();
    // Asked for after SetKind, so that the branches below go by the type just chosen.
    const int kind = model->GetKind();
    if (kind == KIND_CLASSIC) {
        // A transformation of another kind first gets Helmert parameters, the configured ones if
        // there are any and default ones otherwise. The cast below is dereferenced without a check
        // and relies on this.
        if (t->GetTransformationKind() != ODM::TRF_Helmert3d) {
            const ODM::DbHelmert3dTrfParamC fallback;
            const ODM::DbHelmert3dTrfParamC* configured = model->GetConfigModel()->GetClassic3dParams();
            t->SetTransformationParameters(configured != nullptr ? configured : &fallback);
        }
        // The height kind is changed on a local copy that is then set back whole, so the other
        // parameter values carry over.
        ODM::DbHelmert3dTrfParamC parameters(
            *dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(t->GetTransformationParameters()));
        parameters.SetHeightKind(heightKind);
        t->SetTransformationParameters(&parameters);
    } else if (kind == KIND_ONE_STEP || kind == KIND_TWO_STEP) {
        // Same precondition for the cast below as in the classic branch, but the starting values
        // are plain defaults with no configured set to prefer.
        if (t->GetTransformationKind() != ODM::TRF_Hybrid3d) {
            const ODM::DbHybrid3dTrfParamC defaults;
            t->SetTransformationParameters(&defaults);
        }
        ODM::DbHybrid3dTrfParamC parameters(
            *dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(t->GetTransformationParameters()));
        parameters.SetHeightKind(heightKind);
        t->SetTransformationParameters(&parameters);
        // The horizontal and height parts take their names from the whole: "Site" gives "Site~2d"
        // and "Site~1d". They are renamed at each store, so they follow a changed name.
        model->GetLocationTransformation()->SetName((name + StringC(u"~2d")).c_str());
        model->GetHeightTransformation()->SetName((name + StringC(u"~1d")).c_str());
    }
    return model->IsModified();
}

TrafoTypePanelControllerC::TrafoTypePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    SetFunctionKey(GUI::FK_F1, FKDef(static_cast<long>(textAppId), TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    (void)AddDialog(DLG_TYPE, new TrafoTypeDialogC(textAppId, model)); // the first dialog: taken
    (void)SetActiveDialog(DLG_TYPE, false);
}

// Each refusal puts the focus back on the name and returns before Close. The order counts:
// askOverwrite looks up the name that StoreToModel has just put into the model, and the job's
// system is taken over only once the user has agreed.
void TrafoTypePanelControllerC::OnF1Pressed()
{
    TrafoTypeDialogC* dialog = GetTypeDialog();
    (void)dialog->StoreToModel();
    // The name as the line holds it: an emptied line keeps the model's
    // previous name, and is refused all the same.
    const StringC name = ABL::TextOf(dialog->GetLine(TrafoTypeDialogC::LINE_NAME));
    const auto app = static_cast<unsigned short>(GetTxtApplicationId());
    if (name.IsEmpty()) {
        ShowNameMessage(ABL::MSG_NO_VALUE, StringC(app, TYPE_NAME_INSERT));
        (void)dialog->SetFocusCtrl(dialog->GetLine(TrafoTypeDialogC::LINE_NAME));
        return;
    }
    // The text for "none" is refused because the store panel shows it for a missing part, and a
    // transformation of that name could not be told from an absent one.
    if (name == StringC(0, ABL::TOK_NONE) || ABL::IsParkedName(name.c_str())) {
        ShowNameMessage(ABL::MSG_NAME_USED, name);
        (void)dialog->SetFocusCtrl(dialog->GetLine(TrafoTypeDialogC::LINE_NAME));
        return;
    }
    // Lives until the method returns, so it spans the database lookup, the transfer from the job
    // and the closing.
    const GUI::HourGlasC busy;
    if (!askOverwrite()) {
        (void)dialog->SetFocusCtrl(dialog->GetLine(TrafoTypeDialogC::LINE_NAME));
        return;
    }
    if (!Model()->IsExistingCrdSys()) {
        takeJobSystem();
    }
    (void)Close(GUI::EC_KEY_CONT, false);
}

// Returns false only when the user answers no. A missing database, an unused name and a caught
// database error all count as permission to go on.
bool TrafoTypePanelControllerC::askOverwrite()
{
    DetCrdSysModelC* model = Model();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        if (systems == nullptr) {
            return true;
        }
        const ODM::DbTransformationRefC found =
            ABL::FindRecordByName<ODM::DbTransformationKindT>(systems, model->GetTransformation()->GetName());
        if (found.IsNull()) {
            return true;
        }
        // The system's own transformation is updated without asking.
        const ODM::DbTransformationSetC* set = model->GetTrafoSet();
        // The reference that holds the system's own transformation depends on the kind: the datum
        // transformation for a classic system, the projected one otherwise.
        const ODM::DbTransformationRefC own =
            model->GetKind() == KIND_CLASSIC ? set->GetDatumTransformation() : set->GetProjectedTransformation();
        const StringC reference = own.IsNull() ? StringC() : StringC(own->GetName());
        transaction.Commit();
        // A new system asks on every hit. An existing one named "A" does not ask when "A" is
        // found, but does when it was renamed to "B" and "B" is found. If it has no own
        // transformation the reference is empty, and a named hit leads to the question.
        if (!model->IsExistingCrdSys() || reference != StringC(found->GetName())) {
            if (ShowDetMessage(MSG_OVERWRITE_TRANSFORMATION, static_cast<unsigned long>(GetTxtApplicationId())) ==
                ANSWER_NO) {
                return false;
            }
        }
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error); // reported; the step goes on
    }
    return true;
}

// Runs in three stages: read the job's first system into the model, transfer that system to the
// coordinate system database, then set the current system again if it shares a part with the
// model. The two reading stages each have a transaction in a block of its own, and their results
// are carried out of it as copies for the work that follows.
void TrafoTypePanelControllerC::takeJobSystem()
{
    DetCrdSysModelC* model = Model();
    ABL::AppSystemInfoC* system = ABL::AppSystemInfoC::Instance();
    ABL::JobHelperC job;
    ODM::DbDatabaseC* jobDatabase = job.Open(system->GetInstrumentType() == INSTRUMENT_GNSS ? 2 : 1);
    ODM::DbDatabaseC* systems = system->GetCoordSysDatabase();
    try {
        std::unique_ptr<ODM::DbTransformationSetC> copy;
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            // First by name, not the most recent. A job database that could not be had gives a
            // null reference and is treated like a job without a system.
            const ODM::DbTransformationSetRefC first =
                jobDatabase != nullptr ? ABL::FirstRecordByName<ODM::DbTransformationSetKindT>(jobDatabase)
                                       : ODM::DbTransformationSetRefC();
            if (first.IsNull()) {
                // Clears all five parts, so that nothing from an earlier pass through this panel
                // remains in the model.
                model->SetDatumTransformation(nullptr);
                model->SetEllipsoid(nullptr);
                model->SetProjection(nullptr);
                model->SetGeoidModel(nullptr);
                model->SetTESSELModel(nullptr);
            } else {
                const ODM::DbTransformationSetC* j = first.Ptr();
                model->SetJobCrdSysName(StringC(j->GetName()));
                model->SetEllipsoid(RecordOf(j->GetReferenceEllipsoid()));
                const ODM::DbProjectionC* projection = RecordOf(j->GetProjection());
                const int jobKind = ModelKindOf(static_cast<int>(j->GetKind()));
                // The job's projection is taken only from a classic or two-step system and only if
                // its status lacks the PROJECTION_NOT_OFFERED bit. A one-step job system therefore
                // leaves the model without a projection even when it has one.
                const bool offered = (jobKind == KIND_CLASSIC || jobKind == KIND_TWO_STEP) && projection != nullptr &&
                                     (projection->GetStatus() & PROJECTION_NOT_OFFERED) == 0;
                model->SetProjection(offered ? projection : nullptr);
                model->SetDatumTransformation(RecordOf(j->GetDatumTransformation()));
                model->SetGeoidModel(RecordOf(j->GetGeoidModel()));
                model->SetTESSELModel(RecordOf(j->GetTESSELModel()));
                copy = std::make_unique<ODM::DbTransformationSetC>(*j);
            }
            // Ends here: the copy goes in a unit of work of its own.
        }
        if (copy != nullptr && systems != nullptr) {
            (void)ABL::TransferC(jobDatabase, systems, 0).TransferTransformationSet(true, false, *copy);
        }
        std::unique_ptr<ODM::DbTransformationSetC> current;
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            // Looked up by name after the transfer, so the search sees the database with the job's
            // system already in it.
            const ODM::DbTransformationSetC wanted = system->GetCurrentTransformationSet();
            const ODM::DbTransformationSetRefC found =
                systems != nullptr ? ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, wanted.GetName())
                                   : ODM::DbTransformationSetRefC();
            if (!found.IsNull()) {
                const ODM::DbTransformationSetC* s = found.Ptr();
                // Names are compared, not pointers, because the two sides may come from different
                // databases. A null on either side is no match, so two systems that both lack a
                // projection do not count as sharing one.
                const auto sameName = [](const auto* record, const auto* mine) {
                    return record != nullptr && mine != nullptr && StringC(record->GetName()) == StringC(mine->GetName());
                };
                // One common part is enough: the same ellipsoid name qualifies even if projection
                // and datum transformation differ.
                if (sameName(RecordOf(s->GetReferenceEllipsoid()), model->GetEllipsoid()) ||
                    sameName(RecordOf(s->GetProjection()), model->GetProjection()) ||
                    sameName(RecordOf(s->GetDatumTransformation()), model->GetDatumTransformation())) {
                    current = std::make_unique<ODM::DbTransformationSetC>(*s);
                }
            }
        }
        if (current != nullptr) {
            (void)system->SetCurrentTransformationSet(*current, false); // refused: the current system stays
        }
    } catch (const ODM::DbErrorC& error) {
        // An error skips whatever stages are left, but parts already set in the model stay there,
        // and the caller closes the panel as usual.
        ShowDbError(error);
    }
}

} // namespace DET
