// The real-time mode model against real configuration sets on a RAM disk:
// the mode and data choices written into the input entry and the reference
// outputs and read back, the mode-routed fields, the texts' capacities, and
// commands 955 and 958 on sets given to them.
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_RealTimeModeCheckCmd.h"
#include "GBL_RealTimePredictionCheckCmd.h"
#include "GblConfigSetFixture.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Model = GBL::ConfigRealTimeModeModelC;
// The table holds no negative field value, so -1 cannot be mistaken for an expected one. The loop
// replaces it with what the item holds untouched: 1 for the variant, 4 for the message set.
constexpr int KEEP = -1; // a field the row leaves as it was

// The helpers take the items out through GetConfigData, so a check sees the raw stored fields and
// not what a getter of the model makes of them.
class RealTimeModeModelTest : public GBL::TEST::ConfigSetFixture {
protected:
    // Returns a copy, so a result kept in a variable does not follow later setter calls and has to
    // be fetched again. A model without an input entry makes at(0) throw instead of reading past
    // the end.
    static QCF::RtmeInConfigItemC InputOf(const Model& model)
    {
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        model.GetConfigData(in, out);
        return in.m_vecItems.at(0);
    }
    // The index counts from zero: 0 is the output of RN_Reference1, 1 that of RN_Reference2. A
    // model has two outputs, so a larger index throws.
    static QCF::RtmeOutConfigItemC OutputOf(const Model& model, std::size_t reference)
    {
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        model.GetConfigData(in, out);
        return out.m_vecItems.at(reference);
    }
};

