#pragma once
// A receiver whose configurator keeps its device and station lists in a
// temporary directory; the interface serves serial port 3 on a
// pseudo-terminal, whose far end plays the remote controller, and serial
// port 2 (a second pseudo-terminal) takes the devices put on a port.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Controller.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace OWI::TEST {

constexpr unsigned char LINE_PORT = 3;
// The serial port that devices are put on.
constexpr unsigned char DEVICE_PORT = 2;
constexpr unsigned char EXTENDED = 250;

// "$PKVAR,<code>,<body>*hh\r\n", checksum worked out here.
inline std::string makerSentence(const std::string& code, const std::string& body)
{
    const std::string inner = "PKVAR," + code + "," + body;
    unsigned char checksum = 0;
    for (char c : inner) {
        checksum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
    return "$" + inner + tail;
}

inline BytesT acknowledgement(unsigned char id, unsigned char subId, unsigned char result)
{
    return BodyC().u8(id).u8(subId).u8(result).frame(252);
}

// A typed message request for this port, rate "once".
class OnceC {
public:
    explicit OnceC(unsigned char msgClass, unsigned char subClass = 0) : m_msgClass(msgClass), m_subClass(subClass) {}
    OnceC& u8(unsigned v)
    {
        m_items.u8(PARAM_U8).u8(v);
        ++m_count;
        return *this;
    }
    OnceC& u32(uint32_t v)
    {
        m_items.u8(PARAM_U32).u32(v);
        ++m_count;
        return *this;
    }
    OnceC& text(const std::string& v)
    {
        m_items.u8(PARAM_TEXT).str(v);
        ++m_count;
        return *this;
    }
    BytesT frame() const
    {
        return BodyC().u8(m_msgClass).u8(m_subClass).u8(0).u8(RATE_ONCE).u8(m_count).chars(
                   std::string(m_items.bytes().begin(), m_items.bytes().end()))
            .frame(251);
    }

private:
    unsigned char m_msgClass;
    unsigned char m_subClass;
    unsigned m_count = 0;
    BodyC m_items;
};

inline std::u16string wide(const char* name)
{
    char16_t buffer[NAME_SIZE] = {};
    BSS_UTI_AsciiToWChar(buffer, name, NAME_SIZE - 1);
    return buffer;
}

// The receiver's configurator with its device and station lists in a
// temporary directory; the interface serves serial port 3 on a
// pseudo-terminal, whose far end plays the remote controller.
class ConfiguredLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        POS::CTL::initControl();
        POS::SAT::init();
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        // Its interface controller opens the device port when it is made.
        BSS::HAL::ExtRS232PortC::setDevicePath(DEVICE_PORT, m_devicePty.slaveName());
        m_configurator = std::make_unique<QCF::CorvoConfiguratorC>();
        m_configurator->enableDirectUserConfigStore(false); // the current sets have no files
        ASSERT_TRUE(m_deviceList.setup((m_lists.slashed() + "devices.fil").c_str()));
        ASSERT_TRUE(m_stationList.setup((m_lists.slashed() + "stations.fil").c_str()));
        interfaces()->connect(&m_deviceList);
        interfaces()->getStationProxyCollection()->connect(&m_stationList);
        interfaces()->start(BSS::TSK::StartModeT{});

        BSS::HAL::ExtRS232PortC::setDevicePath(LINE_PORT, m_pty.slaveName());
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        // The device port belongs to the configurator's interface controller
        // alone: a second reader of its pseudo-terminal would take replies.
        BSS::HAL::ExtRS232PortC::setDevicePath(DEVICE_PORT, "");
        m_line = std::make_unique<QCF::ITF::CorvoInterfControllerC>(m_task.get());
        m_line->start(BSS::TSK::StartModeT{});
        BSS::HAL::ExtRS232PortC::setDevicePath(DEVICE_PORT, m_devicePty.slaveName());
        m_owi = std::make_unique<ControllerC>();
        m_owi->init(BSS::TSK::StartModeT{});
        m_owi->start(BSS::TSK::StartModeT{});
        CDV::COM::InBetweenPortC* line = m_line->getPortAccess(LINE_PORT);
        ASSERT_NE(nullptr, line);
        ASSERT_EQ(CPI::RC_OK, m_owi->connectPort(LINE_PORT, line, line));
        m_owi->connect(*m_configurator);
    }
    void TearDown() override
    {
        m_owi->disconnect(*m_configurator);
        m_owi->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_owi->waitForStop(TestSupport::HANG_BOUND_MS));
        m_owi->cleanup(BSS::TSK::StopModeT{});
        m_owi.reset();
        m_line->stop(BSS::TSK::StopModeT{});
        m_line->cleanup(BSS::TSK::StopModeT{});
        m_line.reset();
        m_task->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task->waitForStop(TestSupport::HANG_BOUND_MS));
        m_task.reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(LINE_PORT, "");
        interfaces()->stop(BSS::TSK::StopModeT{});
        interfaces()->cleanup(BSS::TSK::StopModeT{});
        BSS::HAL::ExtRS232PortC::setDevicePath(DEVICE_PORT, "");
        interfaces()->getStationProxyCollection()->disconnect(&m_stationList);
        interfaces()->disconnect(&m_deviceList);
        m_configurator.reset();
    }

    QCF::ITF::CorvoInterfControllerC* interfaces() { return m_configurator->getCorvoInterfController(); }
    CCF::ITF::DeviceProxyCollectionC& devices() { return *interfaces()->getDeviceProxyCollection(); }
    CCF::ITF::DeviceProxyPtrT device(const char* name) { return devices().findByName(wide(name).c_str()); }

    // What comes back on the line for `request`: as many bytes as `expected` has.
    BytesT answer(const BytesT& request, const BytesT& expected)
    {
        m_pty.write(request);
        return m_pty.read(expected.size(), TestSupport::HANG_BOUND_MS);
    }
    // The next whole frame on the line.
    BytesT nextFrame() { return CIO::QX2::TEST::readQx2Frame(m_pty, TestSupport::HANG_BOUND_MS); }

    TEST::RamDiskT m_disk;
    TestSupport::TempDir m_lists;
    CDT::FIL::DeviceListC m_deviceList;
    CDT::FIL::StationListC m_stationList;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
    TestSupport::PtyPair m_devicePty;
    TestSupport::PtyPair m_pty;
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<QCF::ITF::CorvoInterfControllerC> m_line;
    std::unique_ptr<ControllerC> m_owi;
};

} // namespace OWI::TEST
