/*
 * Lets the user choose the known point on which a reference receiver stands, and hands its id,
 * position and database reference to the survey model. The panel remembers the accepted point in a
 * system archive; on the next activation it compares that memory with the measurement job and can
 * write the point back when it is absent or has moved. A new point can be made from the receiver's
 * last position in a sub-controller, which stores point and codes in one transaction and reports
 * the id back through its close. Database work runs inside transaction managers, and leaving
 * before the commit writes nothing. The read-only page for a running reference survey is built
 * here too.
 */
#include "GBL_SurveySetupRefPanel.h"

#include "GBL_AntennaHeightCtrl.h"
#include "GBL_Assert.h"
#include "GBL_DOPCtrl.h"
#include "GBL_Firmware.h"
#include "GBL_JobRecordValues.h"
#include "GBL_Measurement.h"
#include "GBL_OccupationCtrl.h"
#include "GBL_TimeAtPtCtrl.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbApplicationFilter.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"

#include <cmath>
#include <initializer_list>
#include <optional>

namespace GBL {

namespace {

constexpr unsigned short SURVEY_SETUP_REF_PANEL_TOK_TITLE = 7444;
constexpr unsigned short SURVEY_SETUP_REF_PANEL_TOK_CONT = 6225;
constexpr unsigned short TOK_RECREATE = 5581;
constexpr unsigned short SURVEY_SETUP_REF_PANEL_TOK_NEW = 7445;
constexpr unsigned short TOK_PANEL_HELP = 5773;
constexpr unsigned short TOK_NEW_POINT_TITLE = 7448;
constexpr unsigned short SURVEY_SETUP_REF_PANEL_TOK_STORE = 6497;
constexpr unsigned short TOK_COORDINATES_PAGE = 6494;
constexpr unsigned short TOK_NEW_POINT_HELP = 5772;
constexpr unsigned short TOK_SURVEY_HELP = 5774;
constexpr unsigned short SURVEY_SETUP_REF_PANEL_TOK_POINT_ID = 6970;
constexpr unsigned long MSG_NO_POINT_SELECTED = 463;
constexpr unsigned long MSG_NO_POSITION = 1651;
constexpr unsigned long MSG_POINT_MOVED = 1656;
constexpr unsigned long MSG_DB_ERROR = 9997;
constexpr long SURVEY_SETUP_REF_PANEL_BOX_ERROR = 3;
constexpr unsigned long APPLICATION_SURVEY = 10001;
constexpr const char16_t* APPLICATION_SURVEY_NAME = u"ApplSurvey";
constexpr ODM::DbApplicationC::ApplDomainKindT DOMAIN_APPLICATION{3};
constexpr unsigned long STATUS_BIT_0 = 1;
constexpr unsigned long POINT_ID_CLASSES = 64;
// Class and subclass of a point rewritten from the archive. WriteStoredPoint also uses the class
// to tell whether an existing point may be overwritten in place.
constexpr SDI::PositionC::CoordinateClassEnumT CLASS_REFERENCE{15};
constexpr SDI::PositionC::CoordinateSubClassEnumT SUBCLASS_REFERENCE{10};
// Class of a point made from the receiver's position on the new-point page.
constexpr SDI::PositionC::CoordinateClassEnumT CLASS_MEASURED{40};
constexpr unsigned char SURVEY_SETUP_REF_PANEL_POSITION_KIND_LAST = 1;

void ShowDbError(const ODM::DbErrorC& error)
{
    (void)ABL::ShowMessageBox(SURVEY_SETUP_REF_PANEL_BOX_ERROR, MSG_DB_ERROR, ABL::DBErrorMsgInfoC(error)); // acknowledged only
}

// Shows the message of a conversion error by its kind.
void ShowConversionError(const CVT::ErrorC& error)
{
    // The general message, kept for error kinds without a text of their own.
    unsigned long message = 1654;
    switch (error.GetKind()) {
    case 21: message = 1695; break;
    case 61: message = 1697; break;
    case 71: message = 1696; break;
    default: break;
    }
    (void)ABL::ShowMessage(ABL::MsgDefC(message, 0)); // acknowledged only
}

// Raises CVT::ErrorC when the active coordinate system cannot convert the position, so callers
// wrap the call. Cartesian coordinates are what the archive keeps and what CheckStoredPoint
// compares.
SDI::PositionC RefWgs84Cartesian(const SDI::PositionC& position)
{
    SDI::PositionC converted;
    CVT::ActiveCoordSysC().Convert2WGS84CartesianPosition(position, converted);
    return converted;
}

// The ellipsoidal form goes into the survey model and into rewritten points; it fails with
// CVT::ErrorC like the cartesian conversion.
SDI::PositionC Wgs84Ellipsoidal(const SDI::PositionC& position)
{
    SDI::PositionC converted;
    CVT::ActiveCoordSysC().Convert2WGS84EllipsoidalPosition(position, converted);
    return converted;
}

// The job's application record of the survey (made when the job has none):
// the creator of the points the panel writes.
ODM::DbApplicationRefC SurveyApplication(ODM::DbDatabaseC* database)
{
    // The lookup comes first so that repeated stores share one application record. As a missing
    // record is created in the job, the caller needs an open write transaction.
    ODM::DbApplTypeFilterC ofSurvey(APPLICATION_SURVEY, false);
    ODM::DbApplicationRefC found = ODM::DbApplicationExtentC(database, false).SelectElement(&ofSurvey, nullptr, nullptr);
    if (!found.IsNull()) {
        return found;
    }
    ODM::DbApplicationC source(APPLICATION_SURVEY_NAME, DOMAIN_APPLICATION, APPLICATION_SURVEY);
    return ODM::DbApplicationRefC(ODM::DbApplicationC::CreateApplication(database, &source));
}

// The position written as a reference point of the panel.
SDI::PositionC ReferencePosition(SDI::PositionC position, SDI::PositionC::CoordinateClassEnumT coordinateClass)
{
    // The position is passed by value, so the caller's own position keeps its class and sources.
    position.SetCoordinateClass(coordinateClass);
    position.SetCoordinateSourcePos(SOURCE_SURVEY);
    position.SetCoordinateSourceHgt(SOURCE_SURVEY);
    position.SetInstrumentGroup(GROUP_GNSS);
    return position;
}

} // namespace

// ----- the panel's page -----

SetupRefPanelDialogC::SetupRefPanelDialogC(GPSSetupRefPanelControllerC* panel, ODM::DbDatabaseC* database)
    : m_points(new ABL::DataManagementPointCtrlC(database, nullptr)),
      m_antennaHeight(new AntennaHtStatCtrlC),
      m_panel(panel),
      m_heightModel(new SurveyModelC),
      m_pointObserver(&SetupRefPanelDialogC::OnPointChanged, this)
{
    // This model is private to the page and merely feeds the antenna height line. The page holds
    // one reference, which the destructor releases.
    m_heightModel->AddRef();
    SetHelpTok(TOK_PANEL_HELP);
    m_points->SetId(LINE_POINT);
    m_points->SetTextTok(SURVEY_SETUP_REF_PANEL_TOK_POINT_ID);
    (void)AddCtrl(m_points); // new lines with ids of their own: never refused
    (void)InsertEmptyLine();
    (void)AddCtrl(m_antennaHeight);
    (void)InsertEmptyLine();
    (void)InsertEmptyLine();
    (void)InsertEmptyLine();
    (void)m_coordinates.Place(*this); // placed once, here
    // The coordinates are for display; the focus stays with the point and antenna lines.
    m_coordinates.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    m_pointObserver.Attach(m_points->GetSubject());
}

SetupRefPanelDialogC::~SetupRefPanelDialogC()
{
    // Detached first, so that a late change of the point line cannot reach a page that is being
    // destroyed.
    m_pointObserver.Detach();
    m_heightModel->Release();
}

// Reads the selected point within a read-only transaction and shows its coordinates; without a
// selection the coordinates are cleared, so those of an earlier point do not linger. HandleError
// gets true here, whereas the methods that show the error box themselves pass false.
void SetupRefPanelDialogC::ShowSelectedPoint()
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC point = m_points->GetSelectedPoint();
        if (point.IsNull()) {
            m_coordinates.Clear();
        } else {
            m_coordinates.SetPosition(point->GetPosition(), true);
        }
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
    }
}

