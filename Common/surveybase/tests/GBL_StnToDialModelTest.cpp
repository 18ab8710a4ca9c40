// The model of a station to dial over the receiver's station list in the
// running firmware: it reads the station the phone names, writes a
// station's record with the position as Y, X, Z, and reads it back as the
// position it was.
#include "GBL_Firmware.h"
#include "GBL_StnToDialModel.h"
#include "LinkFirmwareFixture.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <gtest/gtest.h>

namespace {

using GBL::StnToDialModelC;

class StnToDialModelTest : public GBL::TEST::LinkFirmwareTest {
protected:
    CCF::ITF::PhoneProxyC* phoneOnLinkPort()
    {
        m_device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
        return dynamic_cast<CCF::ITF::PhoneProxyC*>(m_device.get());
    }
    void TearDown() override
    {
        m_device = nullptr;
        GBL::TEST::LinkFirmwareTest::TearDown();
    }

    CCF::PortDeviceConfigC::DeviceProxyPtrT m_device;
};

TEST_F(StnToDialModelTest, ThePhonesStationIsReadAndAPositionGoesIntoTheRecordAsYXZAndComesBack)
{
    ASSERT_NO_FATAL_FAILURE(addStation());
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    CCF::ITF::PhoneProxyC* phone = phoneOnLinkPort();
    ASSERT_NE(nullptr, phone);

    auto* model = new StnToDialModelC(phone);
    model->AddRef();
    EXPECT_EQ(StringC(u"Base"), model->GetStationName());
    EXPECT_EQ(StringC(u"0791234567"), model->GetTelNumber());
    EXPECT_EQ(1, model->GetProtocolType());
    EXPECT_EQ(0, model->GetCoordAvailability());
    ASSERT_TRUE(model->GetStationProxy());
    EXPECT_TRUE(StnToDialModelC::CheckStnNameExists(u"Base"));
    EXPECT_FALSE(StnToDialModelC::CheckStnNameExists(u"Nowhere"));

    // A WGS 84 position: X, Y, Z as the position's ordinates 1, 2, 3.
    constexpr double X = 4157222.543, Y = 664789.307, Z = 4774952.099;
    SDI::PositionC position;
    position.SetCoords(SDI::CoordinatePointC(X, Y, Z));
    model->SetStnPositionData(position);
    model->SetCoordAvailability(1);
    model->SetTelNumber(u"0049301234567");
    CCF::ITF::StationProxyPtrT station = model->GetStationProxy();
    model->UpdateStationProxy(station);
    CCF::ITF::StationProxyCollectionC* stations = GBL::InterfaceController()->getStationProxyCollection();
    ASSERT_EQ(CPI::RC_OK, stations->change(station));

    CCF::ITF::StationProxyPtrT stored = stations->findByName(u"Base");
    ASSERT_TRUE(stored && stored->getData() != nullptr);
    const CDT::FIL::StationDataT& record = stored->getData()->getRecord().data;
    EXPECT_DOUBLE_EQ(Y, record.coordinates[0]) << "Y first";
    EXPECT_DOUBLE_EQ(X, record.coordinates[1]);
    EXPECT_DOUBLE_EQ(Z, record.coordinates[2]);
    EXPECT_STREQ("0049301234567", record.text);

    auto* again = new StnToDialModelC(phone);
    again->AddRef();
    EXPECT_EQ(1, again->GetCoordAvailability());
    const SDI::CoordinatePointC& read = again->GetStnPositionData().GetCoords();
    EXPECT_DOUBLE_EQ(X, read.GetOrd1());
    EXPECT_DOUBLE_EQ(Y, read.GetOrd2());
    EXPECT_DOUBLE_EQ(Z, read.GetOrd3());
    EXPECT_EQ(1, again->GetStnPositionData().GetCRS().GetSystemKind());
    EXPECT_EQ(StnToDialModelC::STATION_CLASS, again->GetStnPositionData().GetCoordinateClass());

    // The phone told to dial another station, and a name it does not know.
    again->SetStationName(u"Other");
    ASSERT_TRUE(again->StoreConfig());
    EXPECT_EQ(std::u16string(u"Other"), phone->getStationName());
    EXPECT_FALSE(again->LoadConfig()) << "no such station";
    EXPECT_EQ(StringC(), again->GetStationName());
    EXPECT_EQ(0, again->GetCoordAvailability());
    (void)again->Release();
    (void)model->Release();
}

} // namespace