// Checks both directions of the mapping: the data choice into the raw fields of the active mode's
// item, and those fields back into a choice.
TEST_F(RealTimeModeModelTest, DataChoicesWriteTheFieldsOfTheModesItemAndReadBack)
{
    // Each row starts from RTCM v3 (format 2) in its mode; a choice the mode
    // does not know leaves format 2 and reads back as 5.
    const struct {
        Model::RealTimeModeT mode;
        Model::RealTimeDataT data;
        // Format 0 is split by the variant, format 1 by the message set, and formats 2 and 3 need
        // neither. The message sets add up: RTCM 1,2 is 1 and RTCM 18,19 is 4, so 1,2,18,19 is
        // stored as 5; with 20,21 (8) it is 1 + 8 = 9.
        int format, variant, messageSet;
        // Equals the choice made where the mode knows it. A rover given plain CMR, for example,
        // stays on format 2 and reads back as RTCM v3.
        Model::RealTimeDataT readBack;
    } rows[] = {
        {Model::RTM_Rover, Model::RTD_Arvena, 0, 1, KEEP, Model::RTD_Arvena},
        {Model::RTM_Rover, Model::RTD_Cmr, 2, KEEP, KEEP, Model::RTD_Rtcm3},
        {Model::RTM_Rover, Model::RTD_CmrPlus, 2, KEEP, KEEP, Model::RTD_Rtcm3},
        {Model::RTM_Rover, Model::RTD_CmrCmrPlus, 0, 0, KEEP, Model::RTD_CmrCmrPlus},
        {Model::RTM_Rover, Model::RTD_Rtcm1_2, 1, KEEP, 1, Model::RTD_Rtcm1_2},
        {Model::RTM_Rover, Model::RTD_Rtcm9_2, 1, KEEP, 2, Model::RTD_Rtcm9_2},
        {Model::RTM_Rover, Model::RTD_Rtcm18_19, 1, KEEP, 4, Model::RTD_Rtcm18_19},
        {Model::RTM_Rover, Model::RTD_Rtcm20_21, 1, KEEP, 8, Model::RTD_Rtcm20_21},
        {Model::RTM_Rover, Model::RTD_Rtcm1_2_18_19, 2, KEEP, KEEP, Model::RTD_Rtcm3},
        {Model::RTM_Rover, Model::RTD_Rtcm1_2_20_21, 2, KEEP, KEEP, Model::RTD_Rtcm3},
        {Model::RTM_Rover, Model::RTD_WaasEgnosMsat, 3, KEEP, KEEP, Model::RTD_WaasEgnosMsat},
        {Model::RTM_Reference, Model::RTD_Arvena, 0, 1, KEEP, Model::RTD_Arvena},
        {Model::RTM_Reference, Model::RTD_Cmr, 0, 0, KEEP, Model::RTD_Cmr},
        {Model::RTM_Reference, Model::RTD_CmrPlus, 0, 2, KEEP, Model::RTD_CmrPlus},
        {Model::RTM_Reference, Model::RTD_CmrCmrPlus, 2, KEEP, KEEP, Model::RTD_Rtcm3},
        {Model::RTM_Reference, Model::RTD_Rtcm1_2, 1, KEEP, 1, Model::RTD_Rtcm1_2},
        {Model::RTM_Reference, Model::RTD_Rtcm9_2, 1, KEEP, 2, Model::RTD_Rtcm9_2},
        {Model::RTM_Reference, Model::RTD_Rtcm18_19, 1, KEEP, 4, Model::RTD_Rtcm18_19},
        {Model::RTM_Reference, Model::RTD_Rtcm20_21, 1, KEEP, 8, Model::RTD_Rtcm20_21},
        {Model::RTM_Reference, Model::RTD_Rtcm1_2_18_19, 1, KEEP, 5, Model::RTD_Rtcm1_2_18_19},
        {Model::RTM_Reference, Model::RTD_Rtcm1_2_20_21, 1, KEEP, 9, Model::RTD_Rtcm1_2_20_21},
        {Model::RTM_Reference, Model::RTD_WaasEgnosMsat, 2, KEEP, KEEP, Model::RTD_Rtcm3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + ", data " + std::to_string(row.data));
        Model model;
        model.SetRealTimeMode(row.mode);
        // A new rover begins with Arvena, so without this step the Arvena row would pass even if
        // the choice wrote nothing. From RTCM v3 a written choice shows as a changed format and an
        // ignored one as format 2.
        model.SetRealTimeData(Model::RTD_Rtcm3);
        model.SetRealTimeData(row.data);
        // The mode decides which item the setters wrote to: the input for a rover, the first
        // output for a reference.
        const bool rover = row.mode == Model::RTM_Rover;
        const QCF::RtmeInConfigItemC in = InputOf(model);
        const QCF::RtmeOutConfigItemC out = OutputOf(model, 0);
        EXPECT_EQ(rover ? in.m_ucFormat : out.m_ucFormat, row.format);
        const int variant = rover ? in.m_ucCmrVariant : out.m_ucCmrVariant;
        // Choosing RTCM v3 or any RTCM v2 set leaves the variant at 1, so a row with KEEP expects
        // 1 here.
        EXPECT_EQ(variant, row.variant == KEEP ? 1 : row.variant);
        const int messageSet = rover ? in.m_ucRtcm2Message : out.m_ucRtcm2Message;
        EXPECT_EQ(messageSet, row.messageSet == KEEP ? 4 : row.messageSet);
        // The port kind is read from the input in both modes. A reference ignores the SBAS choice,
        // so its row still expects 1.
        EXPECT_EQ(in.getPortKind(), row.data == Model::RTD_WaasEgnosMsat && rover ? 0 : 1); // SBAS: no port
        EXPECT_EQ(model.GetRealTimeData(), row.readBack);
    }
}

// Goes the other way round from the table above: raw fields, including ones that no data choice
// writes, are put into the items and must still read as a defined choice.
TEST_F(RealTimeModeModelTest, ItemFieldsReadAsDataChoices)
{
    const struct {
        Model::RealTimeModeT mode;
        int format, variant, messageSet;
        Model::RealTimeDataT data;
    } rows[] = {
        {Model::RTM_Rover, 1, 1, 3, Model::RTD_None},           // an unlisted message set
        {Model::RTM_Rover, 7, 1, 4, Model::RTD_WaasEgnosMsat},  // formats from 3 on
        {Model::RTM_Reference, 1, 1, 3, Model::RTD_Rtcm1_2_20_21}, // any other set reads 11
        {Model::RTM_Reference, 0, 5, 4, Model::RTD_Cmr},        // an unknown proprietary format
        {Model::RTM_Reference, 3, 1, 4, Model::RTD_None},       // no SBAS output
        {Model::RTM_None, 2, 1, 4, Model::RTD_None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + ", format " + std::to_string(row.format));
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        // One input and two outputs is the shape the model itself works with.
        in.m_vecItems.resize(1);
        out.m_vecItems.resize(2);
        // The mode has no field of its own; the model derives it from which item is active. In the
        // RTM_None row both stay inactive, so format 2 is there but reads as no data.
        in.m_vecItems[0].setActive(row.mode == Model::RTM_Rover);
        out.m_vecItems[0].setActive(row.mode == Model::RTM_Reference);
        // Input and output get the same fields, so only the active flag and the mode's own rules
        // can make the results differ. Message set 3, for example, is nothing for a rover but RTCM
        // 1,2,20,21 for a reference.
        in.m_vecItems[0].m_ucFormat = out.m_vecItems[0].m_ucFormat = static_cast<uint8_t>(row.format);
        in.m_vecItems[0].m_ucCmrVariant = out.m_vecItems[0].m_ucCmrVariant = static_cast<uint8_t>(row.variant);
        in.m_vecItems[0].m_ucRtcm2Message = out.m_vecItems[0].m_ucRtcm2Message = static_cast<uint8_t>(row.messageSet);
        Model model;
        model.SetConfigData(in, out);
        EXPECT_EQ(model.GetRealTimeMode(), row.mode);
        EXPECT_EQ(model.GetRealTimeData(), row.data);
    }
}

