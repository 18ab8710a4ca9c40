/*
 * Checks the wire format without a port or a server task. The first tests run single XDR routines
 * over memory buffers, in text and binary form, and look at the bytes written or the values read.
 * The later ones feed whole packets to RpcRequestC: parseHeader() yields the protocol code and the
 * RPC number, then encodeReply() or reply() sets the answer, and buildOutput() turns it into a
 * packet. The request remembers encoding, transaction and checksum use from the header, so a
 * header must be parsed before an answer is built.
 */
#include "Com/COM_RpcRequest.h"
#include "Com/COM_Xdr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace COM;

// Returns exactly the bytes the routine wrote, cut at the stream position and not at a NUL. The
// separator is part of them, which is why the expected texts end in a comma.
std::string encodeText(xdrproc_t routine, void* value, short accuracy = 15)
{
    unsigned char buffer[COM_MAX_PACKET_SIZE];
    XDR xdrs;
    xdrmem_create(&xdrs, buffer, sizeof buffer, XDR_ENCODE, XDR_ASCII);
    // Set after xdrmem_create(), which prepares the stream, so that the chosen accuracy is the one
    // in force when the routine runs.
    xdrs.accuracy = accuracy;
    EXPECT_TRUE(routine(&xdrs, value));
    return std::string(reinterpret_cast<char*>(buffer), xdr_getpos(&xdrs));
}

// The routines take typed pointers, while xdrproc_t passes void*. A wrapper with the matching
// signature is needed, as calling through a cast function pointer would be undefined.
bool encodeDouble(XDR* xdrs, void* value)
{
    return xdr_double(xdrs, static_cast<double*>(value));
}

bool decodeText(XDR* xdrs, void* value)
{
    // The limit of 40 characters goes with the 41-byte storage of the escape test; raising one
    // means raising the other.
    return xdr_string(xdrs, static_cast<char**>(value), 40);
}

TEST(RpcFormatTest, DoublesAreWrittenInTheShortestFormOfTheirAccuracy)
{
    // Trailing zeros and a bare point are dropped, so 3.0 gives "3,". Exponents have at least
    // three digits: 1e20 gives "1e+020,".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0,"}, {1e20, "1e+020,"}, {1.5e20, "1.5e+020,"}, {3.0, "3,"},
        {2.5, "2.5,"}, {-47.125, "-47.125,"}, {-2e-16, "-2e-016,"},
    };
    for (const auto& c : cases) {
        double value = c.value;
        EXPECT_EQ(encodeText(&encodeDouble, &value), c.text) << c.value;
    }
    double third = 1.0 / 3.0;
    EXPECT_EQ(encodeText(&encodeDouble, &third, 4), "0.3333,");
    // An accuracy past what a reply can hold is limited, not overflowed.
    EXPECT_EQ(encodeText(&encodeDouble, &third, 32767).size(), std::string("0.").size() + 30 + 1);
}

TEST(RpcFormatTest, TextParametersReadTheirEscapesAndRefuseBareControlCharacters)
{
    // The wire texts carry C++ escapes on top of the protocol's own. The first is "a\"b" on the
    // line and decodes to a"b. A bare percent sign, an unknown escape, a missing closing quote and
    // more than 40 characters are refused.
    const struct {
        const char* wire;
        bool ok;
        const char* value;
    } cases[] = {
        {"\"a\\\"b\"", true, "a\"b"},
        {"\"\\x41\"", true, "A"},
        {"\"\\%\\~\\\\\"", true, "%~\\"},
        {"\"50%\"", false, ""},
        {"\"\\q\"", false, ""},
        {"\"open", false, ""},
        {"\"this text is longer than the forty characters allowed\"", false, ""},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> wire(c.wire, c.wire + std::strlen(c.wire) + 1);
        char storage[41] = {};
        char* text = storage;
        XDR xdrs;
        // The copied NUL is left out of the stream's size, so the unterminated text runs out of
        // bytes instead of meeting a NUL.
        xdrmem_create(&xdrs, wire.data(), static_cast<unsigned>(wire.size() - 1), XDR_DECODE, XDR_ASCII);
        EXPECT_EQ(decodeText(&xdrs, &text), c.ok) << c.wire;
        // After a refusal the storage may hold part of the text, so it is compared only on
        // success.
        if (c.ok) {
            EXPECT_STREQ(text, c.value) << c.wire;
        }
    }
    // Covers the three ways of writing a character: as it is, behind a backslash for the quote and
    // the percent sign, and as \x with two hex digits for 0x01 and 0xE9.
    char special[] = "a\"b%\x01\xe9";
    char* text = special;
    EXPECT_EQ(encodeText([](XDR* x, void* v) { return xdr_string(x, static_cast<char**>(v), 40); }, &text),
              "\"a\\\"b\\%\\x01\\xe9\",");
}

