#include "appframe/ABL_FactoryContainer.h"

namespace ABL {

// One instance per container in the whole process: defined here only, so
// that every library reaches the one in appframe.
template <class ContainerT, class KeyT, class FactoryT>
ContainerT* FactoryContainerC<ContainerT, KeyT, FactoryT>::Instance()
{
    static ContainerT container;
    return &container;
}

template class FactoryContainerC<ControllerFactoryContainerC, long, ControllerFactoryI>;
template class FactoryContainerC<CommandFactoryContainerC, long, CommandFactoryI>;
template class FactoryContainerC<ComboLineFactoryContainerC, std::pair<long, long>, ComboLineFactoryI>;

} // namespace ABL
