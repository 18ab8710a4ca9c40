// The reference set-up panel on the running firmware of a reference
// receiver, over real jobs: a key script picks the reference point, which
// comes back from the system archive (against an independent WGS 84
// conversion) and, once the reference occupation runs, from the firmware's
// reference output; the point is re-created in another job and a moved
// point is asked about.
#include "GBL_SurveySetupRefPanel.h"
#include "GblMeasuringScreen.h"
#include "LinkFirmwareFixture.h"
#include "RoverReplayFixture.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Cpi/CPI_Archive.h"
#include "Csc/CSC_CommonStatusController.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr auto CF = ABL::AppSystemInfoC::DEVICE_CF_CARD;
constexpr double LATITUDE = 0.8;
constexpr double LONGITUDE = 0.12;
constexpr double HEIGHT = 410.0;

struct CartesianT {
    double x, y, z;
};

// WGS 84 geodetic to geocentric, written out here apart from the
// conversions under test.
CartesianT Geocentric(double latitude, double longitude, double height)
{
    const double a = 6378137.0;
    const double f = 1.0 / 298.257223563;
    const double e2 = f * (2.0 - f);
    const double n = a / std::sqrt(1.0 - e2 * std::sin(latitude) * std::sin(latitude));
    return {(n + height) * std::cos(latitude) * std::cos(longitude),
            (n + height) * std::cos(latitude) * std::sin(longitude), (n * (1.0 - e2) + height) * std::sin(latitude)};
}

struct ArchivedT {
    std::u16string id;
    unsigned long uniqueId = 0;
    CartesianT xyz{};
    unsigned long datum = 99, system = 99, height = 99;
};

// A WGS 84 cartesian position.
SDI::PositionC CartesianAt(const CartesianT& xyz)
{
    SDI::PositionC position;
    position.SetCRS(ABL::TEST::CrsT(ABL::TEST::CrsT::CoordSystemKindT{1}, ABL::TEST::CrsT::GeodeticDatumKindT{0},
                                    ABL::TEST::CrsT::HeightKindT{1}));
    position.SetCoords(SDI::CoordinatePointC(xyz.x, xyz.y, xyz.z));
    position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{35});
    return position;
}

