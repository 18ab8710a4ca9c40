#pragma once
// The base of the correction outputs (CMR, RTCM 2, RTCM 3): the output task,
// the request for reference observations registered with the position
// engine and a ring of the epochs it delivered, the output's entry in the
// system's rate list, time slicing between reference stations sharing one
// channel, the satellite limit that keeps a message within the channel's
// capacity, the parameter checks offered to the configuration screens, the
// spliced port and the status read-outs.
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Bss/Bss_Uti/BSS_UTI_RateList.h"
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cdv/Cdv_Rel/CDV_REL_NtripServer.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <cstdint>

namespace POS {
class PositionEngineC;
}

namespace CDV::REL {

// Kinds of output stream; they index the limit tables.
enum eRtmeMsg : uint32_t {
    eRtcm2Msg1_2 = 0,
    eRtcm2Msg9_2 = 1,
    eRtcm2Msg18_19 = 2,
    eRtcm2Msg20_21 = 3,
    eRtcm2Msg1_2_18_19 = 4,
    eRtcm2Msg1_2_20_21 = 5,
    eRtcm3 = 6,
    eCmrArvena7_0 = 7,
    eCmr = 8,
    eCmrPlus = 9,
    eMaxNumRtmeMsg = 10
};

enum eBaudrateLimits : uint8_t { eBaudOther = 10 };
enum eLimitedObservationRates : uint8_t { eMaxNumLimitedRates = 9 };

enum eCheckRealtimeParameter : uint8_t {
    eCheckOk = 0,
    eCheckRateTooHighForTimeSlicing = 1,
    eCheckBaudTooLowForStations = 2,
    eCheckBaudTooLowForRate = 3,
    eCheckStationsOutOfRange = 4
};

struct CommonConfigurationT {
    static constexpr uint8_t MAX_NUM_TIME_SLOTS = 4;
    enum FormatT : uint32_t { CMR = 0, RTCM2 = 1, RTCM3 = 2 };

    uint8_t aucFormatBytes[2]; // interpreted by the format outputs
    uint8_t m_bTimeSlicing;
    uint8_t m_uiNumTSRefStn;
    uint8_t m_uiTSRefStnNo;
    uint32_t m_eFormat;
};

struct RtmeOutObservationStatT {
    uint8_t ucNumSats;
    uint8_t ucNumSatsL2;
    uint32_t ulAge; // milliseconds since the last sent message
};

class RtmeOutControllerLocalsC;

class RtmeOutControllerC : public InterfaceBaseC {
public:
    static constexpr unsigned char INTERFACE_KIND = 3;
    static constexpr unsigned char OUTPUT_TASK_ID = 31;
    static constexpr unsigned short OUTPUT_TASK_QUEUE = 48;
    static constexpr uint8_t NO_SATELLITE_LIMIT = 12;
    static constexpr uint16_t NO_HANDLE = 0xFFFF;

    ~RtmeOutControllerC() override;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    void setReader(BSS::BIO::ReaderC* reader) override;
    void setWriter(BSS::BIO::WriterC* writer) override;
    void setDeviceController(COM::DevControllerC* controller) override;
    virtual void setLogWriter(BSS::BIO::WriterC*) {}
    virtual void setObsRate(unsigned long intervalMs);
    // The last RTCM 1/2 code-correction epoch sent; RC_NA for formats that
    // send none.
    virtual long getCurrentRtmeOutObservationRtcmMsg1_2(RtmeInRtcm1_2ObservationDataT*) { return CPI::RC_NA; }
    virtual void activate();
    virtual void deactivate();
    virtual eRtmeMsg getRtmeOutMsg() = 0;

    void attach(POS::PositionEngineC* engine);
    void detachFromPos();
    void attach(BSS::UTI::RateListC* rates);
    void detachFromRateList();
    void setBaudRate(unsigned long baud);
    // Replaces the NTRIP server (none when `enable` is false). RC_IVPARAM,
    // and no server, when the settings would break the request.
    [[nodiscard]] long enableNtrip(bool enable, const NtripServerSettingsT* settings);
    BSS::TSK::SubjectC* getNtripSubject();