void SetupRefPanelDialogC::OnPointChanged(unsigned short event, unsigned long)
{
    // Besides the user's own choice, SelectPoint sends this event by hand to have the coordinates
    // read again.
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        ShowSelectedPoint();
    }
}

// Runs on each activation, so a changed antenna configuration shows up when the page returns. If
// the configuration cannot be read, the model keeps the heights it had. The heights are set before
// the model is handed to the line, which therefore starts with current values.
void SetupRefPanelDialogC::OnDialogActivated()
{
    ShowSelectedPoint();
    QCF::AntennaConfigC antenna;
    if (antenna.get() == CPI::RC_OK) {
        SDI::GPSAntHeightC staticHeight;
        staticHeight.SetHeight(antenna.getStaticHeight().height, antenna.getStaticHeight().vertical);
        SDI::GPSAntHeightC movingHeight;
        movingHeight.SetHeight(antenna.getMovingHeight().height, antenna.getMovingHeight().vertical);
        m_heightModel->SetStaticAntHeight(staticHeight);
        m_heightModel->SetMovingAntHeight(movingHeight);
    }
    (void)m_antennaHeight->SetModel(m_heightModel); // a survey model: never refused
    (void)SetFocusCtrl(GetFocusCtrl() == m_antennaHeight ? static_cast<GUI::BaseCtrlC*>(m_antennaHeight)
                                                          : m_points); // both take the focus
}

