// The map screens over a real job on a headless screen: the job's points
// and features drawn through the map's layers in its working grid (checked
// against PROJ's transverse Mercator), picks by keys reported as event 1,
// the layers pages add, and the map keys.
#include "AblAngles.h"
#include "AblJobFixture.h"
#include "AblJobSystem.h"
#include "AblPointStore.h"
#include "AblTestSystem.h"
#include "uikit/tests/GoldenScreen.h"

#include "appframe/ABL_MapConfig.h"
#include "appframe/ABL_MapController.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_SpatialReference.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace AblMapTest {

using ABL::MapControllerC;
using ABL::MapDialogC;
using ABL::TEST::JobFixture;
using Device = ABL::AppSystemInfoC;

using ABL::TEST::c_deg;
// Stores a small job around one place, given here in radians, opens map screens over it and checks
// what they draw, pick and report. The points are laid out in metres, turned into latitudes and
// longitudes for storing, and projected again by PROJ to get the expected map coordinates. Tests
// open a RecordingMapC, post keys or call its dialog and layers, and then read the recorded
// events, the selection, the layers or the canvas. Those that need points store them before
// opening the map, because its working grid is laid over them.
constexpr double c_latitude = 47.4 * c_deg;
constexpr double c_longitude = 8.5 * c_deg;
// A sphere's radius in metres, used just to turn offsets into angles. The projections use the
// WGS84 ellipsoid, so the metres come out slightly different there; this does no harm, since the
// expected values are computed from the resulting angles and not from the offsets.
constexpr double c_radius = 6371000.0;

// The order of c_points counts: the tests use one index for the point, its unique id and its place
// among the shown points, and the cursor keys step through the points in this order.
struct StoredPointT {
    const char16_t* id;
    double east;  // metres from the place, roughly
    double north;
};
// The job's points, in the order they are stored.
constexpr StoredPointT c_points[] = {
    {u"P1", 0.0, 0.0}, {u"P2", 80.0, 30.0}, {u"P3", 40.0, 90.0}, {u"P4", -30.0, 60.0}};

// Arc length divided by radius gives the angle: 30 m north for P2 is 30 / 6371000, about 4.7e-6
// radians.
double latitudeOf(const StoredPointT& point)
{
    return c_latitude + point.north / c_radius;
}

double longitudeOf(const StoredPointT& point)
{
    return c_longitude + point.east / (c_radius * std::cos(c_latitude));
}

// Easting and northing of a WGS84 longitude and latitude (radians) in the
// projection `definition`, by PROJ.
GUI::MapPointT projEastNorth(const std::string& definition, double latitude, double longitude)
{
    // The deleter frees the projection on every way out; for a null pointer it is not called.
    std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, definition.c_str()), proj_destroy);
    if (pj == nullptr) {
        // ASSERT cannot be used in a function that returns a value. The NANs make a later
        // EXPECT_NEAR fail too, as no comparison with them holds.
        ADD_FAILURE() << "PROJ refuses " << definition;
        return {NAN, NAN};
    }
    // PROJ takes longitude before latitude here, in radians, the reverse of this function's own
    // parameters.
    const PJ_COORD c = proj_trans(pj.get(), PJ_FWD, proj_coord(longitude, latitude, 0.0, 0.0));
    return {c.enu.e, c.enu.n};
}

// Must agree with the system storePointsAndFeature gives the job: central meridian 9 degrees,
// scale 0.9996, false easting 500000. With other numbers the line's vertices would no longer fall
// on the points.
const std::string c_zoneDefinition = "+proj=tmerc +ellps=WGS84 +lat_0=0 +lon_0=9 +k=0.9996 +x_0=500000 +y_0=0";

// The transverse Mercator laid at a place, as PROJ writes it.
std::string localGridDefinition(double latitude, double longitude)
{
    // PROJ wants lat_0 and lon_0 in degrees, hence the division by c_deg. 17 significant digits
    // carry a double without loss, and the finished text stays well below 200 characters.
    char definition[200];
    std::snprintf(definition, sizeof definition, "+proj=tmerc +ellps=WGS84 +k=1 +x_0=0 +y_0=0 +lat_0=%.17g +lon_0=%.17g",
                  latitude / c_deg, longitude / c_deg);
    return definition;
}

