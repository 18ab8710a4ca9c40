/*
 * Lets the user choose the parts of a coordinate system and carries the choice between the
 * database lists and one shared model. The dialog builds the lines that the system's kind has,
 * fills them from the model on activation and stores them by looking the chosen names up in the
 * coordinate-system database. It observes the projection line, since a projection can dictate the
 * ellipsoid. The controller's F1 stores first, then checks the model's parts in turn, and closes
 * the panel only when all of them pass.
 */
#include "DET_ParameterPanel.h"

#include "DET_Kinds.h"

#include "DET_CvtSystem.h"
#include "DET_Messages.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbEllipsoidExtent.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbGeoidModelExtent.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionExtent.h"
#include "Api/ODM_DbProjectionFilter.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTESSELModelExtent.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationExtent.h"
#include "Api/ODM_DbTransformationFilter.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_Geoid.h"
#include "CVT_GeoidFileBody.h"
#include "appframe/ABL_SharedTexts.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_TextConvert.h"

#include <iterator>

namespace DET {

namespace {

constexpr unsigned short PARAMETER_TITLE = 28;
constexpr unsigned short PARAMETER_HELP = 41;
constexpr unsigned short LABEL_DATUM = 7201;
constexpr unsigned short LABEL_ELLIPSOID = 7242;
constexpr unsigned short LABEL_PROJECTION = 7207;
constexpr unsigned short LABEL_GEOID = 7206;
constexpr unsigned short LABEL_GRID = 7202;
constexpr long PROJECTION_CUSTOMISED = 4;

// The name is also the key for the database lookup. The axis is in metres and the flattening is
// the fraction itself, not its inverse: Hayford's 0.003367003367003367 is 1/297.
constexpr StandardEllipsoidT BESSEL = {u"Bessel", 6377397.155, 0.0033427731816160996};
constexpr StandardEllipsoidT HAYFORD = {u"International(Hayford)", 6378388, 0.003367003367003367};
constexpr StandardEllipsoidT EVEREST = {u"Everest W.Malaysia/Singap", 6377304.063, 0.003324449296662885};
constexpr StandardEllipsoidT GRS67 = {u"GRS 1967", 6378160, 0.003352923712962688};
constexpr StandardEllipsoidT KRASSOWSKI = {u"Krassowski", 6378245, 0.003352329869259135};

// By customised kind 1 to 16; null: no standard ellipsoid.
constexpr const StandardEllipsoidT* BY_KIND[] = {&BESSEL,  &HAYFORD, &EVEREST, &GRS67,   nullptr, &BESSEL,
                                                 &HAYFORD, &BESSEL,  &HAYFORD, &HAYFORD, &HAYFORD, &BESSEL,
                                                 &KRASSOWSKI, &HAYFORD, &HAYFORD, &HAYFORD};

// Gives a null reference when there is no database, when the name is empty or when no record has
// the name, so callers need one IsNull test. The callers hold an open transaction around it.
template <class Kind>
typename Kind::Ref byName(const StringC& name)
{
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    if (systems == nullptr || name.IsEmpty()) {
        return typename Kind::Ref();
    }
    return ABL::FindRecordByName<Kind>(systems, name.c_str());
}

// The lists' none entry, the name no part may take.
StringC noneText() { return StringC(0, ABL::TOK_NONE); }

// The line's item for the model's own part that its list leaves out
// (parked for another system's store); an id no list position reaches.
constexpr long KEPT_PART = 0x7FFFFFFF;

// While this is true, the line's text is the system's name and not the name of the part's record,
// so the part has to be taken from the model and not looked up.
bool keepsPart(const ABL::CommonDbListLineC& line) { return line.GetComboBoxCtrl()->GetSelectedId() == KEPT_PART; }

// A parked part of the model offered as the line's kept item, chosen, by
// the name the system knows it under (the system's, as the begin panel
// names a parked transformation); false, and no kept item, for another
// part. The kept item of an earlier load goes first.
bool offerKept(ABL::CommonDbListLineC& line, const char16_t* part, const DetCrdSysModelC& model)
{
    GUI::ComboBoxCtrlC* box = line.GetComboBoxCtrl();
    (void)box->RemoveItem(KEPT_PART); // none yet: nothing to remove
    const ODM::DbTransformationSetC* set = model.GetTrafoSet();
    // Three cases give no kept item: no part at all, a part under its ordinary name, which the
    // list can offer itself, and a model without a transformation set to take the shown name from.
    if (part == nullptr || !ABL::IsParkedName(part) || set == nullptr) {
        return false;
    }
    // If adding or choosing the item fails, the result is false and the caller goes on to its
    // ordinary selection by name.
    return box->AddItemStr(StringC(set->GetName()), KEPT_PART) >= 0 && box->SetSelectedId(KEPT_PART);
}

} // namespace

// Kinds count from 1 and the table from 0: kind 3 reads entry 2, Everest. Kind 5 is in range but
// has a null entry, and kinds outside 1 to 16 give null too, so one null test covers both.
const StandardEllipsoidT* StandardEllipsoidOf(long customisedKind)
{
    return customisedKind >= 1 && customisedKind <= static_cast<long>(std::size(BY_KIND)) ? BY_KIND[customisedKind - 1]
                                                                                          : nullptr;
}

// Reads the model's kind here, so the model must not be null and its kind must already be set.
// Lines that are not built stay null, and loading and storing later go by these nulls instead of
// asking for the kind again.
ParameterDialogC::ParameterDialogC(unsigned long textAppId, DetCrdSysModelC* model)
    : m_text(textAppId), m_projectionObserver(&ParameterDialogC::OnProjectionChanged, this)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    (void)SetModel(model);
    SetTitleTok(PARAMETER_TITLE);
    SetHelpTok(PARAMETER_HELP);
    const int kind = model->GetKind();
    if (kind == KIND_TWO_STEP) {
        // The dialog owns all three filter objects and passes plain pointers on. Status and kind
        // filters are put into the list before the line receives it.
        m_datumStatus = std::make_unique<ODM::DbTrfStatusFilterC>(0, 1);
        m_datumKind = std::make_unique<ODM::DbTrfKindFilterC>(ODM::TRF_Helmert3d, false);
        m_datumFilter = std::make_unique<ODM::DbTransformationFilterListC>();
        m_datumFilter->AppendFilter(m_datumStatus.get());
        m_datumFilter->AppendFilter(m_datumKind.get());
        if ((m_datum = addLine(ABL::COMBO_LINE_TRANSFORMATION, LABEL_DATUM)) != nullptr) {
            m_datum->SetFilter(m_datumFilter.get());
        }
        (void)InsertEmptyLineHalf();
    }
    if (kind == KIND_CLASSIC || kind == KIND_TWO_STEP) {
        m_ellipsoid = addLine(ABL::COMBO_LINE_ELLIPSOID, LABEL_ELLIPSOID);
        m_projection = addLine(ABL::COMBO_LINE_PROJECTION, LABEL_PROJECTION);
        if (m_projection != nullptr) {
            m_projectionFilter = std::make_unique<ODM::DbPrjStatusFilterC>(0, 2);
            m_projection->SetFilter(m_projectionFilter.get());
            // From here on a changed projection arrives in OnProjectionChanged. The state at the
            // start is handled by the explicit call in OnDialogActivated.
            m_projectionObserver.Attach(m_projection->GetSubject());
        }
    }
    if (kind == KIND_ONE_STEP) {
        (void)InsertEmptyLine();
    } else {
        (void)InsertEmptyLineHalf();
    }
    m_geoid = addLine(ABL::COMBO_LINE_GEOID_MODEL, LABEL_GEOID);
    if (kind == KIND_CLASSIC) {
        (void)InsertEmptyLineHalf();
        m_grid = addLine(ABL::COMBO_LINE_TESSEL_MODEL, LABEL_GRID);
    }
}

