// The roads plug-in's entry: its start export and its program-menu
// command, both starting the roads application by number (10040). The
// command's factory is a file-scope object of the library: loading it
// registers the command, unloading withdraws it.
//
// Decision: the application is refused (message 955) while the road model
// slot is taken: a second roads application would run without a road
// model.
#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadApplication.h"
#include "WYM_RoadModel.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_StartApplication.h"

#include <new>

namespace WYM {

// Refuses while another application holds the road model; `starting` is
// the application being started, made before it is asked (none for the
// program menu's command, which asks before it makes one).
class RoadStartTesterC : public ABL::DefaultExecuteTesterC {
public:
    explicit RoadStartTesterC(const RoadApplicationC* starting = nullptr) : m_starting(starting) {}

    bool CanExecute() override
    {
        if (!DefaultExecuteTesterC::CanExecute()) {
            return false;
        }
        const GUI::ModelC* held = ModelManagerC::Instance()->GetModel(MODEL_ROAD);
        const GUI::ModelC* own = m_starting != nullptr ? m_starting->GetRoadModel() : nullptr;
        return held == nullptr || held == own || RefuseWithMessage();
    }

private:
    const RoadApplicationC* m_starting;
};

namespace {

// "Roads" (menu token 1 of the roads texts).
const ABL::ApplicationCommandFactoryC<RoadApplicationC, APPL_ROADS, 2, 0, 1, APPL_ROADS, RoadStartTesterC> g_roadsCommand;

} // namespace

} // namespace WYM

extern "C" __attribute__((visibility("default"))) unsigned long Start10040(unsigned long a, unsigned long b)
{
    auto* application = new (std::nothrow) WYM::RoadApplicationC;
    return ABL::StartApplication(application, new (std::nothrow) WYM::RoadStartTesterC(application), WYM::APPL_ROADS,
                                 a, b);
}
