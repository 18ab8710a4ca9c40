/*
 * Maps remote procedure numbers to the services that carry them out. dispatchRpc finds the row for
 * a number in RPC_TABLE and runs its stub, which decodes the parameters with an XDR routine, calls
 * the service and builds the reply. The small structs hold the parameters or results of one call,
 * and the XDR routine paired with a struct fixes the field order on the wire. One routine can
 * serve both directions, since the XDR stream decides whether it reads or writes. Texts live in
 * string slots of the COM layer, which dispatchRpc gives back once the stub has finished, so no
 * stub may keep a text pointer.
 */
#include "Rem/REM_COX_RpcTable.h"

#include "Com/COM_OrdexController.h"
#include "Com/COM_ServiceFunctions.h"
#include "Com/COM_TransferFunctions.h"
#include "Com/COM_Xdr.h"
#include "Rem/REM_COX_Functions.h"

#include <algorithm>
#include <iterator>

namespace REM::COX {

namespace {

using namespace COM;

// Longest text without its terminator; the one byte held back leaves room for the closing zero in
// a slot of STRING_SIZE bytes.
constexpr unsigned TEXT_LENGTH = RpcRequestC::STRING_SIZE - 1;

// A text parameter in one of the server's string slots.
struct TextT {
    // Constructing a TextT takes a slot, so a struct with two of them takes two. There is no
    // destructor: the slots go back together through COM_FreeStrings in dispatchRpc. A copy would
    // share the same slot, which is why the structs are handed on by reference.
    char* text = COM_AllocString();
};

// Parameters of the log file service; takes two string slots for one request.
struct TwoTextsT {
    TextT first;
    TextT second;
};

// Gives a typed XDR routine the untyped signature that xdrproc_t needs. The routine is a template
// argument, so each pairing becomes a plain function of its own and no function pointer has to be
// cast. T must be the real type of the object behind `value`, as the void pointer hides a mismatch
// from the compiler.
template <class T, bool (*Routine)(XDR*, T*)>
bool as(XDR* xdrs, void* value)
{
    return Routine(xdrs, static_cast<T*>(value));
}

// xdr_string wants the address of the pointer, hence the `&` on the member. The characters
// themselves are in the slot that the TextT took when it was built.
bool xdrText(XDR* xdrs, void* value)
{
    return xdr_string(xdrs, &static_cast<TextT*>(value)->text, TEXT_LENGTH);
}

// The chained && fixes the wire order and stops at the first failure; a text decoded before that
// stays in its slot, but the stub then skips the service.
bool xdrTwoTexts(XDR* xdrs, void* value)
{
    auto* texts = static_cast<TwoTextsT*>(value);
    return xdrText(xdrs, &texts->first) && xdrText(xdrs, &texts->second);
}

// Goes from year to second, with the year as the one 16-bit field. Shared by setting and getting
// the time, so a change of order here alters both calls.
bool xdrDatime(XDR* xdrs, void* value)
{
    auto* time = static_cast<DATIME*>(value);
    return xdr_u_short(xdrs, &time->year) && xdr_BYTE(xdrs, &time->month) && xdr_BYTE(xdrs, &time->day) &&
           xdr_BYTE(xdrs, &time->hour) && xdr_BYTE(xdrs, &time->minute) && xdr_BYTE(xdrs, &time->second);
}

// Runs through the records in array order. No count goes on the wire, so both ends have to agree
// on the number of records in CSV_BATTERY_STATUS.
bool xdrBatteryStatus(XDR* xdrs, void* value)
{
    for (CSV_BATTERY_RECORD& record : static_cast<CSV_BATTERY_STATUS*>(value)->records) {
        if (!xdr_enum(xdrs, &record.battery) || !xdr_enum(xdrs, &record.state) || !xdr_BYTE(xdrs, &record.level) ||
            !xdr_u_short(xdrs, &record.value)) {
            // Leaves at the first field that fails; records already handled are not undone.
            return false;
        }
    }
    return true;
}

// Gives COM_GetSWVersion three separate variables to fill by reference, which then go out in the
// order release, version, subversion.
struct ThreeNumbersT {
    short release = 0;
    short version = 0;
    short subversion = 0;
};

bool xdrThreeShorts(XDR* xdrs, void* value)
{
    auto* numbers = static_cast<ThreeNumbersT*>(value);
    return xdr_short(xdrs, &numbers->release) && xdr_short(xdrs, &numbers->version) &&
           xdr_short(xdrs, &numbers->subversion);
}

// The three values for CSV_ConfigWdb, kept in the order in which they arrive and are passed on.
struct WdbT {
    unsigned short first = 0;
    unsigned short second = 0;
    unsigned short third = 0;
};

bool xdrWdb(XDR* xdrs, void* value)
{
    auto* wdb = static_cast<WdbT*>(value);
    return xdr_u_short(xdrs, &wdb->first) && xdr_u_short(xdrs, &wdb->second) && xdr_u_short(xdrs, &wdb->third);
}

// Mixed signedness: the first number is signed and the second unsigned, and xdrShell picks a
// matching routine for each.
struct ShellT {
    short first = 0;
    unsigned short second = 0;
};

bool xdrShell(XDR* xdrs, void* value)
{
    auto* shell = static_cast<ShellT*>(value);
    return xdr_short(xdrs, &shell->first) && xdr_u_short(xdrs, &shell->second);
}

// The number comes before the text on the wire, and LOD_UploadObject takes them in the same order.
struct EnumAndTextT {
    int32_t number = 0;
    TextT text;
};

bool xdrEnumAndText(XDR* xdrs, void* value)
{
    auto* pair = static_cast<EnumAndTextT*>(value);
    return xdr_enum(xdrs, &pair->number) && xdrText(xdrs, &pair->text);
}

// A device and a 32-bit size for the memory check; the size is unsigned, so values above
// 2147483647 keep their meaning.
struct DeviceAndSizeT {
    int32_t device = 0;
    uint32_t size = 0;
};

bool xdrDeviceAndSize(XDR* xdrs, void* value)
{
    auto* request = static_cast<DeviceAndSizeT*>(value);
    return xdr_enum(xdrs, &request->device) && xdr_u_long(xdrs, &request->size);
}

// One version byte followed by the five words, with no count in between; enlarging `values` would
// change the reply's layout.
bool xdrMeStatus(XDR* xdrs, void* value)
{
    auto* status = static_cast<COX_ME_STATUS*>(value);
    if (!xdr_u_char(xdrs, &status->version)) {
        return false;
    }
    for (uint32_t& word : status->values) {
        if (!xdr_u_long(xdrs, &word)) {
            return false;
        }
    }
    return true;
}

// The fields follow the order of COX_ME_VERSION, mixing 8-bit and 16-bit routines, so the type of
// a field and its routine must change together.
bool xdrMeVersion(XDR* xdrs, void* value)
{
    auto* v = static_cast<COX_ME_VERSION*>(value);
    // Sends 16 of the 17 characters in each name array. The last byte stays in memory as the
    // terminator and is not part of the reply, and a short name is filled up with the zeros from
    // the initializer.
    if (!xdr_vector(xdrs, v->name1, 16, 1, &xdr_char_element) || !xdr_vector(xdrs, v->name2, 16, 1, &xdr_char_element) ||
        !xdr_u_char(xdrs, &v->value1) || !xdr_u_char(xdrs, &v->value2) || !xdr_u_short(xdrs, &v->value3) ||
        !xdr_u_short(xdrs, &v->value4) || !xdr_u_char(xdrs, &v->value5) || !xdr_u_short(xdrs, &v->value6) ||
        !xdr_u_short(xdrs, &v->value7) || !xdr_u_char(xdrs, &v->value8) || !xdr_u_char(xdrs, &v->value9) ||
        !xdr_u_short(xdrs, &v->value10) || !xdr_u_short(xdrs, &v->value11)) {
        return false;
    }
    // The tail goes out as seven single values through xdr_u_char, not as one vector like the
    // names, and the two forms need not look alike on the wire.
    for (unsigned char& c : v->tail) {
        if (!xdr_u_char(xdrs, &c)) {
            return false;
        }
    }
    return true;
}

// Three doubles in array order, without a count.
bool xdrPosition(XDR* xdrs, void* value)
{
    auto* position = static_cast<COX_POSITION*>(value);
    return xdr_double(xdrs, &position->coordinates[0]) && xdr_double(xdrs, &position->coordinates[1]) &&
           xdr_double(xdrs, &position->coordinates[2]);
}

// The length travels with the data, so a short block sends just its own bytes. A length above
// TRANSFER_MAX_BLOCKSIZE makes the routine fail.
bool xdrBlock(XDR* xdrs, void* value)
{
    auto* block = static_cast<TRANSFER_BLOCK*>(value);
    return xdr_bytes(xdrs, block->data, &block->length, TRANSFER_MAX_BLOCKSIZE);
}

// Day first and year last, each a BYTE, unlike xdrDatime, which starts with a 16-bit year. It
// takes a typed pointer because it serves as a part of other routines and is not given to a stub.
bool xdrModDate(XDR* xdrs, FTR_MODDATE* date)
{
    return xdr_BYTE(xdrs, &date->day) && xdr_BYTE(xdrs, &date->month) && xdr_BYTE(xdrs, &date->year);
}

// `last` is an int32_t because it travels as an enum, while FTR_List reports it in an unsigned
// short; the stub for 23307 copies it over.
struct ListReplyT {
    int32_t last = 0;
    FTR_DIRINFO info;
};

// The name goes out as a fixed vector of the whole array, not as a counted string, so it needs no
// string slot and its length on the wire does not depend on the text. The size and time follow,
// with the date at the end.
bool xdrListReply(XDR* xdrs, void* value)
{
    auto* reply = static_cast<ListReplyT*>(value);
    FTR_DIRINFO& info = reply->info;
    return xdr_enum(xdrs, &reply->last) && xdr_vector(xdrs, info.name, sizeof info.name, 1, &xdr_char_element) &&
           xdr_u_long(xdrs, &info.size) && xdr_BYTE(xdrs, &info.hour) && xdr_BYTE(xdrs, &info.minute) &&
           xdr_BYTE(xdrs, &info.second) && xdr_BYTE(xdrs, &info.hundredths) && xdrModDate(xdrs, &info.date);
}

// Device, kind, name and a count (blocks or block size).
struct FileRequestT {
    int32_t device = 0;
    int32_t kind = 0;
    TextT name;
    // Stays 0 for a list request, whose routine does not read it.
    unsigned short count = 0;
};

bool xdrFileRequest(XDR* xdrs, void* value)
{
    auto* request = static_cast<FileRequestT*>(value);
    return xdr_enum(xdrs, &request->device) && xdr_enum(xdrs, &request->kind) && xdrText(xdrs, &request->name) &&
           xdr_u_short(xdrs, &request->count);
}

// Uses FileRequestT without its count: the list request ends after the name, and trying to read
// one more number would go past its parameters.
bool xdrListRequest(XDR* xdrs, void* value)
{
    auto* request = static_cast<FileRequestT*>(value);
    return xdr_enum(xdrs, &request->device) && xdr_enum(xdrs, &request->kind) && xdrText(xdrs, &request->name);
}

// The date stands between kind and name on the wire, which is why this cannot share FileRequestT.
struct DeleteRequestT {
    int32_t device = 0;
    int32_t kind = 0;
    FTR_MODDATE date;
    TextT name;
};

bool xdrDeleteRequest(XDR* xdrs, void* value)
{
    auto* request = static_cast<DeleteRequestT*>(value);
    return xdr_enum(xdrs, &request->device) && xdr_enum(xdrs, &request->kind) && xdrModDate(xdrs, &request->date) &&
           xdrText(xdrs, &request->name);
}

// Holds a whole transfer block by value, so the stub needs that much stack while the service runs.
struct NumberedBlockT {
    unsigned short number = 0;
    TRANSFER_BLOCK block;
};

// The number is read before the block; file and job uploads share this layout.
bool xdrNumberedBlock(XDR* xdrs, void* value)
{
    auto* request = static_cast<NumberedBlockT*>(value);
    return xdr_u_short(xdrs, &request->number) && xdrBlock(xdrs, &request->block);
}

// `include` sits between the device and the job name, and is passed to CSV_SetupDownloadJob as the
// number received.
struct JobRequestT {
    int32_t device = 0;
    int32_t include = 0;
    TextT job;
};

bool xdrJobRequest(XDR* xdrs, void* value)
{
    auto* request = static_cast<JobRequestT*>(value);
    return xdr_enum(xdrs, &request->device) && xdr_enum(xdrs, &request->include) && xdrText(xdrs, &request->job);
}

struct JobFileRequestT {
    unsigned short file = 0;
    unsigned short blockSize = 0;
};

bool xdrJobFileRequest(XDR* xdrs, void* value)
{
    auto* request = static_cast<JobFileRequestT*>(value);
    return xdr_u_short(xdrs, &request->file) && xdr_u_short(xdrs, &request->blockSize);
}

// A reply that contains a text: the service writes the name into the slot, so the slot must last
// until the reply has been encoded.
struct JobFileReplyT {
    int32_t type = 0;
    TextT name;
    unsigned short blocks = 0;
};

bool xdrJobFileReply(XDR* xdrs, void* value)
{
    auto* reply = static_cast<JobFileReplyT*>(value);
    return xdr_enum(xdrs, &reply->type) && xdrText(xdrs, &reply->name) && xdr_u_short(xdrs, &reply->blocks);
}

// Here the text stands in the middle, between device and file count; since the fields after a text
// have no fixed offset, they can be reached just by decoding in order.
struct UploadJobRequestT {
    int32_t device = 0;
    TextT job;
    unsigned short files = 0;
};

bool xdrUploadJobRequest(XDR* xdrs, void* value)
{
    auto* request = static_cast<UploadJobRequestT*>(value);
    return xdr_enum(xdrs, &request->device) && xdrText(xdrs, &request->job) && xdr_u_short(xdrs, &request->files);
}

// The file number leads and the block count ends the request; CSV_SetupUploadJobFile takes the
// four values in this same order.
struct UploadJobFileRequestT {
    unsigned short file = 0;
    int32_t type = 0;
    TextT name;
    unsigned short blocks = 0;
};

bool xdrUploadJobFileRequest(XDR* xdrs, void* value)
{
    auto* request = static_cast<UploadJobFileRequestT*>(value);
    return xdr_u_short(xdrs, &request->file) && xdr_enum(xdrs, &request->type) && xdrText(xdrs, &request->name) &&
           xdr_u_short(xdrs, &request->blocks);
}

// Wraps the entry for the list reply. Its texts are arrays inside the entry, so no string slots
// are taken.
struct ListEntryT {
    CSV_LIST_ENTRY entry;
};

bool xdrListEntry(XDR* xdrs, void* value)
{
    CSV_LIST_ENTRY& e = static_cast<ListEntryT*>(value)->entry;
    // xdr_string needs the address of a char pointer, and an array has none to offer, so these
    // locals point at the arrays.
    char* name = e.name;
    char* information = e.information;
    char* extra = e.extra;
    // Each limit is the array's size less one for the terminator. The two numbers stand between
    // the second and third text, so the order has to be kept as it is.
    return xdr_string(xdrs, &name, sizeof e.name - 1) && xdr_string(xdrs, &information, sizeof e.information - 1) &&
           xdr_u_short(xdrs, &e.number1) && xdr_u_short(xdrs, &e.number2) &&
           xdr_string(xdrs, &extra, sizeof e.extra - 1);
}

struct DeviceKindT {
    int32_t device = 0;
    int32_t kind = 0;
};

bool xdrDeviceKind(XDR* xdrs, void* value)
{
    auto* request = static_cast<DeviceKindT*>(value);
    return xdr_enum(xdrs, &request->device) && xdr_enum(xdrs, &request->kind);
}

// Serves two delete requests, one that names the device and one that does not.
struct DeleteObjectT {
    // Used as it stands when the request carries no device, as with 5081; xdrDeleteObject
    // overwrites it for 5104.
    int32_t device = 2;
    int32_t kind = 0;
    TextT name;
};

bool xdrDeleteObject(XDR* xdrs, void* value)
{
    auto* request = static_cast<DeleteObjectT*>(value);
    return xdr_enum(xdrs, &request->device) && xdr_enum(xdrs, &request->kind) && xdrText(xdrs, &request->name);
}

// Reads kind and name but leaves `device` at its default of 2, so the stub can still call
// CSV_Delete with a full set of arguments.
bool xdrDeleteRamDiskObject(XDR* xdrs, void* value)
{
    auto* request = static_cast<DeleteObjectT*>(value);
    return xdr_enum(xdrs, &request->kind) && xdrText(xdrs, &request->name);
}

// Ready adapters for single values. Each one fits one type: a stub using ENUM must hold an int32_t
// and one using U_SHORT an unsigned short, or the routine would access memory of the wrong size.
constexpr xdrproc_t SHORT = &as<short, xdr_short>;
constexpr xdrproc_t ENUM = &as<int32_t, xdr_enum>;
constexpr xdrproc_t BOOLE = &as<unsigned short, xdr_bool>;
constexpr xdrproc_t U_LONG = &as<uint32_t, xdr_u_long>;
constexpr xdrproc_t U_SHORT = &as<unsigned short, xdr_u_short>;

// Decodes the request into an In, then replies with the service's code.
template <class In, class Service>
void serveIn(xdrproc_t routine, Service service)
{
    // Value-initialized, so a field that the routine does not read keeps its default. If In
    // contains texts, their slots are taken here, before decoding.
    In value{};
    // When decoding fails the service is not called and no reply is made at this point.
    if (COM_DecodeRequest(routine, &value)) {
        // COM_Reply takes a signed number, while services return unsigned codes; the cast keeps
        // the 16 bits, so 0xFFFF goes in as -1.
        COM_Reply(static_cast<short>(service(value)));
    }
}

// Replies with the service's code and its Out, encoded whatever the code.
template <class Out, class Service>
void serveOut(xdrproc_t routine, Service service)
{
    // Since the value is encoded even when the service fails, the defaults of Out are what the
    // caller then receives for fields the service left alone.
    Out value{};
    const unsigned short code = service(value);
    // The reply is built either way: with the code, or with the code that
    // says the value could not be encoded.
    (void)COM_EncodeReply(routine, &value, code);
}

// Decodes an In, replies with the service's code and its Out.
template <class In, class Out, class Service>
void serveInOut(xdrproc_t inRoutine, xdrproc_t outRoutine, Service service)
{
    // The input is built and decoded first. Out comes into being after that has worked, so a
    // request that fails to decode takes no string slots for its reply.
    In in{};
    if (!COM_DecodeRequest(inRoutine, &in)) {
        return;
    }
    Out out{};
    const unsigned short code = service(in, out);
    // The reply is built either way: with the code, or with the code that
    // says the value could not be encoded.
    (void)COM_EncodeReply(outRoutine, &out, code);
}

// Takes a plain function pointer and decodes nothing, so any parameters sent with such a call are
// ignored.
void serveNone(unsigned short (*service)())
{
    COM_Reply(static_cast<short>(service()));
}

// One table row. The stub is a plain function pointer, which the lambdas in the table can convert
// to because they capture nothing.
struct RpcT {
    unsigned short number;
    void (*stub)();
};

// Sorted by number.
const RpcT RPC_TABLE[] = {
    {0, [] { serveNone(&COM_NullProc); }},
    {107, [] { serveIn<short>(SHORT, [](short& digits) { return COM_SetRexaAccuracy(digits); }); }},
    {108, [] { serveOut<short>(SHORT, [](short& digits) { return COM_GetRexaAccuracy(digits); }); }},
    {110, [] {
         serveOut<ThreeNumbersT>(&xdrThreeShorts, [](ThreeNumbersT& v) {
             return COM_GetSWVersion(v.release, v.version, v.subversion);
         });
     }},
    {111, [] { serveIn<int32_t>(ENUM, [](int32_t& mode) { return COM_SwitchOnRexa(mode); }); }},
    {112, [] { serveIn<int32_t>(ENUM, [](int32_t& mode) { return COM_SwitchOffRexa(mode); }); }},
    {113, [] {
         // The service fills an unsigned short, but the reply travels as an int32_t enum, and a
         // reference of one type cannot bind to the other. The local flag bridges the two and is
         // copied even if the service fails, giving 0 if it was left untouched.
         serveOut<int32_t>(ENUM, [](int32_t& available) {
             unsigned short flag = 0;
             const unsigned short code = COM_GetBinaryAvailable(flag);
             available = flag;
             return code;
         });
     }},
    {114, [] {
         // Reduces the number to 0 or 1 before it is narrowed. Casting alone would turn 65536 into
         // 0, whereas the comparison makes it 1.
         serveIn<int32_t>(ENUM, [](int32_t& available) {
             return COM_SetBinaryAvailable(static_cast<unsigned short>(available != 0));
         });
     }},
    {5003, [] { serveOut<int32_t>(&as<int32_t, xdr_long>, [](int32_t& serial) { return COX_GetSerialNo(serial); }); }},
    {5004, [] { serveOut<TextT>(&xdrText, [](TextT& name) { return COX_GetSensorType(name.text); }); }},
    {5007, [] { serveIn<DATIME>(&xdrDatime, [](DATIME& time) { return CSV_SetDateTime(time); }); }},
    {5008, [] { serveOut<DATIME>(&xdrDatime, [](DATIME& time) { return CSV_GetDateTime(time); }); }},
    {5060, [] { serveIn<int32_t>(ENUM, [](int32_t& zone) { return CSV_SetTimeZone(zone); }); }},
    {5061, [] { serveOut<int32_t>(ENUM, [](int32_t& zone) { return CSV_GetTimeZone(zone); }); }},
    {5062, [] { serveOut<int32_t>(ENUM, [](int32_t& battery) { return CSV_GetActiveBattery(battery); }); }},
    {5063, [] {
         serveOut<CSV_BATTERY_STATUS>(&xdrBatteryStatus,
                                      [](CSV_BATTERY_STATUS& status) { return CSV_GetBatteryStatus(status); });
     }},
    {5064, [] {
         serveInOut<int32_t, int32_t>(ENUM, ENUM, [](int32_t& port, int32_t& answer) { return COX_PortQuery(port, answer); });
     }},
    {5065, [] {
         // The setting that follows the port is not used.
         serveIn<int32_t>(ENUM, [](int32_t& port) { return COX_PortSetting(port); });
     }},
    {5066, [] {
         serveIn<WdbT>(&xdrWdb, [](WdbT& wdb) { return CSV_ConfigWdb(wdb.first, wdb.second, wdb.third); });
     }},
    {5067, [] { serveOut<TextT>(&xdrText, [](TextT& number) { return CSV_GetProcBoardNo(number.text); }); }},
    {5068, [] { serveOut<TextT>(&xdrText, [](TextT& number) { return CSV_GetEquipmentNo(number.text); }); }},
    {5069, [] { serveIn<TextT>(&xdrText, [](TextT& number) { return CSV_SetEquipmentNo(number.text); }); }},
    {5070, [] { serveOut<TextT>(&xdrText, [](TextT& number) { return CSV_GetEFIBoardNo(number.text); }); }},
    {5071, [] { serveIn<TextT>(&xdrText, [](TextT& number) { return CSV_SetEFIBoardNo(number.text); }); }},
    {5072, [] {
         serveIn<DeviceKindT>(&xdrDeviceKind, [](DeviceKindT& r) { return CSV_SetupList(r.device, r.kind); });
     }},
    {5073, [] { serveOut<ListEntryT>(&xdrListEntry, [](ListEntryT& e) { return CSV_List(e.entry); }); }},
    {5074, [] { serveNone(&CSV_AbortList); }},
    {5077, [] {
         serveIn<TwoTextsT>(&xdrTwoTexts,
                            [](TwoTextsT& texts) { return CSV_AddLogFile(texts.first.text, texts.second.text); });
     }},
    {5078, [] { serveIn<TextT>(&xdrText, [](TextT& name) { return CSV_RemLogFile(name.text); }); }},
    {5079, [] { serveNone(&CSV_CleanupLog); }},
    {5080, [] { serveIn<ShellT>(&xdrShell, [](ShellT& shell) { return CSV_ConfigShell(shell.first, shell.second); }); }},
    {5081, [] {
         // Same service as 5104, but the request holds kind and name, so the device handed over is
         // the default 2.
         serveIn<DeleteObjectT>(&xdrDeleteRamDiskObject,
                                [](DeleteObjectT& r) { return CSV_Delete(r.device, r.kind, r.name.text); });
     }},
    {5082, [] {
         // The device comes in as an enum and the answer goes out as 32 unsigned bits; 5083 has
         // the same shape, which makes the two rows easy to mix up.
         serveInOut<int32_t, uint32_t>(ENUM, U_LONG, [](int32_t& device, uint32_t& bytes) {
             return CSV_GetSpace(device, bytes);
         });
     }},
    {5083, [] {
         serveInOut<int32_t, uint32_t>(ENUM, U_LONG, [](int32_t& device, uint32_t& bytes) {
             return CSV_GetFreeSpace(device, bytes);
         });
     }},
    {5084, [] { serveIn<int32_t>(ENUM, [](int32_t& device) { return CSV_FormatDevice(device); }); }},
    {5085, [] { serveIn<TextT>(&xdrText, [](TextT& name) { return CSV_ActivateConfigSet(name.text); }); }},
    {5087, [] {
         serveInOut<JobRequestT, unsigned short>(&xdrJobRequest, U_SHORT, [](JobRequestT& r, unsigned short& files) {
             return CSV_SetupDownloadJob(r.device, r.include, r.job.text, files);
         });
     }},
    {5088, [] {
         serveInOut<JobFileRequestT, JobFileReplyT>(&xdrJobFileRequest, &xdrJobFileReply,
                                                    [](JobFileRequestT& r, JobFileReplyT& reply) {
                                                        // Input and output share one argument list: file
                                                        // number and block size come from the request, and
                                                        // the service fills type, name and block count in
                                                        // the reply.
                                                        return CSV_SetupDownloadJobFile(r.file, r.blockSize, reply.type,
                                                                                        reply.name.text, reply.blocks);
                                                    });
     }},
    {5089, [] {
         // The block number goes in, and the service sets both data and length of the block, since
         // xdrBlock sends as many bytes as the length says.
         serveInOut<unsigned short, TRANSFER_BLOCK>(U_SHORT, &xdrBlock, [](unsigned short& number, TRANSFER_BLOCK& block) {
             return CSV_DownloadJob(number, block);
         });
     }},
    {5090, [] { serveNone(&CSV_AbortDownloadJob); }},
    {5091, [] {
         serveIn<UploadJobRequestT>(&xdrUploadJobRequest, [](UploadJobRequestT& r) {
             return CSV_SetupUploadJob(r.device, r.job.text, r.files);
         });
     }},
    {5092, [] {
         serveIn<UploadJobFileRequestT>(&xdrUploadJobFileRequest, [](UploadJobFileRequestT& r) {
             return CSV_SetupUploadJobFile(r.file, r.type, r.name.text, r.blocks);
         });
     }},
    {5093, [] {
         serveIn<NumberedBlockT>(&xdrNumberedBlock, [](NumberedBlockT& r) { return CSV_UploadJob(r.number, r.block); });
     }},
    {5094, [] { serveNone(&CSV_AbortUploadJob); }},
    {5098, [] {
         serveIn<int32_t>(ENUM, [](int32_t& set) { return CSV_SetProductionFlag(static_cast<unsigned short>(set != 0)); });
     }},
    {5099, [] { serveIn<int32_t>(ENUM, [](int32_t& type) { return CSV_SetProductionType(type); }); }},
    {5101, [] { serveIn<int32_t>(ENUM, [](int32_t& onOff) { return CSV_ConfigFtp(onOff); }); }},
    {5102, [] { serveIn<int32_t>(ENUM, [](int32_t& onOff) { return CSV_ConfigTelnet(onOff); }); }},
    {5103, [] { serveIn<TextT>(&xdrText, [](TextT& name) { return CSV_ActivateSystemLanguage(name.text); }); }},
    {5104, [] {
         // Here the device comes from the request and replaces the default in DeleteObjectT.
         serveIn<DeleteObjectT>(&xdrDeleteObject, [](DeleteObjectT& r) { return CSV_Delete(r.device, r.kind, r.name.text); });
     }},
    {23200, [] {
         serveIn<EnumAndTextT>(&xdrEnumAndText,
                               [](EnumAndTextT& object) { return LOD_UploadObject(object.number, object.text.text); });
     }},
    {23201, [] { serveIn<int32_t>(ENUM, [](int32_t& onOff) { return LOD_SetOverloading(onOff); }); }},
    {23300, [] {
         serveIn<FileRequestT>(&xdrFileRequest, [](FileRequestT& r) {
             return FTR_SetupUpload(r.device, r.kind, r.name.text, r.count);
         });
     }},
    {23301, [] {
         serveIn<NumberedBlockT>(&xdrNumberedBlock, [](NumberedBlockT& r) { return FTR_Upload(r.number, r.block); });
     }},
    {23302, [] { serveNone(&FTR_AbortUpload); }},
    {23303, [] {
         // `r.count` goes in with the request, and the number of blocks comes back through a
         // separate variable; the upload setup at 23300 takes the same request but returns just a
         // code.
         serveInOut<FileRequestT, unsigned short>(&xdrFileRequest, U_SHORT, [](FileRequestT& r, unsigned short& blocks) {
             return FTR_SetupDownload(r.device, r.kind, r.name.text, r.count, blocks);
         });
     }},
    {23304, [] {
         serveInOut<unsigned short, TRANSFER_BLOCK>(U_SHORT, &xdrBlock, [](unsigned short& number, TRANSFER_BLOCK& block) {
             return FTR_Download(number, block);
         });
     }},
    {23305, [] { serveNone(&FTR_AbortDownload); }},
    {23306, [] {
         serveIn<FileRequestT>(&xdrListRequest, [](FileRequestT& r) { return FTR_SetupList(r.device, r.kind, r.name.text); });
     }},
    {23307, [] {
         // Both flags change width: a nonzero `next` becomes 1 for the service, and its 16-bit
         // `last` is widened for the enum in the reply. The code is kept in a local so that `last`
         // can be copied after the call and before the return.
         serveInOut<int32_t, ListReplyT>(ENUM, &xdrListReply, [](int32_t& next, ListReplyT& reply) {
             unsigned short last = 0;
             const unsigned short code = FTR_List(static_cast<unsigned short>(next != 0), last, reply.info);
             reply.last = last;
             return code;
         });
     }},
    {23308, [] { serveNone(&FTR_AbortList); }},
    {23309, [] {
         // The reply carries a count from the service next to its code, so the caller gets both
         // even when the code reports a failure.
         serveInOut<DeleteRequestT, unsigned short>(&xdrDeleteRequest, U_SHORT, [](DeleteRequestT& r, unsigned short& count) {
             return FTR_Delete(r.device, r.kind, r.date, r.name.text, count);
         });
     }},
    {30001, [] { serveOut<COX_POSITION>(&xdrPosition, [](COX_POSITION& p) { return COX_GetLastPosition(p); }); }},
    {30002, [] { serveOut<COX_ME_STATUS>(&xdrMeStatus, [](COX_ME_STATUS& s) { return COX_GetMeErrorStatus(s); }); }},
    {30003, [] { serveOut<COX_ME_VERSION>(&xdrMeVersion, [](COX_ME_VERSION& v) { return COX_GetMeVersion(v); }); }},
    {30004, [] { serveIn<TextT>(&xdrText, [](TextT& name) { return COX_SetBluetoothName(name.text); }); }},
    {30005, [] { serveNone(&COX_NotSupported); }},
    {30006, [] { serveOut<TextT>(&xdrText, [](TextT& name) { return COX_GetBluetoothName(name.text); }); }},
    {30007, [] { serveOut<int32_t>(ENUM, [](int32_t& mode) { return COX_GetBluetoothMode(mode); }); }},
    {30008, [] { serveOut<TextT>(&xdrText, [](TextT& address) { return COX_GetBluetoothAddress(address.text); }); }},
    {30009, [] { serveOut<TextT>(&xdrText, [](TextT& version) { return COX_GetBluetoothFwVersion(version.text); }); }},
    {30100, [] { serveIn<int32_t>(ENUM, [](int32_t& device) { return COX_TestPowerBoardDevice(device); }); }},
    {30101, [] { serveNone(&COX_TestEventLoop); }},
    {30102, [] { serveIn<int32_t>(ENUM, [](int32_t& selection) { return COX_TestTestboxPorts(selection); }); }},
    {30103, [] { serveNone(&COX_TestLeds); }},
    {30104, [] { serveIn<int32_t>(ENUM, [](int32_t& id) { return COX_SetCycleTest(id); }); }},
    {30105, [] { serveIn<int32_t>(ENUM, [](int32_t& mode) { return TST_TestCFCard(mode); }); }},
    {30106, [] { serveIn<int32_t>(ENUM, [](int32_t& port) { return COX_TestPortLoop(port); }); }},
    {30107, [] {
         serveIn<DeviceAndSizeT>(&xdrDeviceAndSize,
                                 [](DeviceAndSizeT& request) { return TST_CheckMemoryDevice(request.device, request.size); });
     }},
};

} // namespace

// The return value tells whether the number was known, not whether the service succeeded: a
// service's own code travels in the reply, and RC_COM_OK comes back even then. For an unknown
// number no stub runs, so no reply is built here.
unsigned short dispatchRpc(unsigned short rpc)
{
    // The binary search relies on ascending numbers in the table; a row added out of order could
    // make itself or others impossible to find.
    const auto* entry = std::lower_bound(std::begin(RPC_TABLE), std::end(RPC_TABLE), rpc,
                                         [](const RpcT& row, unsigned short number) { return row.number < number; });
    // The search yields the first row not below `rpc`, which need not be a match: 5075 lands on
    // the row for 5077 and is rejected. 40000 is past the last row, so the end has to be tested
    // before the entry is read.
    if (entry == std::end(RPC_TABLE) || entry->number != rpc) {
        return RC_COM_UNKNOWN_RPC;
    }
    entry->stub();
    // Must come after the stub, because the service and the encoding of the reply still use the
    // texts in the slots. It also covers the stubs that return early after a failed decode.
    COM_FreeStrings();
    return RC_COM_OK;
}

} // namespace REM::COX
