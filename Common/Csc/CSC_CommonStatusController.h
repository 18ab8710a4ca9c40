/*
 * Declares one controller that owns a CommonStatusLocalsC and gives access to its data through
 * calls that mostly fill out parameters and return a result code. Sources come in through the
 * connect and attach calls and leave through disconnect and detach. Readers either poll a getter
 * or take one of the subjects to hear of changes. Of its own members, the device data pointer is
 * atomic, because it can be swapped while other tasks ask for the ASCII input.
 */
#pragma once
// The live status of the receiver in one place, served to the firmware and
// the applications: recent positions by handle, position kind, satellites
// tracked and used, loss of lock, antenna heights, the active and the
// reference antenna, initial coordinates, satellite and reference-station
// data of the position engine, the network links, and the subjects that
// announce every change. A thin thread-safe front over its locals.
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/BSS_NET_PPPAdapter.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Csc/CSC_SatelliteStatus.h"
#include "ODM_Position.h"
#include "Pos/Pos_Ctl/POS_Position.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace BSS {
// Forward declarations are enough from here down to LedIC, because the class uses these types only
// through pointers and references. A member or parameter held by value would need the full header.
class BasicSysServiceControllerC;
}
namespace BSS::TSK {
class CommandTaskC;
}
namespace CCF {
class CommonConfiguratorC;
}
namespace CDT::FIL {
struct AntennaT;
}
namespace CDV {
class DeviceDataControllerC;
}
namespace CDV::ASC {
struct AsciiInputDataT;
}
namespace CDV::MEC {
class MeasEngControllerC;
struct WAASQualityT;
} // namespace CDV::MEC
namespace CDV::NET {
class PPPControllerC;
}
namespace CDV::REL {
class RtmeInControllerC;
class RtmeOutControllerC;
struct RtmeInObservationStatT;
struct RtmeInObservationDataT;
struct RtmeInReferenceStationT;
struct RtmeOutObservationStatT;
struct RtmeInRtcm1_2ObservationDataT;
struct BatteryStatusArvenaReferenceT;
struct BatteryStatusCMRReferenceT;
struct MemoryStatusArvenaReferenceT;
struct MemoryStatusCMRReferenceT;
// Appears only inside a pointer to a std::vector, which may name an incomplete type. A caller that
// builds the vector needs the full definition.
struct SourceTableT;
// The fixed underlying type lets the enum be declared without its enumerators. The full definition
// has to name uint8_t too, or the two declarations do not compile together.
enum eRefSensorType : uint8_t;
} // namespace CDV::REL
namespace POS {
class PositionEngineC;
}
namespace SDI {
class GPSAntHeightImplC;
}

namespace CSC {

class LedIC;

namespace STA {
class CommonStatusLocalsC;
}

class CommonStatusControllerC : public BSS::TSK::SysComponentContainerC {
public:
    using ClassT = ODM::PositionC::CoordinateClassEnumT;
    using SubClassT = ODM::PositionC::CoordinateSubClassEnumT;

    // The reactor's commands run on `statusTask`.
    CommonStatusControllerC(BSS::TSK::CommandTaskC& statusTask, LedIC* led);
    // Has to be defined where CommonStatusLocalsC is complete, because destroying m_locals deletes
    // it and this header only forward declares it.
    ~CommonStatusControllerC() override;
    // The locals have a single owner and getSubject hands out the address of a member, so a copy
    // would be a second status that no source or observer is joined to.
    CommonStatusControllerC(const CommonStatusControllerC&) = delete;
    CommonStatusControllerC& operator=(const CommonStatusControllerC&) = delete;

    void start(BSS::TSK::StartModeT mode) override;
    // Also keeps the last coordinates as initial coordinates.
    void stop(BSS::TSK::StopModeT mode) override;

    // CommonSystemControllerC forwards its connect calls to these overloads and skips them while
    // it has no status controller. Nothing is queued for later, so a connection made before this
    // object is available has to be made again.
    void connect(POS::PositionEngineC& engine);
    void disconnect(POS::PositionEngineC& engine);
    void connect(BSS::BasicSysServiceControllerC& services);
    void disconnect(BSS::BasicSysServiceControllerC& services);
    // The configurator is the one connected source without a disconnect overload, so it has to
    // stay alive for as long as this controller may use it.
    void connect(CCF::CommonConfiguratorC& configurator);
    void connect(CDV::DeviceDataControllerC& deviceData);
    void disconnect(CDV::DeviceDataControllerC& deviceData);
    // Ownership stays with the caller: LedIC has a protected, non-virtual destructor, so the
    // object cannot be deleted through this pointer.
    void setLED(LedIC* led);

