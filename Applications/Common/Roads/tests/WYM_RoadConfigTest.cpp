// The plug-in's set-up: the road configuration (application 10040) with
// its methods in their order and the models 2 to 4 in the registry; the
// tear-down empties container and registry; set up twice, the second
// set-up's objects are refused and freed.
#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_SetoutModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace WymRoadConfigTests {

using namespace WYM;

std::vector<long> methodTypes()
{
    std::vector<long> types;
    const ConfigI* config = ConfigContainerC::Instance()->GetConfigByIndex(0);
    const SetoutMethodContainerC* methods = config != nullptr ? config->GetSetoutMethodContainer() : nullptr;
    for (unsigned short i = 0; methods != nullptr && i < methods->GetSetoutMethodCount(); ++i) {
        types.push_back(methods->GetSetoutMethodByIndex(i)->GetSetoutType());
    }
    return types;
}

TEST(RoadConfig, ThePluginSetsUpTheConfigurationAndTheModelsAndTearsThemDown)
{
    const std::vector<long> order = {1, 501, 7, 508, 3, 503, 2, 502, 4, 504, 5, 505, 6, 506, 507};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TearDownRoadsPlugin();
        EXPECT_EQ(0, ConfigContainerC::Instance()->GetConfigCount());
        for (unsigned long id : {MODEL_PROJECT_CONFIG, MODEL_ROAD_CONFIG, MODEL_OBJECT_WIZARD}) {
            EXPECT_EQ(nullptr, ModelManagerC::Instance()->GetModel(id)) << id;
        }

        SetUpRoadsPlugin();
        SetUpRoadsPlugin(); // refused: the first set-up's objects stay
        ASSERT_EQ(1, ConfigContainerC::Instance()->GetConfigCount());
        const auto* config = dynamic_cast<const RoadConfigC*>(ConfigContainerC::Instance()->GetConfigByIndex(0));
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(APPL_ROADS, config->GetApplInfo().GetApplId());
        EXPECT_EQ(1, config->GetApplInfo().GetApplNameTok());
        EXPECT_NE(config->GetJobConfig(), nullptr);
        EXPECT_EQ(MODEL_ROAD_CONFIG, config->GetModelId(MK_ROAD_CONFIG));
        EXPECT_EQ(MODEL_OBJECT_WIZARD, config->GetModelId(MK_OBJECT_WIZARD));
        EXPECT_EQ(0u, config->GetModelId(2));
        EXPECT_EQ(order, methodTypes());
        for (long type : order) {
            const SetoutMethodI* method = config->GetSetoutMethodContainer()->GetSetoutMethodById(type);
            ASSERT_NE(method, nullptr);
            EXPECT_NE(method->GetSetoutModel(), nullptr) << type << " has its model from the start";
        }
        EXPECT_NE(GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG), nullptr);
        EXPECT_NE(GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG), nullptr);
        EXPECT_NE(GetRegisteredModel<ObjectWizardModelC>(MODEL_OBJECT_WIZARD), nullptr);
        // Without an active application the roads configuration answers.
        EXPECT_EQ(GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG),
                  ConfigContainerC::Instance()->GetActiveRoadConfigModel());
        EXPECT_EQ(GetRegisteredModel<ObjectWizardModelC>(MODEL_OBJECT_WIZARD),
                  ConfigContainerC::Instance()->GetActiveObjectWizardModel());
    }
    TearDownRoadsPlugin();
    EXPECT_EQ(0, ConfigContainerC::Instance()->GetConfigCount());
    EXPECT_EQ(nullptr, ModelManagerC::Instance()->GetModel(MODEL_ROAD_CONFIG));
}

} // namespace WymRoadConfigTests
