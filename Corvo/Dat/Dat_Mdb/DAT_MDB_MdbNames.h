#pragma once
// Names of raw-data files: the two sequence characters after "m" (or "i")
// that number the files of a series 0..1295, generated day-hour-minute
// names and the base names of ring buffers.
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

namespace DAT::MDB {

constexpr unsigned SEQUENCE_LIMIT = 1296; // numbers 0..1295 have a code
constexpr unsigned GENERATED_NAME_SIZE = 32;
constexpr unsigned RING_BASE_SIZE = 16;

// Two characters and a terminator into `out`; false (out empty) for a
// number without a code.
bool encodeSequence(unsigned number, char out[3]);
// The number of two sequence characters; -1 when `code` does not hold two
// characters of the code alphabet (digits and capital letters).
int decodeSequence(const char* code);
// The number of an extension such as "m07" or "i0A"; -1 when it has none.
int extensionSequence(const char* extension);

// The whole file name of a generated series: instrument id as 8-bit text,
// day of the year in three digits, hour letter a..x, ".m" and the minute in
// two digits; `now` is the PC clock's local time.
void makeGeneratedFileName(const char16_t* instrumentId, const BSS::TIM::YmdhmsC& now,
                           char name[GENERATED_NAME_SIZE]);
// "rb", the instrument id as 8-bit text and the ring-buffer number.
void makeRingBufferBase(const char16_t* instrumentId, unsigned ringBuffer, char base[RING_BASE_SIZE]);
// The low byte of each unit up to the terminator or `size` - 1 units.
void instrumentIdToText(const char16_t* instrumentId, char* text, unsigned size);

} // namespace DAT::MDB