// ----- the reference survey page -----

SurveyRefDlgC::SurveyRefDlgC(SurveyModelC* model)
    : m_model(model),
      m_pointId(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_antennaHeight(new AntennaHtStatCtrlC),
      m_timeAtPoint(new TimeAtPtCtrlC),
      m_staticObservations(new StaticObsCtrlC),
      m_gdop(new GDOPCtrlC)
{
    // The model is shared with whoever opened the page; the reference taken here keeps it alive
    // until the destructor releases it.
    m_model->AddRef();
    SetHelpTok(TOK_SURVEY_HELP);
    m_pointId->SetId(LINE_POINT_ID);
    m_pointId->SetTextTok(SURVEY_SETUP_REF_PANEL_TOK_POINT_ID);
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_pointId);
    (void)InsertEmptyLine();
    (void)InsertEmptyLine();
    (void)AddCtrl(m_antennaHeight);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_timeAtPoint);
    (void)AddCtrl(m_staticObservations);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_gdop);
    // Done last, when the lines whose labels have to align are in place.
    FitColonToLabels();
}

SurveyRefDlgC::~SurveyRefDlgC() { m_model->Release(); }

void SurveyRefDlgC::OnDialogActivated()
{
    // The page only reports on the running occupation, so none of its five lines takes the focus.
    for (GUI::ComboLineCtrlC* line : std::initializer_list<GUI::ComboLineCtrlC*>{
             m_pointId, m_antennaHeight, m_timeAtPoint, m_staticObservations, m_gdop}) {
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a state every line takes
    }
    // The id is copied as text at this moment, while the lines below are given the model itself.
    m_pointId->GetStringInputCtrl()->SetValueStr(m_model->GetPointId());
    // Survey models: never refused.
    (void)m_antennaHeight->SetModel(m_model);
    (void)m_timeAtPoint->SetModel(m_model);
    (void)m_staticObservations->SetModel(m_model);
    (void)m_gdop->SetModel(m_model);
}

// ----- a new reference point -----

NewRefPointDialogC::NewRefPointDialogC(const SDI::PositionC& position)
    : m_pointId(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)), m_position(position)
{
    SetHelpTok(TOK_NEW_POINT_HELP);
    m_pointId->SetId(LINE_POINT_ID);
    m_pointId->SetTextTok(SURVEY_SETUP_REF_PANEL_TOK_POINT_ID);
    m_pointId->GetStringInputCtrl()->SetCharsCountMax(POINT_ID_LENGTH);
    // The line itself lets an empty id pass; ValidateInput then turns it down with a message that
    // names the field.
    m_pointId->SetEmptyAllowed(true);
    (void)AddCtrl(m_pointId); // a new line with an id of its own: never refused
    for (int line = 0; line < 4; ++line) {
        (void)InsertEmptyLine();
    }
    (void)m_coordinates.Place(*this); // placed once, here
    m_coordinates.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
}

StringC NewRefPointDialogC::GetPointId() const { return m_pointId->GetStringInputCtrl()->GetValueStr(); }