ParameterDialogC::~ParameterDialogC() = default;

// Gives null when the factory yields no CommonDbListLineC for the id. The constructor stores the
// result as it is, so a null line can mean a failed creation as well as a kind without that line.
ABL::CommonDbListLineC* ParameterDialogC::addLine(long id, unsigned short label)
{
    auto* line = dynamic_cast<ABL::CommonDbListLineC*>(
        ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id, nullptr, 0));
    if (line != nullptr) {
        line->SetTextTok(label, static_cast<unsigned short>(m_text));
        line->SetValueBelowLabel(true); // a name of any length whole, below the label
        (void)AddCtrl(line); // a new line: taken
    }
    return line;
}

// The lines must be filled before projectionChanged runs, because it reads the chosen projection
// and ellipsoid from them and then locks or frees the ellipsoid line.
void ParameterDialogC::OnDialogActivated()
{
    LoadFromModel();
    projectionChanged();
    GUI::StandardDialogC::OnDialogActivated();
}

// Copies the model into the lines, but can also change the model: a geoid or grid model whose file
// is not found is removed from it. The controller calls this again after taking a part out, so
// that the lines show the new state.
void ParameterDialogC::LoadFromModel()
{
    DetCrdSysModelC* model = Model();
    const UtilitiesC utilities;
    const unsigned long text = m_text;
    if (m_datum != nullptr) {
        const ODM::DbTransformationC* datum = model->GetDatumTransformation();
        // A parked datum is tried first, then the datum's name in the list. If neither can be
        // chosen the line falls back to none, unlike the projection line, which then stays as it
        // was.
        if (!offerKept(*m_datum, datum != nullptr ? datum->GetName() : nullptr, *model) &&
            (datum == nullptr || !m_datum->SelectName(StringC(datum->GetName())))) {
            m_datum->SelectNone();
        }
    }
    if (m_ellipsoid != nullptr && model->GetEllipsoid() != nullptr) {
        (void)m_ellipsoid->SelectName(StringC(model->GetEllipsoid()->GetName())); // not listed: as it was
    }
    if (m_projection != nullptr) {
        const ODM::DbProjectionC* projection = model->GetProjection();
        if (!offerKept(*m_projection, projection != nullptr ? projection->GetName() : nullptr, *model) &&
            projection != nullptr) {
            (void)m_projection->SelectName(StringC(projection->GetName())); // not listed: as it was
        }
    }
    if (m_geoid != nullptr) {
        const ODM::DbGeoidModelC* geoid = model->GetGeoidModel();
        if (geoid == nullptr) {
            m_geoid->SelectNone();
        } else if (utilities.FindGeoidFile(geoid->GetFileName(), nullptr)) {
            (void)m_geoid->SelectName(StringC(geoid->GetName()));
        } else {
            // The user is told only when the system already exists; in a new one the geoid is
            // dropped without a message. Clearing the model as well keeps it in step with the
            // line's none. The grid below follows the same rule.
            if (model->IsExistingCrdSys()) {
                (void)ShowDetMessage(MSG_GEOID_MISSING, text);
            }
            model->SetGeoidModel(nullptr);
            m_geoid->SelectNone();
        }
    }
    if (m_grid != nullptr) {
        const ODM::DbTESSELModelC* grid = model->GetTESSELModel();
        if (grid == nullptr) {
            m_grid->SelectNone();
        } else if (utilities.FindTESSELFile(grid->GetFileName(), nullptr)) {
            (void)m_grid->SelectName(StringC(grid->GetName()));
        } else {
            if (model->IsExistingCrdSys()) {
                (void)ShowDetMessage(MSG_GRID_MISSING, text);
            }
            model->SetTESSELModel(nullptr);
            m_grid->SelectNone();
        }
    }
}

