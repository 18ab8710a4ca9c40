// The calculations plug-in's entry: its start export and what it offers the
// framework by number. The factories are file-scope objects of the library:
// loading it registers them once, however the library came in, and
// unloading withdraws them (in the reverse order).
#include "COG_ArcCalcs.h"
#include "COG_CogoApplication.h"
#include "COG_Intersection.h"
#include "COG_IntersectionResult.h"
#include "COG_Inverse.h"
#include "COG_LastInverse.h"
#include "COG_LastInverseTest.h"
#include "COG_LineCalcs.h"
#include "COG_ModifyValue.h"
#include "COG_Texts.h"
#include "COG_Traverse.h"
#include "COG_TraverseResult.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_StartApplication.h"

#include <new>

namespace COG {

namespace {



// Nothing refers to these objects by name. They matter only through their constructors and
// destructors, so removing one that looks idle takes its number away from the framework.
const ABL::ApplicationCommandFactoryC<CogoApplicationC, CogoApplicationC::APPLICATION_NUMBER, 2, 0, 1, TXT::APP>
    g_cogoCommand;
// The five calculation screens are entered twice: here as commands under their APPLICATION_TYPE,
// and further down as controllers under their CONTROLLER_ID. The traverse, for instance, has 10022
// here and 5003 there, so a new screen that is to be reached both ways needs an entry in each
// group.
const ABL::ControllerCommandFactoryC<InverseControllerC, InverseControllerC::APPLICATION_TYPE, 1, 25, 24, TXT::APP>
    g_inverseCommand;
const ABL::ControllerCommandFactoryC<TraverseControllerC, TraverseControllerC::APPLICATION_TYPE, 1, 82, 83, TXT::APP>
    g_traverseCommand;
const ABL::ControllerCommandFactoryC<IntersectionControllerC, IntersectionControllerC::APPLICATION_TYPE, 1, 84, 85,
                                     TXT::APP>
    g_intersectionCommand;
const ABL::ControllerCommandFactoryC<LineCalcsControllerC, LineCalcsControllerC::APPLICATION_TYPE, 1, 171, 172, TXT::APP>
    g_lineCommand;
const ABL::ControllerCommandFactoryC<ArcCalcsControllerC, ArcCalcsControllerC::APPLICATION_TYPE, 1, 174, 173, TXT::APP>
    g_arcCommand;
const ABL::ControllerFactoryC<ModifyValueControllerC, ModifyValueControllerC::CONTROLLER_ID> g_modifyValue;
const ABL::ControllerFactoryC<InverseControllerC, InverseControllerC::CONTROLLER_ID> g_inverse;
const ABL::ControllerFactoryC<LastInverseControllerC, LastInverseControllerC::CONTROLLER_ID> g_lastInverse;
const ABL::ControllerFactoryC<TraverseControllerC, TraverseControllerC::CONTROLLER_ID> g_traverse;
// TraverseControllerC::OpenResult asks the factory container for its result screen by this id and
// returns without opening anything when it gets null, so the screen depends on this entry.
const ABL::ControllerFactoryC<TraverseResultControllerC, TraverseResultControllerC::CONTROLLER_ID> g_traverseResult;
const ABL::ControllerFactoryC<IntersectionControllerC, IntersectionControllerC::CONTROLLER_ID> g_intersection;
const ABL::ControllerFactoryC<IntersectionResultControllerC, IntersectionResultControllerC::CONTROLLER_ID>
    g_intersectionResult;
const ABL::ControllerFactoryC<LineCalcsControllerC, LineCalcsControllerC::CONTROLLER_ID> g_line;
const ABL::ControllerFactoryC<ArcCalcsControllerC, ArcCalcsControllerC::CONTROLLER_ID> g_arc;
const ABL::ControllerFactoryC<LastInverseTestControllerC, LastInverseTestControllerC::CONTROLLER_ID> g_lastInverseTest;

// A calculation screen run alone as an application of its own.
template <class T>
class SingleControllerAppC : public GUI::SingleControllerAppC {
public:
    // The screen is made when the application is initialised, not when the application object is
    // constructed, so the start exports below allocate only the shell. No model is handed over;
    // the screen has to bring its own.
    void OnInitApplication() override { (void)SetController(new T); }
};

} // namespace

} // namespace COG

// C linkage keeps the symbol name plain so that it can be looked up as text, and default
// visibility exports it even when the library is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) unsigned long Start10021(unsigned long a, unsigned long b)
{
    // With std::nothrow a failed allocation gives a null pointer as argument instead of a
    // bad_alloc leaving through a C interface. Neither object is kept or deleted here after the
    // call.
    return ABL::StartApplication(new (std::nothrow) COG::SingleControllerAppC<COG::InverseControllerC>,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 COG::InverseControllerC::APPLICATION_TYPE, a, b);
}

extern "C" __attribute__((visibility("default"))) unsigned long Start10022(unsigned long a, unsigned long b)
{
    // Started this way the traverse has no parent to supply settings, which is why its
    // OnControllerActivated creates a ConfigModelC when the model has none.
    return ABL::StartApplication(new (std::nothrow) COG::SingleControllerAppC<COG::TraverseControllerC>,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 COG::TraverseControllerC::APPLICATION_TYPE, a, b);
}

extern "C" __attribute__((visibility("default"))) unsigned long Start10023(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) COG::SingleControllerAppC<COG::IntersectionControllerC>,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 COG::IntersectionControllerC::APPLICATION_TYPE, a, b);
}

extern "C" __attribute__((visibility("default"))) unsigned long Start10024(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) COG::SingleControllerAppC<COG::LineCalcsControllerC>,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 COG::LineCalcsControllerC::APPLICATION_TYPE, a, b);
}

extern "C" __attribute__((visibility("default"))) unsigned long Start10025(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) COG::SingleControllerAppC<COG::ArcCalcsControllerC>,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 COG::ArcCalcsControllerC::APPLICATION_TYPE, a, b);
}

extern "C" __attribute__((visibility("default"))) unsigned long Start10020(unsigned long a, unsigned long b)
{
    // CogoApplicationC is an application in its own right, so it is passed directly, without the
    // single screen wrapper of the other exports.
    return ABL::StartApplication(new (std::nothrow) COG::CogoApplicationC,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 COG::CogoApplicationC::APPLICATION_NUMBER, a, b);
}