// A map controller that records the events of its map page.
class RecordingMapC : public MapControllerC {
public:
    RecordingMapC() : MapControllerC(10, nullptr, nullptr, 0xFFFF) {}

    // Recorded before the base class handles it, so the list keeps the order of arrival even if
    // handling one event raises another.
    void OnEventArrived(unsigned short event, unsigned long param) override
    {
        events.emplace_back(event, param);
        MapControllerC::OnEventArrived(event, param);
    }
    // Counts the press instead of passing it to the base class.
    void OnMapF3Pressed() override { ++f3Presses; }

    std::vector<std::pair<unsigned short, unsigned long>> events;
    int f3Presses = 0;
};

// Keeps one job for the length of a test: SetUp creates it on the CF card device, makes it the
// measurement job that the controller opens by itself, and acquires it so that the test can store
// into it and compare pointers. The job starts without the points; a test calls
// storePointsAndFeature when it wants them.
class MapScreenTest : public ABL::TEST::AblScreenTest {
protected:
    void SetUp() override
    {
        ABL::TEST::AblScreenTest::SetUp();
        m_info = JobFixture::createJob("MAP", Device::DEVICE_CF_CARD);
        JobFixture::system().SetMeasJob(m_info, Device::DEVICE_CF_CARD);
        m_database = JobFixture::system().AcquireJob(m_info, Device::DEVICE_CF_CARD);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // m_database without checking it.
        ASSERT_NE(m_database, nullptr) << JobFixture::system().GetLastJobError();
    }

    // Undone in the reverse order of SetUp: the screen fixture first, then the hold on the job,
    // then the jobs themselves. The datum view is static and would otherwise carry over from the
    // test that changes it into the next.
    void TearDown() override
    {
        ABL::TEST::AblScreenTest::TearDown();
        JobFixture::system().ReleaseJob(m_database);
        JobFixture::system().ClearJobs();
        (void)ABL::MapConfigC::SetDatumView(ABL::MapConfigC::DV_WGS84); // a value it takes
    }

    // The points of c_points and a line feature P1-P2-P3.
    void storePointsAndFeature()
    {
        // The ids are gathered in the order of c_points, so m_uniqueIds[i] belongs to c_points[i].
        for (const StoredPointT& stored : c_points) {
            m_uniqueIds.push_back(ABL::TEST::storeMeasurement(
                m_database, stored.id, ABL::TEST::measuredAt(latitudeOf(stored), longitudeOf(stored), 450.0), 0.0));
        }
        // The coordinate system and the feature are written in one transaction, ended by the
        // Commit below. Where tests just read, they begin theirs with (false, true) instead.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        // The job's coordinate system: a transverse Mercator (a UTM-like
        // zone) on the WGS84 ellipsoid without datum shift. The line is kept
        // in its grid, its vertices placed by PROJ.
        ABL::TEST::storeTransverseMercatorSystem(
            m_database, {u"Zone", u"WGS84", 6378137.0, 298.257223563, u"Zone", 9.0 * c_deg, 0.9996, 500000.0, 6.0 * c_deg});
        // Constructed without parameters: it marks the line's coordinates as projected, while the
        // numbers of the projection are those given to the job above.
        GMP::RefCountPtrC<GMP::ProjectedCoordinateSystemC> zone = new GMP::ProjectedCoordinateSystemC();
        GMP::RefCountPtrC<GMP::Polyline2DC> line =
            new GMP::Polyline2DC(GMP::RefCountPtrC<GMP::SpatialReferenceC>(zone.Get()));
        // Goes through the same angles as the stored points, so that a vertex and its point
        // describe one place although one is kept in grid metres and the other was measured in
        // WGS84.
        const auto vertex = [](const StoredPointT& point) {
            const GUI::MapPointT at = projEastNorth(c_zoneDefinition, latitudeOf(point), longitudeOf(point));
            return GMP::Point3DC(at.x, at.y, 0.0);
        };
        // Two segments, P1-P2 and P2-P3, each starting where the last one ended. P4 stays off the
        // line, which lets the extent checks tell the feature from the points.
        for (std::size_t i = 0; i + 1 < 3; ++i) {
            ASSERT_EQ(line->AddSegment(GMP::LineC(vertex(c_points[i]), vertex(c_points[i + 1]))), GMP::S_OK);
        }
        ODM::DbFeatureC* feature = ODM::DbFeatureC::CreateFeature(m_database);
        feature->SetFeatureId(u"LINE");
        feature->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(line.Get()));
        feature->SetGeometryType(GMP::GeometryBaseC::ePolyline2D);
        transaction.Commit();
    }

    // The returned pointer is for looking at the open screen; the tests do not delete it. A screen
    // without a map page is opened with OpenScreen directly, since a map dialog is expected here.
    RecordingMapC* openMap()
    {
        auto* map = new RecordingMapC();
        OpenScreen(map);
        EXPECT_NE(map->GetMapDialog(), nullptr);
        return map;
    }

    ODM::DbDatabaseInfoC m_info;
    ODM::DbDatabaseC* m_database = nullptr;
    std::vector<unsigned long> m_uniqueIds;
};

