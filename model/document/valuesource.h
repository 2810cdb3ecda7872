#pragma once
// A function object that maps a double to a double in three ways. Views and cursors hold
// one through a value record and evaluate it without knowing what it is built from (a
// segment, a scan's computed values, the part and a scan). Implementations are immutable
// once built, so a source may be evaluated from any thread.

namespace hmi::model {

class ValueSource
{
public:
    virtual ~ValueSource() = default;

    virtual double valueAt(double x) const = 0;
    virtual double valueAt2(double x) const = 0;
    virtual double valueAt3(double x) const = 0;
    // Whether other is a source of the same class built from the same values.
    virtual bool equals(const ValueSource* other) const = 0;

protected:
    ValueSource() = default;
    ValueSource(const ValueSource&) = default;
    ValueSource& operator=(const ValueSource&) = default;
};

} // namespace hmi::model
