/*
 * Checks that a container keeps its own copy of measurement data and tracks two separate facts:
 * whether it has data and whether that data was set after construction. Each test fills a
 * container by its constructor or by setGPSMeasData(), reads it back through getGPSMeasData() and
 * compares the result with an untouched sample. The modified flag is read through a probe
 * subclass, which also serves to look into copies and clones.
 */
#include "ODB/Odb_Ool/ODM_GPSMeasDataContainer.h"
#include "ODM_GPSMeasDataCheck.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using OdmTest::expectSameGPSMeasData;
using OdmTest::occupationData;

// Shows the modified flag, which only the storage's point writer reads.
class ModifiedProbeC : public ODM::GPSMeasDataContainerC {
public:
    using GPSMeasDataContainerC::GPSMeasDataContainerC;
    // Accepts a plain container, so the flag of a clone held by base pointer can be read. The
    // value seen is what the base copy constructor carried over.
    explicit ModifiedProbeC(const GPSMeasDataContainerC& other) : GPSMeasDataContainerC(other) {}
    bool isModified() const { return m_modified; }
};

TEST(GPSMeasDataContainerTest, WithoutDataAnswersFalseAndLeavesTheOutputAlone)
{
    ModifiedProbeC container;
    const SDI::GPSMeasDataImplC before = occupationData(2100, 1.5f);
    // Filled beforehand, so a write by the failing call would show as a difference.
    SDI::GPSMeasDataImplC out = before;

    EXPECT_FALSE(container.hasGPSMeasData());
    EXPECT_FALSE(container.getGPSMeasData(&out));
    EXPECT_FALSE(container.getGPSMeasData(nullptr));
    EXPECT_FALSE(container.isModified());
    expectSameGPSMeasData(before, out);
}

TEST(GPSMeasDataContainerTest, WithDataYieldsAnIndependentCopy)
{
    SDI::GPSMeasDataImplC source = occupationData(2100, 1.5f);
    const SDI::GPSMeasDataImplC given = source;
    ModifiedProbeC container(&source);
    // Changing the source after construction shows that the container copied the value and did not
    // keep the pointer; given holds the original 1.5.
    source.antHeight.height = 9.0f;

    EXPECT_TRUE(container.hasGPSMeasData());
    EXPECT_FALSE(container.isModified());
    // A null output is allowed and turns the call into a plain question: true with data, false
    // without.
    EXPECT_TRUE(container.getGPSMeasData(nullptr));
    SDI::GPSMeasDataImplC out;
    ASSERT_TRUE(container.getGPSMeasData(&out));
    expectSameGPSMeasData(given, out);

    // The returned value is a copy too, so spoiling it must not reach the next read.
    out.antHeight.height = 4.0f;
    out.flags = 0;
    SDI::GPSMeasDataImplC again;
    ASSERT_TRUE(container.getGPSMeasData(&again));
    expectSameGPSMeasData(given, again);
}

TEST(GPSMeasDataContainerTest, SetReplacesTheDataAndMarksItModified)
{
    const SDI::GPSMeasDataImplC first = occupationData(2100, 1.5f);
    const SDI::GPSMeasDataImplC second = occupationData(2200, 2.25f);
    ModifiedProbeC empty;
    ModifiedProbeC held(&first);

    // Setting has to give the same result from both starting states, with nothing held and with
    // older data to replace.
    for (ModifiedProbeC* container : {&empty, &held}) {
        container->setGPSMeasData(second);
        EXPECT_TRUE(container->hasGPSMeasData());
        EXPECT_TRUE(container->isModified());
        SDI::GPSMeasDataImplC out;
        ASSERT_TRUE(container->getGPSMeasData(&out));
        expectSameGPSMeasData(second, out);
    }
}

TEST(GPSMeasDataContainerTest, CopiesAndClonesKeepBothFlagsAndTheData)
{
    const SDI::GPSMeasDataImplC data = occupationData(2100, 1.5f);
    ModifiedProbeC built(&data);
    ModifiedProbeC set;
    set.setGPSMeasData(data);
    const ModifiedProbeC none;

    struct CaseT {
        const char* what;
        // A reference, so the three containers above must outlive the loop.
        const ModifiedProbeC& source;
        bool hasData;
        bool modified;
    };
    for (const CaseT& c : {CaseT{"built with data", built, true, false}, CaseT{"set", set, true, true},
                           CaseT{"empty", none, false, false}}) {
        SCOPED_TRACE(c.what);
        // The cast sends the copy through the constructor that takes a plain container, the same
        // route used for the clone below.
        const ModifiedProbeC copy(static_cast<const ODM::GPSMeasDataContainerC&>(c.source));
        EXPECT_EQ(c.hasData, copy.hasGPSMeasData());
        EXPECT_EQ(c.modified, copy.isModified());

        const std::unique_ptr<ODM::GPSMeasDataContainerC> clone(c.source.clone());
        const ModifiedProbeC cloneSeen(*clone);
        EXPECT_EQ(c.hasData, cloneSeen.hasGPSMeasData());
        EXPECT_EQ(c.modified, cloneSeen.isModified());
        // An empty container answers false, which would fail the assertion, so the data is
        // compared for the other two cases.
        if (c.hasData) {
            SDI::GPSMeasDataImplC out;
            ASSERT_TRUE(clone->getGPSMeasData(&out));
            expectSameGPSMeasData(data, out);
        }
    }
}

}  // namespace