// Covers a set in which no real-time items were ever stored, and the defaults that a rover chosen
// on top of it brings along.
TEST_F(RealTimeModeModelTest, EmptySetLoadsAsNoRealTimeAndARoverStartsWithTheDefaults)
{
    Model model;
    model.SetConfigSetProxy(OtherSet("empty"));
    ASSERT_TRUE(model.LoadConfigData());
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model.GetConfigData(in, out);
    // Loading fills up the missing items, so code that indexes the input or either output needs no
    // size check after a load.
    EXPECT_EQ(in.m_vecItems.size(), 1u);
    EXPECT_EQ(out.m_vecItems.size(), 2u);
    EXPECT_EQ(model.GetRealTimeMode(), Model::RTM_None);
    EXPECT_EQ(model.GetRealTimeData(), Model::RTD_None);
    EXPECT_EQ(model.GetPort(), 0u);
    EXPECT_EQ(model.GetRefSensor(), 0);

    // Choosing the mode alone brings the data format, the reference receiver and the prediction;
    // no other setter is called before these checks.
    model.SetRealTimeMode(Model::RTM_Rover);
    EXPECT_EQ(model.GetRealTimeData(), Model::RTD_Arvena);
    EXPECT_EQ(model.GetRefSensor(), 15); // Rowan
    EXPECT_TRUE(model.IsPredictionUsed());
}

// Reference 2 depends on reference 1: switching the first off takes the second with it, but not
// the other way round.
TEST_F(RealTimeModeModelTest, NoneOnReference1SwitchesBothOutputsOffOnReference2OnlyItsOwn)
{
    for (const auto number : {Model::RN_Reference1, Model::RN_Reference2}) {
        SCOPED_TRACE(number);
        Model model;
        // SetRefNo selects the output that the following SetRealTimeMode acts on, so it must come
        // first each time. Both outputs are on before None is applied to the one under test.
        model.SetRefNo(Model::RN_Reference1);
        model.SetRealTimeMode(Model::RTM_Reference);
        model.SetRefNo(Model::RN_Reference2);
        model.SetRealTimeMode(Model::RTM_Reference);
        model.SetRefNo(number);
        model.SetRealTimeMode(Model::RTM_None);
        // Only None on reference 2 leaves the first output running; None on reference 1 ends with
        // both off.
        EXPECT_EQ(OutputOf(model, 0).isActive(), number == Model::RN_Reference2);
        EXPECT_FALSE(OutputOf(model, 1).isActive());
        EXPECT_FALSE(InputOf(model).isActive());
    }

    // A rover switches both outputs off.
    Model model;
    model.SetRealTimeMode(Model::RTM_Reference);
    model.SetRefNo(Model::RN_Reference2);
    model.SetRealTimeMode(Model::RTM_Reference);
    // Reference 2 is still selected here, so the rover has to clear the first output too and not
    // just the selected one.
    model.SetRealTimeMode(Model::RTM_Rover);
    EXPECT_TRUE(InputOf(model).isActive());
    EXPECT_FALSE(OutputOf(model, 0).isActive());
    EXPECT_FALSE(OutputOf(model, 1).isActive());
}

