/*
 * Drives the definition screen from the remembered entries to a finished line or arc in the shared
 * model. The constructor builds the main and map pages, OnInitController fills the model from two
 * archives, and the tab hooks carry points between the pages. F1 checks the input, collects and
 * keeps the entries, then runs a fixed chain: construct the reference or read the stored one,
 * start the grid converter, convert, shift. Each step takes its geometry from the model, and those
 * that change it write it back, so the order matters and a failed chain ends with that geometry
 * emptied.
 */
#include "REF_DefRefTabController.h"

#include "REF_DefRefMainPage.h"
#include "REF_DefRefMapPage.h"
#include "REF_DefRefPoints.h"
#include "REF_RefLineAppl.h"
#include "REF_Util.h"

#include "STO_ConfigController.h"
#include "STO_DbErrorReport.h"
#include "STO_RefLineAccessors.h"
#include "STO_RefLineChooser.h"
#include "STO_RefLineDefinition.h"
#include "STO_RefLineNewEditModel.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Polyline2D.h"
#include "GMP_Result.h"
#include "MAT_Survey.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace REF {

namespace {

constexpr unsigned long DEF_REF_TAB_CONTROLLER_ARCHIVE_VERSION = 1;
constexpr unsigned short DEF_REF_TAB_CONTROLLER_TOK_TITLE = 50;
constexpr unsigned short TOK_TAB_MAIN = 51;
constexpr unsigned short TOK_TAB_MAP = 52;
constexpr unsigned short DEF_REF_TAB_CONTROLLER_TOK_KEY_CONT = 68;
constexpr unsigned long LOG_LEVEL = 100;
constexpr int32_t SET_WITH_INSTRUMENT = 3;
constexpr int32_t SET_WITHOUT_INSTRUMENT = 2;
// Remembered values when none are kept.
constexpr double DEFAULT_HDIST = 100.0;
constexpr double DEFAULT_GRADE = std::numbers::pi / 2;
constexpr double DEFAULT_RADIUS = 100.0;
constexpr long DEFAULT_ARC_METHOD = RefLineModelC::AM_RADIUS;

// A text of the archive, cut to the characters kept.
StringC readText(CPI::ArchiveC& archive)
{
    const StringC text = STO::ConfigControllerC::ReadText(archive, StringC());
    return StringC(text.View().substr(0, DefRefTabControllerC::ARCHIVE_TEXT_CHARS));
}

// The value starts as the fallback, which therefore stands if the read leaves it untouched.
uint16_t readChoice(CPI::ArchiveC& archive, uint16_t fallback)
{
    unsigned short value = fallback;
    archive >> value;
    return value;
}

// Only an exact match counts: with another version the readers fall back to their defaults, as if
// nothing had been kept. A change to the order or type of the stored fields therefore needs a new
// number, or old archives would be read into the wrong fields.
bool hasVersion(const CPI::ArchiveC& archive)
{
    unsigned long version = 0;
    return archive.GetVersionNumber(&version) && version == DEF_REF_TAB_CONTROLLER_ARCHIVE_VERSION;
}

void logPoint(const char* format, const GMP::Point3DC& point)
{
    UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_LEVEL, format, point.GetX(), point.GetY(), point.GetZ());
}

// Both end points are dereferenced, so the segment must have them. ShiftLine and ShiftArc call
// this only with geometry they have got from the model or just built.
void logSegment(const char* from, const char* to, const GMP::SegmentC& segment)
{
    logPoint(from, *segment.GetFromPoint());
    logPoint(to, *segment.GetToPoint());
}

// The first segment of the stored reference of `selector` when it is a `SegmentT`.
template <class SegmentT>
std::unique_ptr<ODM::DbFeatureC> readStoredSegment(STO::ManageReferenceCtrlC* selector, SegmentT& result)
{
    // A missing selector is treated like an empty selection; both end in a null result, which the
    // callers take as a failed read.
    const ODM::DbFeatureRefC selected = selector != nullptr ? selector->GetSelectedPoint() : ODM::DbFeatureRefC();
    std::unique_ptr<ODM::DbFeatureC> feature = selected.IsNull() ? nullptr : GetFeatureOfRef(selected);
    if (feature == nullptr) {
        return nullptr;
    }
    const auto* polyline = dynamic_cast<const GMP::Polyline2DC*>(feature->GetGeometry().Get());
    GMP::RefCountPtrC<GMP::SegmentC> segment;
    if (polyline == nullptr || polyline->GetSegmentCount() < 1 || GMP::Failed(polyline->GetSegment(0, segment))) {
        return nullptr;
    }
    // The cast tells a line from an arc. A feature whose first segment is of the other kind gives
    // null and leaves `result` untouched.
    const auto* typed = dynamic_cast<const SegmentT*>(segment.Get());
    if (typed == nullptr) {
        return nullptr;
    }
    result = *typed;
    // The feature goes back to the caller along with the geometry, because the ids of the
    // definition points are read from its record afterwards.
    return feature;
}

