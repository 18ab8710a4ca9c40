/*
 * Supplies the single instance of each factory container and turns an id into whatever its
 * registered factory makes or runs. Each call here looks the factory up through GetFactory, which
 * holds the lock just for the search and returns a bare pointer. The factory is called after that
 * lock is released, so it has to stay alive until the call returns, even if its key is withdrawn
 * meanwhile.
 */
#include "appframe/ABL_FactoryContainer.h"

#include "appframe/ABL_ComboLineFactory.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "utilkit/UTL_TextTable.h"

#include <memory>

namespace ABL {

// One instance per container in the whole process: defined here only, so
// that every library reaches the one in appframe. Never destroyed (see the
// header).
template <class ContainerT, class KeyT, class FactoryT>
ContainerT* FactoryContainerC<ContainerT, KeyT, FactoryT>::Instance()
{
    // The language initialises a local static once even when several threads arrive together, so
    // first use needs no lock of its own.
    static ContainerT* const container = new ContainerT;
    return container;
}

// These pair with the extern template lines in the header; a further container needs both, or
// Instance has no definition to link to.
template class FactoryContainerC<ControllerFactoryContainerC, long, ControllerFactoryI>;
template class FactoryContainerC<CommandFactoryContainerC, long, CommandFactoryI>;
template class FactoryContainerC<ComboLineFactoryContainerC, std::pair<long, long>, ComboLineFactoryI>;

GUI::ControllerC* ControllerFactoryContainerC::CreateController(long id) const
{
    ControllerFactoryI* factory = GetFactory(id);
    return factory != nullptr ? factory->CreateController() : nullptr;
}

UTL::CommandI* CommandFactoryContainerC::CreateCommandObject(long id) const
{
    CommandFactoryI* factory = GetFactory(id);
    return factory != nullptr ? factory->CreateCommandObject() : nullptr;
}

bool CommandFactoryContainerC::ExecuteCommand(long id) const
{
    CommandFactoryI* factory = GetFactory(id);
    return factory != nullptr && factory->ExecuteCommand();
}

unsigned short CommandFactoryContainerC::GetMenuTok(long id) const
{
    CommandFactoryI* factory = GetFactory(id);
    return factory != nullptr ? factory->GetMenuTok() : UTL::TextTableC::NO_TEXT;
}

GUI::ComboLineCtrlC* ComboLineFactoryContainerC::CreateComboLineCtrl(long id, GUI::ModelC* model, long applId) const
{
    // For id 7 and applId 3 the keys tried are {7, 3}, then {7, 0}; with applId 0 the second
    // search would repeat the first and is skipped.
    ComboLineFactoryI* factory = GetFactory(id, applId);
    if (factory == nullptr && applId != 0) {
        factory = GetFactory(id, 0);
    }
    if (factory == nullptr) {
        return nullptr;
    }
    // Held here so that the early null return below deletes the line; release hands it to the
    // caller.
    std::unique_ptr<GUI::ComboLineCtrlC> line(factory->CreateComboLineCtrl());
    if (line != nullptr && model != nullptr) {
        auto* handler = dynamic_cast<GUI::ModelHandlerC*>(line.get());
        if (handler == nullptr || !handler->SetModel(model)) {
            return nullptr;
        }
    }
    return line.release();
}

} // namespace ABL
