#pragma once
// What the calculations' job tests share: UTM zone 32 on WGS84 as the
// active system, places in it and PROJ's grid of them, the independent
// peers run as programs, and a fixture with a fresh measurement job.
#include "GblConfigScreenFixture.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_TransformationSet.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_DataExchange.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"
#include "appframe/tests/AblUtm32.h"
#include "testsupport/TestPeer.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace CogTest {

constexpr double DEG = std::numbers::pi / 180;

struct PlaceT {
    const char16_t* id;
    double latDeg, lonDeg, h;
};

// PROJ's northing and easting of a place in the zone.
inline std::pair<double, double> projGrid(const PlaceT& p)
{
    static const std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=32 +ellps=WGS84"),
                                                      proj_destroy);
    const PJ_COORD c = proj_trans(pj.get(), PJ_FWD, proj_coord(p.lonDeg * DEG, p.latDeg * DEG, 0, 0));
    return {c.enu.n, c.enu.e};
}

using TestSupport::peer;

// The rows of numbers the python script `script` of this folder prints for
// the cases in `input`, one row a line; each of `columns` numbers when
// that is given.
inline std::vector<std::vector<double>> oracle(const char* script, const std::string& input,
                                               std::optional<std::size_t> columns = std::nullopt)
{
    TestSupport::TempDir dir("cog-oracle");
    const std::filesystem::path cases = dir.path() / "cases.txt";
    std::ofstream(cases) << input;
    const std::optional<std::string> out = peer(
        {"/usr/bin/python3", TestSupport::sourcePath(std::string("Applications/Common/COGO/tests/") + script).string(),
         cases.string()});
    std::vector<std::vector<double>> rows;
    std::istringstream lines(out.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<double> row;
        for (double v; in >> v;) {
            row.push_back(v);
        }
        if (columns) {
            EXPECT_EQ(row.size(), *columns) << line;
        }
        rows.push_back(row);
    }
    return rows;
}

// One case of an oracle's input: its numbers to 17 digits, as a line.
inline std::string numbers(std::initializer_list<double> values)
{
    std::ostringstream out;
    out.precision(17);
    for (double v : values) {
        out << v << ' ';
    }
    out << '\n';
    return out.str();
}

// Chooses a point on a point line as its keys do: the line tells its
// observers.
inline void choose(ABL::DataManagementPointCtrlC* line, const char16_t* id)
{
    line->RefreshList();
    ASSERT_TRUE(line->SelectedPoint(StringC(id), false)) << ScreenTest::Utf8(std::u16string(id));
    line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(line->GetId()));
    GUI::PresentationLoopC::ProcessPending();
}

// From the desktop: PROG, the COGO line, then the calculations' menu item
// `item` ('1' the first).
inline void openFromProgramMenu(char item)
{
    ScreenTest::Keys::Press({GUI::KEY_PROG});
    const uint16_t cogo = ScreenTest::MenuLineKey("COGO");
    ASSERT_NE(cogo, 0) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    ScreenTest::Keys::Press({cogo, static_cast<uint16_t>(item)});
}

// How many of the keys a calculation's result hands over to the stake-out
// `keys` holds, whatever their type.
inline std::size_t stakeoutKeysPresent(const ABL::DataExchangeC& keys)
{
    std::size_t present = 0;
    bool flag = false;
    double number = 0;
    long whole = 0;
    StringC text;
    for (const char* key : {"DataJob", "DataDevice", "ManStake", "ManStore", "StoreClose", "ManPtID", "StkPos",
                            "StkPosE", "StkPosN", "StkPosH", "StkPosSysK", "StkPosDatK", "StkPosHtK", "MapPtSel",
                            "HideFK5", "HideFK2", "HideSHFK3", "DtmUse"}) {
        present += keys.GetValue(key, flag) || keys.GetValue(key, number) || keys.GetValue(key, whole) ||
                           keys.GetString(key, text)
                       ? 1
                       : 0;
    }
    return present;
}

