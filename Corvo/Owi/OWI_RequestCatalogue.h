#pragma once
// The catalogue of outside-world requests, read from OWI_RequestCatalogue.def:
// each request's name (its text code), the id and sub-id of its binary form
// and whether restricted remote control refuses it. The processor takes its
// acknowledgement kinds from here, both request decoders their routes and
// the QX2 encoder the sub-ids of the messages that share a request's
// layout, so a request's numbers are written once.

namespace OWI {

enum class RequestE : unsigned char {
#define OWI_REQUEST(NAME, ID, SUB_ID, RESTRICTED) NAME,
#define OWI_BINARY_REQUEST(NAME, ID, SUB_ID, RESTRICTED) NAME,
#define OWI_TEXT_REQUEST(NAME, RESTRICTED) NAME,
#include "Owi/OWI_RequestCatalogue.def"
};

struct RequestEntryT {
    RequestE request;
    const char* code;    // of the text form; "" when there is none
    unsigned char id;    // of the binary form; 0 when there is none
    unsigned char subId; // 0 for an id without sub-ids
    bool honoursRestriction;

    constexpr bool hasBinaryForm() const { return id != 0; }
    constexpr bool hasTextForm() const { return code[0] != 0; }
};

inline constexpr RequestEntryT REQUEST_CATALOGUE[] = {
#define OWI_REQUEST(NAME, ID, SUB_ID, RESTRICTED) {RequestE::NAME, #NAME, ID, SUB_ID, RESTRICTED},
#define OWI_BINARY_REQUEST(NAME, ID, SUB_ID, RESTRICTED) {RequestE::NAME, "", ID, SUB_ID, RESTRICTED},
#define OWI_TEXT_REQUEST(NAME, RESTRICTED) {RequestE::NAME, #NAME, 0, 0, RESTRICTED},
#include "Owi/OWI_RequestCatalogue.def"
};

constexpr const RequestEntryT& catalogueEntry(RequestE request)
{
    return REQUEST_CATALOGUE[static_cast<unsigned>(request)];
}

// The id and sub-id of a request's binary form; the messages that report a
// request's settings carry the same numbers.
constexpr unsigned char idOf(RequestE request)
{
    return catalogueEntry(request).id;
}
constexpr unsigned char subIdOf(RequestE request)
{
    return catalogueEntry(request).subId;
}

} // namespace OWI