// The failing control is set in advance and reset only on success, so each early return already
// names the id line. An empty id gives IV_Invalid and an id already in the job gives IV_Empty;
// OnF1Pressed treats both alike, as anything but IV_Valid.
GUI::InputValidationC::ResultT NewRefPointDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    const StringC id = GetPointId();
    failed = m_pointId;
    if (id.IsEmpty()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, SURVEY_SETUP_REF_PANEL_TOK_POINT_ID))); // acknowledged only
        (void)SetFocusCtrl(m_pointId); // the id line takes the focus
        return GUI::InputValidationC::IV_Invalid;
    }
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    // Without an open job the duplicate test is skipped and the id counts as valid; the store in
    // OnF1Pressed opens the job again and gives up if that fails.
    if (database != nullptr && ABL::DBCommonFunctionsC::CheckIfTechPointExists(id, POINT_ID_CLASSES, database, true)) {
        (void)SetFocusCtrl(m_pointId); // the id line takes the focus
        return GUI::InputValidationC::IV_Empty;
    }
    failed = nullptr;
    return GUI::InputValidationC::IV_Valid;
}

void NewRefPointDialogC::OnDialogActivated() { m_coordinates.SetPosition(m_position, true); }

HereCoordContollerC::HereCoordContollerC(const SDI::PositionC& position)
{
    // The screen shows the shown page's title: the new point's.
    SetTitleTok(0, TOK_NEW_POINT_TITLE);
    (void)AddDialog(DLG_COORDINATES, new NewRefPointDialogC(position)); // a new dialog: never refused
    (void)SetActiveDialog(DLG_COORDINATES, false);                       // added just above
}

NewRefPointDialogC* HereCoordContollerC::GetPage() const
{
    // The cast relies on the constructor, which registers a NewRefPointDialogC under this id.
    return static_cast<NewRefPointDialogC*>(GetDialog(DLG_COORDINATES));
}

NewRefPointContollerC::NewRefPointContollerC(const SDI::PositionC& position)
    : m_coordinates(new HereCoordContollerC(position)), m_position(position)
{
    SetTitleTok(0, TOK_NEW_POINT_TITLE);
    SetFunctionKey(GUI::FK_F1, FKDef(SURVEY_SETUP_REF_PANEL_TOK_STORE, this));
    // Quitting the new point quits the set-up as well (code 3).
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
    (void)Expect(AddPage(m_coordinates, TOK_COORDINATES_PAGE), __FILE__, __LINE__,
                 "AddPage( poHereCoordController, T_DM_COORDS_PAGE_TOK )");
    if (!Expect(AddPage(m_codes.CreateCodesPage(ODM::DbTechnicalPointRefC()), TOK_CODE_PAGE), __FILE__, __LINE__,
                "AddPage( poCodeCtrl, TT_H_PT_CODE_PAGE_TOK )")) {
        m_codes.DropPage();
    }
}

// Stores the new point in a fixed order: the id and codes are checked first, since those checks
// need no transaction, then the points and codes are written together. On a refusal the page
// concerned comes to the front and the screen stays open for another try.
void NewRefPointContollerC::OnF1Pressed()
{
    NewRefPointDialogC* page = m_coordinates->GetPage();
    GUI::BaseCtrlC* failed = nullptr;
    if (page->ValidateInput(failed) != GUI::InputValidationC::IV_Valid) {
        (void)SelectPage(0); // the coordinates page is there
        return;
    }
    if (!m_codes.CheckAndStore()) {
        (void)SelectPage(PAGE_CODES); // the refused value was told
        return;
    }
    const StringC id = page->GetPointId();
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        // Asked before the first record is created, so a refusal has nothing to undo.
        if (!m_codes.CheckMissmatch(id)) {
            return; // told in its box; nothing written
        }
        // The id may already have an abstract point although ValidateInput found no technical
        // point in its classes. That one is reused, so the job does not get a second abstract
        // point for the same id.
        ODM::DbAbstractPointRefC abstractPoint = ABL::DBCommonFunctionsC::GetAbstractPoint(id, database);
        if (abstractPoint.IsNull()) {
            ODM::DbAbstractPointC source(id.c_str());
            abstractPoint = ODM::DbAbstractPointRefC(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source));
        }
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
        point->SetPosition(ReferencePosition(m_position, CLASS_MEASURED));
        // The class is set on the position and again on the point itself; WriteStoredPoint does
        // the same, and both places have to agree.
        point->SetCoordinateClass(CLASS_MEASURED);
        point->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
        point->SetCreatorApplication(SurveyApplication(database));
        point->SetAbstractPoint(abstractPoint);
        // The codes get the point's own time stamp, so the two records carry the same time.
        if (!m_codes.Store(database, ODM::DbTechnicalPointRefC(point), point->GetTimeStamp())) {
            return; // told in its box; the transaction ends unwritten
        }
        // A single commit covers the points and the codes, so no point is left in the job without
        // the codes entered for it.
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        transaction.HandleError(error, false);
        return;
    }
    // Set only after the commit: the panel reads this id when the controller closes and selects
    // the point by it.
    m_storedId = id;
    (void)Close(GUI::EC_KEY_CONT, false); // the panel takes the close
}

