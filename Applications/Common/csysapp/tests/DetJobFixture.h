#pragma once
// What the determination's job tests share: a WGS84 job (the measurement
// job) and a local job (the data job) with control points made with PROJ
// (cart, tmerc on Bessel) through a known Helmert transformation, the
// coordinate-system database with that ellipsoid and projection, and the
// independent peers run as programs.
#include "DET_BeginPanel.h"
#include "DET_DetCrdSysApplication.h"
#include "DET_ParameterPanel.h"

#include "DetScreenFixture.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationExtent.h"
#include "Api/ODM_DbTransformationParam.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"
#include "testsupport/KillSweep.h"
#include "testsupport/TestPeer.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <array>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace DetTest {

constexpr double DEG = std::numbers::pi / 180;
constexpr double BESSEL_A = 6377397.155;
constexpr double BESSEL_RF = 299.1528128;
constexpr double LAMBDA0 = 9 * DEG;
constexpr double FALSE_E = 500000;

using Vec3 = std::array<double, 3>;

// The Helmert transformation of the coordinate frame, its full formula:
// out = s R3(rz) R2(ry) R1(rx) in + t.
struct HelmertT {
    double t[3];
    double r[3];
    double s;

    Vec3 apply(const Vec3& in) const
    {
        const double cx = std::cos(r[0]), sx = std::sin(r[0]), cy = std::cos(r[1]), sy = std::sin(r[1]),
                     cz = std::cos(r[2]), sz = std::sin(r[2]);
        const double m[3][3] = {{cy * cz, cx * sz + sx * sy * cz, sx * sz - cx * sy * cz},
                                {-cy * sz, cx * cz - sx * sy * sz, sx * cz + cx * sy * sz},
                                {sy, -sx * cy, cx * cy}};
        Vec3 out{};
        for (int i = 0; i < 3; ++i) {
            out[i] = s * (m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]) + t[i];
        }
        return out;
    }
};

// PROJ's conversions: WGS84 and Bessel geodetic <-> cartesian, Bessel <-> TM grid.
class ProjT {
public:
    ProjT()
        : m_wgs(proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84")),
          m_bessel(proj_create(PJ_DEFAULT_CTX, "+proj=cart +a=6377397.155 +rf=299.1528128")),
          m_tm(proj_create(PJ_DEFAULT_CTX,
                           "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=500000 +y_0=0 +a=6377397.155 +rf=299.1528128"))
    {
    }
    ~ProjT()
    {
        proj_destroy(m_wgs);
        proj_destroy(m_bessel);
        proj_destroy(m_tm);
    }
    ProjT(const ProjT&) = delete;
    ProjT& operator=(const ProjT&) = delete;

    Vec3 wgsCartesian(double lat, double lon, double h) const { return cart(m_wgs, lat, lon, h); }
    // Local cartesian -> grid (northing, easting, ellipsoidal height).
    Vec3 grid(const Vec3& local) const
    {
        const PJ_COORD g = proj_trans(m_bessel, PJ_INV, proj_coord(local[0], local[1], local[2], 0));
        const PJ_COORD p = proj_trans(m_tm, PJ_FWD, proj_coord(g.lpz.lam, g.lpz.phi, 0, 0));
        return {p.enu.n, p.enu.e, g.lpz.z};
    }
    // Grid (northing, easting, ellipsoidal height) -> local cartesian.
    Vec3 localCartesian(const Vec3& grid) const
    {
        const PJ_COORD g = proj_trans(m_tm, PJ_INV, proj_coord(grid[1], grid[0], 0, 0));
        return cart(m_bessel, g.lp.phi, g.lp.lam, grid[2]);
    }

private:
    static Vec3 cart(PJ* pj, double lat, double lon, double h)
    {
        const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, h, 0));
        return {c.xyz.x, c.xyz.y, c.xyz.z};
    }

    PJ* m_wgs;
    PJ* m_bessel;
    PJ* m_tm;
};

using TestSupport::peer;

// PROJ's transverse Mercator (northing, easting) about (lat0, lon0), k 1,
// no false origin, on WGS84.
inline Vec3 TmGrid(double lat0, double lon0, double lat, double lon)
{
    std::ostringstream definition;
    definition.precision(17);
    definition << "+proj=tmerc +lat_0=" << lat0 / DEG << " +lon_0=" << lon0 / DEG << " +k=1 +x_0=0 +y_0=0 +ellps=WGS84";
    PJ* pj = proj_create(PJ_DEFAULT_CTX, definition.str().c_str());
    const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0, 0));
    proj_destroy(pj);
    return {c.enu.n, c.enu.e, 0};
}

