#include "ODB/Odb_Ool/ODM_GPSMeasDataContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shows the loaded flag, which only the storage's container reads.
class LoadedProbeC : public ODM::GPSMeasDataContainerC {
public:
    using GPSMeasDataContainerC::GPSMeasDataContainerC;
    explicit LoadedProbeC(const GPSMeasDataContainerC& other) : GPSMeasDataContainerC(other) {}
    bool isLoaded() const { return m_loaded; }
};

SDI::GPSMeasDataImplC occupationData(uint16_t week, float antennaHeight)
{
    SDI::GPSMeasDataImplC data;
    data.time = SDI::GPSTimeC(week, 3600000u);
    data.setStaticFlag();
    SDI::GPSAntHeightImplC height;
    height.height = antennaHeight;
    data.setAntHeight(height);
    const short offsets[] = {12, -7};
    data.setSideOffsets(offsets, 2);
    return data;
}

void expectSameData(const SDI::GPSMeasDataImplC& expected, const SDI::GPSMeasDataImplC& actual)
{
    EXPECT_EQ(expected.time, actual.time);
    EXPECT_EQ(expected.flags, actual.flags);
    EXPECT_EQ(expected.availabilityMask, actual.availabilityMask);
    EXPECT_EQ(expected.antHeight.height, actual.antHeight.height);
    ASSERT_EQ(expected.getNumSideOffsets(), actual.getNumSideOffsets());
    for (unsigned char i = 0; i < expected.getNumSideOffsets(); ++i) {
        EXPECT_EQ(expected.getSideOffset(i), actual.getSideOffset(i));
    }
}

TEST(GPSMeasDataContainerTest, WithoutDataAnswersFalseAndLeavesTheOutputAlone)
{
    LoadedProbeC container;
    const SDI::GPSMeasDataImplC before = occupationData(2100, 1.5f);
    SDI::GPSMeasDataImplC out = before;

    EXPECT_FALSE(container.hasGPSMeasData());
    EXPECT_FALSE(container.getGPSMeasData(&out));
    EXPECT_FALSE(container.getGPSMeasData(nullptr));
    EXPECT_FALSE(container.isLoaded());
    expectSameData(before, out);
}

TEST(GPSMeasDataContainerTest, WithDataYieldsAnIndependentCopy)
{
    SDI::GPSMeasDataImplC source = occupationData(2100, 1.5f);
    const SDI::GPSMeasDataImplC given = source;
    LoadedProbeC container(&source);
    source.antHeight.height = 9.0f;

    EXPECT_TRUE(container.hasGPSMeasData());
    EXPECT_FALSE(container.isLoaded());
    EXPECT_TRUE(container.getGPSMeasData(nullptr));
    SDI::GPSMeasDataImplC out;
    ASSERT_TRUE(container.getGPSMeasData(&out));
    expectSameData(given, out);

    out.antHeight.height = 4.0f;
    out.flags = 0;
    SDI::GPSMeasDataImplC again;
    ASSERT_TRUE(container.getGPSMeasData(&again));
    expectSameData(given, again);
}

TEST(GPSMeasDataContainerTest, SetReplacesTheDataAndMarksItLoaded)
{
    const SDI::GPSMeasDataImplC first = occupationData(2100, 1.5f);
    const SDI::GPSMeasDataImplC second = occupationData(2200, 2.25f);
    LoadedProbeC empty;
    LoadedProbeC held(&first);

    for (LoadedProbeC* container : {&empty, &held}) {
        container->setGPSMeasData(second);
        EXPECT_TRUE(container->hasGPSMeasData());
        EXPECT_TRUE(container->isLoaded());
        SDI::GPSMeasDataImplC out;
        ASSERT_TRUE(container->getGPSMeasData(&out));
        expectSameData(second, out);
    }
}

TEST(GPSMeasDataContainerTest, CopiesAndClonesKeepBothFlagsAndTheData)
{
    const SDI::GPSMeasDataImplC data = occupationData(2100, 1.5f);
    LoadedProbeC built(&data);
    LoadedProbeC set;
    set.setGPSMeasData(data);
    const LoadedProbeC none;

    struct CaseT {
        const char* what;
        const LoadedProbeC& source;
        bool hasData;
        bool loaded;
    };
    for (const CaseT& c : {CaseT{"built with data", built, true, false}, CaseT{"set", set, true, true},
                           CaseT{"empty", none, false, false}}) {
        SCOPED_TRACE(c.what);
        const LoadedProbeC copy(static_cast<const ODM::GPSMeasDataContainerC&>(c.source));
        EXPECT_EQ(c.hasData, copy.hasGPSMeasData());
        EXPECT_EQ(c.loaded, copy.isLoaded());

        const std::unique_ptr<ODM::GPSMeasDataContainerC> clone(c.source.clone());
        const LoadedProbeC cloneSeen(*clone);
        EXPECT_EQ(c.hasData, cloneSeen.hasGPSMeasData());
        EXPECT_EQ(c.loaded, cloneSeen.isLoaded());
        if (c.hasData) {
            SDI::GPSMeasDataImplC out;
            ASSERT_TRUE(clone->getGPSMeasData(&out));
            expectSameData(data, out);
        }
    }
}

}  // namespace