// ----- the panel -----

GPSSetupRefPanelControllerC::GPSSetupRefPanelControllerC() : m_data(std::make_unique<SetupRefPanelControllerDataC>()) {}

GPSSetupRefPanelControllerC::~GPSSetupRefPanelControllerC() = default;

SetupRefPanelDialogC* GPSSetupRefPanelControllerC::Panel() const
{
    // The result is null until the first activation adds the page and again after
    // OnControllerClosed has destroyed it.
    return static_cast<SetupRefPanelDialogC*>(GetDialog(DLG_PANEL));
}

// F3 appears only while the remembered point can be written back into the job. The keys are set
// anew on each call and then activated together, so a hidden F3 does not stay on the key line.
void GPSSetupRefPanelControllerC::ShowKeys(bool withRecreate)
{
    m_recreateShown = withRecreate;
    SetFunctionKey(GUI::FK_F1, FKDef(SURVEY_SETUP_REF_PANEL_TOK_CONT, this));
    if (withRecreate) {
        SetFunctionKey(GUI::FK_F3, FKDef(TOK_RECREATE, this));
    } else {
        HideFunctionKey(GUI::FK_F3);
    }
    SetFunctionKey(GUI::FK_F4, FKDef(SURVEY_SETUP_REF_PANEL_TOK_NEW, this));
    ActivateFunctionKeys();
}

// Builds the page first and reads the archive afterwards, because CheckStoredPoint works on the
// page's point list. F3 starts hidden and is shown only if that check asks for it.
void GPSSetupRefPanelControllerC::OnControllerActivated()
{
    if (!MeasurementC::IsReference()) {
        (void)Close(GUI::EC_KEY_CONT, false); // a rover needs no reference set-up
        return;
    }
    // The job is opened once and kept for later activations; if opening failed, the next
    // activation tries again.
    if (m_database == nullptr) {
        m_database = m_job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    }
    SetTitleTok(0, SURVEY_SETUP_REF_PANEL_TOK_TITLE);
    if (Panel() != nullptr) {
        (void)DestroyDialog(DLG_PANEL); // a fresh page for this activation
    }
    (void)AddDialog(DLG_PANEL, new SetupRefPanelDialogC(this, m_database)); // the id is free now
    (void)SetActiveDialog(DLG_PANEL);
    ShowKeys(false);

    CPI::SystemArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_ID);
    if (!ABL::LoadArchive(archive, "Reference setup")) {
        return; // nothing remembered: F3 stays hidden
    }
    SetupRefPanelControllerDataC& data = *m_data;
    char16_t id[CPI::ArchiveC::MAX_READ_STRING] = {};
    unsigned long datum = 0;
    unsigned long system = 0;
    unsigned long height = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The order of the values is the format: id, unique id, x, y, z, datum, system and height,
    // exactly as OnF1Pressed writes them. A change on one side needs the same change on the other.
    archive >> id >> data.uniqueId >> x >> y >> z >> datum >> system >> height;
    data.pointId = StringC(id);
    data.coordinates = SDI::CoordinatePointC(x, y, z);
    // The constructor takes the system before the datum, the reverse of the archive's order. The
    // explicit casts would hide an exchange of the two numbers.
    data.crs = SDI::CoordinateReferenceSystemC(SDI::CoordinateReferenceSystemC::CoordSystemKindT(system),
                                               SDI::CoordinateReferenceSystemC::GeodeticDatumKindT(datum),
                                               SDI::CoordinateReferenceSystemC::HeightKindT(height));
    CheckStoredPoint();
}

