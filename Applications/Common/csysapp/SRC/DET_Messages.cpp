/*
 * Turns the determination's outcomes into message boxes. A DetMessageT value indexes a constant
 * table; its row and the caller's text application make up a message definition, and the box's
 * answer goes back to the caller. Errors of the conversion library and of the database skip the
 * table and go to error boxes under one shared number. Determination errors are sorted by kind
 * first, which leads the known kinds back into the table.
 */
#include "DET_Messages.h"

#include "DET_Texts.h"

#include "CVT_Error.h"
#include "appframe/ABL_CvtErrorMsgInfo.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_ShowMessage.h"

#include <iterator>

namespace DET {

namespace {

struct MessageRowT {
    unsigned long number;
    long type;
    unsigned long token;
    long answers;
};

constexpr long INFORMATION = 0;
constexpr long WARNING = 1;
constexpr long QUERY = 2;
constexpr long ERROR = 3;
// ACKNOWLEDGE and QUERY are both 2 but fill different fields, the answers and the type. Both are
// plain longs, so the compiler does not notice a swap.
constexpr long ACKNOWLEDGE = 2;
constexpr long YES_NO = 12;
constexpr long ACKNOWLEDGE_4 = 4;
constexpr unsigned long NO_SECOND_TOKEN = 0xFFFF;
constexpr unsigned long ERROR_BOX = 9997;

// In the order of DetMessageT.
constexpr MessageRowT MESSAGES[] = {
    {6100, QUERY, 2, YES_NO},          {6101, QUERY, 27, YES_NO},         {6102, WARNING, 29, ACKNOWLEDGE},
    {6103, WARNING, 30, ACKNOWLEDGE},  {6104, WARNING, 31, ACKNOWLEDGE},  {6104, WARNING, 32, ACKNOWLEDGE},
    {6105, INFORMATION, 33, ACKNOWLEDGE}, {6106, INFORMATION, 34, ACKNOWLEDGE}, {6107, QUERY, 43, YES_NO},
    {6108, INFORMATION, 44, ACKNOWLEDGE}, {6109, QUERY, 45, YES_NO},      {6110, INFORMATION, 56, ACKNOWLEDGE},
    {6111, INFORMATION, 57, ACKNOWLEDGE}, {6112, INFORMATION, 46, ACKNOWLEDGE}, {6113, INFORMATION, 47, ACKNOWLEDGE},
    {6114, INFORMATION, 48, ACKNOWLEDGE}, {6119, INFORMATION, 143, ACKNOWLEDGE}, {6120, ERROR, 150, ACKNOWLEDGE_4},
    {6121, INFORMATION, 151, ACKNOWLEDGE}, {6122, INFORMATION, 152, ACKNOWLEDGE}, {6123, QUERY, 153, YES_NO},
    {6125, INFORMATION, 185, ACKNOWLEDGE}, {6115, WARNING, 58, ACKNOWLEDGE},
    {6117, WARNING, 115, ACKNOWLEDGE}, {6118, WARNING, 114, ACKNOWLEDGE},
    {6126, WARNING, 164, ACKNOWLEDGE}, {6127, WARNING, 165, ACKNOWLEDGE},
};
// Stops the build when a row or an enumerator is added before the last one on one side only.
// Swapped rows pass: the order follows the enum, not the numbers (6125 is followed by 6115).
static_assert(std::size(MESSAGES) == MSG_ENTER_GRID_SCALE + 1);

} // namespace

namespace {

// The message numbers are not the texts' tokens: the row names both.
long show(ABL::MsgDefC message, const MessageRowT& row, unsigned long textAppId)
{
    // Both ids are cut to 16 bits here. The table's tokens, 185 at most, fit; a text application
    // above 65535 would lose its high bits.
    message.SetTextTok(static_cast<unsigned short>(textAppId), static_cast<unsigned short>(row.token));
    return ABL::ShowMessage(message);
}

} // namespace

long ShowDetMessage(DetMessageT message, unsigned long textAppId)
{
    // The enumerator is the index, with no range check: MSG_GEOID_MISSING is 2 and picks the third
    // row, 6102 with token 29.
    const MessageRowT& row = MESSAGES[message];
    return show(ABL::MsgDefC(row.type, row.number, textAppId, row.token, NO_SECOND_TOKEN, row.answers), row, textAppId);
}

long ShowDetMessage(DetMessageT message, unsigned long textAppId, const StringC& insert)
{
    const MessageRowT& row = MESSAGES[message];
    return show(ABL::MsgDefC(row.type, row.number, textAppId, row.token, NO_SECOND_TOKEN, row.answers, insert), row,
                textAppId);
}

void ShowNameMessage(unsigned long number, const StringC& insert)
{
    (void)ABL::ShowMessage(ABL::MsgDefC(number, 0, insert));
}

void ShowAppMessage(unsigned long number)
{
    (void)ABL::ShowMessage(ABL::MsgDefC(number, TXT::APP));
}

void ShowCvtError(const CVT::ErrorC& error)
{
    (void)ABL::ShowMessageBox(WARNING, ERROR_BOX, ABL::CvtErrorMsgInfoC(error));
}

void ShowDeterminationError(const CVT::ErrorC& error, unsigned long textAppId)
{
    const StringC what(error.what_t());
    switch (error.GetKind()) {
    // Kinds and message numbers do not run in parallel (53 gives 6119, 54 gives 6114), so each
    // pair is written out.
    case 51: (void)ShowDetMessage(MSG_NO_PAIR_USED, textAppId, what); break;
    case 52: (void)ShowDetMessage(MSG_OUTSIDE_PROJECTION, textAppId, what); break;
    case 53: (void)ShowDetMessage(MSG_POINT_NOT_CONVERTED, textAppId, what); break;
    case 54: (void)ShowDetMessage(MSG_OUTSIDE_GEOID, textAppId, what); break;
    case 55: (void)ShowDetMessage(MSG_OUTSIDE_TESSEL, textAppId, what); break;
    default: ShowCvtError(error); break;
    }
}

void ShowDbError(const ODM::DbErrorC& error)
{
    (void)ABL::ShowMessageBox(ERROR, ERROR_BOX, ABL::DBErrorMsgInfoC(error));
}

} // namespace DET
