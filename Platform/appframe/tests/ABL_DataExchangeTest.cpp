// Named values between screens: each key gives back what was set, with the
// type it was set with; a reader asking for another type or a missing key
// keeps its default.
#include "appframe/ABL_DataExchange.h"

#include <gtest/gtest.h>

namespace {

TEST(DataExchangeTest, EachTypeComesBackUnderItsKeyAndOnlyAsThatType)
{
    ABL::DataExchangeC data;
    data.SetValue("Height", 1.25);
    data.SetValue("DataDevice", 2ul);
    data.SetValue("Offset", -4l);
    data.SetValue("Mode", static_cast<unsigned short>(7));
    data.SetValue("Delta", static_cast<short>(-3));
    data.SetValue("StoreClose", true);
    data.SetString("DataJob", StringC(u"Road 12"));

    double d = 0;
    unsigned long ul = 0;
    long l = 0;
    unsigned short us = 0;
    short s = 0;
    bool b = false;
    StringC text(u"default");
    EXPECT_TRUE(data.GetValue("Height", d));
    EXPECT_EQ(d, 1.25);
    EXPECT_TRUE(data.GetValue("DataDevice", ul));
    EXPECT_EQ(ul, 2u);
    EXPECT_TRUE(data.GetValue("Offset", l));
    EXPECT_EQ(l, -4);
    EXPECT_TRUE(data.GetValue("Mode", us));
    EXPECT_EQ(us, 7);
    EXPECT_TRUE(data.GetValue("Delta", s));
    EXPECT_EQ(s, -3);
    EXPECT_TRUE(data.GetValue("StoreClose", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(data.GetString("DataJob", text));
    EXPECT_EQ(text, StringC(u"Road 12"));

    // Missing keys and other types leave the reader's default.
    for (const char* key : {"Height", "DataDevice", "Missing", "datajob"}) {
        SCOPED_TRACE(key);
        long untouched = 99;
        StringC kept(u"kept");
        EXPECT_FALSE(data.GetValue(key, untouched));
        EXPECT_EQ(untouched, 99);
        EXPECT_FALSE(data.GetString(key, kept));
        EXPECT_EQ(kept, StringC(u"kept"));
    }
    data.SetValue("Height", 3l); // replaced with another type
    EXPECT_FALSE(data.GetValue("Height", d));
    EXPECT_TRUE(data.GetValue("Height", l));
    EXPECT_EQ(l, 3);
}

} // namespace