// The survey model of an input page's measuring screen (child 5005), null
// while none is open.
inline ABL::SurveyModelC* measuringModel(const GUI::ControllerC& page)
{
    const GUI::ControllerC* screen = page.GetController(5005);
    return screen != nullptr ? dynamic_cast<ABL::SurveyModelC*>(screen->GetModel()) : nullptr;
}

// The measuring screen closes as it does once it stored point `id`.
inline void measured(GUI::ControllerC& page, const char16_t* id)
{
    ABL::SurveyModelC* model = measuringModel(page);
    ASSERT_NE(model, nullptr) << "no measuring screen";
    model->SetPointId(StringC(id), false);
    ASSERT_TRUE(page.GetController(5005)->Close(1, false));
    GUI::PresentationLoopC::ProcessPending();
}

class CogoJobTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        SetSensorType(0);
        ABL::MessageAnswersC::SetHeadless(true);
        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        (void)ABL::TEST::JobFixture::createJob("cogo", device, u"Cogo");
        ODM::DbDatabaseInfoC listed;
        ABL::JobHelperC jobs;
        ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, listed));
        ABL::AppSystemInfoC::Instance()->SetMeasJob(listed, device);
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnWgs84());
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        CVT::ActiveCoordSysC().Uninitialize();
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigScreenFixture::TearDown();
    }
    void Store(const PlaceT& p, int heightKind = 1)
    {
        SDI::PositionC position = ABL::TEST::measuredAt(p.latDeg * DEG, p.lonDeg * DEG, p.h);
        if (heightKind == 0) {
            position.GetCRS().SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT{0});
        }
        (void)ABL::TEST::storeMeasurement(m_job, p.id, position, ++m_time);
    }

    // The directory the kill sweeps watch: the measurement job device's.
    static std::filesystem::path work()
    {
        return ABL::AppSystemInfoC::Instance()->GetDatabasePath(ABL::AppSystemInfoC::Instance()->GetMeasJobDevice(), 0);
    }
    // A new job "sweep" alone in work(), the measurement job.
    void makeSweepJob()
    {
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        std::filesystem::remove_all(work());
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        m_sweepJob = ABL::TEST::JobFixture::createJob("sweep", device, u"Sweep");
        ASSERT_TRUE(activateSweepJob());
    }
    // The sweep's job opened again as the measurement job; false (and no
    // job) when it does not open.
    [[nodiscard]] bool activateSweepJob()
    {
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        const bool opened = ABL::AppSystemInfoC::Instance()->ActivateMeasJob(m_sweepJob, device);
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        return opened;
    }
    // A sweep's starting state: a new sweep job holding `places`, closed.
    void prepareSweepJob(std::initializer_list<PlaceT> places)
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_NO_FATAL_FAILURE(makeSweepJob());
        for (const PlaceT& place : places) {
            Store(place);
        }
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    }
    // The screens closed and the sweep's job opened again for `read`
    // (not run when the job does not open), then closed.
    template <class ReadT>
    void readSweepJob(ReadT read)
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        EXPECT_TRUE(activateSweepJob()) << "the job opens";
        if (m_job != nullptr) {
            read();
        }
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    }
    // How many points of the open job have the id `id`.
    std::size_t pointsWithId(const char16_t* id) const
    {
        std::size_t points = 0;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbTechnicalPointIteratorC iterator;
        ODM::DbTechnicalPointExtentC(m_job, true).Select(nullptr, nullptr, iterator, nullptr);
        for (ODM::DbTechnicalPointRefC point; iterator.Next(point);) {
            points += StringC(point->GetAbstractPoint()->GetPointId()) == StringC(id) ? 1 : 0;
        }
        transaction.Commit();
        return points;
    }

    ODM::DbDatabaseC* m_job = nullptr;
    double m_time = 0;
    ODM::DbDatabaseInfoC m_sweepJob;
};

} // namespace CogTest
