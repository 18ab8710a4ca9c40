#pragma once
// Turns the text requests of a port into the request records that the QX2
// decoder makes for the same requests, and hands them to the attached
// request consumers (the port's text processor). Two kinds of sentence are
// read: "$PKVAQ,<code>,<port>,<rate>[,parameters]" asks for a message or an
// NMEA sentence on a port, "$PKVAS,<code>,<fields>" carries settings or a
// command. Codes are case-insensitive. A set sentence whose fields do not
// read is handed on with its record's error mark, so that the processor
// refuses it; an unknown set code and a sentence with a wrong checksum are
// handed on by code for their refusal. Other sentences are ignored.
//
// Every field is read within the sentence: numbers must be decimal and fit
// their field, texts their array; nothing is cut or wrapped.
#include "Owi/Nmea/OWI_NMEA_Consumer.h"
#include "Owi/OWI_HiReader.h"

namespace OWI::NMEA {

class HiDecoderC : public ConsumerC, public OWI::HiReaderC {
public:
    void procSentence(const char* sentence, unsigned short length) override;
    void procBadSentence(const char* sentence) override;
};

} // namespace OWI::NMEA