StringC pointIdOf(const ODM::DbTechnicalPointRefC& point)
{
    StringC id;
    (void)GetPointIdOfTechPoint(id, point); // an unusable point still shows its id
    return id;
}

// The grid converter at `start` of the defined object; at once without a
// sensor that needs one. A line of a local grid (not geographic) is used as it
// stands (see toGrid), so it is defined even where no grid of the active system
// starts at its first point.
bool initGridConverter(RefLineModelC& model, const GMP::SegmentC& defined)
{
    if (ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_OTHER) {
        return true;
    }
    if (defined.IsEmpty()) {
        return false;
    }
    const bool started = model.GetGridConverter()->Initialize(*defined.GetFromPoint());
    // A failed start is forgiven only when the segment has a spatial reference with a datum kind
    // other than 0. A geographic segment, or one without a reference, still needs the converter
    // and fails here.
    const auto reference = defined.GetSpatialReference();
    return started || (reference && reference->GetDatumKind() != GMP::SpatialReferenceC::GeodeticDatumKindT{0});
}

// `segment` into the converter's grid when it is geographic (datum kind 0).
bool toGrid(RefLineModelC& model, GMP::SegmentC& segment)
{
    // Without a spatial reference there is no telling whether the segment must be projected, so it
    // is refused rather than taken as grid.
    if (segment.IsEmpty() || !segment.GetSpatialReference()) {
        return false;
    }
    if (segment.GetSpatialReference()->GetDatumKind() != GMP::SpatialReferenceC::GeodeticDatumKindT{0}) {
        return true;
    }
    const ABL::GridConverterC* converter = model.GetGridConverter();
    // initGridConverter returns early for INSTRUMENT_OTHER without starting the converter, so a
    // geographic segment can get here with the converter not initialized; it is then refused.
    if (!converter->IsInitialized()) {
        return false;
    }
    const GMP::GeoTransformationSetC set(converter->GetTransformationSet());
    return segment.Project(set.GetToSpatialReference(), set) == GMP::S_OK;
}

} // namespace

// The main page must be made before the map page, because the map model takes its database from
// the main page's dialog. The order of the AddPage calls also sets the page positions that
// PAGE_MAIN and PAGE_MAP are compared with.
DefRefTabControllerC::DefRefTabControllerC(GUI::ApplicationC* application, RefLineModelC* model,
                                           ConfigModelC* configuration)
    : m_applicationNumber(application != nullptr ? application->GetApplicationNumber()
                                                 : RefLineApplC::APPLICATION_NUMBER),
      m_mapModel(new STO::ManageReferenceNewEditModelC())
{
    const GUI::HourGlasC busy(true);
    SetTxtApplicationId(application != nullptr ? application->GetTxtApplicationId()
                                               : RefLineApplC::APPLICATION_NUMBER);
    if (model == nullptr) {
        model = new RefLineModelC(configuration);
    }
    // This reference belongs to the controller and keeps the map model alive for its own lifetime;
    // the destructor gives it back.
    m_mapModel->AddRef();
    (void)SetModel(model); // the screen takes any model
    // ReadConfigSetData opens its archive under the number held by the model, so the number has to
    // be set before OnInitController runs.
    model->SetConfigSetNumber(ConfigSetNumber());
    const auto titleApp = static_cast<unsigned short>(GetTxtApplicationId());
    SetTitleTok(titleApp, DEF_REF_TAB_CONTROLLER_TOK_TITLE);
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(GetTxtApplicationId(), DEF_REF_TAB_CONTROLLER_TOK_KEY_CONT, GUI::FKDef::FLAG_ENABLED, this));
    m_mainPage = new DefRefMainPageControllerC(this, model, m_mapModel);
    m_mainPage->SetRunInTabbedDialog();
    m_mainPage->SetTitleTok(titleApp, DEF_REF_TAB_CONTROLLER_TOK_TITLE); // the desktop reads the shown page's title
    // A page that is not accepted stays ours to delete. Its pointer is then nulled, which is why
    // the other methods test m_mainPage, m_mapPage and the main dialog before using them.
    if (!AddPage(m_mainPage, TOK_TAB_MAIN)) {
        delete m_mainPage;
        m_mainPage = nullptr;
    }
    m_mapModel->SetDatabase(GetMainPageDialog() != nullptr ? GetMainPageDialog()->GetDatabase() : nullptr);
    auto* map = new DefRefMapPageControllerC(m_mapModel);
    map->SetRunInTabbedDialog();
    map->SetTitleTok(titleApp, DEF_REF_TAB_CONTROLLER_TOK_TITLE);
    m_mapPage = map;
    if (!AddPage(map, TOK_TAB_MAP)) {
        delete map;
        m_mapPage = nullptr;
    }
}

