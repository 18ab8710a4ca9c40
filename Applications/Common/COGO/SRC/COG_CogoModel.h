#pragma once
// The base of every calculation model: the run's settings (shared by every
// screen of the run through the reference count) and whether the screen
// stored results in the job.
#include "uikit/GUI_Model.h"

namespace COG {

class ConfigModelC;

class CogoModelC : public GUI::ModelC {
public:
    ~CogoModelC() override = default;

    // Null until one is set.
    ConfigModelC* GetConfigModel() const;
    void SetConfigModel(ConfigModelC* model);

    bool AreResultsStored() const { return m_resultsStored; }
    void SetResultsStored(bool stored) { m_resultsStored = stored; }

private:
    bool m_resultsStored = false;
    GUI::ModelHandlerC m_config;
};

} // namespace COG
