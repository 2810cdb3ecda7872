#pragma once
// What a cursor's children answer by the cursor's kind, and the texts of its leaves:
//
//     if (CursorKindInfo::hasGateWidth(cursor->kindValue())) ...   // gates and annotations
//     new AnnotationKindLeafA(cursorNode, QStringLiteral("annotationKind"));   // 1 for kind 15
//
// The kinds with rules are those of CursorNode::Kind, named after the cursor classes that
// use them (the cursor list makes them by the same codes).

#include "model/state/stateparameters.h"
#include "param/valueleaf.h"

#include <QPair>
#include <QString>

#include <type_traits>

namespace hmi::model {

// The translated texts of the cursor's leaves: the lock, the colour and the kind, a
// label and a description each, each pair in its own context.
namespace cursorTexts {
QString lockLabel();
QString lockInfo();
QString colorLabel();
QString colorInfo();
QString kindLabel();
QString kindInfo();
} // namespace cursorTexts

struct CursorKindInfo
{
    // Gates and annotations keep a width between their two points.
    static bool hasGateWidth(int kind);
    // A child of a cursor is active for gates and annotations, otherwise as its parent
    // says. Exception code 3 for a child without a parent; a parent that is no cursor
    // has kind 0.
    static bool isActiveForKind(const hmi::param::Param* child);
    static bool isGate(int kind);
    // The gate and the box: the kinds whose points keep an order along both axes.
    static bool isGateOrBox(int kind);
    // The value of an annotation's kind leaf: 1 (4 for the second leaf) for kind 15, else 0.
    static int annotationKindValue(int kind, bool second);
    // The label of the width: a gate's width, a freehand cursor's length; null otherwise.
    static QString widthLabel(int kind);
    // The descriptions of the width: the first for gates and annotations, the second for
    // every other kind.
    static QPair<QString, QString> widthInfo();
    static QString widthInfo(int kind);
};

// A leaf with its label and description from two text functions.
template <typename Base, QString (*Label)(), QString (*Info)()>
class TextedLeaf : public Base
{
public:
    using Base::Base;
    QString label() const override { return Label(); }
    QString infoText() const override { return Info(); }
};

// The kind leaf of an annotation cursor's node: an int leaf that starts at
// CursorKindInfo::annotationKindValue of its parent cursor's kind.
template <bool Second>
class AnnotationKindLeaf
    : public std::conditional_t<Second, statedef::AnnotationKindBRow, statedef::AnnotationKindARow>
{
public:
    using Row = std::conditional_t<Second, statedef::AnnotationKindBRow, statedef::AnnotationKindARow>;
    AnnotationKindLeaf(hmi::param::Param* parent, const QString& name);
};

using AnnotationKindLeafA = AnnotationKindLeaf<false>;
using AnnotationKindLeafB = AnnotationKindLeaf<true>;

extern template class AnnotationKindLeaf<false>;
extern template class AnnotationKindLeaf<true>;

} // namespace hmi::model
