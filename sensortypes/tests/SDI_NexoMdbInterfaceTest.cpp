/*
 * Checks a table of callbacks of which one instance serves the whole process, including libraries
 * loaded at run time. Callbacks are registered independently, and because the table outlives each
 * test, both tests set theirs back to null at the end.
 */
#include "SDI_NexoMdbInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

int readStub(SDI::GPSMeasDataImplC*, SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA&)
{
    return 0;
}

TEST(NexoMdbInterface, RegistrationIsPerCallback)
{
    SDI::NexoMdbInterface* table = SDI::NexoMdbInterface::getNexoMdbInterface();
    EXPECT_EQ(table->get_pfSaveMdbPointRecord(), nullptr);
    EXPECT_EQ(table->get_pfReadMdbPointRecord(), nullptr);
    EXPECT_EQ(table->get_pfUpdateMdbPointRecord(), nullptr);
    table->set_pfReadMdbPointRecord(&readStub);
    EXPECT_EQ(table->get_pfReadMdbPointRecord(), &readStub);
    EXPECT_EQ(table->get_pfSaveMdbPointRecord(), nullptr);
    // Without this, a later check that expects an empty table would find the stub.
    table->set_pfReadMdbPointRecord(nullptr);
}

TEST(NexoMdbInterface, OneTableForEveryLibraryOfTheProcess)
{
    using Probe = SDI::NexoMdbInterface* (*)();
    const char* paths[] = {MDB_PROBE_A, MDB_PROBE_B};
    SDI::NexoMdbInterface* seen[2] = {nullptr, nullptr};
    void* modules[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        // RTLD_LOCAL keeps the symbols of each probe out of the global scope, so the probes can't
        // find the table through one another.
        modules[i] = dlopen(paths[i], RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(modules[i], nullptr) << dlerror();
        auto probe = reinterpret_cast<Probe>(dlsym(modules[i], "probeMdbTable"));
        ASSERT_NE(probe, nullptr) << dlerror();
        seen[i] = probe();
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], SDI::NexoMdbInterface::getNexoMdbInterface());

    seen[0]->set_pfReadMdbPointRecord(&readStub);
    EXPECT_EQ(seen[1]->get_pfReadMdbPointRecord(), &readStub);
    seen[0]->set_pfReadMdbPointRecord(nullptr);
    for (void* m : modules) {
        dlclose(m);
    }
}

} // namespace
