#pragma once
// The getter and setter pair of one attribute of a typed generic result
// accessor, by the form of its value (ODM_DbGenericResultAccessor.h):
// a technical point, a kind (its enumeration type given), a length
// (quantity 1), an angle (quantity 9), a plain number (quantity 0), a
// count. `Class::c_sz...` is the attribute's key.
//
// Included by the sources of the typed accessors only.
#include "Api/ODM_DbGenericResultAccessor.h"

#define ODM_ACCESSOR_POINT(Class, Attribute, Key)                                                                 \
    DbTechnicalPointRefC Class::Get##Attribute() const { return GetPointValue(Key); }                              \
    void Class::Set##Attribute(const DbTechnicalPointRefC& point) { SetPointValue(Key, point); }

#define ODM_ACCESSOR_KIND(Class, Attribute, Key, KindT)                                                           \
    KindT Class::Get##Attribute() const { return static_cast<KindT>(GetKindValue(Key)); }                          \
    void Class::Set##Attribute(KindT kind) { SetKindValue(Key, static_cast<std::int32_t>(kind)); }

#define ODM_ACCESSOR_DOUBLE(Class, Attribute, Key, Quantity)                                                      \
    double Class::Get##Attribute() const { return GetDoubleValue(Key); }                                           \
    void Class::Set##Attribute(double value) { SetDoubleValue(Key, value, Quantity); }

#define ODM_ACCESSOR_LENGTH(Class, Attribute, Key) ODM_ACCESSOR_DOUBLE(Class, Attribute, Key, VariantC::PQ_Length)
#define ODM_ACCESSOR_ANGLE(Class, Attribute, Key) ODM_ACCESSOR_DOUBLE(Class, Attribute, Key, VariantC::PQ_Angle)
#define ODM_ACCESSOR_NUMBER(Class, Attribute, Key) ODM_ACCESSOR_DOUBLE(Class, Attribute, Key, VariantC::PQ_None)

#define ODM_ACCESSOR_COUNT(Class, Attribute, Key)                                                                 \
    short Class::Get##Attribute() const { return GetCountValue(Key); }                                             \
    void Class::Set##Attribute(short count) { SetCountValue(Key, count); }

// A text getter fills the caller's buffer of Class::TEXT_BUFFER_SIZE units
// (whether the key was there shows in it); `ClearWhenAbsent` false leaves
// the buffer as it was for an absent key.
#define ODM_ACCESSOR_TEXT(Class, Attribute, Key, ClearWhenAbsent)                                                 \
    void Class::Get##Attribute(char16_t* buffer) const                                                            \
    {                                                                                                              \
        (void)CopyTextValue(Key, buffer, TEXT_BUFFER_SIZE, ClearWhenAbsent);                                      \
    }                                                                                                              \
    void Class::Set##Attribute(const char16_t* text) { SetTextValue(Key, text); }