DefRefTabControllerC::~DefRefTabControllerC()
{
    (void)m_mapModel->Release(); // the pages may hold it still
}

// Choices made with an instrument and without one live in separate sets, so changing the task in
// one situation does not alter what is offered in the other.
int32_t DefRefTabControllerC::ConfigSetNumber()
{
    return ABL::AppSystemInfoC::Instance()->GetInstrumentType() != ABL::AppSystemInfoC::INSTRUMENT_OTHER
               ? SET_WITH_INSTRUMENT
               : SET_WITHOUT_INSTRUMENT;
}

DefRefMainPageDialogC* DefRefTabControllerC::GetMainPageDialog() const
{
    return m_mainPage != nullptr ? m_mainPage->GetMainDialog() : nullptr;
}

// Both reads write only into the model, so the lines of the page have to be refreshed after them.
// The temporary entries and the settings fill different fields and do not depend on each other.
void DefRefTabControllerC::OnInitController()
{
    GUI::TabbedControllerC::OnInitController();
    (void)ReadTemporaryData(); // defaults when nothing is kept
    (void)ReadConfigSetData();
    if (GetMainPageDialog() != nullptr) {
        GetMainPageDialog()->RefreshControls(); // the page may have been shown before the values came
    }
}

// The definition is handed over before the map page is selected, so that the map draws the current
// state. The tab change itself is never refused here.
bool DefRefTabControllerC::OnPreSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous)
{
    if (page == m_mapPage && GetMainPageDialog() != nullptr) {
        GetMainPageDialog()->PassToMapPage();
    }
    (void)previous;
    return true;
}

void DefRefTabControllerC::OnTabChange(unsigned char page, unsigned char previous)
{
    GUI::TabbedControllerC::OnTabChange(page, previous);
    if (previous == 255) {
        return;
    }
    // The page being left writes its entries into the model. ValidateMainPage is not part of a tab
    // change; it runs on F1.
    if (GUI::ControllerC* left = GetPage(previous)) {
        if (GUI::BaseDialogC* dialog = left->GetActiveDialog()) {
            dialog->UpdateData();
        }
    }
}

// Points picked on the map are taken back as soon as the main page is selected, before the base
// class finishes the change.
void DefRefTabControllerC::OnPostSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous)
{
    if (page == m_mainPage && GetMainPageDialog() != nullptr) {
        GetMainPageDialog()->TakeFromMapPage();
    }
    GUI::TabbedControllerC::OnPostSelectTab(page, previous);
}

// Returns 0 when the input is accepted, otherwise the refusal's code, and 2 when there is no main
// page. F1 can be pressed on the map page, so a refusal first brings the main page to the front
// and then sets the focus.
long DefRefTabControllerC::ValidateMainPage()
{
    if (m_mainPage == nullptr) {
        return 2;
    }
    GUI::BaseCtrlC* failed = nullptr;
    const long result = m_mainPage->ValidateInput(failed);
    if (result != 0) {
        (void)SelectPage(PAGE_MAIN); // the first page: always there
        // A line of the page can exist without being in one of the variable slots, so the focus is
        // set only on a line that is added.
        if (failed != nullptr && failed->IsAdded()) {
            (void)GetMainPageDialog()->SetFocusCtrl(failed); // a shown line of the page
        }
    }
    return result;
}

// ---- The remembered values ----

bool DefRefTabControllerC::ReadTemporaryData()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    CPI::TemporaryArchiveC archive(m_applicationNumber, TEMPORARY_ARCHIVE);
    const bool kept = ABL::LoadArchive(archive, "Reference line entries") && hasVersion(archive);
    // Each call takes the next text from the archive, so the entries must be asked for in the
    // order they were written: start, second, end. Only the text comes back; the point itself
    // stays at its default.
    const auto entry = [&] { return RefLineModelC::PointEntryT{StringC(), kept ? readText(archive) : StringC(), {}}; };
    model->SetStartEntry(entry());
    model->SetSecondEntry(entry());
    model->SetEndEntry(entry());
    // The initial numbers are the defaults and stand when nothing is kept. Their order (azimuth,
    // distance, grade, height difference, radius) has to match the one in SaveTemporaryData.
    double values[] = {0.0, DEFAULT_HDIST, DEFAULT_GRADE, 0.0, DEFAULT_RADIUS};
    if (kept) {
        for (double& value : values) {
            archive >> value;
        }
    }
    model->SetAzimuth(values[0]);
    model->SetHorizontalDistance(values[1]);
    model->SetGrade(values[2]);
    model->SetHeightDifference(values[3]);
    model->SetRadius(values[4]);
    return kept;
}