    // RC_OVERFLOW while another is attached.
    [[nodiscard]] long attachMEController(CDV::MEC::MeasEngControllerC* controller);
    // Neither this nor attachMEController is among the calls CommonSystemControllerC forwards, so
    // a measurement engine is attached on this object directly.
    [[nodiscard]] long detachMEController(CDV::MEC::MeasEngControllerC* controller);
    // The one correction input and up to ten outputs (Rtme subject).
    [[nodiscard]] long attachRtmeInController(CDV::REL::RtmeInControllerC* input);
    [[nodiscard]] long detachRtmeInController(CDV::REL::RtmeInControllerC* input);
    void detachAllRtmeInControllers();
    [[nodiscard]] long attachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    [[nodiscard]] long detachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    void detachAllRtmeOutControllers();
    [[nodiscard]] long attachPPPController(CDV::NET::PPPControllerC* ppp);
    [[nodiscard]] long detachPPPController(CDV::NET::PPPControllerC* ppp);
    void detachAllPPPControllers();

    // Positions; a kind is 0 computed, 1 also failed with the static
    // position kept, 2 any.
    unsigned short getPositionHandleLast(unsigned char kind);
    unsigned short getPositionHandleLastForRate(unsigned long rate, unsigned char kind);
    // The type of the position pointer picks the overload. POS::PositionC is also an
    // ODM::PositionC, so a POS pointer with a bare nullptr for meas picks the second one as the
    // closer match, while an ODM pointer fits only this one.
    [[nodiscard]] long getPosition(unsigned short handle, ODM::PositionC* position, SDI::GPSMeasDataImplC* meas);
    [[nodiscard]] long getPosition(unsigned short handle, POS::PositionC* position, POS::GPSMeasDataC* meas);
    void getPositionType(unsigned char& state, ClassT& coordClass, SubClassT& subClass);
    void getNumSatsUsed(signed char& l1, signed char& l2);
    [[nodiscard]] long getPositionTiming(BSS::TIM::GpsC* first, BSS::TIM::GpsC* second);
    void setUserPosRate(unsigned long rate);
    void setReferenceDbInfo(unsigned long key, unsigned long dbId, const char16_t* name);

    long setPositionRate(unsigned long rate);
    unsigned long getPositionRate();

    long setStaticAntennaHeight(float height, bool vertical);
    long setMovingAntennaHeight(float height, bool vertical);
    void getStaticAntennaHeight(float& height, bool& vertical);
    void getMovingAntennaHeight(float& height, bool& vertical);

    [[nodiscard]] long setActiveAntenna(const CDT::FIL::AntennaT& antenna);
    void getActiveAntenna(CDT::FIL::AntennaT& antenna);
    long setReferenceParameters(const CDT::FIL::AntennaT* antenna, const unsigned char* receiverType);
    void getReferenceParameters(CDT::FIL::AntennaT* antenna, unsigned char* receiverType);

    // Takes a non-const reference, so a temporary cannot be passed, and the signature does not
    // promise that coords comes back unchanged.
    long setInitCoords(ODM::CoordinatePointC& coords);
    [[nodiscard]] long getInitCoords(ODM::CoordinatePointC& coords);

    // Without an attached measurement engine these answer RC_NA (null for
    // the subject).
    [[nodiscard]] long setL1OnlyReceiver(bool l1Only);
    [[nodiscard]] long getWaasQuality(BSS::TIM::GpsC time, CDV::MEC::WAASQualityT* quality, unsigned char& count);
    [[nodiscard]] long getMESerialNumber(char* serial);
    BSS::TSK::SubjectC* getWaasResetSubject();

    // Signed like the pair that LedIC::setPositionLED takes, where -1 means that the count is not
    // known.
    void getNumSatsTracked(signed char& l1, signed char& l2);
    unsigned char getTrackingMode();