// Looks for the remembered point in the job and compares the coordinates. If the point is absent,
// carries another id or cannot be converted, F3 is offered. If it agrees, it simply stays
// selected. If it has moved, the user decides which coordinates hold.
void GPSSetupRefPanelControllerC::CheckStoredPoint()
{
    SetupRefPanelControllerDataC& data = *m_data;
    ABL::DataManagementPointCtrlC* points = Panel()->GetPointList();
    if (!points->SelectedPoint(data.pointId, false)) {
        ShowKeys(true);
        return;
    }
    ABL::TransactionManagerC transaction;
    try {
        // Opened for writing although it starts with reading, because the answer to the message
        // below may lead to WriteStoredPoint. The early returns leave without a commit.
        transaction.Begin(true, false);
        const ODM::DbTechnicalPointRefC point = points->GetSelectedPoint();
        const ODM::DbAbstractPointRefC abstractPoint = point.IsNull() ? ODM::DbAbstractPointRefC() : point->GetAbstractPoint();
        // The selected entry has to carry the remembered id itself before its coordinates are
        // compared; otherwise a different point could be judged as moved.
        if (abstractPoint.IsNull() || StringC(abstractPoint->GetPointId()) != data.pointId) {
            ShowKeys(true);
            return;
        }
        SDI::CoordinatePointC job;
        try {
            job = RefWgs84Cartesian(point->GetPosition()).GetCoords();
        } catch (const CVT::ErrorC&) {
            // A conversion error is not shown at this place: the point cannot be compared, so it
            // is treated like an absent one and F3 is offered.
            ShowKeys(true);
            return;
        }
        const SDI::CoordinatePointC& stored = data.coordinates;
        // The limit applies to each axis separately, not to the distance, and a difference of
        // exactly SAME_POINT still counts as the same point.
        if (std::fabs(job.GetOrd1() - stored.GetOrd1()) <= SAME_POINT &&
            std::fabs(job.GetOrd2() - stored.GetOrd2()) <= SAME_POINT &&
            std::fabs(job.GetOrd3() - stored.GetOrd3()) <= SAME_POINT) {
            return;
        }
        // The answer No puts the remembered coordinates back into the job. With another answer the
        // job's point stays as it is and the commit below has nothing to write.
        if (ABL::ShowMessage(ABL::MsgDefC(MSG_POINT_MOVED, 0, data.pointId)) == GUI::MessageDialogC::MBR_NO) {
            if (!WriteStoredPoint()) {
                return;
            }
            transaction.Checkpoint();
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        transaction.HandleError(error, false);
        return;
    }
    // Reached after either answer, so the list and the displayed coordinates are read again from
    // the job.
    SelectPoint(data.pointId);
}

// Writes the remembered point into the job, using the id, coordinates and reference system read
// from the archive. The caller must have a write transaction open and commits it. The conversion
// comes before the first database access, so a result of false means that nothing was changed and
// the user has been told.
bool GPSSetupRefPanelControllerC::WriteStoredPoint()
{
    const SetupRefPanelControllerDataC& data = *m_data;
    SDI::PositionC stored;
    stored.SetCRS(data.crs);
    stored.SetCoords(data.coordinates);
    SDI::PositionC ellipsoidal;
    try {
        ellipsoidal = Wgs84Ellipsoidal(stored);
    } catch (const CVT::ErrorC& error) {
        ShowConversionError(error);
        return false;
    }
    // The filter list and the query are given the addresses of these locals, so they have to live
    // until SelectElement has returned.
    ODM::DbTechPointIdFilterC ofId(data.pointId.c_str(), false);
    ODM::DbTechPointStatusFilterC anyStatus(0, 0);
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&ofId);
    filters.AppendFilter(&anyStatus);
    ODM::DbTechnicalPointSortCriterionC byId(ODM::SortorderEnumT(0), ODM::DbTechnicalPointC::SC_PointId);
    const ODM::DbTechnicalPointRefC found =
        ODM::DbTechnicalPointExtentC(m_database, true).SelectElement(&filters, &byId, nullptr);
    ODM::DbTechnicalPointC* point = nullptr;
    ODM::DbAbstractPointRefC abstractPoint;
    // There are three cases. Without a point of this id, an abstract and a technical point are
    // created. A found point of class 15 is overwritten in place. A found point of another class,
    // such as 40 from the new-point page, stays untouched, and its abstract point gets an
    // additional technical point.
    if (found.IsNull()) {
        ODM::DbAbstractPointC source(data.pointId.c_str());
        abstractPoint = ODM::DbAbstractPointRefC(ODM::DbAbstractPointC::CreateAbstractPoint(m_database, &source));
        point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
    } else {
        abstractPoint = found->GetAbstractPoint();
        point = found->GetPosition().GetCoordinateClass() == CLASS_REFERENCE
                    ? found.operator->()
                    : ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
    }
    abstractPoint->SetPointId(data.pointId.c_str());
    // The bit is cleared only where it is set, so a record without it gets no status change.
    if ((point->GetStatus() & STATUS_BIT_0) != 0) {
        point->ModifyStatus(0, STATUS_BIT_0);
    }
    if ((abstractPoint->GetStatus() & STATUS_BIT_0) != 0) {
        abstractPoint->ModifyStatus(0, STATUS_BIT_0);
    }
    SDI::PositionC position = ReferencePosition(ellipsoidal, CLASS_REFERENCE);
    // The subclass is set separately because ReferencePosition, shared with the new-point page,
    // sets only the class.
    position.SetCoordinateSubClass(SUBCLASS_REFERENCE);
    point->SetPosition(position);
    point->SetCoordinateClass(CLASS_REFERENCE);
    point->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
    point->SetCreatorApplication(SurveyApplication(m_database));
    point->SetAbstractPoint(abstractPoint);
    return true;
}

