#include "appframe/ABL_PresentationMgrTask.h"

namespace ABL {

PresentationMgrTaskC::PresentationMgrTaskC() : GUI::SubSystemC(TASK_ID) {}

} // namespace ABL
