#pragma once
// Test bed of the port and network items: a drive root and the test
// configurator, and the records they are read from and written to.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include <vector>

namespace CCF::TEST {

using Bytes = std::vector<unsigned char>;

inline Bytes serialize(ConfigBaseC& item)
{
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    EXPECT_EQ(item.serialize2Buffer(length, buffer), CPI::RC_OK);
    return Bytes(buffer, buffer + length);
}

// The bytes in a set's 4096-byte read buffer.
inline Bytes record(const Bytes& bytes)
{
    Bytes padded = bytes;
    padded.resize(CONFIG_BUFFER_SIZE);
    return padded;
}

struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

struct ItemTestBedT {
    // The current sets have no files to store into.
    ItemTestBedT() { configurator.enableDirectUserConfigStore(false); }

    // The configurator's task belongs to the task table.
    TaskManagerT tasks;
    TestRootT root;
    TestConfiguratorC configurator;
    TestSensorPropertiesC& properties = configurator.properties;
    TestInterfControllerC& interfaces = configurator.interfaces;
};

// A proxy on the current sets: activating through it only writes the set.
inline ConfigSetProxyPtrT activeProxy(ItemTestBedT& bed)
{
    ConfigSetProxyPtrT proxy;
    bed.configurator.getActiveConfigSetProxy(proxy);
    return proxy;
}

} // namespace CCF::TEST
