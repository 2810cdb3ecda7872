#pragma once
// The texts of an annotation's attributes, one per attribute number 0 to 27, the same for
// the annotation table, its CSV export and the report. Each is the display text of one
// value of the annotation (its value rounded to its decimals, its unit's label after it),
// or the one not-applicable text when the annotation has no such value: an axis its view
// does not show, a value not set since the last evaluation, an evaluation record not
// filled.
//
//     for (int number = 0; number < AnnotationText::count; ++number)
//         row << AnnotationText::text(AnnotationText::Attribute(number), *node);
//
// Each call takes the tree lock.

#include <QString>

namespace hmi::model {

class AnnotationCursorNode;

class AnnotationText
{
public:
    // The attribute numbers, in the order of the table's columns and of the export.
    enum Attribute {
        Extent0,
        Extent1,
        Extent2,
        PlaneArea,
        BoxValue4,
        BoxPosition1,
        BoxPosition2,
        BoxValue17,
        EvalAmplitude1,
        EvalAmplitudeDb,
        EvalAmplitude2,
        EvalPosition0,
        Eval1Position2,
        Eval1Value17,
        Eval2Position2,
        Eval3Position2,
        EvalPosition1,
        EvalPosition2,
        BoundStart0,
        BoundEnd0,
        BoundLength0,
        BoundStart1,
        BoundEnd1,
        BoundLength1,
        BoundStart2,
        BoundEnd2,
        BoundLength2,
        EvalBoxValue,
        AttributeCount
    };
    static constexpr int count = AttributeCount;
    // The export writes the user texts of an annotation entry before this attribute.
    static constexpr int userTextsBefore = EvalBoxValue;

    // The text shown for a value the annotation does not have; never translated.
    static QString notApplicable();
    // The attribute's text; the not-applicable text for a number outside 0 to 27.
    static QString text(Attribute attribute, const AnnotationCursorNode& node);
    // Whether the annotation has the attribute's value (the text is then not the
    // not-applicable one); false for a number outside 0 to 27.
    static bool isApplicable(Attribute attribute, const AnnotationCursorNode& node);
    // The end bound minus the start bound of a data axis, with the start bound's decimals
    // and unit label right after the number, sign kept.
    static QString lengthText(const AnnotationCursorNode& node, int axis);
};

} // namespace hmi::model