bool ReadArchive(ArchivedT& archived)
{
    CPI::SystemArchiveC archive(0, 166);
    if (!archive.Load()) {
        return false;
    }
    unsigned long version = 0;
    EXPECT_TRUE(archive.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    char16_t id[CPI::ArchiveC::MAX_READ_STRING] = {};
    archive >> id >> archived.uniqueId >> archived.xyz.x >> archived.xyz.y >> archived.xyz.z >> archived.datum >>
        archived.system >> archived.height;
    archived.id = id;
    return true;
}

// The panel's fixture on a running firmware `FirmwareT` (a link firmware,
// or one that replays the rover and so has positions of its own).
template <class FirmwareT>
class SetupRefPanelFixture : public FirmwareT, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        FirmwareT::SetUp();
        ABL::MessageAnswersC::SetHeadless(true); // questions take their default answer
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        FirmwareT::TearDown();
    }

    // `adjust` may change the output's entries before they are activated.
    static void ConfigureReference(const std::function<void(QCF::RtmeOutConfigC&)>& adjust = {})
    {
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::referenceOnLinkPort(adjust));
        ASSERT_TRUE(QMN::CorvoSystemAccessorC::getCorvoConfigurator()->isRtmeOutConfigured());
    }
    // A new measurement job named `name`.
    static ODM::DbDatabaseC* NewJob(const char* name)
    {
        const ODM::DbDatabaseInfoC info = ABL::TEST::JobFixture::createJob(name, CF);
        EXPECT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(info, CF));
        ABL::JobHelperC job;
        return job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    }
    static GBL::GPSSetupRefPanelControllerC* OpenPanel(GBL::SurveyModelC& model)
    {
        auto* panel = new GBL::GPSSetupRefPanelControllerC;
        EXPECT_TRUE(panel->SetModel(&model));
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(panel));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return panel;
    }
    static bool Open() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    static std::u16string Key(int index) { return GUI::DesktopC::Instance()->GetScreenText().keys[index]; }
    static int LoggedStarting(const std::string& start)
    {
        int count = 0;
        for (const std::string& line : FirmwareT::loggedTexts()) {
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // The class and sub-class of the job's points of `id`.
    static std::vector<std::pair<long, long>> ClassesOf(ODM::DbDatabaseC* database, const char16_t* id)
    {
        std::vector<std::pair<long, long>> classes;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbTechPointIdFilterC ofId(id, false);
        ODM::DbTechPointStatusFilterC anyStatus(0, 0);
        ODM::DbTechnicalPointFilterListC filters(false);
        filters.AppendFilter(&ofId);
        filters.AppendFilter(&anyStatus);
        ODM::DbTechnicalPointIteratorC points;
        ODM::DbTechnicalPointExtentC(database, true).Select(&filters, nullptr, points, nullptr);
        ODM::DbTechnicalPointRefC point;
        while (points.Next(point)) {
            const SDI::PositionC position = point->GetPosition();
            classes.emplace_back(position.GetCoordinateClass(), position.GetCoordinateSubClass());
        }
        return classes;
    }
};

class GblSurveySetupRefPanelTest : public SetupRefPanelFixture<GBL::TEST::LinkFirmwareTest> {};

class GblSurveySetupRefPanelReplayTest : public SetupRefPanelFixture<GBL::TEST::RoverReplayTest> {
protected:
    // Static and moving antenna height of the active set, vertical.
    static void SetAntennaHeight(float height)
    {
        QCF::AntennaConfigC antenna;
        ASSERT_EQ(antenna.get(), CPI::RC_OK);
        antenna.setStaticHeight({height, true});
        antenna.setMovingHeight({height, true});
        ASSERT_EQ(antenna.activate(false), CPI::RC_OK);
    }
};

TEST_F(GblSurveySetupRefPanelTest, ARoverNeedsNoSetUp)
{
    GBL::TEST::MeasuringScreenC screen;
    (void)NewJob("ROVER");
    OpenPanel(screen.Model());
    EXPECT_FALSE(Open()) << "closed with CONT before it showed anything";
    EXPECT_FALSE(CPI::SystemArchiveC(0, 166).Load());
}

TEST_F(GblSurveySetupRefPanelTest, TheChosenPointIsRememberedAndSentAsReference)
{
    ConfigureReference();
    ODM::DbDatabaseC* database = NewJob("BASE");
    ASSERT_NE(database, nullptr);
    const unsigned long uniqueId =
        ABL::TEST::storeMeasurement(database, u"REF1", ABL::TEST::measuredAt(LATITUDE, LONGITUDE, HEIGHT), 1.0);

    GBL::TEST::MeasuringScreenC screen;
    OpenPanel(screen.Model());
    ASSERT_TRUE(Open());
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().title, u"Reference point");
    EXPECT_EQ(Key(2), u"") << "nothing remembered: no re-creation";
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    ASSERT_FALSE(Open()) << "CONT closes the panel";

    ArchivedT archived;
    ASSERT_TRUE(ReadArchive(archived));
    EXPECT_EQ(archived.id, u"REF1");
    EXPECT_EQ(archived.uniqueId, uniqueId);
    const CartesianT expected = Geocentric(LATITUDE, LONGITUDE, HEIGHT);
    EXPECT_NEAR(archived.xyz.x, expected.x, 1e-4);
    EXPECT_NEAR(archived.xyz.y, expected.y, 1e-4);
    EXPECT_NEAR(archived.xyz.z, expected.z, 1e-4);
    EXPECT_EQ(archived.system, 1u) << "cartesian";
    EXPECT_EQ(screen.Model().GetPointId(), StringC(u"REF1"));
    ASSERT_FALSE(screen.Model().GetPointRef().IsNull());
    EXPECT_NEAR(screen.Model().GetPosition().GetCoords().GetOrd1(), LATITUDE, 1e-9);

    // The reference occupation sends that point.
    screen.ActivateMeasurement();
    EXPECT_EQ(screen.GetSurveyState(), GBL::SS_Occupying);
    unsigned char coordType = 0;
    POS::PositionC sent;
    unsigned long number = 0;
    char16_t name[32] = {};
    bool withHeight = false;
    SDI::GPSAntHeightImplC antenna;
    ASSERT_TRUE(TestSupport::eventually([&] {
        return GBL::StatusController()->getRefOutPosition(coordType, sent, &number, name, &withHeight, &antenna) ==
               CPI::RC_OK;
    }));
    EXPECT_EQ(std::u16string(name), u"REF1");
    EXPECT_EQ(number, uniqueId);
    screen.DeactivateMeasurement();
}

