// The GSM page's nearest station (F2) in the running firmware replaying a
// real rover: of the stations of the receiver's list with a position, the
// one at the shortest distance on the ellipsoid from the receiver's last
// position is chosen to dial. The distances are GeographicLib's (GeodSolve
// -i), the stations' cartesian positions PROJ's; the stations lie so that
// comparing latitude and longitude differences would choose another one.
#include "GBL_Firmware.h"
#include "GBL_GsmDevicePage.h"
#include "GBL_StnToDialCtrl.h"
#include "IndependentTools.h"
#include "RoverReplayFixture.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Csc/CSC_CommonStatusController.h"
#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace GblGsmNearestStationTests {

constexpr double DEGREE = std::numbers::pi / 180.0;

class GsmNearestStationTest : public GBL::TEST::RoverReplayTest, protected ScreenTest::Keys {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        RoverReplayTest::TearDown();
    }
    // The station `name` in the receiver's list, at `latitude` and
    // `longitude` (degrees, on the ellipsoid) unless `located` is false.
    static void AddStation(const char16_t* name, double latitude, double longitude, bool located = true)
    {
        std::unique_ptr<PJ, PJ* (*)(PJ*)> cart(proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84"), proj_destroy);
        ASSERT_NE(cart, nullptr);
        const PJ_COORD xyz = proj_trans(cart.get(), PJ_FWD, proj_coord(longitude * DEGREE, latitude * DEGREE, 0, 0));
        CCF::ITF::StationProxyCollectionC* stations = GBL::InterfaceController()->getStationProxyCollection();
        CCF::ITF::StationProxyPtrT station = stations->generateNew();
        ASSERT_TRUE(station && station->getData() != nullptr);
        CDT::FIL::StationT& record = station->getData()->getRecord();
        std::char_traits<char16_t>::copy(record.header.name, name, std::char_traits<char16_t>::length(name));
        std::snprintf(record.data.text, sizeof record.data.text, "0790000000");
        record.data.kind = 1;
        record.data.coordinates[0] = xyz.xyz.y; // Y, X, Z
        record.data.coordinates[1] = xyz.xyz.x;
        record.data.coordinates[2] = xyz.xyz.z;
        record.data.flags = located ? CDT::FIL::StationDataT::HAS_COORDINATES : 0;
        ASSERT_EQ(CPI::RC_OK, stations->insert(station));
        stations->loadStationList(0, 0);
        ASSERT_TRUE(TestSupport::eventually([&] { return bool(stations->findByName(name)); }));
    }
    // The receiver's last position as latitude and longitude in degrees.
    static void LastPosition(double& latitude, double& longitude)
    {
        CSC::CommonStatusControllerC* status = GBL::StatusController();
        ASSERT_NE(status, nullptr);
        auto* position = new ODM::PositionC;
        const SDI::PositionC here{position};
        SDI::GPSMeasDataImplC meas;
        ASSERT_TRUE(deliverUntil([&] {
            const unsigned short handle = status->getPositionHandleLast(0);
            return handle != 0xFFFF && status->getPosition(handle, position, &meas) == CPI::RC_OK;
        })) << "the rover has no position";
        const SDI::CoordinatePointC coords = here.GetCoords();
        if (here.GetCRS().GetSystemKind() == 2) { // ellipsoidal, in radians
            latitude = coords.GetOrd1() / DEGREE;
            longitude = coords.GetOrd2() / DEGREE;
            return;
        }
        ASSERT_EQ(here.GetCRS().GetSystemKind(), 1) << "cartesian";
        std::unique_ptr<PJ, PJ* (*)(PJ*)> cart(proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84"), proj_destroy);
        ASSERT_NE(cart, nullptr);
        const PJ_COORD geo =
            proj_trans(cart.get(), PJ_INV, proj_coord(coords.GetOrd1(), coords.GetOrd2(), coords.GetOrd3(), 0));
        latitude = geo.lp.phi / DEGREE;
        longitude = geo.lp.lam / DEGREE;
    }
    // GeographicLib's distances from one point to each of `to`, in metres.
    static void GeodesicDistances(double latitude, double longitude, const std::vector<std::pair<double, double>>& to,
                                  std::vector<double>& metres)
    {
        TestSupport::TempDir dir("gsm-nearest-geod");
        const std::filesystem::path input = dir / "lines.txt";
        {
            std::ofstream lines(input);
            for (const auto& [lat, lon] : to) {
                char line[160];
                std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f\n", latitude, longitude, lat, lon);
                lines << line;
            }
        }
        std::string answer;
        ASSERT_TRUE(GblTest::runTool({"GeodSolve", "-i", "-p", "6"}, input, answer));
        std::istringstream rows(answer);
        double azimuth1 = 0.0, azimuth2 = 0.0, distance = 0.0;
        while (rows >> azimuth1 >> azimuth2 >> distance) {
            metres.push_back(distance);
        }
        ASSERT_EQ(metres.size(), to.size()) << answer;
    }
};

TEST_F(GsmNearestStationTest, F2ChoosesTheStationNearestOnTheEllipsoid)
{
    ASSERT_TRUE(GblTest::onPath("GeodSolve")) << "GeodSolve is not installed (scripts/install-deps installs it)";
    ASSERT_TRUE(startOrbits()) << "the orbits of the first epoch's satellites were not fitted";
    ASSERT_TRUE(replayUpTo(2)) << "the rover's epochs did not reach the rover store";
    double latitude = 0.0, longitude = 0.0;
    ASSERT_NO_FATAL_FAILURE(LastPosition(latitude, longitude));

    // North is 0.010 degrees of latitude away; East more degrees of
    // longitude, which at this latitude is the shorter way. Far is beyond
    // both. Here has no position and is not counted, though it lies at the
    // receiver.
    const double east = 0.0095 / std::cos(latitude * DEGREE);
    ASSERT_GT(east, 0.010) << "the receiver is far enough from the equator";
    const std::vector<std::pair<const char16_t*, std::pair<double, double>>> stations = {
        {u"North", {latitude + 0.010, longitude}},
        {u"East", {latitude, longitude + east}},
        {u"Far", {latitude + 0.020, longitude + 0.020}},
    };
    std::vector<std::pair<double, double>> places;
    for (const auto& [name, place] : stations) {
        ASSERT_NO_FATAL_FAILURE(AddStation(name, place.first, place.second));
        places.push_back(place);
    }
    ASSERT_NO_FATAL_FAILURE(AddStation(u"Here", latitude, longitude, false));
    std::vector<double> metres;
    ASSERT_NO_FATAL_FAILURE(GeodesicDistances(latitude, longitude, places, metres));
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < metres.size(); ++i) {
        if (metres[i] < metres[nearest]) {
            nearest = i;
        }
    }
    ASSERT_LT(metres[nearest] + 10.0, metres[1 - nearest]) << "the two near ones are told apart by more than 10 m";

    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    CCF::ITF::DeviceProxyPtrT device;
    CCF::ITF::PhoneProxyC* phone = nullptr;
    ASSERT_NO_FATAL_FAILURE(phoneReadyOnLinkPort(u"GSM", handset, device, phone));
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(new GBL::ConfInterfDeviceGsmControllerC(phone)));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    auto* page = dynamic_cast<GBL::ConfInterfDeviceGsmDlgC*>(app->GetSingleController()->GetActiveDialog());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetStnToDial(), nullptr);
    Press({GUI::KEY_F2});
    EXPECT_EQ(UTL::NarrowToUtf8(page->GetStnToDial()->GetSelectedStnStr().View()),
              UTL::NarrowToUtf8(std::u16string_view(stations[nearest].first)))
        << "GeodSolve: North " << metres[0] << " m, East " << metres[1] << " m, Far " << metres[2] << " m from "
        << latitude << " " << longitude << "; message: " << message() << "\n"
        << GUI::DesktopC::Instance()->GetScreenText().Dump();
}

} // namespace GblGsmNearestStationTests