    const CommonConfigurationT& getCommonConfiguration() const { return m_CommonConfiguration; }
    uint16_t getTimeSlicingOffset() const { return m_unTimeSlicingOffset; }
    uint8_t getSatelliteLimit() const;

    BSS::TSK::SubjectC* getObsMsgSubject();
    [[nodiscard]] long getRtmeOutObservationStatistics(RtmeOutObservationStatT* stat);
    [[nodiscard]] long getCurrentRtmeOutObservation(RtmeInObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeOutStationInfo(RtmeInReferenceStationT* station, eRefSensorType* sensor,
                                                    char antennaName[32]);
    [[nodiscard]] long getRtmeOutPointId(char* id);

    static eRtmeMsg getRtmeOutMsg(const CommonConfigurationT& configuration, uint8_t kind);
    static uint8_t getBaudrate(unsigned long baud);
    static unsigned long getBaudOfCode(uint8_t code);
    static uint8_t getObservationRate(unsigned long intervalMs);
    [[nodiscard]] static long CheckRealtimeOutParameters(const CommonConfigurationT& configuration, uint8_t kind, unsigned long baud,
                                           unsigned long intervalMs, eCheckRealtimeParameter* reason);
    [[nodiscard]] static long GetRealtimeOutRateProposal(const CommonConfigurationT& configuration, uint8_t kind, unsigned long baud,
                                           unsigned long intervalMs, unsigned long* proposedBaud,
                                           unsigned long* proposedInterval);
    [[nodiscard]] static long GetRealtimeOutTimeSliceProposal(const CommonConfigurationT& configuration, uint8_t kind,
                                                unsigned long bauds[3]);
    [[nodiscard]] static long GetRealtimeOutTimeSliceProposal(const CommonConfigurationT& configuration, uint8_t kind,
                                                unsigned long baud, unsigned long intervalMs, uint8_t& stations);

protected:
    // `sets`: bit 0 the raw reference observation, bit 1 the corrected sets.
    explicit RtmeOutControllerC(uint8_t sets);

    // Called by the format outputs holding the locals' lock.
    void setCommonConfiguration(const CommonConfigurationT& configuration);
    // Runs `command` in this output's time slot: at once without time
    // slicing, else at the current whole second plus the offset.
    void delayOutObsProcessing(BSS::TSK::Param0T param, BSS::TSK::CommandC* command);

    BSS::TSK::CommandTaskC* getOutputTask();
    BSS::TSK::SubjectC* getNewObservationSubject();
    BSS::TSK::MutexC& getLock();
    BSS::BIO::WriterC* getPortWriter();

    // Engine data through the attached engine; RC_NA without one.
    [[nodiscard]] long getOutPosition(uint8_t want, POS_REF_POINT* point, float* antennaHeight,
                                      POS_PNT_HORZ_OFFSET* offset);
    [[nodiscard]] long getOutAntenna(POS_ANT_INFO* antenna);
    [[nodiscard]] long getOutReceiverType(uint8_t* type);
    bool isL2Active();
    // The epoch of a ring handle, cut to the satellite limit; RC_NA when
    // the ring has reused its slot.
    [[nodiscard]] long getObservation(uint16_t handle, POS_OBSERVATION* observation);
    void noteSentObservation(uint8_t numSats, uint8_t numSatsL2);
    void setCurrentOutObservation(const RtmeInObservationDataT& observation);
    void setReferenceId(uint16_t id);

private:
    void computeSatelliteLimitation();

    RtmeOutControllerLocalsC* m_poRtmeOutCtrlLocals;
    CommonConfigurationT m_CommonConfiguration{};
    BSS::TSK::TimeServiceRequestC m_oDelayRequest;
    uint16_t m_unTimeSlicingOffset = 0;
    uint8_t m_eBaudrateLimit = eBaudOther;
    uint8_t m_eLimitedObsrate = eMaxNumLimitedRates;
};

} // namespace CDV::REL
