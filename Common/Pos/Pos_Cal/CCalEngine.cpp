#include "Pos/Pos_Cal/CCalEngine.h"

CCalEngine::CCalEngine()
    : general(&position, &tools, &task, &floatStage, &fix),
      position(&general, &tools, &task, &floatStage, &fix),
      tools(&general, &position, &task, &floatStage, &fix),
      task(&general, &position, &tools, &floatStage, &fix),
      floatStage(&general, &position, &tools, &task, &fix),
      fix(&general, &position, &tools, &task, &floatStage)
{
}

namespace {
CCalEngine s_mainEngine;
CCalEngine s_checkEngine;
} // namespace

CCalEngine* getMainEngine()
{
    return &s_mainEngine;
}

CCalEngine* getCheckEngine()
{
    return &s_checkEngine;
}