TEST_F(MapScreenTest, TheJobsPointsAndFeaturesAreDrawnInTheWorkingGridAsStored)
{
    storePointsAndFeature();
    RecordingMapC* map = openMap();
    MapDialogC* dialog = map->GetMapDialog();
    // The same pointer as the fixture's own: acquiring a job that is already held gives the one
    // database.
    EXPECT_EQ(dialog->GetDatabase(), m_database) << "the measurement job, opened by the controller";

    // The working grid is laid at the centre of the points' longitudes and latitudes.
    double minLat = 1e9, maxLat = -1e9, minLon = 1e9, maxLon = -1e9;
    // The start values lie far outside any angle in radians, so the first point replaces them all.
    // The offsets run from -30 to 80 east and from 0 to 90 north, which puts the centre near 25
    // east and 45 north.
    for (const StoredPointT& point : c_points) {
        minLat = std::min(minLat, latitudeOf(point));
        maxLat = std::max(maxLat, latitudeOf(point));
        minLon = std::min(minLon, longitudeOf(point));
        maxLon = std::max(maxLon, longitudeOf(point));
    }
    const auto shown = dialog->GetSurveyPointLayer()->GetShownPoints();
    // Fatal, because the loop indexes c_points and m_uniqueIds by the number of shown points.
    ASSERT_EQ(shown.size(), std::size(c_points));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ScreenTest::Utf8(shown[i].pointId.View()), ScreenTest::Utf8(c_points[i].id));
        EXPECT_EQ(shown[i].uniqueId, m_uniqueIds[i]);
        // The grid's origin is the centre found above, so P1 is expected near (-25, -45) and P3
        // near (15, 45). PROJ works this out from the angles, independently of the map's own
        // projection.
        const GUI::MapPointT expected = projEastNorth(
            localGridDefinition((minLat + maxLat) / 2, (minLon + maxLon) / 2), latitudeOf(c_points[i]),
            longitudeOf(c_points[i]));
        EXPECT_NEAR(shown[i].at.x, expected.x, 1e-3);
        EXPECT_NEAR(shown[i].at.y, expected.y, 1e-3);
    }
    // The line was stored in the job's zone grid, with eastings near 500000, and must come out in
    // the working grid to agree with the points. Its west end is P1 and its north end P3; P4 lies
    // further west but is not on the line.
    const GUI::MapExtentT features = dialog->GetFeatureLayer()->GetExtent();
    ASSERT_TRUE(features.valid);
    EXPECT_NEAR(features.minX, shown[0].at.x, 1e-3) << "the feature runs from P1";
    EXPECT_NEAR(features.maxY, shown[2].at.y, 1e-3) << "to P3";

    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[1]), "ZOOM+") << "the framework's map keys";
    // The picture covers what the coordinates above do not: symbols, labels and the key line.
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/map-screen.bmp.gz"),
                                       "appframe-map-screen");
}

