#pragma once
// Getter and setter of a handle that forward to one field of its
// implementation object.

#define CVT_FIELD(Class, Stem, Type, field) \
    Type Class::Get##Stem() const           \
    {                                       \
        return GetImpl()->field;            \
    }                                       \
    void Class::Set##Stem(Type value)       \
    {                                       \
        GetImpl()->field = value;           \
    }
