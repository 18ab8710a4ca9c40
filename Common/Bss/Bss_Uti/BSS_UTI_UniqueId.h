#pragma once
// Two-word unique id of identifier generators: first word GPS week (low 16
// bits) and a random number (high 16 bits), second word milliseconds of week.
void BSS_UTI_generateUniqueId(unsigned long id[2]);
