#pragma once
// Developer tool: checks the ROM image listing "RomImage" on the CF card
// (hexadecimal byte lines and the declared segment length) and reports on
// standard output. Nothing is programmed on this platform.
extern "C" void CMN_LDR_LoadRomImage();
