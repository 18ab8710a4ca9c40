/*
 * Runs or merely tests a command on a new object per call, so CanExecute followed by
 * ExecuteCommand asks two separate command objects.
 */
#include "appframe/ABL_CommandFactory.h"

namespace ABL {

bool CommandFactoryI::ExecuteCommand()
{
    const std::unique_ptr<UTL::CommandI> command(CreateCommandObject());
    return command != nullptr && command->CanExecute() && command->Execute() != EXECUTE_REFUSED;
}

bool CommandFactoryI::CanExecute()
{
    const std::unique_ptr<UTL::CommandI> command(CreateCommandObject());
    return command != nullptr && command->CanExecute();
}

} // namespace ABL