// One model passes through rover, SBAS, reference 2 and no real time in turn. Each stage also
// checks that the items of the earlier stages kept their values, so the order of the blocks
// matters.
TEST_F(RealTimeModeModelTest, ModeRoutedFieldsGoToTheModesItemOrNowhere)
{
    Model model;
    model.SetRealTimeMode(Model::RTM_Rover);
    model.SetRealTimeData(Model::RTD_Rtcm18_19);
    model.SetPort(2);
    // With RTCM v2 data the id goes to the RTCM v2 field, which holds all 16 bits of 0x1234. The
    // data choice must be made before the id, as it selects the field.
    model.SetRefStnId(0x1234);
    model.SetEightBitsPerByte(true);
    model.SetCasterType(1);
    model.SetRtcmVersion(2);
    EXPECT_EQ(InputOf(model).getPort(), 2);
    EXPECT_EQ(InputOf(model).m_usRtcm2StationId, 0x1234);
    EXPECT_TRUE(InputOf(model).m_bEightBitsPerByte);
    EXPECT_EQ(InputOf(model).m_ucCasterType, 1);
    EXPECT_EQ(model.GetRtcmVersion(), 2);
    EXPECT_EQ(OutputOf(model, 0).getPort(), 0);

    // SBAS: no prediction even with its flag, and no station id.
    model.SetRealTimeData(Model::RTD_WaasEgnosMsat);
    model.SetPredictionUsed(true);
    // SBAS has no station id field to write, so the RTCM v2 id stays 0x1234 and the CMR id stays
    // 0.
    model.SetRefStnId(0x55);
    EXPECT_FALSE(model.IsPredictionUsed());
    EXPECT_EQ(InputOf(model).m_usRtcm2StationId, 0x1234);
    EXPECT_EQ(InputOf(model).m_ucCmrStationId, 0);

    // From here the setters go to the second output. The rover's input is switched off but keeps
    // its contents, which the receiver type 15 checked below relies on.
    model.SetRefNo(Model::RN_Reference2);
    model.SetRealTimeMode(Model::RTM_Reference);
    model.SetRealTimeData(Model::RTD_Cmr);
    model.SetPort(3);
    model.SetRefStnId(0x1FF); // proprietary ids keep the low byte
    model.SetRefSensor(9);    // only a rover has one
    model.SetData(500);
    model.SetCoords(7000);
    model.SetInfo(30000);
    // Slots count from 1 for the caller and from 0 in the field, so slot 1 is expected as 0.
    model.SetTimeSlot(1);
    model.SetEndOfMessage(Model::EOM_CarriageReturn);
    // A value the model does not take is ignored: the field still holds 13, the character code of
    // the carriage return set just before.
    model.SetEndOfMessage(static_cast<Model::EndOfMessageT>(2));
    const QCF::RtmeOutConfigItemC out = OutputOf(model, 1);
    EXPECT_EQ(out.getPort(), 3);
    EXPECT_EQ(out.m_ucCmrStationId, 0xFF);
    EXPECT_EQ(model.GetRefSensor(), 0);
    EXPECT_EQ(InputOf(model).m_ucRefReceiverType, 15);
    EXPECT_EQ(out.m_ulCmrDataRate, 500u);
    EXPECT_EQ(out.m_ulCmrCoordRate, 7000u);
    EXPECT_EQ(out.m_ulCmrInfoRate, 30000u);
    EXPECT_EQ(out.m_ucTSRefStnNo, 0);
    EXPECT_EQ(out.m_usEndOfMessage, 13);
    EXPECT_EQ(OutputOf(model, 0).getPort(), 0);

    // CMR+ takes only the data rate.
    model.SetRealTimeData(Model::RTD_CmrPlus);
    // Both calls are ignored, so the rates written under CMR, 7000 and 30000, remain stored and
    // are there again if the format changes back.
    model.SetCoords(1);
    model.SetInfo(1);
    EXPECT_EQ(OutputOf(model, 1).m_ulCmrCoordRate, 7000u);
    EXPECT_EQ(OutputOf(model, 1).m_ulCmrInfoRate, 30000u);

    // Without real time nothing is written.
    model.SetRealTimeMode(Model::RTM_None);
    model.SetPort(5);
    model.SetData(1);
    // The getter answers 0 because no mode is active, while the second output still holds port 3.
    // Switching real time off does not erase the settings.
    EXPECT_EQ(model.GetPort(), 0u);
    EXPECT_EQ(OutputOf(model, 1).getPort(), 3);
    EXPECT_EQ(OutputOf(model, 1).m_ulCmrDataRate, 500u);
}

