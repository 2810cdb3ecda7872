/*
 * Answers questions about a cursor from its kind code: which texts it shows, whether a child is
 * active, and where an annotation's kind leaf starts. Most answers are plain functions of the
 * code, so they can be asked without a node. Only the child's activity and the kind leaf look at a
 * parent in the tree, and both take the tree lock for it.
 */
#include "model/state/cursorkinds.h"

#include "model/state/cursornode.h"
#include "param/paramsys.h"

#include "base/exception.h"

#include <QCoreApplication>

namespace hmi::model {

namespace cursorTexts {

QString lockLabel()
{
    return QCoreApplication::translate("hmi::model::CursorLock", "Lock");
}

QString lockInfo()
{
    return QCoreApplication::translate("hmi::model::CursorLock", "The listed points of a locked cursor stay where they are");
}

QString colorLabel()
{
    return QCoreApplication::translate("hmi::model::CursorColor", "Colour");
}

QString colorInfo()
{
    return QCoreApplication::translate("hmi::model::CursorColor", "The colour the cursor is drawn in");
}

QString kindLabel()
{
    return QCoreApplication::translate("hmi::model::CursorKind", "Kind");
}

QString kindInfo()
{
    return QCoreApplication::translate("hmi::model::CursorKind", "What the cursor measures and how its points move");
}

} // namespace cursorTexts

bool CursorKindInfo::hasGateWidth(int kind)
{
    return kind == CursorNode::GateKind || kind == CursorNode::ScanGateKind;
}

bool CursorKindInfo::isActiveForKind(const hmi::param::Param* child)
{
    hmi::param::ParamSysLocker locker;
    const hmi::param::Param* parent = child ? child->parentParam() : nullptr;
    // A null child ends here too, and the message then carries an empty name.
    if (!parent)
        throw Exception(QCoreApplication::translate("hmi::model::CursorKindInfo", "%1 belongs to no cursor")
                            .arg(child ? child->objectName() : QString()),
                        ValueError);
    const auto* cursor = dynamic_cast<const CursorNode*>(parent);
    // The gate kinds answer before the parent is asked, so isChildActive has no say for their
    // children.
    if (cursor && hasGateWidth(cursor->kindValue()))
        return true;
    return parent->isChildActive(child);
}

bool CursorKindInfo::isGate(int kind)
{
    return kind == CursorNode::GateKind;
}

bool CursorKindInfo::isGateOrBox(int kind)
{
    return kind == CursorNode::GateKind || kind == CursorNode::RectBoxKind;
}

// The second leaf of an annotation starts at 4 and the first at 1.
int CursorKindInfo::annotationKindValue(int kind, bool second)
{
    if (kind != CursorNode::ScanGateKind)
        return 0;
    return second ? 4 : 1;
}

QString CursorKindInfo::widthLabel(int kind)
{
    if (hasGateWidth(kind))
        return QCoreApplication::translate("hmi::model::CursorWidth", "Gate width");
    if (kind == CursorNode::FreehandKind)
        return QCoreApplication::translate("hmi::model::CursorWidth", "Length");
    return QString();
}

QPair<QString, QString> CursorKindInfo::widthInfo()
{
    return {QCoreApplication::translate("hmi::model::CursorWidth", "The distance of the gate's end from its start"),
            QCoreApplication::translate("hmi::model::CursorWidth", "The distance of the cursor's two points")};
}

QString CursorKindInfo::widthInfo(int kind)
{
    const QPair<QString, QString> texts = widthInfo();
    // Kinds without a width label still get the second text, so an empty label, not this text,
    // tells that there is no width.
    return hasGateWidth(kind) ? texts.first : texts.second;
}

// Starts the row at 0 and then corrects it from the parent's kind, once; a later change of kind is
// not followed here. The cast finds a CursorNode only after the parent's construction has reached
// that class; before that the kind counts as 0.
template <bool Second>
AnnotationKindLeaf<Second>::AnnotationKindLeaf(hmi::param::Param* parent, const QString& name)
    : Row(parent, name, 0)
{
    hmi::param::ParamSysLocker locker;
    const auto* cursor = dynamic_cast<const CursorNode*>(parent);
    const int initial = CursorKindInfo::annotationKindValue(cursor ? cursor->kindValue() : 0, Second);
    if (!this->isWriteProtected() && this->value() != initial)
        this->setValue(initial);
}

// The header declares both as extern templates, so the constructor is compiled here alone.
template class AnnotationKindLeaf<false>;
template class AnnotationKindLeaf<true>;

} // namespace hmi::model