// Reloads the list before selecting, as a point just written is not in the old list.
void GPSSetupRefPanelControllerC::SelectPoint(const StringC& id)
{
    SetupRefPanelDialogC* panel = Panel();
    ABL::DataManagementPointCtrlC* points = panel->GetPointList();
    points->RefreshList();
    (void)points->SelectedPoint(id, false); // an empty or unknown id leaves the first choice
    // Sent by hand, since the selected id can be the same as before while its coordinates in the
    // job have changed. The page reacts in OnPointChanged and reads the point again.
    points->GetSubject()->NotifySync(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(points->GetId()));
}

// Writes the remembered point back and then hides F3. If the conversion or the database fails, the
// method leaves early and F3 stays available for another try.
void GPSSetupRefPanelControllerC::OnF3Pressed()
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (!WriteStoredPoint()) {
            return;
        }
        transaction.Checkpoint();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        transaction.HandleError(error, false);
        return;
    }
    // Done after the commit, because the refresh makes the page start a read transaction of its
    // own.
    SelectPoint(m_data->pointId);
    ShowKeys(false);
}

// Accepts the selected point: both conversions come first, then the archive is written, then the
// model is filled and the panel closes. A missing selection or a failed conversion therefore
// leaves the archive and the model as they were, and the panel stays open.
void GPSSetupRefPanelControllerC::OnF1Pressed()
{
    ABL::DataManagementPointCtrlC* points = Panel()->GetPointList();
    // Null when there is no model or it is of another kind; the point is then still remembered in
    // the archive and the panel closes as usual.
    SurveyModelC* model = dynamic_cast<SurveyModelC*>(GetModel());
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC point = points->GetSelectedPoint();
        if (point.IsNull()) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POINT_SELECTED, 0)); // acknowledged only
            return;
        }
        const SDI::PositionC position = point->GetPosition();
        SDI::PositionC ellipsoidal;
        SDI::PositionC cartesian;
        try {
            ellipsoidal = Wgs84Ellipsoidal(position);
            cartesian = RefWgs84Cartesian(position);
        } catch (const CVT::ErrorC& error) {
            ShowConversionError(error);
            return;
        }
        const ODM::DbAbstractPointRefC abstractPoint = point->GetAbstractPoint();
        const StringC id = abstractPoint.IsNull() ? StringC() : StringC(abstractPoint->GetPointId());
        CPI::SystemArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_ID);
        (void)Expect(archive.SetVersionNumber(ARCHIVE_VERSION), __FILE__, __LINE__, "oArchive.SetVersionNumber( 1 )");
        const SDI::CoordinatePointC& xyz = cartesian.GetCoords();
        const SDI::CoordinateReferenceSystemC& crs = cartesian.GetCRS();
        // This order must match the reading in OnControllerActivated, with the datum ahead of the
        // system. The coordinates are the cartesian ones, which CheckStoredPoint later compares
        // axis by axis.
        archive << id.c_str() << point->GetUniqueId() << xyz.GetOrd1() << xyz.GetOrd2() << xyz.GetOrd3()
                << static_cast<unsigned long>(crs.GetDatumKind()) << static_cast<unsigned long>(crs.GetSystemKind())
                << static_cast<unsigned long>(crs.GetHeightKind());
        (void)Expect(archive.Store(), __FILE__, __LINE__, "oArchive.Store()");
        if (model != nullptr) {
            // The height kind is changed in a copy of the reference system, which is then put back
            // into the position before the model receives it.
            SDI::CoordinateReferenceSystemC withHeight = ellipsoidal.GetCRS();
            withHeight.SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(1));
            ellipsoidal.SetCRS(withHeight);
            // Id, position and point reference are all in place before the model is set again, so
            // the refreshed observers see one consistent point.
            model->SetPointId(id, true);
            model->SetPosition(ellipsoidal);
            model->SetPointRef(point);
            (void)SetModel(model); // the same model again: its observers refresh
        }
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        transaction.HandleError(error, false);
        return;
    }
    // The read-only transaction ends unwritten as the manager goes.
    (void)Close(GUI::EC_KEY_CONT, false); // the parent takes the close
}

