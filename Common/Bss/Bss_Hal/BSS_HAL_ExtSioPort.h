/*
 * Declares the common part of ports built on a driver entry table. A derived class fetches the
 * table, passes it to init(), and adds write() and its own device handling around openInternal()
 * and closeInternal(). open() and close() count their users and call those hooks on the first open
 * and the last close. The driver holds this object's address from init() on, so a derived class
 * has to call restoreCallbacks() before the object goes.
 */
#pragma once
// A serial port over a driver reached through its entry table: a writer,
// and a reader whose reading is done by a reader task.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ActiveReadPort.h"
#include "Bss/Bss_Hal/BSS_HAL_SioSimDriver.h"
#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

namespace BSS::HAL {

constexpr long RC_PORT_NO_DRIVER = 0x3104001;
constexpr long RC_PORT_CALLBACK = 0x3104002;
constexpr long RC_PORT_SETTING = 0x3104004;
constexpr long RC_PORT_DEVICE = 0x3104006;
constexpr long RC_PORT_STATE = 0x310400c;

class PortAllocExceptionC : public BSS::SysServiceErrorC {
public:
    explicit PortAllocExceptionC(long code) : SysServiceErrorC(code) {}
};

class ExtSioPortC : public BSS::BIO::WriterC, public ActiveReadPortC {
public:
    ~ExtSioPortC() override;

    [[nodiscard]] long open();
    [[nodiscard]] long close();
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override;
    virtual void discard();
    void discardRd() override;
    void setWriteTimeout(unsigned long) {}

protected:
    ExtSioPortC() = default;
    [[nodiscard]] long init(sys_sio_ext_drv_funcs* table);
    // Puts the driver's previous callbacks back.
    void restoreCallbacks();
    [[nodiscard]] virtual long openInternal();
    [[nodiscard]] virtual long closeInternal();
    virtual void writeStartup() {}
    void openR() override;
    void closeR() override;
    void updateReadLimits(short numBytes, const unsigned char (*triggers)[32], bool earlier) override;
    void readerTaskLeft() override;

    sys_sio_ext_drv_funcs m_funcs;
    BSS::TSK::MutexC m_portMutex;

private:
    [[nodiscard]] static long c_getRxBuff(void* port, unsigned char** buffer, unsigned long* length);
    [[nodiscard]] static long c_putRxData(void* port, unsigned char** buffer, unsigned long* count);

    // Start as dummyCallback so that a restore after a partly failed init() still installs a
    // callable function.
    SioCallbackT m_oldCallbacks[3] = {dummyCallback, dummyCallback, dummyCallback};
    void* m_oldArguments[3] = {};
    int m_openCount = 0;
    BSS::TSK::MutexC m_openMutex;
};

} // namespace BSS::HAL