TEST_F(MapScreenTest, APickByKeysIsTheNewestOfTheSelectionAndReportedAsEvent1)
{
    storePointsAndFeature();
    RecordingMapC* map = openMap();
    ABL::SelectionC* selection = map->GetSelection();
    ASSERT_NE(selection, nullptr);
    // The controller and the point layer must share one object, or picks made in the layer would
    // not show in what the page reads.
    EXPECT_EQ(selection, map->GetMapDialog()->GetSurveyPointLayer()->GetSelection()) << "one selection for the map";

    // The scripts run on one open map, so the cursor and the selection carry over. After P2, LEFT
    // and UP each go one point back, to P1 and then round to P4, giving {0, 1, 3}. RIGHT goes
    // round to P1 again; as it is already selected, it moves to the end instead of being entered
    // twice: {1, 3, 0}.
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        std::vector<std::size_t> selected; // indexes into c_points, oldest first
    } cases[] = {
        {"the first key stands on the first point; ENTER picks it", {GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER}, {0}},
        {"on to the next point", {GUI::KEY_CURSOR_DOWN, GUI::KEY_ENTER}, {0, 1}},
        {"back round past the first to the last", {GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_UP, GUI::KEY_ENTER},
         {0, 1, 3}},
        {"round to the first again, picked again: the newest again", {GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER},
         {1, 3, 0}},
    };
    std::size_t picks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        // One event for each ENTER: the cursor keys that lead up to it must not add to the list.
        ++picks;
        ASSERT_EQ(map->events.size(), picks);
        EXPECT_EQ(map->events.back(), (std::pair<unsigned short, unsigned long>{1, 0}));
        ASSERT_EQ(selection->GetCount(), static_cast<long>(c.selected.size()));
        // Begun before the references are followed to their points. It belongs to one pass of the
        // loop, so the next script's keys are not run inside it.
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        for (std::size_t i = 0; i < c.selected.size(); ++i) {
            const ODM::DbTechnicalPointRefC picked = selection->GetTechPointRef(static_cast<long>(i));
            ASSERT_FALSE(picked.IsNull());
            EXPECT_EQ(picked->GetUniqueId(), m_uniqueIds[c.selected[i]]) << i;
        }
    }
    // Three points are selected, so 0 to 2 are valid; an index past the end or below zero answers
    // with a null reference.
    EXPECT_TRUE(selection->GetTechPointRef(3).IsNull());
    EXPECT_TRUE(selection->GetTechPointRef(-1).IsNull());

    // The newest pick's id is written inverse: white on the inverse text colour.
    const GUI::PointT at = map->GetMapDialog()->ToScreen(map->GetMapDialog()->GetSurveyPointLayer()->GetShownPoints()[0].at);
    // Shown point 0 is P1, the newest after the last script. Four pixels right and six up from it
    // lies in the ground of its label, which is black when the text is inverse and would be white
    // otherwise.
    EXPECT_EQ(GUI::DesktopC::Instance()->GetCanvas().GetPixel(at.x + 4, at.y - 6), GUI::CanvasC::BLACK);

    // Takes away the oldest pick, P2, and leaves two. On an empty selection it answers false, and
    // a null reference is not added.
    EXPECT_TRUE(selection->RemoveFirst());
    EXPECT_EQ(selection->GetCount(), 2);
    selection->RemoveAll();
    EXPECT_FALSE(selection->RemoveFirst());
    EXPECT_FALSE(selection->Add(ODM::DbTechnicalPointRefC()));
}