TEST(RpcFormatTest, NumbersAndBytesFollowTheirTextRules)
{
    // One stream holds five parameters, and the calls below must follow their order, because each
    // routine leaves the cursor at the next value.
    unsigned char wire[] = "0x1F,-3,'1e',0a0B0c,-1";
    XDR xdrs;
    xdrmem_create(&xdrs, wire, sizeof wire - 1, XDR_DECODE, XDR_ASCII);
    unsigned short hex = 0;
    short negative = 0;
    unsigned char byte = 0;
    char bytes[4] = {};
    unsigned short count = 0;
    unsigned short unsignedValue = 0;
    ASSERT_TRUE(xdr_u_short(&xdrs, &hex));
    ASSERT_TRUE(xdr_short(&xdrs, &negative));
    ASSERT_TRUE(xdr_BYTE(&xdrs, &byte));
    // Counted bytes are hex pairs without quotes in either letter case: 0a0B0c gives three bytes.
    // The size of the array is the upper limit and count receives the actual number.
    ASSERT_TRUE(xdr_bytes(&xdrs, bytes, &count, sizeof bytes));
    EXPECT_EQ(hex, 0x1F);
    EXPECT_EQ(negative, -3);
    EXPECT_EQ(byte, 0x1e);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::string(bytes, 3), "\x0a\x0b\x0c");
    EXPECT_FALSE(xdr_u_short(&xdrs, &unsignedValue)) << "a leading '-' fails an unsigned value";

    // Two bytes between the quotes where the routine takes one; the surplus pair makes it fail
    // instead of being ignored.
    unsigned char tooMany[] = "'0102'";
    xdrmem_create(&xdrs, tooMany, sizeof tooMany - 1, XDR_DECODE, XDR_ASCII);
    EXPECT_FALSE(xdr_BYTE(&xdrs, &byte));
    // 70000 is above 65535, the largest unsigned 16-bit value, and must fail rather than wrap to
    // 4464.
    unsigned char outOfRange[] = "70000";
    xdrmem_create(&xdrs, outOfRange, sizeof outOfRange - 1, XDR_DECODE, XDR_ASCII);
    EXPECT_FALSE(xdr_u_short(&xdrs, &unsignedValue));
}

TEST(RpcFormatTest, BinaryCountedBytesMustRepeatTheirLengthAndKeepToTheMaximum)
{
    char bytes[4] = {};
    unsigned short count = 0;
    XDR xdrs;
    // The length stands twice, each time as 16 bits with the high byte first, followed by the
    // data.
    unsigned char good[] = {0x00, 0x02, 0x00, 0x02, 0xAB, 0xCD};
    xdrmem_create(&xdrs, good, sizeof good, XDR_DECODE, XDR_BINARY);
    ASSERT_TRUE(xdr_bytes(&xdrs, bytes, &count, sizeof bytes));
    EXPECT_EQ(count, 2);
    // Both lengths are within the limit of 4 and three data bytes are present, so only the
    // disagreement of 2 and 3 can cause the failure.
    unsigned char differing[] = {0x00, 0x02, 0x00, 0x03, 0xAB, 0xCD, 0xEF};
    xdrmem_create(&xdrs, differing, sizeof differing, XDR_DECODE, XDR_BINARY);
    EXPECT_FALSE(xdr_bytes(&xdrs, bytes, &count, sizeof bytes));
    // The lengths agree and all five bytes are there; what fails is the limit of 4.
    unsigned char tooLong[] = {0x00, 0x05, 0x00, 0x05, 1, 2, 3, 4, 5};
    xdrmem_create(&xdrs, tooLong, sizeof tooLong, XDR_DECODE, XDR_BINARY);
    EXPECT_FALSE(xdr_bytes(&xdrs, bytes, &count, sizeof bytes));
    // The length 4 is allowed, but two bytes are left in the stream.
    unsigned char shortPacket[] = {0x00, 0x04, 0x00, 0x04, 1, 2};
    xdrmem_create(&xdrs, shortPacket, sizeof shortPacket, XDR_DECODE, XDR_BINARY);
    EXPECT_FALSE(xdr_bytes(&xdrs, bytes, &count, sizeof bytes)) << "nothing is read past the packet";
}

