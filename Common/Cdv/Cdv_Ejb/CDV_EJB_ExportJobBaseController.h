#pragma once
// Base of the controllers that send jobs to other makers' instruments.
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

#include <string>
#include <vector>

namespace CDV::EJB {

// A job on the total station.
struct JobNameNumberPairT {
    std::string name;
    unsigned short number = 0;
};

class ExportJobBaseControllerC : public CDV::COM::RS232ControllerC {
public:
    virtual long getType(unsigned short& type) = 0;
    virtual long open() = 0;
    virtual long write(const char* text) = 0;
    virtual long close() = 0;
};

// The instruments the export-job proxies tell apart.
class GeodimeterControllerC : public ExportJobBaseControllerC {};
class ZeissRec500ControllerC : public ExportJobBaseControllerC {};
class SokkiaSDR33ControllerC : public ExportJobBaseControllerC {};

class ArvenaSpruceControllerC : public ExportJobBaseControllerC {
public:
    virtual long getRexaJob(std::vector<JobNameNumberPairT>& jobs) = 0;
    virtual long setRexaJob(JobNameNumberPairT job) = 0;
};

} // namespace CDV::EJB
