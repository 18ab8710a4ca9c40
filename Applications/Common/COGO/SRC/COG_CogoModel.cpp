#include "COG_CogoModel.h"

#include "COG_ConfigModel.h"

namespace COG {

ConfigModelC* CogoModelC::GetConfigModel() const
{
    return dynamic_cast<ConfigModelC*>(m_config.GetModel());
}

void CogoModelC::SetConfigModel(ConfigModelC* model)
{
    (void)m_config.SetModel(model); // a plain holder takes any model
}

} // namespace COG