    // Correction links: RC_NA without the input, or for an output index
    // that is not an attached slot below the number of outputs.
    [[nodiscard]] long getSourceTable(std::vector<CDV::REL::SourceTableT>* table);
    bool isNtripClientOnline();
    [[nodiscard]] long getRtmeInObservationStatistics(CDV::REL::RtmeInObservationStatT* stat);
    [[nodiscard]] long getCurrentRtmeInObservation(CDV::REL::RtmeInObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeInObservationRtcmMsg1_2(CDV::REL::RtmeInRtcm1_2ObservationDataT* observation);
    // The 32 in the parameter is not enforced, since an array parameter is really a pointer. The
    // caller has to supply room for 32 characters.
    [[nodiscard]] long getCurrentRtmeInStationInfo(CDV::REL::RtmeInReferenceStationT* station, CDV::REL::eRefSensorType* sensor,
                                     char antennaName[32]);
    // The type of the status pointer chooses between the Arvena and the CMR form, so a bare
    // nullptr is ambiguous and does not compile. The memory status pair works the same way.
    [[nodiscard]] long getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusArvenaReferenceT* status);
    [[nodiscard]] long getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusCMRReferenceT* status);
    [[nodiscard]] long getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusArvenaReferenceT* status);
    [[nodiscard]] long getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusCMRReferenceT* status);
    // The reference's logging rate, asked only while the receiver has a
    // phase solution (a position of class 35); RC_NA otherwise.
    [[nodiscard]] long getRtmeInReferenceLoggingRate(unsigned long* rateMs);
    [[nodiscard]] long getRtmeInReferenceId(unsigned short* id);
    [[nodiscard]] long getRtmeInTimeLastReferenceObservation(BSS::TIM::GpsC* time);
    [[nodiscard]] long getRtmeOutObservationStatistics(unsigned short index, CDV::REL::RtmeOutObservationStatT* stat);
    [[nodiscard]] long getCurrentRtmeOutObservation(unsigned short index, CDV::REL::RtmeInObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeOutObservationRtcmMsg1_2(unsigned short index,
                                                CDV::REL::RtmeInRtcm1_2ObservationDataT* observation);
    // As with the input's station info, antennaName is a plain pointer to the compiler, and the
    // caller guarantees the 32 characters.
    [[nodiscard]] long getCurrentRtmeOutStationInfo(unsigned short index, CDV::REL::RtmeInReferenceStationT* station,
                                      CDV::REL::eRefSensorType* sensor, char antennaName[32]);
    [[nodiscard]] long getRtmeOutPointId(unsigned short index, char* id);

    [[nodiscard]] long getPPPStatus(BSS::NET::PPPStatusT* status);
    [[nodiscard]] long getNetPortStatus(unsigned char port, BSS::NET::PortStatus& status);
    unsigned char getOnlineFlags();

    bool isRefMode();
    bool getStaticFlag();
    char getNumSatsVisible();
    long getSatelliteStatus(SatelliteStatusT& status);
    [[nodiscard]] long getRcvdRefParameters(RcvdRefParametersT& parameters);
    [[nodiscard]] long getRefPosition(unsigned char& coordType, POS::PositionC& position);
    [[nodiscard]] long getRefOutPosition(unsigned char& coordType, POS::PositionC& position, unsigned long* pointNumber,
                           char16_t* pointName, bool* hasAntennaHeight, SDI::GPSAntHeightImplC* antennaHeight);
    [[nodiscard]] long getRefStationData(POS::PositionC& position, POS::REF::GPSRefStationDataC& data);

    // The device data controller's ASCII input; RC_NA (the subject: null)
    // while none is connected.
    [[nodiscard]] long getAsciiInputData(CDV::ASC::AsciiInputDataT& data);
    // The answer can turn null once the device data controller is disconnected, so ask again when
    // needed instead of keeping the pointer.
    BSS::TSK::SubjectC* getAsciiInputSubject();

    // True while the sensor's production set-up is incomplete;
    // `checkCalibration` also counts an uncompleted calibration.
    virtual bool isSetupIncomplete(bool checkCalibration);

    // Never null, unlike the WAAS reset and ASCII input subjects, because it is the address of a
    // member. It is valid only as long as this controller exists.
    BSS::TSK::SubjectC* getSubject() { return &m_subject; }
    BSS::TSK::SubjectC* getPositionSubject();
    BSS::TSK::SubjectC* getUserPositionSubject();
    BSS::TSK::SubjectC* getPositionTypeSubject();
    BSS::TSK::SubjectC* getNumSatsUsedSubject();
    BSS::TSK::SubjectC* getNumSatsTrackedSubject();
    BSS::TSK::SubjectC* getLoLSubject();
    BSS::TSK::SubjectC* getTrackingModeSubject();
    BSS::TSK::SubjectC* getAntennaHeightSubject();
    BSS::TSK::SubjectC* getActiveAntennaSubject();
    BSS::TSK::SubjectC* getRtmeSubject();
    BSS::TSK::SubjectC* getRtcm2VersionCheckSubject();
    BSS::TSK::SubjectC* getNtripSubject();
    BSS::TSK::SubjectC* getOnlineSubject();
    BSS::TSK::SubjectC* getRefStationDataSubject();
    BSS::TSK::SubjectC* getRcvdRefParametersSubject();
    BSS::TSK::SubjectC* getIvalidRefSubject();
    BSS::TSK::SubjectC* getBadRefPosSubject();
    BSS::TSK::SubjectC* getBadRefOutPosSubject();
    BSS::TSK::SubjectC* getRefLinkDownSubject();
    BSS::TSK::SubjectC* getDopLimitSubject();
    BSS::TSK::SubjectC* getStaticFlagSubject();
    BSS::TSK::SubjectC* getNumSatsVisibleSubject();

protected:
    // Lends the locals to derived classes. Ownership stays with m_locals, so the pointer must not
    // be deleted or kept beyond this object.
    STA::CommonStatusLocalsC* getLocals() { return m_locals.get(); }

private:
    long setAntennaHeight(bool isStatic, float height, bool vertical);
    [[nodiscard]] long setRefParameterCfgInEngine();

    // Members are destroyed in reverse order of declaration, so unless the destructor resets this
    // one first, m_subject is already gone when the locals are destroyed. The locals must then not
    // notify it from their own destructor.
    std::unique_ptr<STA::CommonStatusLocalsC> m_locals;
    BSS::TSK::SubjectC m_subject;
    CCF::CommonConfiguratorC* m_configurator = nullptr;
    // Atomic so that one task can connect or disconnect while another reads. Load it once into a
    // local, test that and use it, because a second load may already see null. The atomic covers
    // the pointer and not the lifetime of the object behind it.
    std::atomic<CDV::DeviceDataControllerC*> m_deviceData{nullptr};
    bool m_l1Only = false;
};

} // namespace CSC
