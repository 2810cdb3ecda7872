/*
 * Creates cursor nodes through a table indexed by node class, and holds the behaviour that the
 * extended cursor and annotation entry nodes add to their bases. An extended node starts with both
 * measurements marked invalid, converts older stored kind codes while loading, and hands out the
 * first record as one gate reading. An annotation entry builds its user texts first and then
 * depends on its children, so that the texts count among them. Removal goes through the owning
 * list and delivers notifications at once, with a second attempt when the node is back afterwards.
 */
#include "model/state/cursorvariants.h"

#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <iterator>

namespace hmi::model {

using hmi::param::ListParam;
using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

namespace {

// Gives every node class the same plain function signature, since the address of a constructor
// cannot be taken for the table below.
template <typename Node>
CursorNode* createVariant(Param* parent, const QString& name, int id, int kind, const StylePair& styles,
                          const QString& viewId)
{
    return new Node(parent, name, id, kind, styles, viewId);
}

using CursorNodeCreator = CursorNode* (*)(Param* parent, const QString& name, int id, int kind,
                                          const StylePair& styles, const QString& viewId);

// In the order of CursorNodeClass.
constexpr CursorNodeCreator nodeCreators[] = {
    &createVariant<CursorNode>,
    &createVariant<ExtendedCursorNode>,
    &createVariant<AnnotationCursorNode>,
    &createVariant<AnnotationEntryNode>,
};

} // namespace

// --- the extended cursor -------------------------------------------------------------------------

ExtendedCursorNode::ExtendedCursorNode(Param* parent, const QString& name, int id, int kind, const StylePair& styles,
                                       const QString& viewId)
    : ModelNode<ExtendedCursorNode, CursorNode>(parent, name, id, kind, styles, viewId)
    , measurementA(this, QStringLiteral("measurementA"))
    , measurementB(this, QStringLiteral("measurementB"))
    , kindCodeA(this, QStringLiteral("kindCodeA"))
    , kindCodeB(this, QStringLiteral("kindCodeB"))
    , storedA(this, QStringLiteral("storedA"), false)
    , storedB(this, QStringLiteral("storedB"), false)
    , gateDisplayMode(this, QStringLiteral("gateDisplayMode"), PeakMode)
    , absoluteDetection(this, QStringLiteral("absoluteDetection"), false)
    , tracking(this, QStringLiteral("tracking"), false)
    , levelTracking(this, QStringLiteral("levelTracking"), false)
    , extraReading(this, QStringLiteral("extraReading"), false)
{
    // A new node has measured nothing yet, so gateReading() reports valid as false until the flag
    // of the first record is set.
    measurementA.clearValidFlag();
    measurementB.clearValidFlag();
}

void ExtendedCursorNode::fromXml(const QDomElement& element)
{
    // From version 2 on the codes are current. Converting them again would be wrong, because only
    // version 1 used "2" and "3" in the older sense.
    if (readXmlVersion(element) >= 2) {
        CursorNode::fromXml(element);
        return;
    }
    // The reader's own copy: the caller's document stays as it was.
    QDomElement copy = element.cloneNode(true).toElement();
    const QString valueAttribute = QLatin1String(hmi::param::xml::valueAttribute);
    const QDomElement stored = copy.firstChildElement(kindCodeB.objectName());
    if (!stored.isNull() && stored.hasAttribute(valueAttribute)) {
        QString text = stored.attribute(valueAttribute);
        // A version 1 code "2" becomes "4" and "3" becomes "5"; a code in neither place of the
        // older table is kept as it stands.
        for (int i = 0; i < 2; ++i) {
            if (text == QLatin1String(olderKindCodes[i])) {
                text = QLatin1String(currentKindCodes[i]);
                break;
            }
        }
        // The replacement must come from the same document as the copy. It carries the value
        // attribute only, so anything else on the stored element is dropped.
        QDomElement rewritten = copy.ownerDocument().createElement(stored.tagName());
        rewritten.setAttribute(valueAttribute, text);
        copy.replaceChild(rewritten, stored);
    }
    CursorNode::fromXml(copy);
}

ExtendedCursorNode::GateReading ExtendedCursorNode::gateReading() const
{
    // One lock spans all four reads, so the flag, the indexes and the amplitude belong to the same
    // state of the record.
    ParamSysLocker locker;
    GateReading reading;
    reading.valid = measurementA.validFlag();
    reading.frameIndex = measurementA.xIndex->value();
    reading.sampleIndex = measurementA.stepIndex->value();
    reading.amplitude = measurementA.sizingAmplitude->value();
    return reading;
}

// --- the annotation entry ------------------------------------------------------------------------

AnnotationEntryNode::AnnotationEntryNode(Param* parent, const QString& name, int id, int kind,
                                         const StylePair& styles, const QString& viewId)
    : ModelNode<AnnotationEntryNode, AnnotationCursorNode>(parent, name, id, kind, styles, viewId)
{
    ParamSysLocker locker;
    appendUserTexts(userTextCount);
    for (Param* child : children())
        addDependency(child);
    // The texts are shown in the view's units: a change of its scale mode changes them.
    hmi::param::ListParam* views = findOwningFile(this)->worker()->itemsC;
    // The view is looked up once, by the name the node asks for. If no such child exists or it is
    // no ViewNode, the cast gives null and the scale mode is simply not followed.
    auto* view = dynamic_cast<ViewNode*>(views->tryChild(viewRef.requestedName()));
    if (view)
        addDependency(&view->settings.scaleMode);
}

void AnnotationEntryNode::appendUserTexts(int count)
{
    ParamSysLocker locker;
    for (int i = 0; i < count; ++i) {
        const QString base = QLatin1String(userTextBaseName);
        // The suffix is the new text's position counted from 1, left out for the first: a list of
        // four holds userText to userText4, and a further text becomes userText5. Names therefore
        // stay unique over repeated calls.
        const QString name = m_userTexts.empty() ? base : base + QString::number(m_userTexts.size() + 1);
        m_userTexts.push_back(std::make_unique<hmi::param::TextLeaf>(this, name, QString()));
    }
}

const hmi::param::TextLeaf& AnnotationEntryNode::userTextLeaf(int column) const
{
    // The sign is tested before the cast, as -1 would turn into a huge size_t. With four texts,
    // columns -1 and 4 both give index 0, which needs a list that is not empty; the constructor
    // sees to that. Callers hold the lock.
    const bool inList = column >= 0 && size_t(column) < m_userTexts.size();
    return *m_userTexts[inList ? size_t(column) : 0];
}

QString AnnotationEntryNode::userText(int column) const
{
    ParamSysLocker locker;
    return userTextLeaf(column).value();
}

QString AnnotationEntryNode::userTextForDisplay(int column) const
{
    ParamSysLocker locker;
    return userTextLeaf(column).toString();
}

void AnnotationEntryNode::setUserText(const QString& text, int column)
{
    ParamSysLocker locker;
    // Unlike reading, writing has no fallback to the first text, which a stray column would
    // otherwise overwrite.
    if (column >= 0 && size_t(column) < m_userTexts.size())
        m_userTexts[size_t(column)]->setValue(text);
}

// --- making and removing nodes -------------------------------------------------------------------

CursorNode* createCursorNode(CursorNodeClass nodeClass, Param* parent, const QString& name, int id, int kind,
                             const StylePair& styles, const QString& viewId)
{
    const auto index = size_t(nodeClass);
    // A class value beyond the table, or a negative one that the cast made huge, falls back to
    // entry 0, the plain cursor node.
    return nodeCreators[index < std::size(nodeCreators) ? index : 0](parent, name, id, kind, styles, viewId);
}

bool removeCursorNode(ListParam* list, const QString& id)
{
    if (!list)
        return true;
    ParamSysLocker locker;
    // The first delivery carries the caller's pending changes too: when they are refused,
    // the removal is rolled back with them, and the second attempt runs alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Looked up afresh in each attempt: after a delivery that went through, the second pass
        // finds nothing and returns true here.
        Param* node = list->elementNamed(id);
        if (!node)
            return true;
        list->snapshotElements();
        list->removeElement(node);
        list->commitElements();
        ParamSys::deliverNotifications();
    }
    // Reached only after two deliveries, so a node still found here has come back twice.
    if (!list->elementNamed(id))
        return true;
    logError(QCoreApplication::translate("CursorNode", "The cursor node %1 could not be removed from %2")
                 .arg(id, list->path()));
    return false;
}

} // namespace hmi::model
