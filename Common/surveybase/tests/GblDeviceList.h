#pragma once
// The receiver's device list on a file of the RAM disk, connected to the
// receiver's interface controller for as long as it lives: a fresh list
// holds the receiver's built-in devices.
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <gtest/gtest.h>

#include <string>

namespace GBL::TEST {

class DeviceListT {
public:
    DeviceListT(QCF::ITF::CorvoInterfControllerC* interfaces, const std::string& path) : m_interfaces(interfaces)
    {
        EXPECT_TRUE(m_list.setup(path.c_str()));
        m_interfaces->connect(&m_list);
    }
    ~DeviceListT() { m_interfaces->disconnect(&m_list); }
    DeviceListT(const DeviceListT&) = delete;
    DeviceListT& operator=(const DeviceListT&) = delete;

    CCF::ITF::DeviceProxyPtrT Find(const char16_t* name)
    {
        return m_interfaces->getDeviceProxyCollection()->findByName(name);
    }

private:
    QCF::ITF::CorvoInterfControllerC* m_interfaces;
    CDT::FIL::DeviceListC m_list;
};

} // namespace GBL::TEST