bool DefRefTabControllerC::SaveTemporaryData()
{
    const RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    // A stored reference has no new entries to remember, so the ones kept from the last new
    // definition stay. The answer is true because nothing went wrong; false would make OnF1Pressed
    // log a failure.
    if (model->GetDefinitionMode() == RefLineModelC::MODE_STORED) {
        return true;
    }
    CPI::TemporaryArchiveC archive(m_applicationNumber, TEMPORARY_ARCHIVE);
    if (!archive.SetVersionNumber(DEF_REF_TAB_CONTROLLER_ARCHIVE_VERSION)) {
        return false;
    }
    RefLineModelC::PointEntryT entry;
    (void)model->GetStartEntry(entry);
    // Three texts followed by five numbers is the layout ReadTemporaryData expects. Any change has
    // to be made in both methods, together with the version number.
    archive << entry.textWithFlag.c_str();
    (void)model->GetSecondEntry(entry);
    archive << entry.textWithFlag.c_str();
    (void)model->GetEndEntry(entry);
    archive << entry.textWithFlag.c_str();
    archive << model->GetAzimuth() << model->GetHorizontalDistance() << model->GetGrade()
            << model->GetHeightDifference() << model->GetRadius();
    return archive.Store();
}

// Fills `into`, or the screen's own model when it is null. SaveConfigSetData passes a scratch
// model, so the kept choices can be read without disturbing what is on the screen. False also
// covers the case where nothing was kept; the model then holds the defaults.
bool DefRefTabControllerC::ReadConfigSetData(RefLineModelC* into)
{
    RefLineModelC* model = into != nullptr ? into : GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive(m_applicationNumber, static_cast<unsigned long>(model->GetConfigSetNumber()));
    const bool kept = ABL::LoadArchive(archive, "Reference line settings") && hasVersion(archive);
    if (!kept) {
        model->SetTask(RefLineModelC::TASK_MEASURE_LINE);
        model->SetDefinitionMode(RefLineModelC::MODE_NEW);
        model->SetLineMethod(RefLineModelC::LM_TWO_POINTS);
        model->SetArcMethod(DEFAULT_ARC_METHOD);
        model->SetStoredLineName(StringC());
        model->SetStoredArcName(StringC());
        return false;
    }
    // The fields are read one after another in the order SaveConfigSetData writes them: task,
    // mode, line method, arc method, line name, arc name.
    model->SetTask(readChoice(archive, static_cast<uint16_t>(RefLineModelC::TASK_MEASURE_LINE)));
    model->SetDefinitionMode(readChoice(archive, static_cast<uint16_t>(RefLineModelC::MODE_NEW)));
    model->SetLineMethod(readChoice(archive, static_cast<uint16_t>(RefLineModelC::LM_TWO_POINTS)));
    model->SetArcMethod(readChoice(archive, static_cast<uint16_t>(DEFAULT_ARC_METHOD)));
    model->SetStoredLineName(readText(archive));
    model->SetStoredArcName(readText(archive));
    return true;
}

bool DefRefTabControllerC::SaveConfigSetData()
{
    const RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    // The archive is written whole, so the choices that do not apply to the current task and mode
    // are read back first and written again unchanged.
    RefLineModelC stored(nullptr);
    stored.SetConfigSetNumber(ConfigSetNumber());
    (void)ReadConfigSetData(&stored); // the defaults when nothing is kept
    // For a new line by grade, the task, mode and line method come from the screen, while the arc
    // method and both names keep their stored values. For a stored arc only the task, mode and arc
    // name are new, and both methods stay as kept.
    const bool isNew = model->GetDefinitionMode() == RefLineModelC::MODE_NEW;
    const bool line = model->IsLineTask();
    const bool arc = model->IsArcTask();
    CPI::ConfigSetArchiveC archive(m_applicationNumber, static_cast<unsigned long>(stored.GetConfigSetNumber()));
    if (!archive.SetVersionNumber(DEF_REF_TAB_CONTROLLER_ARCHIVE_VERSION)) {
        return false;
    }
    StringC lineName;
    StringC arcName;
    (void)(isNew || !line ? stored : *model).GetStoredLineName(lineName);
    (void)(isNew || !arc ? stored : *model).GetStoredArcName(arcName);
    archive << static_cast<unsigned short>(model->GetTask())
            << static_cast<unsigned short>(model->GetDefinitionMode())
            << static_cast<unsigned short>(isNew && line ? model->GetLineMethod() : stored.GetLineMethod())
            << static_cast<unsigned short>(isNew && arc ? model->GetArcMethod() : stored.GetArcMethod());
    archive << lineName.c_str() << arcName.c_str();
    return archive.Store();
}