TEST_F(MapScreenTest, PointsOfALayerThatIsNotSelectableAreNotPicked)
{
    storePointsAndFeature();
    RecordingMapC* map = openMap();
    map->GetMapDialog()->GetSurveyPointLayer()->SetSelectable(false);
    // With the job's points out of reach the cursor finds no point to stand on, so ENTER neither
    // selects nor reports.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    EXPECT_TRUE(map->events.empty());
    EXPECT_EQ(map->GetSelection()->GetCount(), 0);

    // A layer the page adds is picked from, into the map's selection.
    GMP::RefCountPtrC<ABL::SurveyPointLayerC> own = new ABL::SurveyPointLayerC(m_database, new ABL::DMPointFilterSettingC);
    // The list is ended by a 0, not given a length. The vector holding it is a temporary that is
    // gone once this statement ends.
    own->GetFilterSetting()->SetReferencesToShow(std::vector<unsigned long>{m_uniqueIds[2], 0}.data());
    // With this mode the layer shows just the listed ids, here P3 alone.
    own->GetFilterSetting()->SetFunctionalityMode(ABL::DMPointFilterSettingC::c_onlyListedReferences);
    ASSERT_TRUE(map->AddLayer(GMP::RefCountPtrC<GUI::LayerC>(own.Get())));
    EXPECT_FALSE(map->AddLayer(GMP::RefCountPtrC<GUI::LayerC>(own.Get()))) << "a layer joins once";
    // Neither was set on the layer by this test: joining the map gave it the map's selection and
    // the working grid.
    EXPECT_EQ(own->GetSelection(), map->GetSelection());
    EXPECT_TRUE(own->GetSpatialReference()->IsEqual(map->GetMapDialog()->GetMapView()->GetSpatialReference()));
    // The same keys as before now find P3, the one point of a selectable layer. The single event
    // below also shows that the earlier ENTER left none behind.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    ASSERT_EQ(map->events.size(), 1u);
    ASSERT_EQ(map->GetSelection()->GetCount(), 1);
    ABL::TransactionManagerC reading;
    reading.Begin(false, true);
    EXPECT_EQ(map->GetSelection()->GetTechPointRef(0)->GetUniqueId(), m_uniqueIds[2]);
}

TEST_F(MapScreenTest, AMapWithoutJobIsEmptyAndKeysPassOn)
{
    // SetUp has already made a measurement job, so it has to be cleared before the controller is
    // opened and looks for one.
    JobFixture::system().ClearJobs();
    RecordingMapC* map = openMap();
    EXPECT_EQ(map->GetMapDialog()->GetDatabase(), nullptr);
    EXPECT_FALSE(map->GetMapDialog()->GetMapView()->GetSpatialReference()) << "no working grid without points";
    EXPECT_TRUE(map->GetMapDialog()->GetSurveyPointLayer()->GetShownPoints().empty());
    // With no point to go to, the cursor key and ENTER have nothing to pick and the map reports no
    // event.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    EXPECT_TRUE(map->events.empty());
}

// A screen whose dialog 1 is a page of its own has no map: the map page it
// would get is not taken (and not kept), the screen shows its own page and
// the map's keys and events are nothing to it.
TEST_F(MapScreenTest, AScreenWhoseDialog1IsItsOwnPageHasNoMap)
{
    class OwnPageMapC : public RecordingMapC {
    public:
        // The id is taken in the constructor, before the framework comes to put its map page
        // there. That page is then refused, and the accessors checked below answer null.
        OwnPageMapC()
        {
            auto* page = new GUI::StandardDialogC();
            page->SetTitleStr(u"Own page");
            EXPECT_TRUE(AddDialog(c_mapDialogId, page, true));
        }
    };
    storePointsAndFeature();
    auto* screen = new OwnPageMapC();
    // Refused even before the screen is opened, as the id is already in use.
    EXPECT_FALSE(screen->SetMapDialog(nullptr));
    OpenScreen(screen);
    EXPECT_EQ(screen->GetMapDialog(), nullptr);
    EXPECT_EQ(screen->GetSelection(), nullptr);
    EXPECT_EQ(screen->GetDlgSubject(), nullptr);
    EXPECT_FALSE(screen->AddLayer(GMP::RefCountPtrC<GUI::LayerC>()));
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Own page");
    // SHIFT applies to the key after it, so this is F2, shifted F4 and ENTER. On a screen with a
    // map ENTER could report a pick; here the recorded list must stay empty.
    Press({GUI::KEY_F2, GUI::KEY_SHIFT, GUI::KEY_F4, GUI::KEY_ENTER});
    EXPECT_TRUE(screen->events.empty());
}

