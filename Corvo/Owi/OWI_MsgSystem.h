#pragma once
// What is installed on the receiver, looked into and changed by a remote
// client: MsgSystemInformationC lists configuration sets, antennas,
// versions, applications, geoid and grid models of a memory device (or
// asks the application side for other system data) as an information list
// (250/9); MsgDeleteSystemObjectC unloads a language or an application or
// deletes an antenna.
#include "Csc/CSC_AXC_ExchangeInformation.h"

#include <string>

namespace OWI {

class SubControllerC;

class MsgSystemInformationC : public CSC::AXC::ExchangeSystemInformationC {
public:
    // A listing without its port is a broken invariant.
    MsgSystemInformationC(SubControllerC* subController, bool binary);

    // Collects the entries of `type` and sends them. Result code of the request.
    unsigned char collect(unsigned char device, unsigned char type, unsigned char parameter);

private:
    unsigned char listConfigurationSets(unsigned char device);
    unsigned char listAntennas(unsigned char device, const std::string& directory);
    unsigned char listVersions(unsigned char device);
    unsigned char listApplications(unsigned char device, const std::string& directory);
    // Geoid (kind 102) or grid (kind 113) models of the directory.
    void listModels(unsigned char kind, const std::string& directory);
    unsigned char askApplicationSide(unsigned char device, unsigned char type, unsigned char parameter);
    void add(const std::string& name, const std::string& text, uint16_t number1 = 0, uint16_t number2 = 0);
    unsigned char send(unsigned char type);

    SubControllerC* m_subController;
    bool m_binary;
};

class MsgDeleteSystemObjectC {
public:
    explicit MsgDeleteSystemObjectC(SubControllerC* subController);
    virtual ~MsgDeleteSystemObjectC() = default;
    MsgDeleteSystemObjectC(const MsgDeleteSystemObjectC&) = delete;
    MsgDeleteSystemObjectC& operator=(const MsgDeleteSystemObjectC&) = delete;

    // Type 1 a language, 3 an application, 5 an antenna. Result code of the request.
    virtual unsigned char deleteObject(unsigned char type, const char* name);

private:
    SubControllerC* m_subController;
};

} // namespace OWI