// The 2D Helmert written out, ord1 northing: about the origin (x0, y0)
// unless its model is 1; the third ordinate 0.
inline Vec3 Plane(const ODM::DbHelmert2dTrfParamC& p, const Vec3& grid)
{
    const double c = p.GetScale() * std::cos(p.GetRotation());
    const double d = p.GetScale() * std::sin(p.GetRotation());
    const bool aboutOrigin = static_cast<int>(p.GetModelKind()) == 1;
    const double x0 = aboutOrigin ? 0 : p.GetRotationOriginalX();
    const double y0 = aboutOrigin ? 0 : p.GetRotationOriginalY();
    const double u = grid[0] - x0;
    const double v = grid[1] - y0;
    return {c * u - d * v + p.GetShiftdX() + x0, d * u + c * v + p.GetShiftdY() + y0, 0};
}

struct ControlPointT {
    std::u16string id;
    double lat, lon, h; // WGS84, radians and metres
    Vec3 grid;          // stored local grid: northing, easting, ellipsoidal height
};

class DetJobTest : public DetScreenTest {
protected:
    // Rotations of a few seconds of arc, a scale of some ppm.
    static constexpr HelmertT TRUE_HELMERT = {{-582.1, -105.3, -414.7}, {-1.04e-5, -0.35e-5, 3.08e-5}, 1 - 8.3e-6};

