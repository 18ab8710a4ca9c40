// The tilt and meteo status screen in the running firmware, with a sensor
// on serial port 1 whose far end (a pseudo-terminal) sends its readings.
#include "GBL_StatusTiltAndMeteo.h"
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"

#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "uikit/GUI_AppMgnt.h"

#include <gtest/gtest.h>

namespace GblStatusTiltAndMeteoTests {

using GBL::TEST::LINK_PORT;
using GBL::TEST::shownValue;
using GBL::TEST::tokenText;

// Drives the tilt and meteo screen from the serial side: a sensor is configured on the link port,
// the screen is opened, and a sentence written to the pseudo-terminal must appear on it. The
// configuration comes first, then the screen, then the data. Lines are found by the text tokens
// below, and a lookup tells a line that is absent (nullopt) from one that is there but empty ("").
// The tests wait for one value of a sentence to appear before they check its other values.
constexpr unsigned short TOK_NAME = 5540;
constexpr unsigned short TOK_TYPE = 5565;
constexpr unsigned short TOK_IDENTIFICATION = 7926;
// The identification's label reads as the type's: its row is the second of
// that label.
constexpr int IDENTIFICATION_ROW = 1;
constexpr unsigned short TOK_SECOND_ANGLE = 4423;
constexpr unsigned short TOK_FIRST_ANGLE = 4424;
constexpr unsigned short TOK_PRESSURE = 4421;
constexpr unsigned short TOK_HUMIDITY = 6887;

// A checked text sentence around `body`.
std::string tiltSentence(const std::string& body)
{
    // Two hexadecimal digits and the terminating zero, which the concatenation below relies on.
    // The checksum covers the body alone, without the "$" and the "*".
    char digits[3];
    OWI::NMEA::computeChecksum(reinterpret_cast<const unsigned char*>(body.data()),
                               reinterpret_cast<const unsigned char*>(body.data() + body.size()), digits);
    return "$" + body + "*" + digits + "\r\n";
}

class StatusTiltAndMeteoTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
    // The device `name` on the link port as the sensor of item `Item`.
    template <class Item>
    static void sensorOnLinkPort(const char16_t* name)
    {
        // A fatal failure in the helper only returns from the helper, so it has to be passed on
        // explicitly here and again in each test that calls this function.
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(name));
        Item sensors;
        QCF::MeteoTiltCfgItemC entry;
        // The defaults go in first, so that the active flag and the port set next are not
        // overwritten by them.
        entry.setDefault();
        entry.setActive(true);
        entry.setPort(LINK_PORT);
        // Replaces the whole list, leaving this entry as the only sensor of its kind.
        sensors.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, sensors.activate(false));
    }
    static QSC::STA::CorvoStatusControllerC* status()
    {
        return QMN::CorvoSystemAccessorC::getCorvoSystemController()->getCorvoStatusController();
    }
};

// Covers the way from sentence to screen and then the port filter, by clearing the stored reading
// and announcing first a different port and then the sensor's own.
TEST_F(StatusTiltAndMeteoTest, AsController421TheTiltReadingIsShownAndAnotherPortsDataChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(sensorOnLinkPort<QCF::TiltConfigC>(u"Tilt MD900-T"));
    GUI::ControllerC* screen = GBL::TEST::openController(421);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(UTL::NarrowToUtf8(screen->GetTitleStr().View()), tokenText(5441));
    EXPECT_EQ(shownValue(TOK_PRESSURE), std::nullopt) << "no meteo lines";

    // The first angle, 0.25, is shown as it is and the second, -0.5, with two decimals as "-0.50".
    // The identification is what follows "T-" in the last field, so "T-K12" shows as "K12".
    m_pty.write(tiltSentence("YXXDR,A,0.25,R,N,A,-0.5,R,E,C,21.0,C,T-K12"));
    ASSERT_TRUE(deliverUntil([] { return shownValue(TOK_FIRST_ANGLE) == "0.25"; })) << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(TOK_SECOND_ANGLE), "-0.50");
    EXPECT_EQ(shownValue(TOK_NAME), "Tilt MD900-T");
    EXPECT_EQ(shownValue(TOK_TYPE), tokenText(4437));
    EXPECT_EQ(shownValue(TOK_IDENTIFICATION, IDENTIFICATION_ROW), "K12");

    // The port's reading goes; news of another port does not renew the
    // screen, news of the sensor's port does.
    ASSERT_EQ(CPI::RC_OK, status()->resetDeviceData(LINK_PORT));
    // The stored reading is already gone, so a screen that reacted to this port would turn empty.
    // Seeing 0.25 still there shows that it did not read again.
    status()->getDataDeviceSubject()->notify(LINK_PORT + 1, 0);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shownValue(TOK_FIRST_ANGLE), "0.25");
    // The same call with the sensor's own port makes the screen read again, and with nothing
    // stored both angles become empty while their lines remain.
    status()->getDataDeviceSubject()->notify(LINK_PORT, 0);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shownValue(TOK_FIRST_ANGLE), "") << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(TOK_SECOND_ANGLE), "");
}