// Copies the lines into the model within one transaction. A missing line sets its part to null,
// except for the ellipsoid, which has a default. A database error is shown here and does not reach
// the caller; parts assigned before it are not taken back. The result is the model's modified flag
// and not a sign of success.
bool ParameterDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        if (m_datum != nullptr && keepsPart(*m_datum)) {
            // the model's own datum, as loaded
        } else if (m_datum != nullptr) {
            // An empty selection is turned into the none text, so that it and the none entry take
            // the same path below.
            const StringC name = m_datum->GetSelectedName().IsEmpty() ? noneText() : m_datum->GetSelectedName();
            const ODM::DbTransformationRefC found = byName<ODM::DbTransformationKindT>(name);
            if (!found.IsNull()) {
                model->SetDatumTransformation(found.Ptr());
            } else {
                // A name without a record is still handed to the model, on a record that carries
                // only that name. This is how OnF1Pressed can recognise the none entry: it
                // compares the part's name with the none text.
                ODM::DbTransformationC search;
                search.SetName(name.c_str());
                model->SetDatumTransformation(&search);
            }
        } else {
            model->SetDatumTransformation(nullptr);
        }
        // Set even when the same parts were chosen again; the old and new choices are not
        // compared.
        model->Modified(true);
        // Without an ellipsoid line, as in a one-step system, the lookup is for WGS84. If the
        // database has no record of the name, the model is left without an ellipsoid.
        const StringC ellipsoidName = m_ellipsoid != nullptr ? m_ellipsoid->GetSelectedName() : StringC(0, TXT::FRAMEWORK_WGS84);
        const ODM::DbEllipsoidRefC ellipsoid = byName<ODM::DbEllipsoidKindT>(ellipsoidName);
        model->SetEllipsoid(ellipsoid.IsNull() ? nullptr : ellipsoid.Ptr());
        if (m_projection != nullptr && keepsPart(*m_projection)) {
            // the model's own projection, as loaded
        } else if (m_projection != nullptr) {
            const StringC name =
                m_projection->GetSelectedName().IsEmpty() ? noneText() : m_projection->GetSelectedName();
            const ODM::DbProjectionRefC found = byName<ODM::DbProjectionKindT>(name);
            if (!found.IsNull()) {
                model->SetProjection(found.Ptr());
            } else {
                ODM::DbProjectionC search;
                search.SetName(name.c_str());
                model->SetProjection(&search);
            }
        } else {
            model->SetProjection(nullptr);
        }
        // None is a valid choice for the geoid and the grid, so a name that is not found becomes
        // null and no record with only a name is made, as it is for datum and projection.
        const ODM::DbGeoidModelRefC geoid =
            m_geoid != nullptr ? byName<ODM::DbGeoidModelKindT>(m_geoid->GetSelectedName()) : ODM::DbGeoidModelRefC();
        model->SetGeoidModel(geoid.IsNull() ? nullptr : geoid.Ptr());
        const ODM::DbTESSELModelRefC grid =
            m_grid != nullptr ? byName<ODM::DbTESSELModelKindT>(m_grid->GetSelectedName()) : ODM::DbTESSELModelRefC();
        model->SetTESSELModel(grid.IsNull() ? nullptr : grid.Ptr());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
    }
    return model->IsModified();
}

