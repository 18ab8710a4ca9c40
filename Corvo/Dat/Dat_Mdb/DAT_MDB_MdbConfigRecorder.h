/*
 * Carries the settings from whoever configures a slot to the recorder and its helpers, which copy
 * the record and then work on their own copy. Apart from the instrument id, which is cut to
 * length, setters store values as given, so the meaning of a 0 or of a combination is decided
 * where the value is read. Durations are handed out through a reference parameter, other values as
 * return values.
 */
#pragma once
// The settings of one logging slot: what is logged, how often, where, how
// files are split and deleted, how auto points are taken and the ring-buffer
// parameters. A plain value record, copied whole by the logging control and
// by every recorder that starts or is re-configured. Time fields are used as
// durations (week and milliseconds).
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <cstdint>

namespace DAT::MDB {

class MdbConfigRecorderC {
public:
    static constexpr unsigned INSTRUMENT_ID_SIZE = 5; // four characters and the terminator

    MdbConfigRecorderC() = default;
    // Every field to its default: medium 3, interval 1000 ms, smoothing on,
    // start criterion 1, beep criterion 2, instrument id "0", the rest 0.
    void setDefaultParams();

    using GpsC = BSS::TIM::GpsC;

    void setMdbType(uint8_t v) { m_mdbType = v; }
    uint8_t getMdbType() const { return m_mdbType; }
    void setMdbLogMode(uint8_t v) { m_logMode = v; }
    uint8_t getMdbLogMode() const { return m_logMode; }
    void setMdbLogAfterTime(const GpsC& v) { m_logAfterTime = v; }
    void getMdbLogAfterTime(GpsC& v) const { v = m_logAfterTime; }
    void setMdbLogForMinimum(const GpsC& v) { m_logForMinimum = v; }
    void getMdbLogForMinimum(GpsC& v) const { v = m_logForMinimum; }
    void setLoggingRateStatic(uint32_t v) { m_rateStatic = v; }
    uint32_t getLoggingRateStatic() const { return m_rateStatic; }
    void setLoggingRateKinematic(uint32_t v) { m_rateKinematic = v; }
    uint32_t getLoggingRateKinematic() const { return m_rateKinematic; }
    void setTotLogPeriode(const GpsC& v) { m_totLogPeriod = v; }
    void getTotLogPeriode(GpsC& v) const { v = m_totLogPeriod; }
    void setPartLogPeriode(const GpsC& v) { m_partLogPeriod = v; }
    void getPartLogPeriode(GpsC& v) const { v = m_partLogPeriod; }
    void setTimeOrSize(uint8_t v) { m_timeOrSize = v; }
    uint8_t getTimeOrSize() const { return m_timeOrSize; }
    void setMaxFileSize(uint16_t v) { m_maxFileSize = v; }
    uint16_t getMaxFileSize() const { return m_maxFileSize; }
    void setMaxLogTime(const GpsC& v) { m_maxLogTime = v; }
    void getMaxLogTime(GpsC& v) const { v = m_maxLogTime; }
    void setStorageMedia(BSS::HAL::MemDeviceType v) { m_storageMedia = v; }
    BSS::HAL::MemDeviceType getStorageMedia() const { return m_storageMedia; }
    void setIsRecorderStarted(bool v) { m_recorderStarted = v; }
    bool getIsRecorderStarted() const { return m_recorderStarted; }
    void setIsRinexFormat(bool v) { m_rinexFormat = v; }
    bool getIsRinexFormat() const { return m_rinexFormat; }
    void setObsSmoothing(bool v) { m_obsSmoothing = v; }
    bool getObsSmoothing() const { return m_obsSmoothing; }
    void setSplitFilesOn(bool v) { m_splitFilesOn = v; }
    bool getSplitFilesOn() const { return m_splitFilesOn; }
    void setFileSplitTime(const GpsC& v) { m_fileSplitTime = v; }
    void getFileSplitTime(GpsC& v) const { v = m_fileSplitTime; }
    void setDeleteFilesOn(bool v) { m_deleteFilesOn = v; }
    bool getDeleteFilesOn() const { return m_deleteFilesOn; }
    void setDeleteFilesAfter(const GpsC& v) { m_deleteFilesAfter = v; }
    void getDeleteFilesAfter(GpsC& v) const { v = m_deleteFilesAfter; }
    void setTracksSplitOn(bool v) { m_tracksSplitOn = v; }
    bool getTracksSplitOn() const { return m_tracksSplitOn; }
    void setInfoToLogCh1(uint8_t v) { m_infoToLogCh1 = v; }
    uint8_t getInfoToLogCh1() const { return m_infoToLogCh1; }
    void setInfoToLogCh2(uint8_t v) { m_infoToLogCh2 = v; }
    uint8_t getInfoToLogCh2() const { return m_infoToLogCh2; }
    // At most four characters are kept; the text is always terminated.
    void setInstrumentId(const char16_t* id);
    // Points into this record, so it lives no longer than the record and shows later changes.
    const char16_t* getInstrumentId() const { return m_instrumentId; }
    void setAutoLoggigOn(bool v) { m_autoLoggingOn = v; }
    bool getAutoLoggigOn() const { return m_autoLoggingOn; }
    void setAutoLoggingCriteria(uint8_t v) { m_autoCriteria = v; }
    uint8_t getAutoLoggingCriteria() const { return m_autoCriteria; }
    void setCriteriaTime(const GpsC& v) { m_criteriaTime = v; }
    void getCriteriaTime(GpsC& v) const { v = m_criteriaTime; }
    void setCriteriaDistance(float v) { m_criteriaDistance = v; }
    float getCriteriaDistance() const { return m_criteriaDistance; }
    void setCriteriaHeightDiff(float v) { m_criteriaHeightDiff = v; }
    float getCriteriaHeightDiff() const { return m_criteriaHeightDiff; }
    void setCriteriaStopAndGoPosition(float v) { m_stopAndGoRadius = v; }
    float getCriteriaStopAndGoPosition() const { return m_stopAndGoRadius; }
    void setCriteriaStopAndGoTime(const GpsC& v) { m_stopAndGoTime = v; }
    void getCriteriaStopAndGoTime(GpsC& v) const { v = m_stopAndGoTime; }
    void setPointStorageType(uint8_t v) { m_pointStorageType = v; }
    uint8_t getPointStorageType() const { return m_pointStorageType; }
    void setAutoLoggingStartCriteria(uint8_t v) { m_autoStartCriteria = v; }
    uint8_t getAutoLoggingStartCriteria() const { return m_autoStartCriteria; }
    void setCQMonitorOn(bool v) { m_cqMonitorOn = v; }
    bool getCQMonitorOn() const { return m_cqMonitorOn; }
    void setCQLimit(float v) { m_cqLimit = v; }
    float getCQLimit() const { return m_cqLimit; }
    void setBeepCriteria(uint8_t v) { m_beepCriteria = v; }
    uint8_t getBeepCriteria() const { return m_beepCriteria; }
    void setRingBufferNo(uint8_t v) { m_ringBufferNo = v; }
    uint8_t getRingBufferNo() const { return m_ringBufferNo; }
    void setRingBufferStatus(bool v) { m_ringBufferStatus = v; }
    bool getRingBufferStatus() const { return m_ringBufferStatus; }
    void setDataIntervalTime(const GpsC& v) { m_dataIntervalTime = v; }
    void getDataIntervalTime(GpsC& v) const { v = m_dataIntervalTime; }
    void setDynamicMode(bool v) { m_dynamicMode = v; }
    bool getDynamicMode() const { return m_dynamicMode; }
    void setNoOfRingBuffFiles(uint8_t v) { m_ringBufferFiles = v; }
    uint8_t getNoOfRingBuffFiles() const { return m_ringBufferFiles; }
    void setRingBuffContFlag(uint8_t v) { m_ringBufferContFlag = v; }
    uint8_t getRingBuffContFlag() const { return m_ringBufferContFlag; }

private:
    // MdbEventRecorderC treats 2 as a ring buffer of files; other values give a single file or a
    // split series.
    uint8_t m_mdbType = 0;
    // The event recorder logs no epochs at 0, static ones at 1, all at 2, and at 3 only while
    // reference data is missing.
    uint8_t m_logMode = 0;
    // For log mode 3: the time without reference observations after which logging begins.
    GpsC m_logAfterTime;
    // For log mode 3: the least time logging goes on once it has begun, even if reference data
    // returns earlier.
    GpsC m_logForMinimum;
    // In milliseconds. The event recorder uses it as the interval for static and moving epochs
    // alike, and 0 logs none.
    uint32_t m_rateStatic = 1000;
    uint32_t m_rateKinematic = 1000;
    GpsC m_totLogPeriod;
    GpsC m_partLogPeriod;
    uint8_t m_timeOrSize = 0;
    uint16_t m_maxFileSize = 0;
    GpsC m_maxLogTime;
    BSS::HAL::MemDeviceType m_storageMedia = BSS::HAL::MEM_FLASH;
    bool m_recorderStarted = false;
    // Also makes the recorder generate file names instead of using the survey's name.
    bool m_rinexFormat = false;
    // When off, the recorder gives its preprocessor a smoothing interval of 1 instead of the
    // logging interval.
    bool m_obsSmoothing = true;
    bool m_splitFilesOn = false;
    // A total of 0 means the file is never split, even with splitting on.
    GpsC m_fileSplitTime;
    // Takes effect only together with m_splitFilesOn.
    bool m_deleteFilesOn = false;
    GpsC m_deleteFilesAfter;
    // Allows a split in the middle of a static occupation; the recorder forces it on for type 2.
    bool m_tracksSplitOn = false;
    // 0 leaves event input 1 unlogged; another value is written with each event as its kind.
    // m_infoToLogCh2 does the same for input 2.
    uint8_t m_infoToLogCh1 = 0;
    uint8_t m_infoToLogCh2 = 0;
    char16_t m_instrumentId[INSTRUMENT_ID_SIZE] = {u'0'};
    bool m_autoLoggingOn = false;
    // Holds a value of MdbAutoLoggerC::CriterionT.
    uint8_t m_autoCriteria = 0;
    GpsC m_criteriaTime;
    // Must be exceeded, not just reached, for a point to be taken; the same holds for the height
    // difference.
    float m_criteriaDistance = 0.0f;
    float m_criteriaHeightDiff = 0.0f;
    // A position exactly this far from the centre of the stop already counts as having left it.
    float m_stopAndGoRadius = 0.0f;
    GpsC m_stopAndGoTime;
    // With a value other than 0 the event recorder stores no auto points in its file.
    uint8_t m_pointStorageType = 0;
    uint8_t m_autoStartCriteria = 1;
    bool m_cqMonitorOn = false;
    // Only a 3D quality value below this limit passes, and only while m_cqMonitorOn is set.
    float m_cqLimit = 0.0f;
    uint8_t m_beepCriteria = 2;
    uint8_t m_ringBufferNo = 0;
    bool m_ringBufferStatus = false;
    GpsC m_dataIntervalTime;
    // For type 2 it replaces the static or moving state of the epochs: off makes every epoch
    // static.
    bool m_dynamicMode = false;
    // The highest slot number, not the count: 3 gives the four slots 0 to 3.
    uint8_t m_ringBufferFiles = 0;
    uint8_t m_ringBufferContFlag = 0;
};

} // namespace DAT::MDB
