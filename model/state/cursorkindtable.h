#pragma once
// What every cursor kind 0 to 16 asks of its node and of the cursor list, one constant row
// per kind, readable without the node classes:
//
//     const CursorKindRow& row = cursorKindRow(kind);
//     CursorNode* node = createCursorNode(cursorNodeClass(kind, isAnnotation), list, id, -1, kind,
//                                         styles, viewId);   // cursorvariants.h
//     node->pointCount.setCount(uint(row.points));
//
// The kinds' names are those of the catalogue's CursorPrimaryEnum, each the class of the
// cursor that uses the code; 0 and 8 are used by none.

namespace hmi::model {

// The node classes a cursor is made with. Nothing stores these: a node is stored under
// its own class name.
enum class CursorNodeClass {
    Plain,           // CursorNode: one-point and line cursors
    Extended,        // ExtendedCursorNode: the cursors that measure through two records
    Annotation,      // AnnotationCursorNode: the boxes
    AnnotationEntry, // AnnotationEntryNode: a box made as an annotation
};

struct CursorKindRow
{
    CursorNodeClass nodeClass;
    // The points the node's list is sized to when the cursor is made; 0 for the cursors
    // whose points are added later.
    int points;
    // Whether the cursor may become its list's current cursor.
    bool selectable;
    // Whether a list holds at most one cursor of the kind.
    bool onePerList;
    // Whether a cursor class uses the code.
    bool used;
};

inline constexpr int cursorKindCount = 17;

inline constexpr CursorKindRow cursorKindRows[cursorKindCount] = {
    {CursorNodeClass::Plain, 0, false, false, false},     // 0: none
    {CursorNodeClass::Plain, 1, true, false, true},       // 1: cartesian
    {CursorNodeClass::Plain, 1, true, false, true},       // 2: segment line
    {CursorNodeClass::Plain, 1, true, false, true},       // 3: angular
    {CursorNodeClass::Extended, 2, true, false, true},    // 4: freehand
    {CursorNodeClass::Extended, 2, true, false, true},    // 5: gate
    {CursorNodeClass::Annotation, 4, true, false, true},  // 6: rectangle box
    {CursorNodeClass::Annotation, 4, true, false, true},  // 7: angular box
    {CursorNodeClass::Plain, 0, false, false, false},     // 8: none
    {CursorNodeClass::Plain, 1, true, false, true},       // 9: hyperbolic
    {CursorNodeClass::Plain, 1, true, false, true},       // 10: frame extractor
    {CursorNodeClass::Plain, 1, true, true, true},        // 11: linked crosshair
    {CursorNodeClass::Extended, 0, true, true, true},     // 12: correction curve
    {CursorNodeClass::Extended, 0, true, true, true},     // 13: recorded curve
    {CursorNodeClass::Extended, 0, true, true, true},     // 14: computed curve
    {CursorNodeClass::Extended, 2, true, true, true},     // 15: scan gate
    {CursorNodeClass::Plain, 1, false, true, true},       // 16: hover crosshair
};

// The row of a kind; a code outside 0 to 16 reads the row of 0, which no class uses.
constexpr const CursorKindRow& cursorKindRow(int kind)
{
    return cursorKindRows[kind >= 0 && kind < cursorKindCount ? kind : 0];
}

// The node class of a cursor of the kind: a box made as an annotation has the annotation
// entry's node, every other cursor its kind's.
constexpr CursorNodeClass cursorNodeClass(int kind, bool annotation)
{
    const CursorNodeClass nodeClass = cursorKindRow(kind).nodeClass;
    return annotation && nodeClass == CursorNodeClass::Annotation ? CursorNodeClass::AnnotationEntry : nodeClass;
}

} // namespace hmi::model