// A reading without its second angle empties that line only.
TEST_F(StatusTiltAndMeteoTest, AMissingAngleEmptiesItsLineOnly)
{
    ASSERT_NO_FATAL_FAILURE(sensorOnLinkPort<QCF::TiltConfigC>(u"Tilt MD900-T"));
    ASSERT_NE(GBL::TEST::openController(421), nullptr);
    // The second angle carries the unit X where the accepted sentence of the test above has R. The
    // value -0.5 is therefore dropped, while the first angle of the same sentence still counts.
    m_pty.write(tiltSentence("YXXDR,A,0.25,R,N,A,-0.5,X,E,C,21.0,C,T"));
    ASSERT_TRUE(deliverUntil([] { return shownValue(TOK_FIRST_ANGLE) == "0.25"; })) << GBL::TEST::screenDump();
    // Meaningful only after the wait: the first angle on the screen proves that the sentence was
    // handled, so this line is not empty merely for lack of data.
    EXPECT_EQ(shownValue(TOK_SECOND_ANGLE), "");
}

// The application takes the command's number as its type, while the controller has a type of its
// own: command 416 opens controller 421, but for meteo both are 407. Each variant must have its
// own line and lack the other's.
TEST_F(StatusTiltAndMeteoTest, TheCommandsOpenTheTiltAndTheMeteoVariant)
{
    struct CaseT {
        long command;
        long controllerType;
        unsigned short title;
        unsigned short variantLine;
        unsigned short otherLine;
    };
    const CaseT cases[] = {
        {416, 421, 5441, TOK_FIRST_ANGLE, TOK_PRESSURE},
        {407, 407, 5442, TOK_PRESSURE, TOK_FIRST_ANGLE},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.command);
        GUI::ControllerC* screen = GBL::TEST::openCommand(c.command);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetType(), c.command);
        EXPECT_EQ(screen->GetType(), c.controllerType);
        EXPECT_EQ(UTL::NarrowToUtf8(screen->GetTitleStr().View()), tokenText(c.title));
        EXPECT_NE(shownValue(c.variantLine), std::nullopt) << GBL::TEST::screenDump();
        EXPECT_EQ(shownValue(c.otherLine), std::nullopt);
        // Closes this variant and lets pending work finish, so that the next case cannot find the
        // earlier screen still active.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The meteo counterpart of the tilt reading, with the sensor entered in the meteo configuration
// instead.
TEST_F(StatusTiltAndMeteoTest, TheMeteoReadingOfTheConfiguredSensorIsShown)
{
    ASSERT_NO_FATAL_FAILURE(sensorOnLinkPort<QCF::MeteoConfigC>(u"Meteo Met3"));
    ASSERT_NE(GBL::TEST::openController(407), nullptr);
    // The checksum is written out here, so any change to the sentence needs new digits. The
    // humidity group "H,45,P,3" yields both "45.000 %" and the identification "3" checked below.
    m_pty.write("$PASHS,XDR,P,1.0132,B,1,C,21.5,C,2,H,45,P,3*1F\r\n");
    ASSERT_TRUE(deliverUntil([] { return shownValue(TOK_HUMIDITY) == "45.000 %"; })) << GBL::TEST::screenDump();
    EXPECT_EQ(shownValue(TOK_NAME), "Meteo Met3");
    EXPECT_EQ(shownValue(TOK_TYPE), tokenText(4439));
    EXPECT_EQ(shownValue(TOK_IDENTIFICATION, IDENTIFICATION_ROW), "3");
    EXPECT_NE(shownValue(TOK_PRESSURE), "");
}

} // namespace GblStatusTiltAndMeteoTests
