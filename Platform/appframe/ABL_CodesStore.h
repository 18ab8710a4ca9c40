#pragma once
// The code a point is stored with: a code of the job's code list and the
// values of its attributes as the user entered them. The code pages fill
// it; the measurement results and the screens that store points write it
// to the point's abstract point.
//
// Decisions of this stand-in:
// - The values are kept as entered (text); each is read by its attribute
//   descriptor's value type when checked or stored: whole numbers for the
//   integer types, a decimal number for the floating-point types, "1" or
//   "0" (also "Yes" and "No") for a flag, the text itself for the string
//   types; reference types are not entered by hand and are refused.
// - An attribute refuses a value it cannot read, a number outside its range
//   when its status asks for one (0x02) and a value that is not an item of
//   its choice list when it asks for one (0x01). An empty value is allowed
//   (stored as no attribute value) unless the descriptor asks for a default
//   (0x40), which is then stored.
// - Choosing a code fills every attribute with its default, or with its
//   last used value when it has no default; storing keeps each stored
//   value as the attribute's last used value.
// - CheckForMismatch answers whether the code fits a point: a line code
//   (intended use 4) or an area code (5) does not; nor does a code whose
//   attribute value is refused. A mismatch is told in a message box (the
//   framework's messages below) and answered false.
// - Store writes, in the calling task's transaction (which must be active:
//   the caller commits or aborts it), one code instance owned by the
//   abstract point (owner type 1), its last edit time the time stamp given,
//   and one attribute instance per attribute that has a value, in the order
//   of the code's attribute descriptors; nothing when no code is chosen.
//   The job keeps one instance of a code per point: a point id measured
//   again with a code it holds (a staked design point, a point measured
//   twice) updates that instance, its edit time and the values given, the
//   others kept as they were.
//   A job-database error is shown in the error box (9997) and answered
//   false; what was written is then left to the caller's abort.
// - Reading the code list (SetCode, the attribute names) needs a
//   transaction of the calling task, as every job read does.
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbCodeAttributeDescriptorRef.h"
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbCodeInstanceRef.h"
#include "Api/ODM_DbVariant.h"
#include "appframe/ABL_MsgDef.h"
#include "utilkit/String.h"

#include <optional>
#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class CodesStoreC {
public:
    // The framework's texts and messages of coding.
    static constexpr unsigned short TOK_CODE = 8500;
    static constexpr unsigned short TOK_CODE_GROUP = 8501;
    static constexpr unsigned short TOK_ALL_GROUPS = 8502;
    static constexpr unsigned short TOK_NO_CODE = 8503;
    // "%s: %s is outside %s to %s" (attribute, value, range).
    static constexpr unsigned long MSG_OUT_OF_RANGE = 8504;
    // "%s: %s is not a value of this attribute" (attribute, value).
    static constexpr unsigned long MSG_INVALID_VALUE = 8505;
    // "%s is not a point code" (code id).
    static constexpr unsigned long MSG_NOT_POINT_CODE = 8506;

    static constexpr long USE_LINE = 4;
    static constexpr long USE_AREA = 5;

    CodesStoreC() = default;

    // The chosen code (null: none) with its attributes' defaults.
    void SetCode(const ODM::DbCodeDescriptorRefC& code);
    [[nodiscard]] const ODM::DbCodeDescriptorRefC& GetCode() const { return m_code; }
    // The code the abstract point carries (its first code instance) with
    // the values it was stored with, the attributes it has no value for at
    // their defaults; no code when it carries none. Needs a transaction.
    void SetFromPoint(const ODM::DbAbstractPointRefC& point);
    // The chosen code's id, as read when it was chosen (empty: none).
    [[nodiscard]] const StringC& GetCodeId() const { return m_codeId; }

    [[nodiscard]] unsigned GetAttributeCount() const { return static_cast<unsigned>(m_attributes.size()); }
    [[nodiscard]] StringC GetAttributeName(unsigned index) const;
    [[nodiscard]] const StringC& GetAttributeText(unsigned index) const;
    // Keeps the text as entered, checked or not.
    void SetAttributeText(unsigned index, const StringC& text);
    // Why the value of attribute `index` is refused (a message, shown by
    // the caller); nothing when it is accepted. Needs a transaction.
    [[nodiscard]] std::optional<MsgDefC> CheckAttribute(unsigned index) const;

    // False, told in a message box, when the code does not fit a point.
    [[nodiscard]] bool CheckForMismatch() const;
    [[nodiscard]] bool Store(ODM::DbDatabaseC* database, const ODM::DbAbstractPointRefC& point, double timeStamp);
    // The chosen code recorded on its own: a free code of the job (its time
    // stamp and creator application those given) owning the code instance
    // with its attribute values, written as Store writes them.
    [[nodiscard]] bool StoreFreeCode(ODM::DbDatabaseC* database, const ODM::DbApplicationRefC& application,
                                     double timeStamp);

    static constexpr unsigned short TOK_FREE_CODE = 8509;
    // "%s recorded as a free code" (code id).
    static constexpr unsigned short TOK_FREE_CODE_STORED = 8510;
    // "No code was chosen".
    static constexpr unsigned long MSG_NO_CODE = 8511;

private:
    // The attribute values into `owner`, its edit time `timeStamp`.
    void writeValues(const ODM::DbCodeInstanceRefC& owner, double timeStamp);

    struct AttributeT {
        ODM::DbCodeAttributeDescriptorRefC descriptor;
        StringC text;
    };

    ODM::DbCodeDescriptorRefC m_code;
    StringC m_codeId;
    std::vector<AttributeT> m_attributes;
};

} // namespace ABL
