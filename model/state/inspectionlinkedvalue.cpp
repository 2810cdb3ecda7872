/*
 * Makes a leaf whose value is taken from one end of an inspection's probe range and mapped by the
 * owning node. The constructor registers the chosen end as a source, recompute passes its value
 * through convert, and the limits take the same route at each call instead of being stored.
 * publishReference adds a reference to the leaf to its file's list. The template has two instances
 * that differ in class name alone, and the labelled class builds on the second to add display
 * texts.
 */
#include "model/state/inspectionlinkedvalue.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/inspectionnode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/listparam.h"
#include "param/noderef.h"
#include "param/paramsys.h"
#include "param/typeregistry.h"

namespace hmi::model {

namespace {

// The stored class names, one per twin.
const char* const inspectionLinkedNames[2] = {"model::InspectionLinkedValue", "model::InspectionLinkedValueB"};

} // namespace

template <int Id>
InspectionLinkedLeaf<Id>::InspectionLinkedLeaf(hmi::param::Param* parent, const QString& name,
                                               InspectionNode* source, bool useFirstSource)
    : hmi::param::DerivedLeaf<double>(parent, name)
    , m_source(source)
    , m_useFirstSource(useFirstSource)
{
    hmi::param::ParamSysLocker locker;
    // An absent inspection registers nothing; the leaf can still be built, and recompute then
    // answers false.
    if (hmi::param::DerivedLeaf<double>* chosen = chosenSource())
        addSource(chosen);
}

template <int Id>
hmi::param::DerivedLeaf<double>* InspectionLinkedLeaf<Id>::chosenSource() const
{
    const InspectionNode* inspection = m_source.data();
    if (!inspection)
        return nullptr;
    return m_useFirstSource ? inspection->probeRangeLow() : inspection->probeRangeHigh();
}

template <int Id>
double InspectionLinkedLeaf<Id>::convert(double value) const
{
    // InspectionValueOwner is no Param, so the parent is asked for it by a run-time cast; a node
    // class takes part by inheriting both.
    if (const auto* owner = dynamic_cast<const InspectionValueOwner*>(parentParam()))
        return owner->convert(value);
    return value;
}

template <int Id>
bool InspectionLinkedLeaf<Id>::recompute() const
{
    // The end is fetched afresh rather than kept from the constructor, since the guarded pointer
    // may have become null in the meantime.
    const hmi::param::DerivedLeaf<double>* chosen = chosenSource();
    if (!chosen)
        return false;
    store(convert(chosen->value()));
    return true;
}

template <int Id>
double InspectionLinkedLeaf<Id>::minimum() const
{
    hmi::param::ParamSysLocker locker;
    const hmi::param::DerivedLeaf<double>* chosen = chosenSource();
    return chosen ? convert(chosen->minimum()) : hmi::param::DerivedLeaf<double>::minimum();
}

template <int Id>
double InspectionLinkedLeaf<Id>::maximum() const
{
    hmi::param::ParamSysLocker locker;
    const hmi::param::DerivedLeaf<double>* chosen = chosenSource();
    return chosen ? convert(chosen->maximum()) : hmi::param::DerivedLeaf<double>::maximum();
}

template <int Id>
bool InspectionLinkedLeaf<Id>::publishReference(int index) const
{
    hmi::param::ParamSysLocker locker;
    FileNode* file = findOwningFile(this);
    if (!file || file->parentParam() != FilesSection::instance())
        return false;
    // Declared outside the try block so that withdraw can reach it; it stays null until the
    // reference exists, and deleting null does nothing.
    hmi::param::NodeRef<double>* reference = nullptr;
    // Whatever leaves the steps below, the list keeps none of what they began.
    const auto withdraw = [&reference] {
        delete reference;
        reference = nullptr;
    };
    try {
        auto* list = dynamic_cast<hmi::param::ListParam*>(file->child(QLatin1String(FileNode::Names::listChild)));
        if (!list)
            throw hmi::Exception(QStringLiteral("the file's reference list is no list"), hmi::WrongTypeError);
        // Index 2 and a value named rangeLow give reference2rangeLow.
        const QString name = QLatin1String(referencePrefix) + QString::number(index) + objectName();
        // A second element of one name would make the list's lookups by name answer
        // either of them.
        if (list->elementNamed(name))
            throw hmi::Exception(QStringLiteral("the reference list has an element named %1 already").arg(name),
                                 hmi::ValueError);
        // The snapshot comes before the new element and the commit after it; a taken name has
        // already left by then, with no change begun.
        list->snapshotElements();
        // Read-only, and removed from the list when this value goes.
        reference = new hmi::param::NodeRef<double>(list, name, const_cast<InspectionLinkedLeaf*>(this), QString(),
                                                    true, true);
        list->commitElements();
    } catch (const hmi::Exception& error) {
        withdraw();
        logError(QStringLiteral("Could not publish a reference to %1: %2").arg(path(), error.message()));
        return false;
    } catch (...) {
        withdraw();
        throw;
    }
    return true;
}

template <int Id>
const QString& InspectionLinkedLeaf<Id>::staticClassName()
{
    static const QString name = QString::fromLatin1(inspectionLinkedNames[Id]);
    return name;
}

template <int Id>
const QString& InspectionLinkedLeaf<Id>::staticTypeName()
{
    static const QString name =
        hmi::param::composeTypeName(hmi::param::DerivedLeaf<double>::staticTypeName(), staticClassName());
    return name;
}

// The member bodies are visible only here, so the instances the header declares extern must be
// made here. A further Id would need its own line and an entry in inspectionLinkedNames.
template class InspectionLinkedLeaf<0>;
template class InspectionLinkedLeaf<1>;

QString InspectionLinkedLabelledValue::label() const
{
    // Field width 0 adds no padding, so the untranslated text reads "Probe range low" or "Probe
    // range high".
    return tr("Probe range %1").arg(useFirstSource() ? tr("low") : tr("high"), 0, QLatin1Char(' '));
}

QString InspectionLinkedLabelledValue::infoText() const
{
    return tr("The %1 end of the inspection's probe range, as the view shows it.")
        .arg(useFirstSource() ? tr("lower") : tr("upper"), 0, QLatin1Char(' '));
}

QString InspectionLinkedLabelledValue::unitText() const
{
    return tr("elements");
}

const QString& InspectionLinkedLabelledValue::staticClassName()
{
    static const QString name = QStringLiteral("model::InspectionLinkedLabelledValue");
    return name;
}

const QString& InspectionLinkedLabelledValue::staticTypeName()
{
    // Composed from the type name of the direct base, the second twin, as the twin's own is from
    // DerivedLeaf.
    static const QString name = hmi::param::composeTypeName(InspectionLinkedValueB::staticTypeName(), staticClassName());
    return name;
}

} // namespace hmi::model