// ---- Defining the reference ----

bool DefRefTabControllerC::DefineLine()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    RefLineModelC::PointEntryT start;
    RefLineModelC::PointEntryT end;
    (void)model->GetStartEntry(start);
    (void)model->GetEndEntry(end);
    GMP::LineC line;
    std::vector<GMP::Point3DC> places;
    bool geographic = false;
    // Starting from failure means that points that cannot be fetched, or a method not handled
    // below, end the same way as a failed construction.
    int32_t result = GMP::E_FAIL;
    switch (model->GetLineMethod()) {
    case RefLineModelC::LM_TWO_POINTS:
        // Two points need no plane: the line is created directly between them, in whichever frame
        // they were found, and takes the spatial reference of the first.
        if (FetchDefinitionPoints({start.point, end.point}, places, geographic)) {
            (void)line.SetSpatialReference(places[0].GetSpatialReference()); // Create checks it
            result = line.Create(places[0], places[1]);
        }
        break;
    case RefLineModelC::LM_GRADE:
    case RefLineModelC::LM_HEIGHT_DIFF: {
        const double direction = MAT::SwitchMathSurveyAngle(model->GetAzimuth());
        // For a positive height difference the elevation equals atan(difference / distance). With
        // distance 100 and difference 10, atan(100 / 10) is about 1.471, and pi/2 minus that is
        // about 0.0997 rad.
        const double length = model->GetHorizontalDistance();
        // A height difference of 0 divides to infinity: a level line.
        const double elevation = model->GetLineMethod() == RefLineModelC::LM_GRADE
                                     ? MAT::SwitchMathSurveyAngle(model->GetGrade())
                                     : std::numbers::pi / 2 - std::atan(length / model->GetHeightDifference());
        if (FetchDefinitionPoints({start.point}, places, geographic)) {
            // The lambda builds from `at`, the points the helper hands it, and not from `places`,
            // since geographic places are first brought into a plane.
            result = STO::ConstructInPlane(line, places, geographic, [&](const std::vector<GMP::Point3DC>& at) {
                return line.Create(at[0], direction, length, elevation);
            });
        }
        break;
    }
    default:
        break;
    }
    const bool defined = result == GMP::S_OK;
    if (!defined) {
        // The model is written on failure too, so an earlier line cannot survive and be taken for
        // the result of this definition.
        line.SetEmpty();
    }
    model->SetDefinedLine(line);
    return defined;
}

// Constructs the arc from the entries in the model. It follows the pattern of DefineLine, with
// both methods going through a plane when the points are geographic, and leaves an empty arc in
// the model on failure.
bool DefRefTabControllerC::DefineArc()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    RefLineModelC::PointEntryT start;
    RefLineModelC::PointEntryT second;
    RefLineModelC::PointEntryT end;
    (void)model->GetStartEntry(start);
    (void)model->GetSecondEntry(second);
    (void)model->GetEndEntry(end);
    GMP::CircularArcC arc;
    std::vector<GMP::Point3DC> places;
    bool geographic = false;
    int32_t result = GMP::E_FAIL;
    switch (model->GetArcMethod()) {
    case RefLineModelC::AM_THREE_POINTS:
        if (FetchDefinitionPoints({start.point, second.point, end.point}, places, geographic)) {
            result = STO::ConstructInPlane(arc, places, geographic, [&](const std::vector<GMP::Point3DC>& at) {
                return arc.Create(at[0], at[1], at[2]);
            });
        }
        break;
    case RefLineModelC::AM_RADIUS:
        if (FetchDefinitionPoints({start.point, end.point}, places, geographic)) {
            const double radius = model->GetRadius();
            result = STO::ConstructInPlane(arc, places, geographic, [&](const std::vector<GMP::Point3DC>& at) {
                // The sign of the radius is a choice of its own: its size becomes the radius and
                // its sign the last argument. An entry of -50 gives radius 50 with false, and 100
                // gives radius 100 with true.
                return arc.Create(at[0], at[1], std::fabs(radius), radius > 0.0);
            });
        }
        break;
    default:
        break;
    }
    const bool defined = result == GMP::S_OK;
    if (!defined) {
        arc.SetEmpty();
    }
    model->SetDefinedArc(arc);
    return defined;
}