TEST_F(GblSurveySetupRefPanelTest, TheRememberedPointIsRecreatedInAnotherJobAndAMovedOneAskedAbout)
{
    ConfigureReference();
    ODM::DbDatabaseC* first = NewJob("FIRST");
    (void)ABL::TEST::storeMeasurement(first, u"REF1", ABL::TEST::measuredAt(LATITUDE, LONGITUDE, HEIGHT), 1.0);
    GBL::TEST::MeasuringScreenC screen;
    OpenPanel(screen.Model());
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    ASSERT_FALSE(Open());

    // A job without it: F3 writes it there as class 15, sub-class 10.
    ODM::DbDatabaseC* second = NewJob("SECOND");
    OpenPanel(screen.Model());
    EXPECT_EQ(Key(2), u"CONT") << "re-creation offered";
    Press({GUI::KEY_F3});
    EXPECT_EQ(Key(2), u"") << "offered until it is done";
    EXPECT_EQ(ClassesOf(second, u"REF1"), (std::vector<std::pair<long, long>>{{15, 10}}));
    Press({GUI::KEY_F3});
    EXPECT_EQ(ClassesOf(second, u"REF1").size(), 1u) << "the key is gone";
    Press({GUI::KEY_F1});
    ASSERT_FALSE(Open());
    EXPECT_EQ(screen.Model().GetPointId(), StringC(u"REF1"));

    // Jobs where REF1 stands a little off the remembered place in X.
    ArchivedT archived;
    ASSERT_TRUE(ReadArchive(archived));
    const struct {
        const char* job;
        double offX; // metres
        int asked;
    } cases[] = {
        {"NEAR", 0.0009, 0},
        {"OFF", 0.0011, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        ODM::DbDatabaseC* job = NewJob(c.job);
        CartesianT moved = archived.xyz;
        moved.x += c.offX;
        (void)ABL::TEST::storeMeasurement(job, u"REF1", CartesianAt(moved), 1.0);
        const int before = LoggedStarting("Message 1656");
        OpenPanel(screen.Model());
        EXPECT_EQ(LoggedStarting("Message 1656") - before, c.asked);
        EXPECT_EQ(Key(2), u"") << "the job holds the point";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The last reference point as the system archive file keeps it: one record
// of application 0, archive 166, version 1, written out here byte by byte.
TEST_F(GblSurveySetupRefPanelTest, TheRememberedPointIsTheRecordWrittenOutByHand)
{
    ConfigureReference();
    ODM::DbDatabaseC* job = NewJob("GOLDEN");
    const unsigned long uniqueId =
        ABL::TEST::storeMeasurement(job, u"REF1", CartesianAt({4201234.5, 1002345.25, 4703456.75}), 1.0);
    GBL::TEST::MeasuringScreenC screen;
    OpenPanel(screen.Model());
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    ASSERT_FALSE(Open());

    // Header: sync, application 0, archive 166 (0xA6), length 60 + 20,
    // version 1, checksum -(0xA6 + 0x50 + 0x01) = 0xFF09. Data: tag 2 with
    // 10 bytes "REF1" and its terminator in UTF-16; tag 9 with the unique
    // id; tag 11 with 4201234.5, 1002345.25, 4703456.75; tag 9 with datum 0,
    // system 1 (cartesian), height 1; checksum -(1950 + the id's bytes).
    ASSERT_LT(uniqueId, 256u) << "one byte of the id, as written below";
    const auto id = static_cast<unsigned char>(uniqueId);
    const auto check = static_cast<uint16_t>(-(1950 + id));
    const std::vector<unsigned char> golden{
        0x9C, 0xAE, 0x00, 0x00, 0x00, 0x00, 0xA6, 0x00, 0x00, 0x00, 0x50, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0xFF,
        0x02, 0x0A, 0x00, 0x52, 0x00, 0x45, 0x00, 0x46, 0x00, 0x31, 0x00, 0x00, 0x00, 0x09, id,   0x00, 0x00, 0x00,
        0x0B, 0x00, 0x00, 0x00, 0xA0, 0xC4, 0x06, 0x50, 0x41, 0x0B, 0x00, 0x00, 0x00, 0x80, 0xD2, 0x96, 0x2E, 0x41,
        0x0B, 0x00, 0x00, 0x00, 0x30, 0x38, 0xF1, 0x51, 0x41, 0x09, 0x00, 0x00, 0x00, 0x00, 0x09, 0x01, 0x00, 0x00,
        0x00, 0x09, 0x01, 0x00, 0x00, 0x00, static_cast<unsigned char>(check & 0xFF), static_cast<unsigned char>(check >> 8)};
    std::vector<unsigned char> file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.dir())) {
        if (entry.is_regular_file() && entry.path().filename() == "system.afg") {
            std::ifstream in(entry.path(), std::ios::binary);
            file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    ASSERT_FALSE(file.empty()) << "no system archive file";
    EXPECT_NE(std::search(file.begin(), file.end(), golden.begin(), golden.end()), file.end())
        << "the system archive file holds no such record";
}

TEST_F(GblSurveySetupRefPanelTest, ANewPointWithoutAPositionIsRefused)
{
    ConfigureReference();
    (void)NewJob("NOFIX");
    GBL::TEST::MeasuringScreenC screen;
    OpenPanel(screen.Model());
    ASSERT_TRUE(Open());
    EXPECT_EQ(Key(3), u"NEW");
    const int before = LoggedStarting("Message 1651");
    Press({GUI::KEY_F4});
    EXPECT_EQ(LoggedStarting("Message 1651") - before, 1) << "the receiver has no position yet";
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().title, u"Reference point") << "the panel stays";
}

// F4 on the replayed rover's own position, measured with a 1.200 m antenna
// while the set now says 1.500 m: the new point lies 0.300 m lower. A
// new-point screen that quits (code 3) quits the panel too, choosing
// nothing.
TEST_F(GblSurveySetupRefPanelReplayTest, F4TakesTheReceiversPositionForTheConfiguredAntenna)
{
    ASSERT_NO_FATAL_FAILURE(SetAntennaHeight(1.2f));
    ConfigureReference();
    ASSERT_TRUE(startOrbits());
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
    }
    CSC::CommonStatusControllerC* status = GBL::StatusController();
    ODM::PositionC last;
    SDI::GPSMeasDataImplC meas;
    ASSERT_EQ(status->getPosition(status->getPositionHandleLast(1), &last, &meas), CPI::RC_OK);
    SDI::GPSAntHeightImplC measured;
    ASSERT_TRUE(meas.getAntHeight(measured));
    ASSERT_FLOAT_EQ(measured.getVertAntHeight(), 1.2f);
    ASSERT_NO_FATAL_FAILURE(SetAntennaHeight(1.5f));

    ODM::DbDatabaseC* job = NewJob("HERE");
    (void)ABL::TEST::makeCodeList(job);
    GBL::TEST::MeasuringScreenC screen;
    GBL::GPSSetupRefPanelControllerC* panel = OpenPanel(screen.Model());
    ASSERT_TRUE(Open());
    constexpr long NEW_POINT = 0; // the panel's sub-screen
    Press({GUI::KEY_F4});
    ASSERT_NE(panel->GetController(NEW_POINT), nullptr) << "the new-point screen";
    Type("HERE1");
    // Its code page, right of the coordinates: the code TREE.
    Press({GUI::KEY_ENTER, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    ASSERT_NE(GUI::DesktopC::Instance()->GetScreenText().Dump().find("TREE"), std::string::npos)
        << GUI::DesktopC::Instance()->GetScreenText().Dump();
    Press({GUI::KEY_F1});
    ASSERT_TRUE(Open()) << "back on the panel";
    EXPECT_EQ(panel->GetController(NEW_POINT), nullptr);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const auto points = ABL::TEST::pointsOf(job, u"HERE1", 64);
        ASSERT_EQ(points.size(), 1u);
        const SDI::PositionC stored = points[0]->GetPosition();
        EXPECT_EQ(static_cast<long>(stored.GetCoordinateClass()), 40);
        EXPECT_NEAR(stored.GetCoords().GetOrd1(), last.getCoords().getOrd1(), 1e-12);
        EXPECT_NEAR(stored.GetCoords().GetOrd2(), last.getCoords().getOrd2(), 1e-12);
        EXPECT_NEAR(stored.GetCoords().GetOrd3(), last.getCoords().getOrd3() - 0.3, 1e-5);
        const auto codes = ABL::TEST::codesOf(job, u"HERE1", 64);
        ASSERT_EQ(codes.size(), 1u) << "stored with its code";
        EXPECT_EQ(codes[0].codeId, u"TREE");
        EXPECT_EQ(codes[0].values, (std::vector<std::string>{"Height=5.000000", "Species=ASH", "Count=1"}));
        transaction.Commit();
    }

    // The new-point screen shows its title and quits with SHIFT F6 (code 3).
    Press({GUI::KEY_F4});
    ASSERT_NE(panel->GetController(NEW_POINT), nullptr);
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().title, u"New reference point");
    Press({GUI::KEY_SHIFT});
    EXPECT_EQ(Key(5), std::u16string(StringC(0, ABL::TOK_QUIT).c_str()));
    Press({GUI::KEY_F6});
    EXPECT_FALSE(Open()) << "the panel quits with the new-point screen";
    EXPECT_TRUE(screen.Model().GetPointId().IsEmpty()) << "no point chosen";
    EXPECT_FALSE(CPI::SystemArchiveC(0, 166).Load()) << "nothing remembered";
}

// The reference occupation on the panel's point hands the receiver's
// reference output the point's CMR description: the short station id from
// the point id, the code of its first code instance as the COGO code.
TEST_F(GblSurveySetupRefPanelTest, TheReferencePointGoesToTheCmrOutputWithItsIdAndCode)
{
    ConfigureReference();
    ODM::DbDatabaseC* job = NewJob("CMR");
    const unsigned long uniqueId =
        ABL::TEST::storeMeasurement(job, u"REF1", ABL::TEST::measuredAt(LATITUDE, LONGITUDE, HEIGHT), 1.0);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbCodeDescriptorC* code = ODM::DbCodeDescriptorC::CreateCodeDescriptor(job);
        code->SetCodeId(u"OAK");
        ODM::DbCodeInstanceC* instance = code->CreateCodeInstance(false);
        instance->SetOwner(ABL::TEST::pointOf(job, uniqueId)->GetAbstractPoint());
        transaction.Commit();
    }
    GBL::TEST::MeasuringScreenC screen;
    OpenPanel(screen.Model());
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    ASSERT_FALSE(Open());
    screen.ActivateMeasurement();
    ASSERT_EQ(screen.GetSurveyState(), GBL::SS_Occupying);

    // What the CMR output reads for its station description.
    POS_REF_POINT sent{};
    ASSERT_EQ(POS_REF_GetOutPosition(POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &sent, nullptr, nullptr), CPI::RC_OK);
    // Code and text present (bit 0), and the first of the point's two
    // flags set, which marks the description as the controller's (bit 1).
    EXPECT_EQ(sent.ref_flags, 0x03);
    EXPECT_EQ(std::string(sent.station_code, sizeof sent.station_code), "REF1");
    EXPECT_EQ(std::string(sent.code_text, sizeof sent.code_text), std::string("OAK") + std::string(13, '\0'));
    EXPECT_NE(sent.has_name, 0) << "the point id names the station";
    EXPECT_STREQ(sent.station_name, "REF1");
    screen.DeactivateMeasurement();
}