// The fields are character arrays of fixed size, so each setter has to cut the text, terminate it
// and blank what a longer text left behind.
TEST_F(RealTimeModeModelTest, TextsAreCutAtTheFieldsCapacityAndLeaveNothingBehind)
{
    // 60 characters exceed every limit checked with this text: 36 for the NTRIP fields and 16 for
    // the user ids. The antenna gets 40 characters against a limit of 29.
    const StringC longText(std::u16string(60, u'x'));
    Model model;
    model.SetRealTimeMode(Model::RTM_Rover);
    model.SetNtripPassword(longText);
    model.SetNtripUserId(longText);
    model.SetNtripMountPnt(longText);
    // The flag selects one of two user id fields; calling with both values fills both.
    model.SetUserId(longText, true);
    model.SetUserId(longText, false);
    model.SetRefAntenna(StringC(std::u16string(40, u'a')));
    QCF::RtmeInConfigItemC in = InputOf(model);
    EXPECT_EQ(std::string(in.m_szNtripPassword), std::string(36, 'x'));
    EXPECT_EQ(std::string(in.m_szNtripUser), std::string(36, 'x'));
    EXPECT_EQ(std::string(in.m_szNtripMountPoint), std::string(36, 'x'));
    EXPECT_EQ(std::string(in.m_szUserId1), std::string(16, 'x'));
    EXPECT_EQ(std::string(in.m_szUserId2), std::string(16, 'x'));
    EXPECT_EQ(model.GetRefAntenna().GetLength(), 29u);

    // A shorter text clears the rest of the field.
    model.SetNtripPassword(StringC(u"pw"));
    in = InputOf(model);
    EXPECT_STREQ(in.m_szNtripPassword, "pw");
    // Compares the whole array, not just the text. A string comparison stops at the first null and
    // would miss an x left over from the 36 before.
    EXPECT_EQ(std::string(in.m_szNtripPassword, sizeof in.m_szNtripPassword),
              std::string("pw") + std::string(sizeof in.m_szNtripPassword - 2, '\0'));

    model.SetRealTimeMode(Model::RTM_Reference);
    model.SetNtripPassword(longText);
    model.SetNtripUserId(StringC(u"ignored"));
    EXPECT_EQ(std::string(OutputOf(model, 0).m_szNtripPassword), std::string(36, 'x'));
    // A reference takes the password but has no user id, so the call is dropped and does not fall
    // through to the rover's input, which still holds its 36 characters.
    EXPECT_STREQ(InputOf(model).m_szNtripUser, std::string(36, 'x').c_str());
}

// Follows the full path: model to items, items to a set, and that set into a second model that
// shares nothing with the first.
TEST_F(RealTimeModeModelTest, ChoicesStoredInASetLoadBackThroughTheModel)
{
    CCF::ConfigSetProxyPtrT other = OtherSet("rover");
    Model model;
    model.SetConfigSetProxy(other);
    ASSERT_TRUE(model.LoadConfigData());
    model.SetRealTimeMode(Model::RTM_Rover);
    model.SetRealTimeData(Model::RTD_Rtcm3);
    model.SetPort(1);
    // The id lands in the RTCM v3 field because that format was chosen first.
    model.SetRefStnId(2003);
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model.GetConfigData(in, out);
    // The model only hands out its items; storing them is up to the caller. Both kinds go into the
    // set, since the mode is spread over the active flags of input and outputs.
    ASSERT_EQ(CPI::RC_OK, in.activate(other, false));
    ASSERT_EQ(CPI::RC_OK, out.activate(other, false));

    Model back;
    back.SetConfigSetProxy(other);
    ASSERT_TRUE(back.LoadConfigData());
    EXPECT_EQ(back.GetRealTimeMode(), Model::RTM_Rover);
    EXPECT_EQ(back.GetRealTimeData(), Model::RTD_Rtcm3);
    EXPECT_EQ(back.GetPort(), 1u);
    EXPECT_EQ(InputOf(back).m_usRtcm3StationId, 2003);

    // The current set was not touched.
    Model current;
    // A model that is given no set works on the current one, which must still be without real
    // time.
    ASSERT_TRUE(current.LoadConfigData());
    EXPECT_EQ(current.GetRealTimeMode(), Model::RTM_None);

    // A copy carries the items, the reference number and the antenna.
    back.SetRefNo(Model::RN_Reference2);
    back.SetRefAntenna(StringC(u"AX1202"));
    Model copy(back);
    EXPECT_EQ(copy.GetRealTimeData(), Model::RTD_Rtcm3);
    EXPECT_EQ(copy.GetRefNo(), Model::RN_Reference2);
    EXPECT_EQ(copy.GetRefAntenna(), StringC(u"AX1202"));
}