// The geometry comes from the first segment of the selected feature and the point ids from the
// feature's record. The main page must exist, because its selector holds the choice.
bool DefRefTabControllerC::ReadStoredLine()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    // Cleared first, so that every early return leaves no line from an earlier definition behind.
    model->SetDefinedLine(GMP::LineC());
    DefRefMainPageDialogC* page = GetMainPageDialog();
    GMP::LineC line;
    const std::unique_ptr<ODM::DbFeatureC> feature =
        readStoredSegment(page != nullptr ? page->GetStoredLineCtrl() : nullptr, line);
    if (feature == nullptr) {
        return false;
    }
    model->SetDefinedLine(line);
    const STO::ManageReferenceLinesAccessorC record(feature->GetGenericResult(""));
    model->SetStoredStartText(pointIdOf(record.GetStartPt()));
    model->SetStoredEndText(pointIdOf(record.GetEndPt()));
    // A line has no second point; emptying the text removes one left by a stored arc read before.
    model->SetStoredSecondText(StringC());
    return true;
}

// Unlike the line, the arc's start and end ids are found by looking up its end points in the job
// by position; only the second point is taken from the record. A failed lookup costs the ids but
// not the arc, so the method still succeeds.
bool DefRefTabControllerC::ReadStoredArc()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    model->SetDefinedArc(GMP::CircularArcC());
    DefRefMainPageDialogC* page = GetMainPageDialog();
    GMP::CircularArcC arc;
    const std::unique_ptr<ODM::DbFeatureC> feature =
        readStoredSegment(page != nullptr ? page->GetStoredArcCtrl() : nullptr, arc);
    if (feature == nullptr) {
        return false;
    }
    model->SetDefinedArc(arc);
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    // Declared outside the try block so that the code below can use whatever was found. If the
    // second lookup throws, the start already found is kept.
    ODM::DbTechnicalPointRefC start;
    ODM::DbTechnicalPointRefC end;
    if (database != nullptr) {
        try {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            start = ABL::DBCommonFunctionsC::GetTechPointRefFromPoint3DC(*arc.GetFromPoint(), database);
            end = ABL::DBCommonFunctionsC::GetTechPointRefFromPoint3DC(*arc.GetToPoint(), database);
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            GBL::LogDbError(__FILE__, __LINE__, error); // the ends stay without ids
        }
    }
    model->SetStoredStartText(pointIdOf(start));
    model->SetStoredEndText(pointIdOf(end));
    const STO::ManageReferenceArcsAccessorC record(feature->GetGenericResult(""));
    const ODM::DbTechnicalPointRefC second = record.GetSecondPt();
    model->SetStoredSecondPoint(second);
    model->SetStoredSecondText(pointIdOf(second));
    return true;
}

// Must run after the line is in the model, because the converter is started at its first point,
// and before ConvertLine2Grid, which may need the converter.
bool DefRefTabControllerC::InitLineGridConverter()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    GMP::LineC line;
    (void)model->GetDefinedLine(line); // an empty one fails where a converter is needed
    return initGridConverter(*model, line);
}

bool DefRefTabControllerC::InitArcGridConverter()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    GMP::CircularArcC arc;
    (void)model->GetDefinedArc(arc); // an empty one fails where a converter is needed
    return initGridConverter(*model, arc);
}

// Works on a copy and writes the outcome back either way: the converted line, or an empty one on
// failure, so no line in the wrong frame stays in the model.
bool DefRefTabControllerC::ConvertLine2Grid()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    GMP::LineC line;
    const bool converted = model->GetDefinedLine(line) && toGrid(*model, line);
    model->SetDefinedLine(converted ? line : GMP::LineC());
    return converted;
}

// The arc's counterpart of ConvertLine2Grid. A grid arc passes through unchanged, and a failed
// projection leaves an empty arc.
bool DefRefTabControllerC::ConvertArc2Grid()
{
    RefLineModelC* model = GetRefLineModel();
    if (model == nullptr) {
        return false;
    }
    GMP::CircularArcC arc;
    const bool converted = model->GetDefinedArc(arc) && toGrid(*model, arc);
    model->SetDefinedArc(converted ? arc : GMP::CircularArcC());
    return converted;
}

