/*
 * Moves one station to dial between the receiver's station list, the phone and the model's own
 * fixed-size strings and fields. A name is the way in: LoadConfig looks up the one the phone
 * gives, TakeStationOfName the model's own, and both hand the proxy they find to TakeStation,
 * which copies its record. UpdateStationProxy runs the other way and fills a record from the
 * model, while StoreConfig gives the phone nothing but the name.
 */
#include "GBL_StnToDialModel.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "os/FixedText.h"
#include "utilkit/UTL_TextConvert.h"

#include <string>

namespace GBL {

namespace {

std::u16string Utf16(const char* ascii)
{
    return UTL::AsciiToUnicode(ascii).Text();
}

} // namespace

// The protocol is the index, and the numbers run down as it runs up: 0 gives 4593, 2 gives 4591.
const unsigned short StnToDialModelC::PROTOCOL_TOKS[3] = {4593, 4592, 4591};

CCF::ITF::StationProxyCollectionC* StnToDialModelC::Stations()
{
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    return interfaces != nullptr ? interfaces->getStationProxyCollection() : nullptr;
}

StnToDialModelC::StnToDialModelC(CCF::ITF::PhoneProxyC* phone) : m_spPhone(phone)
{
    // Must come first: LoadConfig returns early without a phone or a station list and then sets
    // nothing, so the position would lack its coordinate class.
    SetDefault();
    (void)LoadConfig(); // a phone without a known station keeps the defaults
}

StringC StnToDialModelC::GetStationName() const
{
    return UTL::AsciiToUnicode(m_szStationName);
}

void StnToDialModelC::SetStationName(const StringC& name)
{
    (void)UTL::UnicodeToAscii(name, m_szStationName); // cut to the record's 16 characters
}

StringC StnToDialModelC::GetTelNumber() const
{
    return UTL::AsciiToUnicode(m_szTelNumber);
}

void StnToDialModelC::SetTelNumber(const StringC& number)
{
    (void)UTL::UnicodeToAscii(number, m_szTelNumber); // cut to 20 characters
}

// Resets the station's values only; the phone and the station proxy stay as they are.
void StnToDialModelC::SetDefault()
{
    m_szStationName[0] = '\0';
    m_szTelNumber[0] = '\0';
    m_ucProtocolType = 0;
    m_ucCoordAvailability = 0;
    m_oStnPosition = SDI::PositionC();
    m_oStnPosition.SetCoordinateClass(static_cast<SDI::PositionC::CoordinateClassEnumT>(STATION_CLASS));
}

SDI::PositionC StnToDialModelC::PositionOfRecord(const CDT::FIL::StationDataT& record)
{
    using CRS = SDI::CoordinateReferenceSystemC;
    SDI::PositionC position;
    // The first two values change places: a record of {10, 20, 30} becomes the point (20, 10, 30).
    // UpdateStationProxy must swap them back the same way.
    position.SetCoords(SDI::CoordinatePointC(record.coordinates[1], record.coordinates[0], record.coordinates[2]));
    position.SetCRS(CRS(static_cast<CRS::CoordSystemKindT>(1), static_cast<CRS::GeodeticDatumKindT>(0),
                        static_cast<CRS::HeightKindT>(1)));
    position.SetCoordinateClass(static_cast<SDI::PositionC::CoordinateClassEnumT>(STATION_CLASS));
    return position;
}

bool StnToDialModelC::LoadConfig()
{
    CCF::ITF::StationProxyCollectionC* stations = Stations();
    if (!Expect(stations != nullptr && m_spPhone, __FILE__, __LINE__, "NULL != poStationColl && NULL != m_poPhoneProxy")) {
        return false;
    }
    CCF::ITF::StationProxyPtrT station = stations->findByName(m_spPhone->getStationName());
    if (!station) {
        // An unknown name clears the model, whereas the return above, without list or phone,
        // leaves it as it was.
        SetDefault();
        return false;
    }
    return TakeStation(station);
}

bool StnToDialModelC::TakeStationOfName()
{
    CCF::ITF::StationProxyCollectionC* stations = Stations();
    if (!Expect(stations != nullptr, __FILE__, __LINE__, "NULL != poStationColl")) {
        return false;
    }
    CCF::ITF::StationProxyPtrT station = stations->findByName(Utf16(m_szStationName).c_str());
    if (!station) {
        // Only the proxy is dropped. Name and number stay, which the table's UpdateData relies on
        // after copying them from a row.
        m_spStation = nullptr;
        return false;
    }
    return TakeStation(station);
}

bool StnToDialModelC::TakeStation(const CCF::ITF::StationProxyPtrT& station)
{
    // The name is taken before the record is looked at, so a station without data leaves its name
    // and an empty number, while protocol, availability and position keep their former values.
    SetStationName(StringC(station->getStationInformation().name));
    CCF::ITF::StationDataC* data = station->getData();
    if (data == nullptr) {
        m_szTelNumber[0] = '\0';
        return false;
    }
    const CDT::FIL::StationDataT& record = data->getRecord().data;
    SetTelNumber(UTL::AsciiToUnicode(record.text, CDT::FIL::STATION_TEXT_LENGTH));
    m_ucProtocolType = record.kind;
    m_ucCoordAvailability = (record.flags & CDT::FIL::StationDataT::HAS_COORDINATES) != 0 ? 1 : 0;
    m_spStation = station;
    // Without coordinates the old position stays in the model, so GetCoordAvailability has to be
    // asked before the position is used.
    if (m_ucCoordAvailability == 1) {
        m_oStnPosition = PositionOfRecord(record);
    }
    return true;
}

bool StnToDialModelC::StoreConfig() const
{
    // The phone names one of the receiver's stations to dial: without the
    // receiver's station list there is nothing the name could stand for.
    if (!Expect(Stations() != nullptr && m_spPhone, __FILE__, __LINE__,
                "NULL != poStationColl && NULL != m_poPhoneProxy")) {
        return false;
    }
    return Expect(m_spPhone->setStationName(Utf16(m_szStationName).c_str()) == CPI::RC_OK, __FILE__, __LINE__,
                  "RC_OK == m_poPhoneProxy->setStationName( szStationName )");
}

void StnToDialModelC::UpdateStationProxy(CCF::ITF::StationProxyPtrT& station) const
{
    CCF::ITF::StationDataC* data = station ? station->getData() : nullptr;
    if (!Expect(data != nullptr, __FILE__, __LINE__, "NULL != poStationData")) {
        return;
    }
    CDT::FIL::StationT& record = data->getRecord();
    OS::copyText(record.header.name, Utf16(m_szStationName).c_str());
    OS::copyText(record.data.text, m_szTelNumber);
    record.data.kind = m_ucProtocolType;
    // The flags are replaced, not merged: availability 1 writes HAS_COORDINATES alone, any other
    // value writes 0. The coordinates below are written in either case.
    record.data.flags = m_ucCoordAvailability == 1 ? CDT::FIL::StationDataT::HAS_COORDINATES : 0;
    const SDI::CoordinatePointC& coords = m_oStnPosition.GetCoords();
    record.data.coordinates[0] = coords.GetOrd2();
    record.data.coordinates[1] = coords.GetOrd1();
    record.data.coordinates[2] = coords.GetOrd3();
}

bool StnToDialModelC::CheckStnNameExists(const StringC& name)
{
    CCF::ITF::StationProxyCollectionC* stations = Stations();
    // False also when there is no station list, so it does not by itself prove that the name is
    // free.
    return stations != nullptr && bool(stations->findByName(name.c_str()));
}

} // namespace GBL
