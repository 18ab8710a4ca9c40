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

#include <memory>
#include <vector>

namespace WymRoadConfigTests {

using namespace WYM;

// Lists the set-out types of the configuration in slot 0 in container order. Without a
// configuration or a method container the list stays empty, so a caller comparing it with the
// expected order gets a failed check instead of a null dereference.
std::vector<long> methodTypes()
{
    std::vector<long> types;
    const ConfigI* config = ConfigContainerC::Instance()->GetConfigByIndex(0);
    const SetoutMethodContainerC* methods = config != nullptr ? config->GetSetoutMethodContainer() : nullptr;
    // A null container ends the loop before its count is asked for.
    for (unsigned short i = 0; methods != nullptr && i < methods->GetSetoutMethodCount(); ++i) {
        types.push_back(methods->GetSetoutMethodByIndex(i)->GetSetoutType());
    }
    return types;
}

TEST(RoadConfig, ThePluginSetsUpTheConfigurationAndTheModelsAndTearsThemDown)
{
    const std::vector<long> order = {1, 501, 7, 508, 3, 503, 2, 502, 4, 504, 5, 505, 6, 506, 507};
    // The first round's tear-down clears whatever an earlier test left in the singletons; the
    // second has a complete set-up to take down, which shows that the plug-in can be set up again
    // afterwards.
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
        // The cast gives null for an empty slot as well as for another class, so the one assertion
        // below covers both before config is dereferenced.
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
            // Looks each method up by its type, where methodTypes() goes by index, so both ways of
            // access are checked against the same list.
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

// A configuration behind a removed one moves forward and stays reachable by
// index; a removed one is the caller's, a destroyed one gone.
TEST(RoadConfig, RemovingAConfigurationKeepsTheOnesBehindItReachable)
{
    // The smallest concrete configuration: instances differ only in their application id, which is
    // how the slots are told apart below.
    struct PlainConfigC : ConfigI {
        explicit PlainConfigC(unsigned long applId) : ConfigI(1, applId) {}
        unsigned long GetModelId(long) const override { return 0; }
    };
    TearDownRoadsPlugin();
    ConfigContainerC* configs = ConfigContainerC::Instance();
    // Fills the five places, slots 0 to 4, with 11 to 15; the container has to be empty for all
    // five to fit.
    for (unsigned long id : {11ul, 12ul, 13ul, 14ul, 15ul}) {
        ASSERT_TRUE(configs->AddConfig(new PlainConfigC(id)));
    }
    // Lives on the stack because a refused configuration stays with its caller; the container must
    // neither keep nor delete it.
    PlainConfigC sixth(16);
    EXPECT_FALSE(configs->AddConfig(&sixth)) << "five places";
    // Reads all the places, not just the occupied ones, and writes 0 for an empty one, so a gap
    // left in the middle would show.
    const auto idsInSlots = [configs] {
        std::vector<unsigned long> ids;
        for (int i = 0; i < ConfigContainerC::PLACES; ++i) {
            const ConfigI* config = configs->GetConfigByIndex(i);
            ids.push_back(config != nullptr ? config->GetApplInfo().GetApplId() : 0);
        }
        return ids;
    };
    // The removed object now belongs to the test, so the unique_ptr frees it; its id can still be
    // read after the container has let go of it.
    const std::unique_ptr<ConfigI> removed(configs->RemoveConfig(12));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(12u, removed->GetApplInfo().GetApplId());
    EXPECT_EQ(nullptr, configs->RemoveConfig(12));
    EXPECT_EQ((std::vector<unsigned long>{11, 13, 14, 15, 0}), idsInSlots());
    EXPECT_TRUE(configs->DestroyConfig(11));
    EXPECT_FALSE(configs->DestroyConfig(11));
    // Destroying 11 in slot 0 moves the other three forward: 13 from slot 1 to 0, 14 from 2 to 1,
    // 15 from 3 to 2.
    EXPECT_EQ((std::vector<unsigned long>{13, 14, 15, 0, 0}), idsInSlots());
    EXPECT_EQ(3, configs->GetConfigCount());
    EXPECT_NE(nullptr, configs->GetConfigByApplId(15));
    EXPECT_EQ(nullptr, configs->GetConfigByIndex(-1));
    ASSERT_TRUE(configs->AddConfig(new PlainConfigC(12))) << "a freed place takes a new one at the back";
    EXPECT_EQ((std::vector<unsigned long>{13, 14, 15, 12, 0}), idsInSlots());
    // Drops the test's own configurations before the plug-in is set up again, so later tests find
    // the roads configuration and none of the local PlainConfigC objects.
    ConfigContainerC::Kill();
    SetUpRoadsPlugin();
}

} // namespace WymRoadConfigTests
