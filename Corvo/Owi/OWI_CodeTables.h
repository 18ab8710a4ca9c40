#pragma once
// Code tables that the outside-world requests and messages share.
namespace OWI {

// The interval of an output rate code in milliseconds: codes 1..42 and
// 150; 0xFFFFFFFF for every other code.
unsigned long decodeOutputRate(unsigned char code);

// Serial baud rates: codes 0..9 are 150 to 57600 baud; every other code
// means 115200, and every baud rate outside the list encodes as 10.
long decodeBaudRate(unsigned char code);
unsigned char encodeBaudRate(long baudRate);

// Ring-buffer file intervals: codes 1..10 (10 min, 30 min, 1, 2, 4, 6, 12,
// 24 h, 1 min, 5 min); 0 ms for any other code. An interval outside codes
// 1..9 encodes as 10.
long decodeRingBufferInterval(unsigned char code);
unsigned char encodeRingBufferInterval(long milliseconds);

// Raw-data log file-split intervals by index 0..10 (none, 10 min, 30 min,
// 1, 2, 3, 6, 12, 24 h, 1 min, 5 min) and deletion ages by index 0..4
// (none, 1, 2, 7, 30 days); 0 ms for an index outside the table. An interval
// encodes as its index 1..10 (1..4), and as 0 when it is not in the table.
unsigned long decodeSplitInterval(unsigned char index);
unsigned char encodeSplitInterval(unsigned long milliseconds);
unsigned long decodeDeletionAge(unsigned char index);
unsigned char encodeDeletionAge(unsigned long milliseconds);

// Modem speed codes 1..8 (2400 to 48000 bit/s); 9 for any other speed.
unsigned char encodeModemSpeed(unsigned long bitsPerSecond);

// Time zones by index 0..37, as offsets from UTC in half hours (index 30
// and indices above 37: 0). An offset encodes as the index of the entry at
// or just below it (never 30; below the first entry 0).
signed char decodeTimeZone(unsigned char index);
unsigned char encodeTimeZone(signed char halfHours);

// Classes 0, 251, 252 and 255 are commands on whole output tables rather
// than message classes.
bool isSpecialMessageClass(unsigned char messageClass);

// File kinds whose directory entries carry the current-file flag and the
// logged span: raw data (54) and ring-buffer files (61).
constexpr bool isLoggingFileKind(unsigned char kind)
{
    return kind == 54 || kind == 61;
}

// Whether a device type belongs to a device class (the usage codes of the
// port listing); class 200 takes every type.
bool isDeviceTypeInClass(unsigned short deviceType, unsigned char deviceClass);

} // namespace OWI