// The device name is looked up in the ports of the model's own set, so two models can answer
// differently for the same port.
TEST_F(RealTimeModeModelTest, DeviceOfAPortIsNamedFromTheModelsSet)
{
    CCF::ITF::CommonInterfControllerC* interfaces = m_configurator->getCommonInterfaceController();
    ASSERT_NE(interfaces, nullptr);
    CCF::PortDeviceConfigC::DeviceProxyPtrT cable(new CCF::ITF::RS232ProxyC(interfaces->getDeviceProxyCollection()));
    cable->setName(u"Cable");
    CCF::PortDeviceConfigC ports;
    ASSERT_EQ(ports.setDeviceActiveOnPort(cable, 2), CPI::RC_OK);
    CCF::ConfigSetProxyPtrT other = OtherSet("cabled");
    // Only the named set gets the cable; the current set is left as it was for the last check.
    ASSERT_EQ(ports.activate(other, false), CPI::RC_OK);

    Model model;
    model.SetConfigSetProxy(other);
    EXPECT_EQ(model.GetDevice(2), StringC(u"Cable"));
    // A port without a device gives an empty name, not an error.
    EXPECT_EQ(model.GetDevice(3), StringC());
    Model current; // the current set has no device on that port
    EXPECT_EQ(current.GetDevice(2), StringC());
}

// Two sets with different modes are kept side by side, so a command that ignored the set it was
// given would return the wrong mode.
TEST_F(RealTimeModeModelTest, CommandsAnswerForTheSetTheyAreGiven)
{
    // Reference on the other set, rover with RTCM 18,19 on the current one.
    CCF::ConfigSetProxyPtrT other = OtherSet("base");
    // Built from raw items without a model, so the commands are tested against stored data alone.
    // The first output is active, the second stays off.
    QCF::RtmeOutConfigC reference;
    reference.m_vecItems.resize(2);
    reference.m_vecItems[0].setActive(true);
    reference.m_vecItems[0].setPort(2);
    ASSERT_EQ(CPI::RC_OK, reference.activate(other, false));
    {
        Model rover;
        ASSERT_TRUE(rover.LoadConfigData());
        rover.SetRealTimeMode(Model::RTM_Rover);
        rover.SetRealTimeData(Model::RTD_Rtcm18_19);
        rover.SetPort(1);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        rover.GetConfigData(in, out);
        // An empty set pointer means the current set, which the commands also use until they are
        // given another.
        ASSERT_EQ(CPI::RC_OK, in.activate(CCF::ConfigSetProxyPtrT(), false));
    }

    GBL::RealTimeModeCheckCmdC mode;
    EXPECT_EQ(mode.Execute(), Model::RTM_Rover);
    // The same command object is pointed at another set and run again, so the result may not be
    // kept from the run before.
    mode.SetConfigSetProxy(other);
    EXPECT_EQ(mode.Execute(), Model::RTM_Reference);
    mode.SetConfigSetProxy(OtherSet("none"));
    EXPECT_EQ(mode.Execute(), Model::RTM_None);

    // The stored rover settings are the same for each row, so the receiver type alone turns the
    // answer: 3 and 11 predict, 1 and 2 do not.
    const struct {
        unsigned short sensorType;
        long prediction;
    } sensors[] = {{3, 1}, {1, 0}, {2, 0}, {11, 1}};
    for (const auto& s : sensors) {
        SCOPED_TRACE(s.sensorType);
        SetSensorType(s.sensorType);
        GBL::RealTimePredictionCheckCmdC prediction;
        EXPECT_EQ(prediction.Execute(), s.prediction);
        prediction.SetConfigSetProxy(other); // a reference predicts nothing
        EXPECT_EQ(prediction.Execute(), 0);
    }
}

} // namespace
