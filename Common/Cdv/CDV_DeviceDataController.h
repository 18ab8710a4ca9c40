#pragma once
// The hub for what external devices and remote partners deliver to the
// applications: the newest ASCII input record with its subject, the store of
// application messages, and the memory device and logging rate that the
// logging settings give. The receiver derives its external-sensor data
// controller from it.
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Cdv/CDV_ApplMessageController.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputData.h"

namespace CDV {

class DeviceDataControllerC : public BSS::TSK::SysComponentC {
public:
    DeviceDataControllerC();
    DeviceDataControllerC(const DeviceDataControllerC&) = delete;
    DeviceDataControllerC& operator=(const DeviceDataControllerC&) = delete;

    // Keeps the record and announces it with its source port as event.
    long newAsciiInputData(const ASC::AsciiInputDataT& record, unsigned char value);
    long getAsciiInputData(ASC::AsciiInputDataT& record);
    BSS::TSK::SubjectC* getAsciiInputSubject() { return &m_asciiInputSubject; }

    ApplMessageControllerC* getApplMessageController() { return &m_applMessages; }

    void setMemoryDevice(BSS::HAL::MemDeviceType device) { m_memoryDevice = device; }
    BSS::HAL::MemDeviceType getMemoryDevice() const { return m_memoryDevice; }
    void setLoggingRate(unsigned long milliseconds) { m_loggingRate = milliseconds; }
    unsigned long getLoggingRate() const { return m_loggingRate; }

    // Bytes of an observation record with one and with two frequencies.
    static unsigned short getObservationSize_L1() { return 294; }
    static unsigned short getObservationSize_L1_L2() { return 570; }

private:
    BSS::TSK::MutexC m_mutex;
    BSS::TSK::SubjectC m_asciiInputSubject;
    BSS::HAL::MemDeviceType m_memoryDevice = BSS::HAL::MEM_INTERNAL;
    unsigned long m_loggingRate = 1000;
    ApplMessageControllerC m_applMessages;
    ASC::AsciiInputDataT m_asciiInput;
};

} // namespace CDV