void ParameterDialogC::OnProjectionChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        projectionChanged();
    }
}

// Makes the ellipsoid follow the projection. A customised projection whose kind has a standard
// ellipsoid selects that one and locks the line; other projections free it. Kind 13, for example,
// selects Krassowski with an axis of 6378245. Systems without both lines are left alone.
void ParameterDialogC::projectionChanged()
{
    if (m_ellipsoid == nullptr || m_projection == nullptr) {
        return;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        // The selection at this moment, chosen again once the line is freed. After a standard
        // ellipsoid was imposed it is that one, not the user's earlier choice.
        const StringC remembered = m_ellipsoid->GetSelectedName();
        const ODM::DbProjectionRefC found = byName<ODM::DbProjectionKindT>(m_projection->GetSelectedName());
        // For the kept item the lookup's result is ignored and the model's own projection is used.
        // Otherwise chosen points to the record held by found, which therefore has to stay in
        // scope.
        const ODM::DbProjectionC* chosen = keepsPart(*m_projection) ? Model()->GetProjection()
                                                                         : (found.IsNull() ? nullptr : found.Ptr());
        const StandardEllipsoidT* standard = nullptr;
        // Parameters that are null or of another class leave standard null, so the projection is
        // treated like one without a standard ellipsoid.
        if (chosen != nullptr && static_cast<long>(chosen->GetProjectionKind()) == PROJECTION_CUSTOMISED) {
            if (const auto* custom =
                    dynamic_cast<const ODM::DbCustomizedPrjParamC*>(chosen->GetProjectionParameters())) {
                standard = StandardEllipsoidOf(static_cast<long>(custom->GetCustPrjKind()));
            }
        }
        if (standard != nullptr) {
            // Only a missing name leads to a new record. An existing one keeps its own axis and
            // flattening, even if they differ from the table.
            if (byName<ODM::DbEllipsoidKindT>(StringC(standard->name)).IsNull()) {
                ODM::DbEllipsoidC ellipsoid;
                ellipsoid.SetName(standard->name);
                ellipsoid.SetSemiMajorAxis(standard->semiMajorAxis);
                ellipsoid.SetFlattening(standard->flattening);
                ellipsoid.SetLastModified(GUI::EditTimeCtrlC::GetActualTime());
                ellipsoid.ModifyStatus(1, 0);
                (void)ODM::DbEllipsoidC::CreateEllipsoid(ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase(),
                                                         &ellipsoid);
                // Only the path that writes a record commits; the others leave the scope without
                // it.
                transaction.Commit();
                // The line has to read the database again before the new name can be selected
                // below.
                m_ellipsoid->Refresh();
            }
            (void)m_ellipsoid->SelectName(StringC(standard->name));
            (void)m_ellipsoid->SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
        } else {
            (void)m_ellipsoid->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
            if (!remembered.IsEmpty()) {
                (void)m_ellipsoid->SelectName(remembered);
            }
        }
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
    }
}

