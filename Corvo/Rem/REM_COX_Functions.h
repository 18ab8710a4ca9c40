#pragma once
// The receiver's own remote services (serial number, sensor type, ports,
// last position, measurement engine, Bluetooth module). Each answers a
// 16-bit code as the instrument services do; reply values start empty or
// zero and stay so when a service fails.
#include <cstdint>

namespace REM::COX {

struct COX_ME_STATUS {
    unsigned char version = 0;
    uint32_t values[5] = {};
};

struct COX_ME_VERSION {
    char name1[17] = {};
    char name2[17] = {};
    unsigned char value1 = 0;
    unsigned char value2 = 0;
    uint16_t value3 = 0;
    uint16_t value4 = 0;
    unsigned char value5 = 0;
    uint16_t value6 = 0;
    uint16_t value7 = 0;
    unsigned char value8 = 0;
    unsigned char value9 = 0;
    uint16_t value10 = 0;
    uint16_t value11 = 0;
    unsigned char tail[7] = {};
};

struct COX_POSITION {
    double coordinates[3] = {};
};

unsigned short COX_GetSerialNo(int32_t& serial);
// `name`: COM::SERVICE_TEXT_SIZE bytes.
unsigned short COX_GetSensorType(char* name);
unsigned short COX_PortQuery(int32_t port, int32_t& answer);
unsigned short COX_PortSetting(int32_t port);
unsigned short COX_GetLastPosition(COX_POSITION& position);
unsigned short COX_GetMeErrorStatus(COX_ME_STATUS& status);
unsigned short COX_GetMeVersion(COX_ME_VERSION& version);
unsigned short COX_SetBluetoothName(const char* name);
unsigned short COX_GetBluetoothName(char* name);
unsigned short COX_GetBluetoothMode(int32_t& mode);
unsigned short COX_GetBluetoothAddress(char* address);
unsigned short COX_GetBluetoothFwVersion(char* version);
unsigned short COX_NotSupported();
unsigned short COX_TestPowerBoardDevice(int32_t device);
// The event inputs count the pulses of the PPS output: 24 without a
// position, 26 when an input counted too few (also on a second try a minute
// later). The output and input settings are put back afterwards.
unsigned short COX_TestEventLoop();
unsigned short COX_TestTestboxPorts(int32_t selection);
unsigned short COX_TestLeds();
unsigned short COX_TestPortLoop(int32_t port);
// Starts, stops and reads the production cycle test and sets its
// parameters, each by its range of ids.
unsigned short COX_SetCycleTest(int32_t id);

} // namespace REM::COX
