// Logging settings: defaults, the instrument id's limit and whole copies.
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DAT::MDB::MdbConfigRecorderC;
using BSS::TIM::GpsC;

// Puts values into the settings object through its setters and reads them back through its
// getters, to show that setDefaultParams() overrides earlier values, that three period settings
// keep separate storage, and that the instrument id is cut at four characters and goes along in an
// assignment.
TEST(MdbConfigRecorder, DefaultsAfterSetDefaultParams)
{
    MdbConfigRecorderC settings;
    settings.setMdbLogMode(2);
    settings.setLoggingRateStatic(5000);
    settings.setSplitFilesOn(true);
    settings.setInstrumentId(u"AB");
    settings.setFileSplitTime(GpsC(0, 3600000));
    settings.setDefaultParams();
    EXPECT_EQ(settings.getStorageMedia(), BSS::HAL::MEM_FLASH);
    EXPECT_EQ(settings.getLoggingRateStatic(), 1000u);
    EXPECT_EQ(settings.getLoggingRateKinematic(), 1000u);
    EXPECT_TRUE(settings.getObsSmoothing());
    EXPECT_EQ(settings.getAutoLoggingStartCriteria(), 1);
    EXPECT_EQ(settings.getBeepCriteria(), 2);
    EXPECT_EQ(std::u16string(settings.getInstrumentId()), u"0");
    EXPECT_EQ(settings.getMdbLogMode(), 0);
    EXPECT_FALSE(settings.getSplitFilesOn());
    // Starts away from zero, so a getter that left its out parameter untouched would fail the
    // comparison below.
    GpsC split(1, 1);
    settings.getFileSplitTime(split);
    EXPECT_EQ(split, GpsC(0, 0));
}

TEST(MdbConfigRecorder, EachPeriodReadsBackWhatItsOwnSetterGot)
{
    MdbConfigRecorderC settings;
    // Three different values: with equal ones, a setter writing into another period's field would
    // go unnoticed.
    settings.setMaxLogTime(GpsC(0, 1000));
    settings.setPartLogPeriode(GpsC(0, 2000));
    settings.setTotLogPeriode(GpsC(0, 3000));
    GpsC max, part, total;
    settings.getMaxLogTime(max);
    settings.getPartLogPeriode(part);
    settings.getTotLogPeriode(total);
    EXPECT_EQ(max.getMilliseconds(), 1000u);
    EXPECT_EQ(part.getMilliseconds(), 2000u);
    EXPECT_EQ(total.getMilliseconds(), 3000u);
}

TEST(MdbConfigRecorder, InstrumentIdKeepsFourCharactersAndCopiesAreWhole)
{
    MdbConfigRecorderC settings;
    settings.setInstrumentId(u"ABCDEFG");
    EXPECT_EQ(std::u16string(settings.getInstrumentId()), u"ABCD");
    // Null empties the id: the expected result is an empty string, not the "ABCD" stored before.
    settings.setInstrumentId(nullptr);
    EXPECT_EQ(std::u16string(settings.getInstrumentId()), u"");
    settings.setInstrumentId(u"X1");
    settings.setCriteriaDistance(2.5f);
    MdbConfigRecorderC copy;
    copy = settings;
    EXPECT_EQ(std::u16string(copy.getInstrumentId()), u"X1");
    EXPECT_EQ(copy.getCriteriaDistance(), 2.5f);
}

} // namespace