    void SetUp() override
    {
        DetScreenTest::SetUp();
        // Nothing of an earlier test's folder stays open (the
        // coordinate-system database is opened once and kept).
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        const auto device = ABL::AppSystemInfoC::Instance()->GetDefaultDevice();
        // The jobs as the device lists them, with their job names.
        ODM::DbDatabaseInfoC wgs;
        ODM::DbDatabaseInfoC local;
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->FindJob(ABL::TEST::JobFixture::createJob("wgs", device, u"Wgs"),
                                                             device, 0, wgs));
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->FindJob(
            ABL::TEST::JobFixture::createJob("local", device, u"Local"), device, 0, local));
        ABL::AppSystemInfoC::Instance()->SetMeasJob(wgs, device);
        ABL::AppSystemInfoC::Instance()->SetDataJob(local, device);
        m_wgs = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        m_local = ABL::AppSystemInfoC::Instance()->GetDataJobDatabase(false);
        ASSERT_NE(m_wgs, nullptr);
        ASSERT_NE(m_local, nullptr);
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ASSERT_NE(systems, nullptr) << ABL::AppSystemInfoC::Instance()->GetLastJobError();
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbEllipsoidC bessel;
        bessel.SetName(u"Bessel");
        bessel.SetSemiMajorAxis(BESSEL_A);
        bessel.SetFlattening(1 / BESSEL_RF);
        (void)ODM::DbEllipsoidC::CreateEllipsoid(systems, &bessel);
        ODM::DbTransverseMercatorPrjParamC tm;
        tm.SetFalseE(FALSE_E);
        tm.SetFalseN(0);
        tm.SetLambda0(LAMBDA0);
        tm.SetPhi0(0);
        tm.SetScale0(1);
        tm.SetZoneWidth(6 * DEG);
        ODM::DbProjectionC projection(u"TM9", 0.0, 0, &tm);
        (void)ODM::DbProjectionC::CreateProjection(systems, &projection);
        transaction.Commit();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigScreenFixture::TearDown();
    }

    // Points around 47.5 N 9.2 E through the known transformation, the
    // local ones disturbed by a few millimetres.
    std::vector<ControlPointT> MakePoints(int count, unsigned seed = 7) const
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> spread(-0.03, 0.03);
        std::normal_distribution<double> noise(0, 0.004);
        std::vector<ControlPointT> points;
        for (int i = 0; i < count; ++i) {
            ControlPointT p;
            p.id = u"P" + std::u16string(1, static_cast<char16_t>(u'A' + i));
            p.lat = (47.5 + spread(random)) * DEG;
            p.lon = (9.2 + spread(random)) * DEG;
            p.h = 450 + 100 * spread(random) * 10;
            const Vec3 local = TRUE_HELMERT.apply(m_proj.wgsCartesian(p.lat, p.lon, p.h));
            p.grid = m_proj.grid(local);
            for (double& v : p.grid) {
                v += noise(random);
            }
            points.push_back(p);
        }
        return points;
    }
    void Store(const std::vector<ControlPointT>& points)
    {
        using CrsT = SDI::CoordinateReferenceSystemC;
        for (const ControlPointT& p : points) {
            (void)ABL::TEST::storeMeasurement(m_wgs, p.id.c_str(), ABL::TEST::measuredAt(p.lat, p.lon, p.h), ++m_time);
            SDI::PositionC local;
            local.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
            local.SetCoords(SDI::CoordinatePointC(p.grid[0], p.grid[1], p.grid[2]));
            local.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{35});
            (void)ABL::TEST::storeMeasurement(m_local, p.id.c_str(), local, ++m_time);
        }
    }

    static long Panel() { return App() != nullptr ? App()->GetActiveControllerID() : -1; }
    // Keys from the desktop to the pair table of a new classic system.
    void KeyToPairTable(const char16_t* name)
    {
        ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
        auto* begin = dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(0));
        ASSERT_NE(begin, nullptr);
        ABL::ShowText(begin->GetDialog()->GetNameLine(), StringC(name));
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 1) << Screen().Dump();
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 2) << Screen().Dump();
        auto* parameters = dynamic_cast<DET::ParameterPanelControllerC*>(App()->GetController(2));
        ASSERT_NE(parameters, nullptr);
        DET::ParameterDialogC* dialog = parameters->GetParameterDialog();
        ASSERT_NE(dialog->GetEllipsoidLine(), nullptr);
        ASSERT_TRUE(dialog->GetEllipsoidLine()->SelectName(StringC(u"Bessel"))) << Screen().Dump();
        ASSERT_TRUE(dialog->GetProjectionLine()->SelectName(StringC(u"TM9"))) << Screen().Dump();
        EXPECT_EQ(dialog->GetGridLine()->GetSelectedName(), StringC()) << "no grid model";
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 10) << Screen().Dump();
    }
    // From the desktop to the pair table of the stored system of that name,
    // picked on the begin panel (6100 answered yes).
    void PickStoredSystem(const char16_t* name)
    {
        ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
        auto* begin = dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(0));
        ASSERT_NE(begin, nullptr);
        ABL::ShowText(begin->GetDialog()->GetNameLine(), StringC(name));
        ABL::MessageAnswersC::Push(4);
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 10) << Screen().Dump();
    }
    // How many transformations of the coordinate-system database hold
    // each name, read in the caller's transaction.
    static std::map<std::u16string, int> TransformationNames(const ODM::DbDatabaseC* systems)
    {
        std::map<std::u16string, int> names;
        ODM::DbTransformationExtentC extent(systems, true);
        ODM::DbTransformationIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        for (; iterator.Not_done(); iterator.Advance()) {
            ++names[std::u16string(iterator.GetElement()->GetName())];
        }
        return names;
    }
    // The datum transformation "Datum" (or `name`) of the known Helmert
    // transformation in the coordinate-system database.
    void StoreDatum(const char16_t* name = u"Datum")
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbHelmert3dTrfParamC helmert;
        helmert.SetModelKind(ODM::TransformationModelKindT(1));
        helmert.SetShiftdX(TRUE_HELMERT.t[0]);
        helmert.SetShiftdY(TRUE_HELMERT.t[1]);
        helmert.SetShiftdZ(TRUE_HELMERT.t[2]);
        helmert.SetRotationX(TRUE_HELMERT.r[0]);
        helmert.SetRotationY(TRUE_HELMERT.r[1]);
        helmert.SetRotationZ(TRUE_HELMERT.r[2]);
        helmert.SetScale(TRUE_HELMERT.s);
        ODM::DbTransformationC datum(name, 0.0, 0, &helmert);
        (void)ODM::DbTransformationC::CreateTransformation(ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase(),
                                                           &datum);
        transaction.Commit();
    }
    std::vector<unsigned long> MessagesSince(std::size_t from) { return m_system.MessagesSince(from); }
    std::size_t LogSize() { return m_system.LoggedTexts().size(); }
    // The text logged with serial `serial`; empty when there is none.
    std::string LoggedText(std::size_t serial)
    {
        const std::vector<std::string> texts = m_system.LoggedTexts();
        return serial < texts.size() ? texts[serial] : std::string();
    }

    ProjT m_proj;
    ODM::DbDatabaseC* m_wgs = nullptr;
    ODM::DbDatabaseC* m_local = nullptr;
    double m_time = 0;
};