// Takes the receiver's last position as a proposal for a new point, moves its height to the
// configured antenna and opens the new-point controller. Nothing is written to the job here; that
// happens when the user stores in the sub-controller.
void GPSSetupRefPanelControllerC::OnF4Pressed()
{
    CSC::CommonStatusControllerC* status = StatusController();
    ODM::PositionC last;
    SDI::GPSMeasDataImplC meas;
    if (status == nullptr ||
        status->getPosition(status->getPositionHandleLast(SURVEY_SETUP_REF_PANEL_POSITION_KIND_LAST), &last, &meas) != CPI::RC_OK) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POSITION, 0)); // acknowledged only
        return;
    }
    SDI::PositionC position;
    *position.GetImpl() = last;
    // The point refers to the configured antenna set-up.
    QCF::AntennaConfigC antenna;
    SDI::GPSAntHeightC configured;
    if (antenna.get() == CPI::RC_OK) {
        configured.SetHeight(antenna.getStaticHeight().height, antenna.getStaticHeight().vertical);
    }
    SDI::GPSMeasDataC measData;
    *measData.GetImpl() = meas;
    SDI::GPSAntHeightC measured;
    (void)measData.GetAntHeight(measured); // without one the receiver measured with none
    SDI::CoordinatePointC coords = position.GetCoords();
    // The position was computed with the antenna height in the measurement data, so a higher
    // configured antenna lowers the point. With 2.0 configured, 1.75 measured and a height of
    // 100.0 the new height is 99.75.
    coords.SetOrd3(coords.GetOrd3() - (configured.GetVertAntHeight() - measured.GetVertAntHeight()));
    position.SetCoords(coords);
    auto* newPoint = new NewRefPointContollerC(position);
    // When the controller is not accepted it still belongs to this method, which therefore deletes
    // it.
    if (!AddController(NEW_POINT, newPoint, true)) {
        delete newPoint;
    }
}

// Continues after the new-point controller has closed: quitting there closes the panel as well,
// while another code brings the page back. After a store the new point is selected; otherwise the
// id is empty and the refreshed list decides.
void GPSSetupRefPanelControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != NEW_POINT) {
        GUI::ControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    auto* newPoint = static_cast<NewRefPointContollerC*>(GetController(NEW_POINT));
    // The id is fetched before the controller is destroyed, since it is held in that object.
    const StringC stored = code == GUI::EC_KEY_CONT ? newPoint->GetStoredPointId() : StringC();
    (void)DestroyController(NEW_POINT); // it is there
    if (code == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false); // the parent takes the close
        return;
    }
    (void)SetActiveDialog(DLG_PANEL);
    SelectPoint(stored);
}

// The page goes with the panel, which releases its height model and detaches its observer; the
// next activation builds a new one.
void GPSSetupRefPanelControllerC::OnControllerClosed(long) { (void)DestroyDialog(DLG_PANEL); }

} // namespace GBL
