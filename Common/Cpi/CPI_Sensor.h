#pragma once
// The applications' access to the firmware: the sensor (activation,
// measurements, positions), point-id templates, application messages, the
// instrument's drives and its id. The handle SensorC forwards to the one
// sensor implementation, which the firmware derives from SensorImplC and
// registers in SensorImplC::m_poSensor.
#include "API_Base.h"
#include "Cpi/CPI_ApplCommunicator.h"
#include "Cpi/CPI_IdTemplateGenerator.h"

namespace CCF {
class CommonConfiguratorC;
}
namespace CDT {
class DatControllerC;
}
namespace CDV {
class DeviceDataControllerC;
}
namespace SDI {
class PositionC;
}

namespace CPI {

// Memory devices of GetPath.
constexpr unsigned char deviceInternal = 0;
constexpr unsigned char devicePcCard = 1;
constexpr unsigned char deviceSystemMemory = 2;
constexpr unsigned char deviceApplicationMemory = 3;

// File types of GetPath: the directory ids of the path map.
constexpr unsigned char ftGeoid = 0x66;
constexpr unsigned char ftPointRelatedDB = 0x67;
constexpr unsigned char ftObsRelatedDB = 0x68;
constexpr unsigned char ftObsRelatedDBExt = 0x36;
constexpr unsigned char ftAddJobs = 0x69;
constexpr unsigned char ftCodeList = 0x6B;
constexpr unsigned char ftKVF = 0x6D;
constexpr unsigned char ftUserAscii = 0x6E;
constexpr unsigned char ftTESSEL = 0x71;
constexpr unsigned char ftFormatFile = 0x7B;
constexpr unsigned char ftUnknown = 0xC8;

class SensorC;

class SensorImplC : public API::ImplObjectC {
public:
    SensorImplC(const SensorImplC&) = delete;
    SensorImplC& operator=(const SensorImplC&) = delete;
    ~SensorImplC() override;

    API::BaseC* GetApiBase() const override;
    // Forgets the template generators, deletes the implementation and clears
    // m_poSensor.
    virtual void Cleanup();

    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;
    // The subject announcing new measurements.
    virtual void* GetMeasSubject() = 0;
    virtual unsigned short GetMeasHandleLast() = 0;
    virtual bool GetPosition(unsigned short handle, SDI::PositionC& position) = 0;

    // The one sensor implementation, or null.
    static SensorImplC* GetInstance() { return m_poSensor; }

    void connect(CDT::DatControllerC& datController);
    void disconnect(CDT::DatControllerC& datController);
    void connect(CCF::CommonConfiguratorC& configurator);
    void disconnect(CCF::CommonConfiguratorC& configurator);
    void connect(CDV::DeviceDataControllerC& deviceData);
    void disconnect(CDV::DeviceDataControllerC& deviceData);
    CCF::CommonConfiguratorC* getCommonConfigurator() const { return m_poConfigurator; }

    IdTemplateCategoriesImplC& getTemplateCategories() { return m_oTemplateCategories; }
    ApplCommunicatorImplC& getApplCommunicator() { return m_oApplCommunicator; }

protected:
    // The firmware's sensor registers itself here when it is made.
    static SensorImplC* m_poSensor;

    SensorImplC();

private:
    IdTemplateCategoriesImplC m_oTemplateCategories;
    ApplCommunicatorImplC m_oApplCommunicator;
    CCF::CommonConfiguratorC* m_poConfigurator = nullptr;
};

class SensorC : public API::BaseC {
public:
    // Adopts the sensor implementation; made by its GetApiBase.
    explicit SensorC(API::ImplObjectC* impl);
    SensorC(const SensorC&) = delete;
    SensorC& operator=(const SensorC&) = delete;

    // The sensor implementation's handle, or null when there is none.
    static SensorC* GetInstance();

    bool Activate();
    void Deactivate();
    void* GetMeasSubject();
    unsigned short GetMeasHandleLast();
    bool GetPosition(unsigned short handle, SDI::PositionC& position);

    IdTemplateCategoriesC* GetTemplateCategories();
    ApplCommunicatorC* GetApplCommunicator();

    // The directory of a file type (ft*) on a memory device (device*).
    bool GetPath(unsigned char device, unsigned char fileType, char* path);
    // The drives' file operations; their result codes pass unchanged.
    [[nodiscard]] long CopyFileA(const char* source, const char* destination);
    [[nodiscard]] long RenameFile(const char* from, const char* to, bool overwrite);
    [[nodiscard]] long MakeDir(const char* path);
    [[nodiscard]] long RemoveFile(const char* path);
    [[nodiscard]] long RemoveDir(const char* path);
    // The first four characters of the instrument id, terminated: `id` holds
    // five characters. False when the id cannot be read.
    bool GetInstrumentId(char16_t* id);

protected:
    SensorImplC* GetImpl() const;
};

// The sensor's handle, or null when the firmware has no sensor.
SensorC* Sensor();

} // namespace CPI