// The data folder as it was at construction (every connection closed
// first), put back by Restore: what a kill sweep's runs start from.
class DataFolderSnapshotT {
public:
    DataFolderSnapshotT()
        : m_data(ABL::AppSystemInfoC::Instance()->GetDatabasePath(ABL::AppSystemInfoC::Instance()->GetDefaultDevice(),
                                                                    0)),
          m_saved("det-data-snapshot")
    {
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        std::filesystem::copy(m_data, m_saved.path() / "data", std::filesystem::copy_options::recursive);
    }
    const std::filesystem::path& Folder() const { return m_data; }
    void Restore() const
    {
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        std::filesystem::remove_all(m_data);
        std::filesystem::copy(m_saved.path() / "data", m_data, std::filesystem::copy_options::recursive);
    }

private:
    std::filesystem::path m_data;
    TestSupport::TempDir m_saved;
};

// F1 on the store panel a test keyed to, in a kill sweep's runs from a
// snapshot: once, or once and, when the panel stayed (a failed store),
// again. `pressF1` keys F1 (with any answers it needs) and tells whether
// the panel closed; each press notes that under kStored / kStoredAgain.
class PanelStoreSweepT {
public:
    static constexpr std::int32_t kStored = 1;
    static constexpr std::int32_t kStoredAgain = 2;
    using RunT = TestSupport::KillSweep::Run;

    PanelStoreSweepT(const DataFolderSnapshotT& snapshot, std::function<bool()> pressF1)
        : m_snapshot(snapshot), m_pressF1(std::move(pressF1))
    {
    }
    void StoreOnce() const { TestSupport::KillSweep::note(kStored, m_pressF1() ? 1 : 0); }
    void StoreAndAgain() const
    {
        if (m_pressF1()) {
            TestSupport::KillSweep::note(kStored, 1);
            return;
        }
        TestSupport::KillSweep::note(kStored, 0);
        TestSupport::KillSweep::note(kStoredAgain, m_pressF1() ? 1 : 0);
    }
    // F1 (and F1 again, should it fail) undisturbed from the snapshot: the
    // folder then holds the stored system. Answers the file calls made.
    long CountCalls() const
    {
        TestSupport::KillSweep counting(m_snapshot.Folder());
        counting.before([this] { m_snapshot.Restore(); });
        return static_cast<long>(counting.run(0, [this] { StoreAndAgain(); }).calls.size());
    }
    // Each of `calls` file calls failing with an I/O error, then a full
    // disk: F1 once (when `once`), then F1 and again, `check` told which
    // after each run. Answers how many runs stored with F1 again after a
    // failed F1.
    std::size_t FailEachCall(long calls, bool once, const std::function<void(const RunT&, bool again)>& check) const
    {
        std::size_t storedAgain = 0;
        for (const long call : TestSupport::KillSweep(m_snapshot.Folder()).quickOnRequest(16).killPoints(calls)) {
            for (const int error : {EIO, ENOSPC}) {
                SCOPED_TRACE("call " + std::to_string(call) + " of " + std::to_string(calls) + " failed with " +
                             std::to_string(error));
                for (const bool again : {false, true}) {
                    if (!again && !once) {
                        continue;
                    }
                    const RunT run = TestSupport::KillSweep(m_snapshot.Folder())
                                         .before([this] { m_snapshot.Restore(); })
                                         .failCall(call, error)
                                         .run(0, [this, again] { again ? StoreAndAgain() : StoreOnce(); });
                    check(run, again);
                    storedAgain += run.last(kStored, 0) == 0 && run.last(kStoredAgain, 0) == 1 ? 1 : 0;
                }
            }
        }
        return storedAgain;
    }
    // Killed before each file call (up to 24 on request) of F1 once, or of
    // F1 and again (`again`), from the snapshot: `check` after each kill, the
    // kill in its trace, tells whether to go on. Answers the unkilled run.
    RunT KillEachCall(bool again, const std::function<bool(const RunT&)>& check) const
    {
        return TestSupport::KillSweep(m_snapshot.Folder())
            .before([this] { m_snapshot.Restore(); })
            .quickOnRequest(24)
            .sweep([this, again] { again ? StoreAndAgain() : StoreOnce(); }, [&check](const RunT& run) {
                SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
                return check(run);
            });
    }

private:
    const DataFolderSnapshotT& m_snapshot;
    std::function<bool()> m_pressF1;
};

} // namespace DetTest