TEST_F(MapScreenTest, MapKeysRunTheControllersMapHandlers)
{
    storePointsAndFeature();
    RecordingMapC* map = openMap();
    // A token is enough for the label: 6225 shows as CONT. The press itself still goes to
    // OnMapF3Pressed.
    map->SetMapFunctionKey(GUI::FK_F3, FKDef(0, 6225));
    map->HideMapFunctionKeys(GUI::FK_F2);
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[2]), "CONT");
    EXPECT_EQ(ScreenTest::Utf8(Screen().keys[1]), "");
    Press({GUI::KEY_F3});
    EXPECT_EQ(map->f3Presses, 1);

    // The framework's zoom keys halve and double the extent shown.
    MapDialogC* dialog = map->GetMapDialog();
    // Fitting first gives a known extent to measure the zoom against.
    dialog->Fit();
    const GUI::MapExtentT fitted = dialog->GetMapView()->GetFilterExtent();
    // F2 was hidden above and gets a definition back before it is pressed.
    map->SetMapFunctionKey(GUI::FK_F2, FKDef(0, 7029));
    Press({GUI::KEY_F2});
    const GUI::MapExtentT zoomed = dialog->GetMapView()->GetFilterExtent();
    // For a fitted width w, F2 leaves w / 2 and the shifted F2 below brings back w. The widths are
    // compared instead of the corners, with a small tolerance for rounding.
    EXPECT_NEAR(zoomed.maxX - zoomed.minX, (fitted.maxX - fitted.minX) / 2, 1e-9);
    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    EXPECT_NEAR(dialog->GetMapView()->GetFilterExtent().maxX - dialog->GetMapView()->GetFilterExtent().minX,
                fitted.maxX - fitted.minX, 1e-9);

    // The answer says whether anything changed: the view starts at WGS84, so the first call
    // switches it and the second finds it already set. A value outside the known views, such as 7,
    // is refused.
    EXPECT_TRUE(map->SetConfigManuallyToLocalGrid());
    EXPECT_FALSE(map->SetConfigManuallyToLocalGrid()) << "no change the second time";
    EXPECT_EQ(ABL::MapConfigC::GetDatumView(), ABL::MapConfigC::DV_LocalGrid);
    map->SetConfigManuallyToWGS84();
    EXPECT_EQ(ABL::MapConfigC::GetDatumView(), ABL::MapConfigC::DV_WGS84);
    EXPECT_FALSE(ABL::MapConfigC::SetDatumView(7));
}

