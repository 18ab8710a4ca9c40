#pragma once
// The records of the requests the firmware hands to the application side
// through the exchange controller. The requester fills the request part,
// the application side the answer part; a result of 0 means the request was
// carried out, any other value that it was refused.
//
// Request texts longer than their field are cut to fit, always terminated.
#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace CSC::AXC {

// Load, unload and activate: a request byte and a name.
class ExchangeNamedRequestC {
public:
    static constexpr unsigned NAME_LENGTH = 778; // characters, without the terminator

    ExchangeNamedRequestC() = default;
    virtual ~ExchangeNamedRequestC() = default;

    virtual void setRequest(unsigned char request, const char* name);
    unsigned char getRequest() const { return m_ucRequest; }
    const char* getName() const { return m_szName; }
    int32_t getResult() const { return m_lResult; }
    void setResult(int32_t result) { m_lResult = result; }

private:
    unsigned char m_ucRequest = 0;
    char m_szName[NAME_LENGTH + 1] = {};
    int32_t m_lResult = 0;
};

// Request byte 0: a language; 1: a transformation set.
class ExchangeLoadInformationC : public ExchangeNamedRequestC {};
class ExchangeUnloadInformationC : public ExchangeNamedRequestC {};
class ExchangeActivateInformationC : public ExchangeNamedRequestC {};

// One file of a job: its kind (1, 2, 3 or another) and its path.
struct JobFileEntryT {
    static constexpr unsigned PATH_SIZE = 258; // with the terminator
    uint8_t kind;
    char path[PATH_SIZE];
};
static_assert(sizeof(JobFileEntryT) == 259);

class ExchangeJobFileListC {
public:
    static constexpr unsigned PATH_LENGTH = 777; // characters, without the terminator

    ExchangeJobFileListC() = default;
    virtual ~ExchangeJobFileListC() = default;

    // Device, list kind and the job's path or pattern.
    virtual void setRequest(unsigned char device, unsigned char kind, const char* path);
    unsigned char getDevice() const { return m_ucDevice; }
    unsigned char getKind() const { return m_ucKind; }
    const char* getPath() const { return m_szPath; }
    int32_t getResult() const { return m_lResult; }
    void setResult(int32_t result) { m_lResult = result; }
    std::vector<JobFileEntryT>& getFileList() { return m_files; }
    const std::vector<JobFileEntryT>& getFileList() const { return m_files; }

private:
    unsigned char m_ucDevice = 0;
    unsigned char m_ucKind = 0;
    char m_szPath[PATH_LENGTH + 1] = {};
    int32_t m_lResult = 0;
    std::vector<JobFileEntryT> m_files;
};

// One entry of a system-information answer: a name and a text, two numbers
// and a time (day, month, year of the century, hour, minute, second,
// hundredths of a second).
struct SystemInformationEntryT {
    std::string name;
    std::string text;
    uint16_t number1 = 0;
    uint16_t number2 = 0;
    uint8_t day = 0;
    uint8_t month = 0;
    uint8_t year = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

class ExchangeSystemInformationC {
public:
    ExchangeSystemInformationC() = default;
    virtual ~ExchangeSystemInformationC() = default;

    // Forgets the entries of an earlier answer, storage included.
    virtual void setRequest(unsigned char device, unsigned char type, unsigned char parameter);
    unsigned char getDevice() const { return m_ucDevice; }
    unsigned char getType() const { return m_ucType; }
    unsigned char getParameter() const { return m_ucParameter; }
    int32_t getResult() const { return m_lResult; }
    void setResult(int32_t result) { m_lResult = result; }
    std::vector<SystemInformationEntryT>& getEntries() { return m_entries; }
    const std::vector<SystemInformationEntryT>& getEntries() const { return m_entries; }

private:
    std::vector<SystemInformationEntryT> m_entries;
    unsigned char m_ucDevice = 0;
    unsigned char m_ucType = 0;
    unsigned char m_ucParameter = 0;
    int32_t m_lResult = 0;
};

// A point to store: the point id and the two values the client gave it (a
// 32-bit and an 8-bit one), its position and measurement data.
class ExchangePointOccupationC {
public:
    static constexpr unsigned POINT_ID_LENGTH = 16;

    ExchangePointOccupationC() = default;
    virtual ~ExchangePointOccupationC() = default;

