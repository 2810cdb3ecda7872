/*
 * Rewrites parts and shape options stored by older versions into the form the current classes
 * read. A part passes through cumulative steps: version 1 gains a shape and a radius, versions up
 * to 2 have their feature converted, and a stored radius becomes a diameter in versions up to 3.
 * The steps work on a deep copy, which gets the current version number at the end.
 */
#include "model/config/partmigration.h"

#include "model/config/quadfeatures.h"
#include "param/enumcatalogue.h"
#include "param/xmlcontext.h"

#include <QLocale>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The same number as PartNode::storedVersion; a migrated copy is stamped with it.
constexpr int currentPartVersion = 5;
constexpr int currentShapeOptionVersion = 2;

QString valueOf(const QDomElement& element)
{
    // A null element or a missing attribute gives an empty string, which numberOf turns into 0.
    return element.attribute(QLatin1String(xml::valueAttribute));
}

// Stored numbers are written in the C locale; anything else reads as 0.
double numberOf(const QDomElement& element)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(valueOf(element), &ok);
    return ok ? number : 0.0;
}

QDomElement valueElement(QDomDocument document, const QString& tag, const QString& value)
{
    // QDomDocument is a shared handle, so the by-value parameter still creates the element in the
    // caller's document. The element has no parent until the caller appends it.
    QDomElement element = document.createElement(tag);
    element.setAttribute(QLatin1String(xml::valueAttribute), value);
    return element;
}

// A lower quadrant: its index, its offset and its angle.
void appendQuadrant(QDomElement& feature, const char* tag, int index, const QString& offset, const QString& angle)
{
    QDomDocument document = feature.ownerDocument();
    QDomElement quadrant = document.createElement(QLatin1String(tag));
    quadrant.appendChild(valueElement(document, QStringLiteral("index"), QString::number(index)));
    quadrant.appendChild(valueElement(document, QStringLiteral("offset"), offset));
    quadrant.appendChild(valueElement(document, QStringLiteral("angle"), angle));
    feature.appendChild(quadrant);
}

// The shortest text that reads back as the same double: a migrated file keeps its numbers.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The two values of a stored upper quadrant, as numbers.
std::pair<QString, QString> quadrantValues(const QDomElement& feature, const char* tag)
{
    // A missing quadrant or child is a null element here, so its value comes out as "0".
    const QDomElement quadrant = feature.firstChildElement(QLatin1String(tag));
    return {numberText(numberOf(quadrant.firstChildElement(QStringLiteral("offset")))),
            numberText(numberOf(quadrant.firstChildElement(QStringLiteral("angle"))))};
}

void migrateFeature(QDomElement& part)
{
    // The feature list holds one element, so the first child is the whole list.
    QDomElement feature = part.firstChildElement(QStringLiteral("features")).firstChildElement();
    if (feature.isNull())
        return;
    const QString type = feature.attribute(QLatin1String(xml::typeAttribute));
    using Names = LegacyFeatureNames;
    const QString& uncoupled = QuadFeatureA::staticClassName();
    if (type == QLatin1String(Names::upperQuadrants)) {
        // The left upper quadrant is copied down: offset 1.5 and angle 30 give a bottomLeft with
        // index 2, offset 1.5 and angle 30. The stored topLeft stays in place.
        const auto left = quadrantValues(feature, "topLeft");
        feature.setAttribute(QLatin1String(xml::typeAttribute), uncoupled);
        appendQuadrant(feature, "bottomLeft", 2, left.first, left.second);
    } else if (type == QLatin1String(Names::upperQuadrantPair)) {
        const auto left = quadrantValues(feature, "topLeft");
        const auto right = quadrantValues(feature, "topRight");
        feature.setAttribute(QLatin1String(xml::typeAttribute), uncoupled);
        appendQuadrant(feature, "bottomLeft", 2, left.first, left.second);
        appendQuadrant(feature, "bottomRight", 3, right.first, right.second);
    } else if (type == QLatin1String(Names::notch)) {
        // The value is halved for both lower quadrants: a stored 3 gives each an offset of 1.5,
        // with the fixed angle of 45.
        const double value = numberOf(feature.firstChildElement(QLatin1String(Names::notchValue)));
        const QString offset = numberText(value * double(Names::notchFactor));
        feature.setAttribute(QLatin1String(xml::typeAttribute), uncoupled);
        appendQuadrant(feature, "bottomLeft", 2, offset, QLatin1String(Names::notchAngle));
        appendQuadrant(feature, "bottomRight", 3, offset, QLatin1String(Names::notchAngle));
    }
}

} // namespace

QDomElement migratedPartElement(const QDomElement& stored, int version)
{
    // No step applies from version 4 on, so the element keeps its own version number.
    if (version >= 4)
        return stored;
    // Assigning a QDomElement only shares the node; the deep clone is what keeps the stored
    // document unchanged.
    QDomElement copy = stored.cloneNode(true).toElement();
    QDomDocument document = copy.ownerDocument();
    if (version <= 1) {
        // Every part was flat.
        copy.appendChild(valueElement(document, QStringLiteral("shape"), enumToString(PartEnum(0))));
        copy.appendChild(valueElement(document, QStringLiteral("radius"), QStringLiteral("0")));
    }
    if (version <= 2)
        migrateFeature(copy);
    // The curvature was stored as the radius; only a stored one is converted.
    const QDomElement storedRadius = stored.firstChildElement(QStringLiteral("radius"));
    // The test looks at the stored element, not the copy, so the radius of 0 added for version 1
    // is not converted.
    if (!storedRadius.isNull()) {
        const QDomElement diameter =
            valueElement(document, QStringLiteral("diameter"), numberText(2.0 * numberOf(storedRadius)));
        // The radius gives way to a diameter: 25 becomes 50. A diameter already present is removed
        // too, so that the copy holds one only.
        copy.removeChild(copy.firstChildElement(QStringLiteral("radius")));
        copy.removeChild(copy.firstChildElement(QStringLiteral("diameter")));
        copy.appendChild(diameter);
    }
    copy.setAttribute(QLatin1String(xml::versionAttribute), currentPartVersion);
    return copy;
}

QDomElement migratedShapeOptionElement(const QDomElement& stored, int version)
{
    if (version >= currentShapeOptionVersion)
        return stored;
    QDomElement copy = stored.cloneNode(true).toElement();
    const QString attribute = QLatin1String(xml::valueAttribute);
    if (stored.hasAttribute(attribute)) {
        const QString text = stored.attribute(attribute);
        // Comparisons use the stored text, not the rewritten one, so one replacement cannot
        // trigger another. "off" becomes the text of flag 0 and "true" that of flag 1; a text in
        // neither list stays as it is.
        for (const char* off : LegacyShapeOptionTexts::off)
            if (text == QLatin1String(off))
                copy.setAttribute(attribute, enumToString(PartFlagEnum(0)));
        if (text == QLatin1String(LegacyShapeOptionTexts::on))
            copy.setAttribute(attribute, enumToString(PartFlagEnum(1)));
    }
    copy.setAttribute(QLatin1String(xml::versionAttribute), currentShapeOptionVersion);
    return copy;
}

} // namespace hmi::model