// A page's drawing: a graphics layer fitted alone, labels fixed on the page.
TEST_F(MapScreenTest, APagesElementsAreDrawnAndTheMapFitsThemAlone)
{
    storePointsAndFeature();
    RecordingMapC* map = openMap();
    MapDialogC* dialog = map->GetMapDialog();
    GUI::MapViewC* view = dialog->GetMapView();

    GMP::RefCountPtrC<ABL::GraphicsLayerC> graphics = new ABL::GraphicsLayerC();
    // The layer has the view's own reference, so the coordinates given to its elements are working
    // grid metres and reach the map unconverted.
    graphics->SetSpatialReference(view->GetSpatialReference());
    ASSERT_TRUE(map->AddLayer(GMP::RefCountPtrC<GUI::LayerC>(graphics.Get())));
    // The job's points lie within about 55 m of the grid's origin, so a line at 500 and beyond is
    // clear of them and an extent that took them in would show at once.
    GMP::RefCountPtrC<GMP::LineC> where = new GMP::LineC(GMP::Point3DC(500.0, 500.0, 0.0), GMP::Point3DC(560.0, 540.0, 0.0));
    ASSERT_EQ(where->SetSpatialReference(view->GetSpatialReference()), GMP::S_OK);
    GMP::RefCountPtrC<GUI::TextSymbolC> text = new GUI::TextSymbolC();
    text->SetText(u"Result");
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> label = new ABL::GraphicsSimpleElementC();
    label->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(where.Get()));
    label->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(text.Get()));
    EXPECT_TRUE(graphics->AddElement(label));
    // A null element is refused and leaves no gap: index 0 is the label and index 1 is empty.
    EXPECT_FALSE(graphics->AddElement(nullptr));
    EXPECT_EQ(graphics->GetElement(0), label);
    EXPECT_FALSE(graphics->GetElement(1));

    GMP::RefCountPtrC<GUI::TextSymbolC> distance = new GUI::TextSymbolC();
    distance->SetText(u"Dist:     -----");
    // This element has no geometry; it is placed by a corner of the page, so it stays where it is
    // whatever extent the map shows.
    GMP::RefCountPtrC<ABL::StaticGraphicsSimpleElementC> fixed = new ABL::StaticGraphicsSimpleElementC();
    fixed->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(distance.Get()));
    fixed->SetAnchorPosition(ABL::StaticGraphicsSimpleElementC::AP_BottomLeft);
    EXPECT_TRUE(dialog->GetStaticGraphicsLayer()->AddElement(fixed));

    // As a calculation page fits its result: every other layer ignores its extent.
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        // Set on every layer, the graphics layer too, and then taken back for that one below. Fit
        // must come between this loop and the one that restores the layers.
        view->GetLayer(i)->IgnoreExtent(true);
    }
    graphics->IgnoreExtent(false);
    dialog->Fit();
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        // Restoring the layers does not fit again, so the extent shown stays that of the line
        // while later fits count every layer.
        view->GetLayer(i)->IgnoreExtent(false);
    }
    GUI::PresentationLoopC::ProcessPending();
    const GUI::MapExtentT shown = view->GetFilterExtent();
    // Compared exactly, since the line's ends are taken over without conversion: its smallest x is
    // 500 and its largest y 540.
    EXPECT_EQ(shown.minX, 500.0);
    EXPECT_EQ(shown.maxY, 540.0);
    const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
    // Looks for the text anywhere in a screen line, because a line can hold other drawn text
    // beside it.
    const auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Result")) << "the element's text at both ends of its line";
    EXPECT_TRUE(has("Dist:     -----")) << "the fixed label";
    EXPECT_FALSE(has("P1")) << "the job's points are far off the result";
}

// An object tracked on the map from P1 to P4: its path shows while asked for.
TEST_F(MapScreenTest, ATrackedObjectsPathIsDrawnWhileShown)
{
    storePointsAndFeature();
    RecordingMapC* map = openMap();
    MapDialogC* dialog = map->GetMapDialog();
    const auto shown = dialog->GetSurveyPointLayer()->GetShownPoints();
    ASSERT_EQ(shown.size(), std::size(c_points));
    // The shown places are working grid coordinates, so the geometry is given the view's reference
    // to be drawn where they are.
    const auto at = [&](const GUI::MapPointT& point) {
        GMP::RefCountPtrC<GMP::Point3DC> geometry = new GMP::Point3DC(point.x, point.y, 0.0);
        EXPECT_EQ(geometry->SetSpatialReference(dialog->GetMapView()->GetSpatialReference()), GMP::S_OK);
        return GMP::RefCountPtrC<GMP::GeometryBaseC>(geometry.Get());
    };
    const GMP::RefCountPtrC<ABL::TrackLayerC> track = dialog->GetTrackLayer();
    // The answer is the new object's index, 0 for the first, and not its id 4711. Later calls name
    // the object by the id.
    ASSERT_EQ(track->AddTrackingObject(at(shown[0].at), nullptr, 4711, ABL::TrackLayerC::TSP_NoPath, true), 0);
    ASSERT_EQ(track->AddTrackingPoint(4711, at(shown[3].at), nullptr, ABL::TrackLayerC::TSP_ShowPath), 0);
    // Halfway from P1 to P4, at about 15 m west and 30 m north of P1. The stored line runs from P1
    // to the east, so a black pixel here comes from the path.
    const GUI::MapPointT middle{(shown[0].at.x + shown[3].at.x) / 2, (shown[0].at.y + shown[3].at.y) / 2};
    const struct {
        ABL::TrackLayerC::T_ShowPath mode;
        uint32_t pixel;
    } cases[] = {{ABL::TrackLayerC::TSP_ShowPath, GUI::CanvasC::BLACK}, {ABL::TrackLayerC::TSP_NoPath, GUI::CanvasC::WHITE}};
    for (const auto& c : cases) {
        // The same two places are drawn twice with a different mode, so the path is the one thing
        // that changes between the passes. Black comes first, which makes the second pass show
        // that the path is also wiped off.
        ASSERT_EQ(track->ShowPath(4711, c.mode), 0);
        map->DrawSelected();
        GUI::PresentationLoopC::ProcessPending();
        const GUI::PointT pixel = dialog->ToScreen(middle);
        EXPECT_EQ(GUI::DesktopC::Instance()->GetCanvas().GetPixel(pixel.x, pixel.y), c.pixel) << c.mode;
    }
}

