#pragma once
// Reading parts and their shape option stored by older versions: the stored element is
// copied and the copy rewritten into the current form; the stored document never
// changes.

#include <QDomElement>

namespace hmi::model {

// The feature class names older versions stored. Each becomes the family-A class that
// couples no quadrant: the old features kept their upper quadrants apart, and a coupled
// class would overwrite the stored right values with the left ones.
struct LegacyFeatureNames
{
    static constexpr char upperQuadrants[] = "model::QuadFeatureUpper";
    static constexpr char upperQuadrantPair[] = "model::QuadFeatureUpperPair";
    static constexpr char notch[] = "model::NotchFeature";
    // The notch's one value child, and the factor from its value to a quadrant offset.
    static constexpr char notchValue[] = "depth";
    static constexpr float notchFactor = 0.5f;
    // The angle the quadrants of a former notch get.
    static constexpr char notchAngle[] = "45";
};

// The texts a shape option of version 1 stored.
struct LegacyShapeOptionTexts
{
    static constexpr const char* off[] = {"false", "off", "0"};
    static constexpr char on[] = "true";
};

// The element a part of the given stored version is read from: the element itself when
// current or when no step applies, else a rewritten copy.
QDomElement migratedPartElement(const QDomElement& stored, int version);
QDomElement migratedShapeOptionElement(const QDomElement& stored, int version);

} // namespace hmi::model
