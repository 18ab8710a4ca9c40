#pragma once
// Parameter routines of remote procedure calls. One routine per value type
// writes or reads its value on an XDR stream; the stream's encoding decides
// whether the value travels as text (ASCII requests, values separated by
// ',') or as bytes (binary requests, most significant byte first). A
// record's routine calls the routines of its fields in field order.
//
// Every operation lowers the count of bytes left by what it reads or writes
// and fails when the count would fall below zero; a failed routine makes the
// whole encoding or decoding fail.
#include <cstdint>

namespace COM {

enum XdrOpT : uint8_t { XDR_ENCODE = 0, XDR_DECODE = 1, XDR_FREE = 2 };
enum XdrEncodingT : uint8_t { XDR_ASCII = 0, XDR_BINARY = 1 };

struct XDR {
    XdrOpT x_op = XDR_FREE;
    XdrEncodingT encoding = XDR_ASCII;
    unsigned char* cursor = nullptr;
    unsigned char* base = nullptr;
    long left = 0;
    // Digits after the point of doubles written as text.
    short accuracy = 15;
};

using xdrproc_t = bool (*)(XDR*, void*);

// A stream over `size` bytes of `buffer`. An encode stream is cleared and
// keeps one byte for the terminating NUL of text.
void xdrmem_create(XDR* xdrs, unsigned char* buffer, unsigned size, XdrOpT op, XdrEncodingT encoding);
unsigned xdr_getpos(const XDR* xdrs);
// Runs `routine` in free mode, where every routine succeeds untouched.
bool xdr_free(xdrproc_t routine, void* data);

[[nodiscard]] bool xdr_void(XDR* xdrs, void* unused);
[[nodiscard]] bool xdr_short(XDR* xdrs, short* value);
[[nodiscard]] bool xdr_u_short(XDR* xdrs, unsigned short* value);
// BOOLE: FALSE 0, TRUE 1, sent as an unsigned 16-bit value.
[[nodiscard]] bool xdr_bool(XDR* xdrs, unsigned short* value);
[[nodiscard]] bool xdr_long(XDR* xdrs, int32_t* value);
// Every enumeration travels as a signed 32-bit value.
[[nodiscard]] bool xdr_enum(XDR* xdrs, int32_t* value);
[[nodiscard]] bool xdr_u_long(XDR* xdrs, uint32_t* value);
[[nodiscard]] bool xdr_float(XDR* xdrs, float* value);
[[nodiscard]] bool xdr_double(XDR* xdrs, double* value);
[[nodiscard]] bool xdr_char(XDR* xdrs, char* value);
[[nodiscard]] bool xdr_u_char(XDR* xdrs, unsigned char* value);
[[nodiscard]] bool xdr_wchar_t(XDR* xdrs, char16_t* value);
// One byte: two hex digits between single quotes as text.
[[nodiscard]] bool xdr_BYTE(XDR* xdrs, unsigned char* value);
// A NUL-terminated text of at most `maxLength` characters into or out of
// the buffer *text points to (maxLength + 1 bytes when decoding).
[[nodiscard]] bool xdr_string(XDR* xdrs, char** text, unsigned maxLength);
[[nodiscard]] bool xdr_ustring(XDR* xdrs, unsigned char** text, unsigned maxLength);
// Counted bytes: at most `maxLength` into `bytes`, their number in *length.
[[nodiscard]] bool xdr_bytes(XDR* xdrs, char* bytes, unsigned short* length, unsigned maxLength);
// The element routine of character vectors (one character each).
[[nodiscard]] bool xdr_char_element(XDR* xdrs, void* value);
// `count` elements of `size` bytes each; a character vector (element
// xdr_char_element) travels as one text of at most `count` characters.
[[nodiscard]] bool xdr_vector(XDR* xdrs, char* elements, unsigned count, unsigned size, xdrproc_t element);

} // namespace COM