// A CMR packet read off the line: STX, status, type, length, data, checksum
// (the sum of status, type, length and data), ETX.
struct CmrLinePacketT {
    unsigned char type = 0;
    std::vector<unsigned char> data;
};

// Takes the complete packets from the front of `line`, leaving a partial
// one; bytes that start no good packet are skipped.
std::vector<CmrLinePacketT> TakeCmrPackets(std::vector<unsigned char>& line)
{
    std::vector<CmrLinePacketT> packets;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] != 0x02) {
            ++at;
            continue;
        }
        if (line.size() - at < 4 || line.size() - at < 6u + line[at + 3]) {
            break; // the rest is still coming
        }
        const std::size_t length = line[at + 3];
        unsigned sum = line[at + 1] + line[at + 2] + line[at + 3];
        for (std::size_t i = 0; i < length; ++i) {
            sum += line[at + 4 + i];
        }
        if ((sum & 0xFF) != line[at + 4 + length] || line[at + 5 + length] != 0x03) {
            ++at;
            continue;
        }
        packets.push_back({line[at + 2], {line.begin() + at + 4, line.begin() + at + 4 + length}});
        at += 6 + length;
    }
    line.erase(line.begin(), line.begin() + at);
    return packets;
}

// The reference occupation of a point whose id is longer than a short
// station id: the receiver's CMR output on the link port sends, read byte by
// byte from the line as the message layout has it, the station's
// coordinates (message type 1) and its description (type 2) with the short
// id, the code and the whole id as long id. The output's timers run on the
// receiver's own clock here; nothing sets the clock meanwhile.
TEST_F(GblSurveySetupRefPanelTest, TheCmrOutputOnTheLineDescribesTheOccupiedPoint)
{
    constexpr unsigned char STATION = 7;
    ConfigureReference([](QCF::RtmeOutConfigC& out) {
        ASSERT_FALSE(out.m_vecItems.empty());
        QCF::RtmeOutConfigItemC& entry = out.m_vecItems.front();
        ASSERT_EQ(entry.m_ucFormat, QCF::FORMAT_CMR);
        entry.m_ucCmrStationId = STATION;
        entry.m_ulCmrCoordRate = 1000;
        entry.m_ulCmrInfoRate = 1000;
    });
    ODM::DbDatabaseC* job = NewJob("CMRLINE");
    const unsigned long uniqueId =
        ABL::TEST::storeMeasurement(job, u"BASE-NORTH-01", ABL::TEST::measuredAt(LATITUDE, LONGITUDE, HEIGHT), 1.0);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbCodeDescriptorC* code = ODM::DbCodeDescriptorC::CreateCodeDescriptor(job);
        code->SetCodeId(u"OAK");
        code->CreateCodeInstance(false)->SetOwner(ABL::TEST::pointOf(job, uniqueId)->GetAbstractPoint());
        transaction.Commit();
    }
    GBL::TEST::MeasuringScreenC screen;
    OpenPanel(screen.Model());
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    ASSERT_FALSE(Open());
    screen.ActivateMeasurement();
    ASSERT_EQ(screen.GetSurveyState(), GBL::SS_Occupying);

    std::vector<unsigned char> line;
    std::vector<unsigned char> coordinates, description;
    const bool both = TestSupport::eventually([&] {
        const std::vector<std::uint8_t> bytes = m_pty.read(256, 100);
        line.insert(line.end(), bytes.begin(), bytes.end());
        for (CmrLinePacketT& packet : TakeCmrPackets(line)) {
            // CMR packets of type 0x93; in the data, version (3 bits) and
            // station id (5 bits), then the message type in the top 3 bits.
            if (packet.type != 0x93 || packet.data.size() < 6 || packet.data[0] != ((3 << 5) | STATION)) {
                continue;
            }
            const unsigned messageType = packet.data[1] >> 5;
            if (messageType == 1) {
                coordinates = packet.data;
            } else if (messageType == 2) {
                description = packet.data;
            }
        }
        return !coordinates.empty() && !description.empty();
    });
    screen.DeactivateMeasurement();
    ASSERT_TRUE(both) << "coordinates " << coordinates.size() << " bytes, description " << description.size();

    // Description: after the 6 header bytes the length from there on, the
    // short id (8 characters, right-aligned: the receiver keeps the first 4
    // of "BASE-NOR"), the code (16 bytes) and the long id of 50 characters:
    // "@A", the name in 20 characters, "B", 16 spaces, "D", "AC" for a
    // description the controller made, "@" and 7 spaces.
    ASSERT_GE(description.size(), 7u + 24u + 50u);
    EXPECT_EQ(description[6] + 6u, description.size());
    EXPECT_EQ(std::string(description.begin() + 7, description.begin() + 15), "    BASE");
    EXPECT_EQ(std::string(description.begin() + 15, description.begin() + 31), std::string("OAK") + std::string(13, '\0'));
    EXPECT_EQ(std::string(description.begin() + 31, description.begin() + 81),
              "@ABASE-NORTH-01       B                DAC@       ");
    // Coordinates: after the header X, Y and Z, each a 34-bit signed count
    // of millimetres (32 bits, then the top 2 bits of the next byte) and a
    // 14-bit field, then the accuracy byte. The position sent is the
    // antenna's phase centre above the point: within a few metres of it.
    ASSERT_EQ(coordinates.size(), 6u + 3u * 6u + 1u);
    const CartesianT point = Geocentric(LATITUDE, LONGITUDE, HEIGHT);
    const double expected[] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis) {
        const unsigned char* field = coordinates.data() + 6 + 6 * axis;
        int64_t count = (int64_t{field[0]} << 26) | (int64_t{field[1]} << 18) | (int64_t{field[2]} << 10) |
                        (int64_t{field[3]} << 2) | (field[4] >> 6);
        if (count >= (int64_t{1} << 33)) {
            count -= int64_t{1} << 34;
        }
        EXPECT_NEAR(static_cast<double>(count) / 1000.0, expected[axis], 3.0) << "axis " << axis;
    }
}

} // namespace
