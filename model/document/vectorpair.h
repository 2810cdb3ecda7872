#pragma once
// A small value record of the configuration model: a scalar, two integers and two
// three-component vectors, compared, tested against the default and read from the
// configuration XML.

#include "param/points.h"

#include <QtGlobal>

class QDomElement;

namespace hmi::model {

// The vector records start from; (0, 0, 0).
extern const hmi::param::Point3 defaultVector;

struct StVectorPair
{
    // The tolerance of the scalar's comparison.
    static constexpr double scalarTolerance = 1e-9;
    // Tag names of the child elements.
    static constexpr char scalarTag[] = "value";
    static constexpr char shortTag[] = "level";
    static constexpr char intTag[] = "sample";
    static constexpr char firstTag[] = "first";
    static constexpr char secondTag[] = "second";

    StVectorPair() = default;
    // shortValue is truncated toward zero.
    StVectorPair(const double& scalarValue, const double& shortValue, qint32 intValue,
                 const hmi::param::Point3& firstVector, const hmi::param::Point3& secondVector);
    StVectorPair(const StVectorPair& other) = default;
    StVectorPair& operator=(const StVectorPair& other) = default;

    // The scalar is not looked at.
    bool isDefault() const;
    bool operator==(const StVectorPair& other) const;
    bool operator!=(const StVectorPair& other) const { return !(*this == other); }
    // Replaces the whole record: a missing child gives its default, a text that is no
    // number 0. Numbers are read with a period, whatever the user's locale.
    void readXml(const QDomElement& element);

    double scalar = 0.0;
    qint16 shortField = 0;
    qint32 intField = 0;
    hmi::param::Point3 first = defaultVector;
    hmi::param::Point3 second = defaultVector;
};

} // namespace hmi::model
