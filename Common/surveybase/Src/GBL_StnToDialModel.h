#pragma once
// One station a phone dials: name, telephone number, correction protocol
// and, when known, the station's WGS 84 Cartesian position. The receiver's
// station list is the store; the model reads the station its phone names,
// writes a station's record back, and tells the phone which station to
// dial. A record keeps the position as Y, X, Z: its first value is the
// position's second ordinate, its second the first.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "SDI_Position.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

namespace GBL {

class StnToDialModelC : public GUI::ModelC {
public:
    static constexpr std::size_t NAME_CHARACTERS = 16;
    static constexpr std::size_t NUMBER_CHARACTERS = 20;
    static constexpr long STATION_CLASS = 15;
    // The texts of the correction protocols 0, 1 and 2 (defined out of line:
    // an inline one would keep the library from unloading).
    static const unsigned short PROTOCOL_TOKS[3];

    // Reads the station the phone names (LoadConfig); null: defaults only.
    explicit StnToDialModelC(CCF::ITF::PhoneProxyC* phone = nullptr);

    StringC GetStationName() const;
    void SetStationName(const StringC& name);
    StringC GetTelNumber() const;
    void SetTelNumber(const StringC& number);
    unsigned char GetProtocolType() const { return m_ucProtocolType; }
    void SetProtocolType(unsigned char type) { m_ucProtocolType = type; }
    unsigned char GetCoordAvailability() const { return m_ucCoordAvailability; }
    void SetCoordAvailability(unsigned char available) { m_ucCoordAvailability = available; }
    virtual const SDI::PositionC& GetStnPositionData() const { return m_oStnPosition; }
    virtual void SetStnPositionData(const SDI::PositionC& position) { m_oStnPosition = position; }

    void SetDefault();
    // The phone's station from the list; true when it was found with its
    // record.
    [[nodiscard]] bool LoadConfig();
    // When the list holds a station of the model's name: its name, number,
    // protocol, availability and (when available) position, and its proxy;
    // true when it was found with its record. Without such a station the
    // model keeps no station proxy.
    [[nodiscard]] bool TakeStationOfName();
    // Tells the phone to dial the model's station; false without a phone or
    // a station list.
    [[nodiscard]] bool StoreConfig() const;
    // Writes the model into the station's record (the caller inserts or
    // changes it in the list).
    void UpdateStationProxy(CCF::ITF::StationProxyPtrT& station) const;
    static bool CheckStnNameExists(const StringC& name);
    // The receiver's stations to dial; null without a running receiver.
    static CCF::ITF::StationProxyCollectionC* Stations();

    void SetDeviceProxy(CCF::ITF::PhoneProxyC* phone) { m_spPhone = phone; }
    CCF::ITF::PhoneProxyC* GetDeviceProxy() const { return m_spPhone.get(); }
    void SetStationProxy(const CCF::ITF::StationProxyPtrT& station) { m_spStation = station; }
    const CCF::ITF::StationProxyPtrT& GetStationProxy() const { return m_spStation; }

    // The position a record holds.
    static SDI::PositionC PositionOfRecord(const CDT::FIL::StationDataT& record);

private:
    // Name and number from the station's header and, when its record can
    // be read, the rest; true when it could.
    bool TakeStation(const CCF::ITF::StationProxyPtrT& station);

    char m_szStationName[NAME_CHARACTERS + 1] = {};
    char m_szTelNumber[NUMBER_CHARACTERS + 1] = {};
    unsigned char m_ucProtocolType = 0;
    unsigned char m_ucCoordAvailability = 0;
    SDI::PositionC m_oStnPosition;
    BSS::UTI::SmartPtrC<CCF::ITF::PhoneProxyC> m_spPhone;
    CCF::ITF::StationProxyPtrT m_spStation;
};

} // namespace GBL
