// The measuring screen's pages and the job application type it stores
// under, by set-out type: stake set-outs page General, Stake, Info and
// Plot, check set-outs General, Info and Plot, the DTM check no plot; the
// application types group the set-out types of one kind.
#include "RoadJob.h"
#include "ProbeSetout.h"

#include "WYM_MeasController.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace WymMeasPagesTests {

using namespace WYM;

// The measuring screen without a position source.
class PagesOnlyControllerC : public BaseMeasControllerC {
public:
    GBL::SurveyModelC* GetMeasSurveyModel() const override { return nullptr; }
    void CreateDbApplication() override {}
    long GetPointAveragingMode() const override { return 2; }
    void SetPointAveragingMode(long) override {}
    unsigned long GetNumOfAveragedPoints() const override { return 0; }
    void ShowPointAveragingPanel() override {}
};

class MeasPagesTest : public WymTest::RoadJobFixture {};

TEST_F(MeasPagesTest, PagesAndApplicationTypeBySetoutType)
{
    using PagesT = std::vector<std::pair<long, unsigned short>>; // dialog id, tab title token
    const PagesT stake = {{45, 139}, {46, 2}, {47, 165}, {48, 22}};
    const PagesT check = {{45, 139}, {47, 165}, {48, 22}};
    struct CaseT {
        long type;
        const PagesT& pages;
        unsigned long applicationType;
    };
    const PagesT checkWithoutPlot = {{45, 139}, {47, 165}};
    const CaseT cases[] = {
        {1, stake, 10041},   {501, check, 10041}, {3, stake, 10042},   {503, check, 10042},
        {2, stake, 10043},   {4, stake, 10043},   {502, check, 10043}, {504, check, 10043},
        {507, checkWithoutPlot, 10044},           {6, stake, 10045},   {506, check, 10045},
        {5, stake, 10046},   {505, check, 10046}, {7, stake, 10048},   {508, check, 10048},
        // A type of no set-out kind stores under no type.
        {9, stake, 0},
    };
    PagesOnlyControllerC controller;
    for (const CaseT& c : cases) {
        auto* method = new WymTest::ProbeMethodC(c.type);
        ASSERT_TRUE(m_config->Methods().Add(method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(c.type));
        PagesT pages;
        long id = 0;
        unsigned short title = 0;
        for (unsigned short index = 1; controller.GetDlgId(index, id, title), id != 0; ++index) {
            pages.emplace_back(id, title);
            ASSERT_LT(index, 10) << "type " << c.type << ": the page list does not end";
        }
        EXPECT_EQ(pages, c.pages) << "type " << c.type;
        EXPECT_EQ(controller.GetApplicationType(), c.applicationType) << "type " << c.type;
    }
}

} // namespace WymMeasPagesTests