// Panel and dialog are given the same model, so what the dialog stores is what the F1 checks read.
// The dialog is added under DLG_PARAMETER, the id by which GetParameterDialog finds it.
ParameterPanelControllerC::ParameterPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    SetFunctionKey(GUI::FK_F1, FKDef(static_cast<long>(textAppId), TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    (void)AddDialog(DLG_PARAMETER, new ParameterDialogC(textAppId, model)); // the first dialog: taken
    (void)SetActiveDialog(DLG_PARAMETER, false);
}

// Accepts null, for a line that the system's kind does not have, and then leaves the focus where
// it is.
void ParameterPanelControllerC::focus(GUI::BaseCtrlC* line)
{
    if (line != nullptr) {
        (void)GetParameterDialog()->SetFocusCtrl(line);
    }
}

// The checks read the model and not the lines, so the store has to come first. A step that fails
// shows its message and returns with the panel still open; the next F1 starts again from the
// store.
void ParameterPanelControllerC::OnF1Pressed()
{
    ParameterDialogC* dialog = GetParameterDialog();
    (void)dialog->StoreToModel();
    DetCrdSysModelC* model = Model();
    const auto text = static_cast<unsigned long>(GetTxtApplicationId());
    const StringC none = noneText();
    // The none entry arrives as a datum bearing the none text and is refused. A null datum, as in
    // kinds without the line, passes; the projection below is treated alike.
    if (model->GetDatumTransformation() != nullptr && StringC(model->GetDatumTransformation()->GetName()) == none) {
        (void)ShowDetMessage(MSG_DATUM_RESERVED, text);
        return;
    }
    if (model->GetProjection() != nullptr && StringC(model->GetProjection()->GetName()) == none) {
        (void)ShowDetMessage(MSG_PROJECTION_RESERVED, text);
        return;
    }
    // The first failed check ends the step, so the user gets one message at a time, the geoid's
    // before the grid's.
    if (!checkGeoid() || !checkGrid()) {
        return;
    }
    // Emptied before loading, so that a repeated F1 does not append the stored pairs twice and
    // nothing remains of a load that failed halfway. For procedures other than 0 the list stays
    // empty here.
    model->GetCtrlPntPairs().clear();
    if (model->GetConfigModel()->GetProcedure() == 0) {
        try {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            AppendStoredPairs(*model);
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            ShowDbError(error);
            return;
        } catch (const CVT::ErrorC& error) {
            ShowCvtError(error);
            return;
        }
    }
    model->SetHeightSource(model->GetConfigModel()->GetLocClassic3dChoice());
    (void)Close(GUI::EC_KEY_CONT, false);
}

// True for no geoid or for one that fits the system; false after a message. The file must be
// found, the datum must not be WGS84, and a geodetic geoid on the local datum needs a classic
// system with the same ellipsoid.
bool ParameterPanelControllerC::checkGeoid()
{
    DetCrdSysModelC* model = Model();
    ParameterDialogC* dialog = GetParameterDialog();
    const auto text = static_cast<unsigned long>(GetTxtApplicationId());
    const ODM::DbGeoidModelC* geoid = model->GetGeoidModel();
    if (geoid == nullptr) {
        return true;
    }
    // One character more than PATH_CHARS, for the terminating zero. FindGeoidFile fills it, and
    // the ellipsoid check further down opens the file by it.
    char path[UtilitiesC::PATH_CHARS + 1];
    if (!UtilitiesC().FindGeoidFile(geoid->GetFileName(), path)) {
        (void)ShowDetMessage(MSG_GEOID_FILE_NOT_FOUND, text, UTL::AsciiToUnicode(geoid->GetFileName()));
        // The message above still reads the file name through geoid, so the model gives the part
        // up only now, and geoid is not used afterwards.
        model->SetGeoidModel(nullptr);
        dialog->LoadFromModel();
        focus(dialog->GetGeoidLine());
        return false;
    }
    // Unlike a missing file, a wrong datum leaves the geoid in the model and on its line; the user
    // has to choose another.
    if (static_cast<int>(geoid->GetDatumKind()) == DATUM_WGS84) {
        (void)ShowDetMessage(MSG_GEOID_DATUM, text);
        focus(dialog->GetGeoidLine());
        return false;
    }
    // Geoids that are not both geodetic and local skip this block and pass without a comparison of
    // ellipsoids.
    if (static_cast<int>(geoid->GetSystemKind()) == SYS_GEODETIC &&
        static_cast<int>(geoid->GetDatumKind()) == DATUM_LOCAL) {
        if (model->GetKind() != KIND_CLASSIC) {
            (void)ShowDetMessage(MSG_GEOID_DATUM, text);
            focus(dialog->GetGeoidLine());
            return false;
        }
        if (model->GetEllipsoid() == nullptr) {
            return true; // no ellipsoid to compare the geoid's with
        }
        try {
            // The geoid's ellipsoid is read from the file itself, not from the database record.
            // The pointer is obtained through file, which stays in scope until the names are
            // compared.
            CVT::GeoidC file;
            const CVT::EllipsoidC* ellipsoid = file.GetGeoidFileBody(path).GetEllips();
            // A file without an ellipsoid counts as a mismatch. Only names are compared, so equal
            // ellipsoids under different names are refused. The focus goes to the ellipsoid line,
            // where the choice can be changed.
            if (ellipsoid == nullptr || StringC(ellipsoid->GetName()) != StringC(model->GetEllipsoid()->GetName())) {
                (void)ShowDetMessage(MSG_GEOID_ELLIPSOID, text);
                focus(dialog->GetEllipsoidLine());
                return false;
            }
        } catch (const CVT::ErrorC& error) {
            ShowCvtError(error);
            return false;
        }
    }
    return true;
}

// True for no grid or a usable one. A missing file and an unusable kind each show their own
// message and then share the steps at the end, which take the grid out of the model, reload the
// lines and focus the grid line.
bool ParameterPanelControllerC::checkGrid()
{
    DetCrdSysModelC* model = Model();
    ParameterDialogC* dialog = GetParameterDialog();
    const auto text = static_cast<unsigned long>(GetTxtApplicationId());
    const ODM::DbTESSELModelC* grid = model->GetTESSELModel();
    if (grid == nullptr) {
        return true;
    }
    // Null for the path: here it matters only whether the file is found.
    if (!UtilitiesC().FindTESSELFile(grid->GetFileName(), nullptr)) {
        (void)ShowDetMessage(MSG_GRID_FILE_NOT_FOUND, text, UTL::AsciiToUnicode(grid->GetFileName()));
    } else if (static_cast<int>(grid->GetModelKind()) == GRID_KIND_UNUSABLE) {
        (void)ShowDetMessage(MSG_GRID_UNUSABLE, text);
    } else {
        return true;
    }
    model->SetTESSELModel(nullptr);
    dialog->LoadFromModel();
    focus(dialog->GetGridLine());
    return false;
}

} // namespace DET