// One packet with its expected outcome. The rpc and transaction fields count only when code is
// RC_COM_OK; in the other rows they are not compared.
struct HeaderCaseT {
    std::vector<unsigned char> packet;
    unsigned short code;
    unsigned short rpc;
    unsigned short transaction;
};

std::vector<unsigned char> bytesOf(const char* text)
{
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

TEST(RpcFormatTest, HeadersGiveTheProtocolCodeOfEachMalformation)
{
    // In binary packets the byte after 0x21 holds flags: 0x40 announces a checksum, 0x80 a longer
    // header with three more bytes before the RPC number, 0x20 a reply, and the low bits the
    // transaction, so 0x85 gives transaction 5. The checksum is the low byte of the sum of the
    // other bytes: 0x21 + 0x40 + 0x13 + 0x8B = 0xFF. A text header may leave out the transaction,
    // which then reads as 0.
    const HeaderCaseT cases[] = {
        {bytesOf("%R1Q,0:"), RC_COM_OK, 0, 0},
        {bytesOf("xyz%R1Q,110,3:"), RC_COM_OK, 110, 3},
        {bytesOf("%Nnode%Tterm%R1Q,5007,2:2002"), RC_COM_OK, 5007, 2},
        {bytesOf("%R2Q,0,0:"), RC_COM_VERSION, 0, 0},
        {bytesOf("%R1P,0,0:0"), RC_COM_MALFORMED, 0, 0},
        {bytesOf("%R1Q,0,0"), RC_COM_MALFORMED, 0, 0},
        {bytesOf("%Nnode R1Q,0,0:"), RC_COM_MALFORMED, 0, 0},
        {bytesOf("%R1Q,123456789012,1:"), RC_COM_MALFORMED, 0, 0},
        {bytesOf("%R1Q,70000,1:"), RC_COM_MALFORMED, 0, 0},
        {bytesOf("%R1Q,1,123456789012:"), RC_COM_MALFORMED, 0, 0},
        {bytesOf("hello"), RC_COM_NO_REQUEST, 0, 0},
        {{0x40}, RC_COM_MALFORMED, 0, 0},
        {{0x21, 0x40, 0x13, 0x8B, 0xFF}, RC_COM_OK, 5003, 0},
        {{0x21, 0x40, 0x13, 0x8B, 0xFE}, RC_COM_CHECKSUM, 5003, 0},
        {{0x21, 0x08, 0x00, 0x00}, RC_COM_VERSION, 0, 0},
        {{0x21, 0x20, 0x00, 0x00}, RC_COM_MALFORMED, 0, 0},
        {{0x21, 0x85, 0x00, 0x00, 0x00, 0x01, 0x02}, RC_COM_OK, 0x0102, 5},
        {{0x21, 0x80, 0x00, 0x00}, RC_COM_MALFORMED, 0, 0},
        {{0x21, 0x40, 0x13}, RC_COM_MALFORMED, 0, 0},
    };
    for (const HeaderCaseT& c : cases) {
        // A new request for each row, so nothing remembered from the previous header can hide a
        // failure.
        RpcRequestC request;
        unsigned short rpc = 0;
        const std::string shown(c.packet.begin(), c.packet.end());
        EXPECT_EQ(request.parseHeader(c.packet.data(), static_cast<unsigned short>(c.packet.size()), rpc), c.code)
            << shown;
        if (c.code == RC_COM_OK) {
            EXPECT_EQ(rpc, c.rpc) << shown;
            EXPECT_EQ(request.getTransaction(), c.transaction) << shown;
        }
    }
}

TEST(RpcFormatTest, RepliesTakeTheRequestsEncodingTransactionAndChecksum)
{
    auto output = [](RpcRequestC& request) {
        unsigned char out[COM_MAX_PACKET_SIZE];
        // The returned length decides what is copied, since a binary packet may contain zero
        // bytes.
        const unsigned short length = request.buildOutput(out, sizeof out);
        return std::vector<unsigned char>(out, out + length);
    };
    RpcRequestC request;
    unsigned short rpc = 0;
    const std::vector<unsigned char> text = bytesOf("%R1Q,108,-2:");
    ASSERT_EQ(request.parseHeader(text.data(), static_cast<unsigned short>(text.size()), rpc), RC_COM_MALFORMED)
        << "a transaction number has digits only";

    // Flags 0xC6 combine the long header, a checksum and transaction 6. The checksum is 0x21 +
    // 0xC6 = 0xE7, as the remaining bytes are zero.
    const std::vector<unsigned char> checked = {0x21, 0xC6, 0, 0, 0, 0x00, 0x00, 0xE7};
    ASSERT_EQ(request.parseHeader(checked.data(), static_cast<unsigned short>(checked.size()), rpc), RC_COM_OK);
    short digits = 15;
    ASSERT_EQ(request.encodeReply([](XDR* x, void* v) { return xdr_short(x, static_cast<short*>(v)); }, &digits, 0),
              RC_COM_OK);
    // The flag byte gains the reply bit, 0xC6 becoming 0xE6. The checksum stands before the
    // parameters but covers them too: 0x21 + 0xE6 + 0x0F = 0x116, of which 0x16 is kept.
    const std::vector<unsigned char> expected = {0x21, 0xE6, 0, 0, 0, 0x00, 0x00,
                                                 static_cast<unsigned char>(0x21 + 0xE6 + 0x0F), 0x00, 0x0F};
    EXPECT_EQ(output(request), expected);
    // Replaces the answer encoded above, so the parameters must be gone from the next output.
    request.reply(0);
    EXPECT_EQ(output(request), std::vector<unsigned char>{0x40}) << "code 0 without parameters";

    // A reply that does not fit the packet is replaced by the code that says so.
    const std::vector<unsigned char> ascii = bytesOf("%R1Q,900,7:");
    ASSERT_EQ(request.parseHeader(ascii.data(), static_cast<unsigned short>(ascii.size()), rpc), RC_COM_OK);
    // Quotes and separator bring the parameters to 1018 characters. encodeReply() accepts that,
    // and the overflow shows only when buildOutput() adds the header.
    std::string longText(1015, 'x');
    char* pointer = longText.data();
    ASSERT_EQ(request.encodeReply([](XDR* x, void* v) { return xdr_string(x, static_cast<char**>(v), 1023); },
                                  &pointer, 0),
              RC_COM_OK)
        << "the parameters fit their buffer; the packet is what they overflow";
    EXPECT_EQ(output(request), bytesOf("%R1P,0,7:3073"));
    // The routine's own limit is 2000 here, so the 1030 characters are refused for want of room in
    // the parameter buffer. This time encodeReply() reports it, yet the packet on the line is the
    // same as before.
    std::string tooLong(1030, 'y');
    pointer = tooLong.data();
    EXPECT_EQ(request.encodeReply([](XDR* x, void* v) { return xdr_string(x, static_cast<char**>(v), 2000); },
                                  &pointer, 0),
              RC_COM_CANT_ENCODE);
    EXPECT_EQ(output(request), bytesOf("%R1P,0,7:3073"));
}

} // namespace