// Applies the shift along the line, the sideways offset, the rotation and the height shift, in
// that order. The rotation therefore turns the line about its already shifted start, not about the
// original one.
bool DefRefTabControllerC::ShiftLine()
{
    RefLineModelC* model = GetRefLineModel();
    GMP::LineC line;
    if (model == nullptr || !model->GetDefinedLine(line)) {
        return false;
    }
    // The model's line is emptied before the work starts and set again only at the end, so no
    // failure on the way leaves an unshifted line behind.
    model->SetDefinedLine(GMP::LineC());
    const double shift = model->GetShiftAlong();
    const double offset = model->GetLineOffset();
    GMP::Point3DC from;
    GMP::Point3DC to;
    // Both ends move by the same shift, so the length is kept. A line of 100 with shift 5 runs
    // from 5 to 105 on its own course, which is why the curve has to be extended beyond its ends.
    if (line.ComputePointAlongCurve(shift, offset, from, GMP::CurveC::eProjAlongCurve, GMP::CurveC::eExtBoth) !=
            GMP::S_OK ||
        line.ComputePointAlongCurve(line.GetLength() + shift, offset, to, GMP::CurveC::eProjAlongCurve,
                                    GMP::CurveC::eExtBoth) != GMP::S_OK) {
        return false;
    }
    // The ends take back their original heights, so sliding a sloping line along its course does
    // not change the height of either end.
    from.SetZ(line.GetFromPoint()->GetZ());
    to.SetZ(line.GetToPoint()->GetZ());
    if (line.Create(from, to) != GMP::S_OK) {
        return false;
    }
    // Turned about its start, clockwise for a positive rotation.
    const double direction = line.GetDirection() - model->GetRotation();
    // A line from (0, 0) to (100, 0) has direction 0; a rotation of pi/2 makes it -pi/2 and puts
    // the end at (0, -100).
    const double length = line.GetLength();
    // The new end point carries the spatial reference of the start, so both ends of the line stay
    // in one frame.
    GMP::Point3DC turned(from.GetSpatialReference());
    turned.SetCoords(from.GetX() + length * std::cos(direction), from.GetY() + length * std::sin(direction),
                     to.GetZ());
    if (line.SetToPoint(turned) != GMP::S_OK) {
        return false;
    }
    const ConfigModelC* settings = model->GetConfiguration();
    // The height shift is left out only for HS_DTM; a model without a configuration gets it like
    // the other settings.
    if (settings == nullptr || settings->GetHeightSetting() != ConfigModelC::HS_DTM) {
        // The ends are copied because Create rewrites the line they are read from.
        GMP::Point3DC start(*line.GetFromPoint());
        GMP::Point3DC end(*line.GetToPoint());
        start.SetZ(start.GetZ() + model->GetHeightShift());
        end.SetZ(end.GetZ() + model->GetHeightShift());
        if (line.Create(start, end) != GMP::S_OK) {
            return false;
        }
    }
    logSegment("Shifted line: From(%f/%f/%f)\n", "Shifted line: To  (%f/%f/%f)\n", line);
    model->SetDefinedLine(line);
    return true;
}

// Only the sideways offset and the height shift apply to an arc; there is no shift along it and no
// rotation. As in ShiftLine, the model stays empty unless every step succeeds.
bool DefRefTabControllerC::ShiftArc()
{
    RefLineModelC* model = GetRefLineModel();
    GMP::CircularArcC arc;
    if (model == nullptr || !model->GetDefinedArc(arc)) {
        return false;
    }
    model->SetDefinedArc(GMP::CircularArcC());
    logSegment("Orig arc: From(%f/%f/%f)\n", "Orig arc: To  (%f/%f/%f)\n", arc);
    logPoint("Orig arc: Center(%f/%f/%f)\n", *arc.GetCenterPoint());
    const double offset = model->GetArcOffset();
    GMP::Point3DC from;
    GMP::Point3DC to;
    // The new ends are taken at length 0 and at the full length, moved sideways. They stay on the
    // same radii, so the centre holds while the radius changes: 100 with an offset of 5 becomes
    // 105 or 95, depending on the side.
    if (arc.ComputePointAlongCurve(0.0, offset, from, GMP::CurveC::eProjAlongCurve, GMP::CurveC::eExtCurveBoth) !=
            GMP::S_OK ||
        arc.ComputePointAlongCurve(arc.GetLength(), offset, to, GMP::CurveC::eProjAlongCurve,
                                   GMP::CurveC::eExtCurveBoth) != GMP::S_OK) {
        return false;
    }
    from.SetZ(arc.GetFromPoint()->GetZ());
    to.SetZ(arc.GetToPoint()->GetZ());
    // Centre and turning direction are copied before Create rewrites the arc, and are used again
    // if the height shift builds it a second time.
    const GMP::Point3DC centre(*arc.GetCenterPoint());
    const bool clockwise = arc.IsClockwise();
    if (arc.Create(from, to, centre, clockwise) != GMP::S_OK) {
        return false;
    }
    const ConfigModelC* settings = model->GetConfiguration();
    if (settings == nullptr || settings->GetHeightSetting() != ConfigModelC::HS_DTM) {
        from.SetZ(from.GetZ() + model->GetHeightShift());
        to.SetZ(to.GetZ() + model->GetHeightShift());
        if (arc.Create(from, to, centre, clockwise) != GMP::S_OK) {
            return false;
        }
    }
    logSegment("Shifted arc: From(%f/%f/%f)\n", "Shifted arc: To  (%f/%f/%f)\n", arc);
    logPoint("Shifted arc: Center(%f/%f/%f)\n", *arc.GetCenterPoint());
    model->SetDefinedArc(arc);
    return true;
}