    // Cut to POINT_ID_LENGTH characters; null clears it.
    void setPointId(const char* id) { std::snprintf(m_pointId, sizeof m_pointId, "%s", id != nullptr ? id : ""); }
    const char* getPointId() const { return m_pointId; }
    void setValue(float value) { m_value = value; }
    float getValue() const { return m_value; }
    void setFlag(uint8_t flag) { m_flag = flag; }
    uint8_t getFlag() const { return m_flag; }
    ODM::PositionC& getPosition() { return m_position; }
    const ODM::PositionC& getPosition() const { return m_position; }
    SDI::GPSMeasDataImplC& getMeasData() { return m_measData; }
    const SDI::GPSMeasDataImplC& getMeasData() const { return m_measData; }
    int32_t getResult() const { return m_lResult; }
    void setResult(int32_t result) { m_lResult = result; }

private:
    char m_pointId[POINT_ID_LENGTH + 1] = {};
    float m_value = 0;
    uint8_t m_flag = 0;
    ODM::PositionC m_position;
    SDI::GPSMeasDataImplC m_measData;
    int32_t m_lResult = 0;
};

// A database action: the action group (0), the action (2 deletes the named
// job, 4 queries), an option byte, a selector, the device and up to three
// names; the answer gives a result byte and three result names.
class ExchangeDatabaseActionC {
public:
    static constexpr unsigned NAME_LENGTH = 30;

    ExchangeDatabaseActionC() = default;
    virtual ~ExchangeDatabaseActionC() = default;

    unsigned char getActionGroup() const { return m_ucActionGroup; }
    void setActionGroup(unsigned char group) { m_ucActionGroup = group; }
    unsigned char getAction() const { return m_ucAction; }
    void setAction(unsigned char action) { m_ucAction = action; }
    unsigned char getOption() const { return m_ucOption; }
    void setOption(unsigned char option) { m_ucOption = option; }
    unsigned char getSelector() const { return m_ucSelector; }
    void setSelector(unsigned char selector) { m_ucSelector = selector; }
    unsigned char getDevice() const { return m_ucDevice; }
    void setDevice(unsigned char device) { m_ucDevice = device; }
    // index 0 to 2; other indices are ignored (set) or give "" (get).
    const char* getName(unsigned index) const;
    void setName(unsigned index, const char* name);

    unsigned char getResultByte() const { return m_ucResult; }
    void setResultByte(unsigned char result) { m_ucResult = result; }
    const char* getResultName(unsigned index) const;
    void setResultName(unsigned index, const char* name);
    int32_t getResult() const { return m_lResult; }
    void setResult(int32_t result) { m_lResult = result; }

private:
    unsigned char m_ucActionGroup = 0;
    unsigned char m_ucAction = 0;
    unsigned char m_ucOption = 0;
    unsigned char m_ucSelector = 0;
    unsigned char m_ucDevice = 0;
    char m_szNames[3][NAME_LENGTH + 1] = {};
    unsigned char m_ucResult = 0;
    char m_szResultName0[61 + 1] = {};
    char m_szResultName1[30 + 1] = {};
    char m_szResultName2[30 + 1] = {};
    int32_t m_lResult = 0;
};

class ExchangeFormatMemoryDeviceC {
public:
    static constexpr unsigned char NO_DEVICE = 255;

    ExchangeFormatMemoryDeviceC() = default;
    virtual ~ExchangeFormatMemoryDeviceC() = default;

    unsigned char getMemoryDevice() const { return m_ucMemoryDevice; }
    void setMemoryDevice(unsigned char device) { m_ucMemoryDevice = device; }
    int32_t getResult() const { return m_lResult; }
    void setResult(int32_t result) { m_lResult = result; }

private:
    unsigned char m_ucMemoryDevice = NO_DEVICE;
    int32_t m_lResult = 0;
};

// Asks the application side to read its job list again.
class ExchangeDatabaseInfoRefreshC {
public:
    ExchangeDatabaseInfoRefreshC() = default;
    virtual ~ExchangeDatabaseInfoRefreshC() = default;

    virtual void setRequest(unsigned char first, unsigned char second);
    unsigned char getFirst() const { return m_ucFirst; }
    unsigned char getSecond() const { return m_ucSecond; }
    int32_t getResult() const { return m_lResult; }
    void setResult(int32_t result) { m_lResult = result; }

private:
    unsigned char m_ucFirst = 0;
    unsigned char m_ucSecond = 0;
    int32_t m_lResult = 0;
};

} // namespace CSC::AXC
