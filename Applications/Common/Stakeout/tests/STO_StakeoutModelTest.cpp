// The stake-out model: derived differences, the two checks and copies.
#include "STO_ConfigModel.h"
#include "STO_StakeoutModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using STO::ValueC;

// Limits 0.02 m; a check is on with 0 ("yes").
TEST(StakeoutModelTest, ChecksFireOnlyAboveTheirLimits)
{
    struct CaseT {
        const char* name;
        STO::YesNoT posCheck, htCheck;
        STO::DtmUseT dtmUse;
        ValueC dN, dE, dH;
        bool posExceeded, htExceeded;
    };
    const ValueC none;
    // Both checks compare sizes, not signs: a height difference of -0.021 is over 0.02, while
    // -0.02 east with 0.0 north gives a plane distance of exactly 0.02 and stays quiet. With
    // DTM_ONLY the position check drops out though the height check still fires. In the last case
    // 1.0 north alone is no plane distance, so nothing is exceeded.
    const CaseT cases[] = {
        {"both above", STO::YES, STO::YES, STO::DTM_NONE, ValueC::Of(0.03), ValueC::Of(0.0), ValueC::Of(-0.021), true,
         true},
        {"equal is not above", STO::YES, STO::YES, STO::DTM_NONE, ValueC::Of(0.0), ValueC::Of(-0.02),
         ValueC::Of(0.02), false, false},
        {"checks off", STO::NO, STO::NO, STO::DTM_NONE, ValueC::Of(1.0), ValueC::Of(1.0), ValueC::Of(1.0), false,
         false},
        {"terrain model only: no position check", STO::YES, STO::YES, STO::DTM_ONLY, ValueC::Of(1.0),
         ValueC::Of(1.0), ValueC::Of(1.0), false, true},
        {"no plane difference", STO::YES, STO::YES, STO::DTM_NONE, ValueC::Of(1.0), none, none, false, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case so no setting carries over; the model takes the reference and
        // frees it at the end of the pass, so there is no delete here.
        auto* config = new STO::ConfigModelC;
        config->SetPosCheck(c.posCheck);
        config->SetHtCheck(c.htCheck);
        config->SetPosLimit(0.02);
        config->SetHtLimit(0.02);
        config->SetDtmUse(c.dtmUse);
        STO::StakeoutModelC model(config);
        model.SetDeltaNorthing(c.dN);
        model.SetDeltaEasting(c.dE);
        model.SetDeltaHt(c.dH);
        EXPECT_EQ(model.IsPosLimitExceeded(false), c.posExceeded);
        EXPECT_EQ(model.IsHeightLimitExceeded(), c.htExceeded);
    }
    // Without a configuration there are no limits to compare with, so even 5 m of height
    // difference must answer false.
    STO::StakeoutModelC without(nullptr);
    without.SetDeltaHt(ValueC::Of(5.0));
    EXPECT_FALSE(without.IsHeightLimitExceeded());
    EXPECT_FALSE(without.IsPosLimitExceeded(false));
}

TEST(StakeoutModelTest, DerivedDifferencesNeedTheirParts)
{
    STO::StakeoutModelC model(nullptr);
    model.SetDeltaHt(ValueC::Of(2.0));
    EXPECT_FALSE(model.GetDelta2D().IsValid());
    EXPECT_FALSE(model.GetDelta3D().IsValid());
    model.SetDeltaNorthing(ValueC::Of(3.0));
    EXPECT_FALSE(model.GetDelta2D().IsValid());
    // The sign drops out in the squares: 9 + 16 gives 5 in the plane, and the height of 2 set
    // earlier adds 4, giving the root of 29.
    model.SetDeltaEasting(ValueC::Of(-4.0));
    EXPECT_DOUBLE_EQ(model.GetDelta2D().GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(model.GetDelta3D().GetValue(), std::sqrt(29.0));
    // Taking the height away must invalidate the 3D distance at once and leave the plane distance
    // standing.
    model.SetDeltaHt(ValueC());
    EXPECT_TRUE(model.GetDelta2D().IsValid());
    EXPECT_FALSE(model.GetDelta3D().IsValid());
    // An invalid value holds no number.
    EXPECT_EQ(ValueC(false, 7.0).GetValue(), 0.0);
}

// A copy holds its own reference on the configuration and every value; the
// last holder frees the configuration.
TEST(StakeoutModelTest, CopiesShareTheConfigurationAndCopyTheValues)
{
    auto* config = new STO::ConfigModelC;
    // Held by pointer so that it can be destroyed midway, while the copy lives on.
    auto first = std::make_unique<STO::StakeoutModelC>(config);
    EXPECT_EQ(config->GetRefCount(), 1);
    first->SetStakePtId(StringC(u"D1"));
    first->SetDeltaHz(ValueC::Of(1.5));
    first->SetValue("StoreClose", true);
    STO::StakeoutModelC copy(*first);
    EXPECT_EQ(config->GetRefCount(), 2);
    first.reset();
    // Reading the count through the raw pointer is valid only because the copy still holds the
    // configuration.
    EXPECT_EQ(config->GetRefCount(), 1);
    EXPECT_EQ(copy.GetConfigModel(), config);
    EXPECT_EQ(copy.GetStakePtId(), StringC(u"D1"));
    EXPECT_DOUBLE_EQ(copy.GetDeltaHz().GetValue(), 1.5);
    bool storeClose = false;
    EXPECT_TRUE(copy.GetValue("StoreClose", storeClose));
    EXPECT_TRUE(storeClose);
    EXPECT_EQ(copy.GetSurveyModel(), nullptr); // the common model is no survey model

    STO::StakeoutModelC other(new STO::ConfigModelC);
    // Assignment replaces the configuration that other began with, so the holders are now copy and
    // other.
    other = copy;
    EXPECT_EQ(config->GetRefCount(), 2);
    EXPECT_EQ(other.GetStakePtId(), StringC(u"D1"));
}

} // namespace