// ---- Completing the definition ----

bool DefRefTabControllerC::CompleteLine()
{
    const bool stored = GetRefLineModel()->GetDefinitionMode() == RefLineModelC::MODE_STORED;
    // The chain stops at the first step that fails. Conversion may need the started converter, and
    // the shift has to be applied to grid coordinates.
    return (stored ? ReadStoredLine() : DefineLine()) && InitLineGridConverter() && ConvertLine2Grid() &&
           ShiftLine();
}

bool DefRefTabControllerC::CompleteArc()
{
    RefLineModelC* model = GetRefLineModel();
    const bool stored = model->GetDefinitionMode() == RefLineModelC::MODE_STORED;
    if (!(stored ? ReadStoredArc() : DefineArc()) || !InitArcGridConverter() || !ConvertArc2Grid()) {
        return false;
    }
    GMP::CircularArcC arc;
    if (!model->GetDefinedArc(arc)) {
        return false;
    }
    // The arc is set aside in grid coordinates before ShiftArc replaces it, so the model ends up
    // with both the original and the shifted arc.
    model->SetUnshiftedArc(arc);
    return ShiftArc();
}

// Finishes the screen: take over map picks, check, collect the entries, keep them for next time,
// build the reference, close. A refusal or a failed build returns without closing, so the user can
// correct the input.
void DefRefTabControllerC::OnF1Pressed()
{
    RefLineModelC* model = GetRefLineModel();
    DefRefMainPageDialogC* page = GetMainPageDialog();
    if (model == nullptr || page == nullptr) {
        return;
    }
    // With the map in front, no change back to the main page has fetched the picked points yet, so
    // they are taken now, before the check looks at the main page.
    if (GetActivePage() == PAGE_MAP) {
        page->TakeFromMapPage();
    }
    if (ValidateMainPage() != 0) {
        return;
    }
    // Entries are written to the model only after the check has passed. Pages without an active
    // dialog are passed over.
    for (int index = 0; index < GetPageCount(); ++index) {
        if (GUI::BaseDialogC* dialog = GetPage(index) != nullptr ? GetPage(index)->GetActiveDialog() : nullptr) {
            dialog->UpdateData();
        }
    }
    if (model->IsModified()) {
        model->Modified(false);
        // The kept values only make the next definition convenient: the
        // definition goes on whatever the stores answer.
        const bool values = SaveTemporaryData();
        // Both stores are tried even if the first one fails; joining the calls with && would skip
        // the second.
        const bool choices = SaveConfigSetData();
        if (!values || !choices) {
            UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_LEVEL,
                                     "Reference definition (%ld) not kept for the next run\n", m_applicationNumber);
        }
    }
    // A task that is neither a line nor an arc task counts as not completed and ends in the
    // message below.
    const bool completed = model->IsLineTask() ? CompleteLine() : model->IsArcTask() && CompleteArc();
    if (!completed) {
        // The chain can stop in the converter step, which leaves the unconverted geometry in the
        // model, so it is emptied here.
        if (model->IsArcTask()) {
            model->SetDefinedArc(GMP::CircularArcC());
        } else {
            model->SetDefinedLine(GMP::LineC());
        }
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_DEFINED, 0)); // acknowledged only
        return;
    }
    if (m_mapPage != nullptr && m_mapPage->GetMapDialog() != nullptr) {
        m_mapPage->GetMapDialog()->SetInitialRect();
    }
    (void)Close(RESULT_DEFINED, false); // the application opens the task's step
}

} // namespace REF
