#pragma once
// Configuration and status records of the network ports. Addresses are IPv4
// words as the address conversion functions produce them (network byte
// order in memory).
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <cstdint>

namespace BSS::NET {

class NetTcpIpServerC;
class NetTcpIpClientC;

enum NetPortModeT : uint8_t { NETPORT_NONE = 0, NETPORT_CLIENT = 1, NETPORT_SERVER = 2 };

// Network interface bits of the port controller, also the interface type
// of a server's configuration.
enum NetInterfaceT : uint8_t { NETIF_PPP = 1, NETIF_ETHERNET = 2 };

struct NetTcpIpClientCfgT {
    uint32_t remoteAddress = 0;
    uint16_t remotePort = 0;
};

struct NetAddressRangeT {
    uint32_t first = 0;
    uint32_t last = 0;
};

struct NetTcpIpServerCfgT {
    uint8_t netInterfType = 0;
    uint16_t localPort = 0;
    NetAddressRangeT ranges[3];
};

struct NetPortCfgT {
    uint8_t mode = NETPORT_NONE;
    NetTcpIpClientCfgT client;
    NetTcpIpServerCfgT server;
};

struct BssNetPort {
    uint8_t mode = NETPORT_NONE;
    NetTcpIpServerC* server = nullptr;
    NetTcpIpClientC* client = nullptr;
};

struct PortStatus {
    static constexpr unsigned ADDRESS_SIZE = 18; // 17 characters and the terminator
    uint16_t tcpPort = 0;
    char remoteAddress[ADDRESS_SIZE] = {};
    BSS::TIM::GpsC timeConnected;
    uint32_t bytesReceived = 0;
    uint32_t bytesSent = 0;
};

// Ethernet set-up: own address, default gateway, subnet mask.
struct PortConfig {
    uint32_t ownAddress = 0;
    uint32_t gateway = 0;
    uint32_t subnetMask = 0;
};

} // namespace BSS::NET