TEST(TrackLayerTest, TrackedObjectsMoveAndKeepTheirPath)
{
    ABL::TrackLayerC track;
    track.AddRef(); // held here, not deleted by a holder
    using ABL::TrackLayerC;
    const auto point = [](double x, double y) {
        return GMP::RefCountPtrC<GMP::GeometryBaseC>(new GMP::Point3DC(x, y, 0.0));
    };
    // The calls are kept as functions so that they run in the loop, in order, each on the state
    // the earlier ones left. Adding an object answers its index, 0 and then 1; the other changes
    // answer 0, and a refusal is -1. The second object has id 0 but index 1, so id 0 is an
    // ordinary id. The visibility answers are widened from a truth value to fit the column.
    const struct {
        const char* what;
        std::function<long()> call;
        long answer;
    } cases[] = {
        {"a point of an object not there", [&] { return track.AddTrackingPoint(4711, point(0, 0), nullptr, TrackLayerC::TSP_NoPath); }, -1},
        {"a new object", [&] { return track.AddTrackingObject(point(0, 0), nullptr, 4711, TrackLayerC::TSP_ShowPath, true); }, 0},
        {"an id in use", [&] { return track.AddTrackingObject(point(1, 1), nullptr, 4711, TrackLayerC::TSP_NoPath, true); }, -1},
        {"no geometry", [&] { return track.AddTrackingObject(nullptr, nullptr, 1, TrackLayerC::TSP_NoPath, true); }, -1},
        {"a second object", [&] { return track.AddTrackingObject(point(5, 5), nullptr, 0, TrackLayerC::TSP_NoPath, false); }, 1},
        {"the first moves", [&] { return track.AddTrackingPoint(4711, point(10, 0), nullptr, TrackLayerC::TSP_ShowPath); }, 0},
        {"a mode the layer has not", [&] { return track.ShowPath(4711, TrackLayerC::T_ShowPath(1)); }, -1},
        {"the path hidden", [&] { return track.ShowPath(4711, TrackLayerC::TSP_NoPath); }, 0},
        {"an unknown id's path", [&] { return track.ShowPath(3, TrackLayerC::TSP_NoPath); }, -1},
        {"the second made visible", [&] { return track.ShowTrackingObject(0, true); }, 0},
        {"and seen so", [&] { return long{track.IsTrackingObjectVisible(0)}; }, 1},
        {"the second hidden", [&] { return track.ShowTrackingObject(0, false); }, 0},
        {"and seen so", [&] { return long{track.IsTrackingObjectVisible(0)}; }, 0},
        {"an unknown id hidden", [&] { return track.ShowTrackingObject(3, false); }, -1},
        {"an unknown id is not visible", [&] { return long{track.IsTrackingObjectVisible(3)}; }, 0},
        {"the second goes", [&] { return track.RemoveTrackingObject(0); }, 0},
        {"and is gone", [&] { return track.RemoveTrackingObject(0); }, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.answer) << c.what;
    }
    // The second object at (5, 5) is removed and 4711 has moved from (0, 0) to (10, 0). Had the
    // path counted, the smallest x would be 0.
    const GUI::MapExtentT extent = track.GetExtent();
    EXPECT_EQ(extent.minX, 10.0) << "the present place counts, not the path";
    EXPECT_EQ(extent.maxX, 10.0);
}

} // namespace AblMapTest
