/*
 * Implements a proxy leaf that answers with what another node, its source, says. Values go through
 * a cache: a change of the source reaches dependencyChanged(), which invalidates the proxy, and
 * recompute() fetches the source's value again. Texts, flags and limits are asked of the source at
 * each call. The source is held twice: as a guarded pointer that turns null when the object dies,
 * and as the plain pointer m_linkedSource, set once the source is registered as a dependency and
 * cleared by sourceUnlinked().
 */
#include "param/noderef.h"

#include "param/derivedleaf_impl.h"
#include "param/listparam.h"

namespace hmi::param {

// A proxy whose source object is gone answers like an empty node rather than
// reaching through a null pointer.

template <typename T>
NodeRef<T>::NodeRef(Param* parent, const QString& name, Param* source, const QString& label, bool readOnly,
                    bool autoRemove, bool withHolder)
    : DerivedLeaf<T>(parent, name, withHolder)
    , m_source(source)
    , m_sourcePath(source ? source->path() : QString())
    , m_labelOverride(label)
    , m_autoRemove(autoRemove)
    , m_readOnly(readOnly)
{
    ParamSysLocker locker;
    if (source) {
        this->addDependency(source);
        m_linkedSource = source;
    }
}

// Registers no dependency and leaves m_linkedSource null, which is how linkSource() later sees
// that there is still something to do.
template <typename T>
NodeRef<T>::NodeRef(Param* parent, const QString& name, Param* source, Unlinked)
    : DerivedLeaf<T>(parent, name, false)
    , m_source(source)
    , m_sourcePath(source ? source->path() : QString())
    , m_autoRemove(false)
    , m_readOnly(false)
{
}

template <typename T>
void NodeRef<T>::linkSource()
{
    ParamSysLocker locker;
    Param* source = m_source.data();
    // The second test keeps the same source from being registered twice when this is called again.
    if (!source || m_linkedSource == source)
        return;
    this->addDependency(source);
    m_linkedSource = source;
    // Its value did not change by being heard: nobody is told, the next read recomputes.
    this->markStaleQuietly();
}

template <typename T>
const Leaf* NodeRef<T>::sourceLeaf() const
{
    // Any leaf will do here, whatever its value type, while typedSource() needs the same T. A
    // NodeRef<QString> on a ValueLeaf<double> thus still forwards displayText() and unit(), but
    // its setValue() returns false.
    return dynamic_cast<const Leaf*>(m_source.data());
}

template <typename T>
ValueLeaf<T>* NodeRef<T>::typedSource() const
{
    return dynamic_cast<ValueLeaf<T>*>(m_source.data());
}

template <typename T>
void NodeRef<T>::setSource(Param* source)
{
    ParamSysLocker locker;
    // A source that has died compares equal to null, so setSource(nullptr) then returns here and
    // the remembered path survives. With a live source the same call goes on and clears the path.
    if (source == m_source)
        return;
    if (m_source)
        this->removeDependency(m_source);
    // No source leaves the proxy empty: it answers like one whose source is gone.
    if (source)
        this->addDependency(source);
    m_source = source;
    m_linkedSource = source;
    m_sourcePath = source ? source->path() : QString();
    // Unlike in linkSource(), the proxy now stands for another node, so its value counts as
    // changed.
    this->invalidate();
}

template <typename T>
QString NodeRef<T>::label() const
{
    // The test is for null, not empty: an override of "" is a label and hides the source's, while
    // the default QString() lets the source's through. shortLabel() does not look at the override.
    if (!m_labelOverride.isNull())
        return m_labelOverride;
    return m_source ? m_source->label() : QString();
}

template <typename T>
QString NodeRef<T>::longLabel() const
{
    if (!m_labelOverride.isNull())
        return m_labelOverride;
    return m_source ? m_source->longLabel() : QString();
}

template <typename T>
QString NodeRef<T>::shortLabel() const
{
    return m_source ? m_source->shortLabel() : QString();
}

template <typename T>
Param::Flags NodeRef<T>::flags() const
{
    return m_source ? m_source->flags() : Param::Flags();
}

template <typename T>
bool NodeRef<T>::isMarked() const
{
    return m_source && m_source->isMarked();
}

template <typename T>
bool NodeRef<T>::isEditable() const
{
    return !m_readOnly && m_source && m_source->isEditable();
}

template <typename T>
QString NodeRef<T>::infoText() const
{
    return m_source ? m_source->infoText() : QString();
}

template <typename T>
QString NodeRef<T>::noteText() const
{
    return m_source ? m_source->noteText() : QString();
}

template <typename T>
int NodeRef<T>::validityMode(QString& message) const
{
    // Without a source, message stays as the caller passed it.
    return m_source ? m_source->validityMode(message) : 2;
}

template <typename T>
int NodeRef<T>::decimals() const
{
    const Leaf* leaf = sourceLeaf();
    return leaf ? leaf->decimals() : DerivedLeaf<T>::decimals();
}

template <typename T>
int NodeRef<T>::unit() const
{
    const Leaf* leaf = sourceLeaf();
    return leaf ? leaf->unit() : 0;
}

template <typename T>
QString NodeRef<T>::displayText() const
{
    const Leaf* leaf = sourceLeaf();
    return leaf ? leaf->displayText() : QString();
}

template <typename T>
QString NodeRef<T>::displayName() const
{
    const Leaf* leaf = sourceLeaf();
    return leaf ? leaf->displayName() : DerivedLeaf<T>::displayName();
}

template <typename T>
bool NodeRef<T>::setValue(const T& value)
{
    ValueLeaf<T>* source = typedSource();
    // The proxy's own cache is not written: the source decides whether it takes the value, and its
    // result is passed on.
    return source && source->setValue(value);
}

// A source that is not a leaf of the same value type (or is gone) has no limits to
// give: the proxy then answers those of its value type and accepts what it is given.
template <typename T>
template <typename Result, typename... Args>
Result NodeRef<T>::fromSource(Result (ValueLeaf<T>::*operation)(Args...) const, const Result& fallback,
                              const Args&... args) const
{
    const ValueLeaf<T>* leaf = typedSource();
    // A call through a member pointer is still virtual, so an override in the source's own class
    // answers.
    return leaf ? (leaf->*operation)(args...) : fallback;
}

template <typename T>
T NodeRef<T>::defaultValue() const
{
    return fromSource(&ValueLeaf<T>::defaultValue, T());
}

template <typename T>
T NodeRef<T>::maximum() const
{
    return fromSource(&ValueLeaf<T>::maximum, ValueTraits<T>::highest());
}

template <typename T>
T NodeRef<T>::minimum() const
{
    return fromSource(&ValueLeaf<T>::minimum, ValueTraits<T>::lowest());
}

template <typename T>
T NodeRef<T>::rangeMaximum() const
{
    return fromSource(&ValueLeaf<T>::rangeMaximum, ValueTraits<T>::highest());
}

template <typename T>
T NodeRef<T>::rangeMinimum() const
{
    return fromSource(&ValueLeaf<T>::rangeMinimum, ValueTraits<T>::lowest());
}

template <typename T>
T NodeRef<T>::step() const
{
    return fromSource(&ValueLeaf<T>::step, ValueTraits<T>::defaultStep());
}

template <typename T>
T NodeRef<T>::classMinimum() const
{
    return fromSource(&ValueLeaf<T>::classMinimum, ValueTraits<T>::lowest());
}

template <typename T>
T NodeRef<T>::classMaximum() const
{
    // The fallback differs from that of maximum() and rangeMaximum(), which use highest().
    return fromSource(&ValueLeaf<T>::classMaximum, ValueTraits<T>::noLimitMaximum());
}

template <typename T>
bool NodeRef<T>::accepts(const T& value) const
{
    // The template arguments are spelled out because Args would otherwise be deduced as const T&
    // from the operation and as T from the value, which does not compile.
    return fromSource<bool, const T&>(&ValueLeaf<T>::accepts, true, value);
}

template <typename T>
QVariant NodeRef<T>::traits(bool useRangeLimits) const
{
    const Leaf* leaf = sourceLeaf();
    return leaf ? leaf->traits(useRangeLimits) : DerivedLeaf<T>::traits(useRangeLimits);
}

template <typename T>
bool NodeRef<T>::recompute() const
{
    if (ValueLeaf<T>* source = typedSource())
        this->store(source->value());
    return true;
}

template <typename T>
void NodeRef<T>::dependencyChanged(Param* from)
{
    // When the notice comes from the linked source, the plain pointer is enough. A null sender or
    // another dependency falls back to the guarded pointer, which may be null; the proxy is then
    // simply invalidated.
    Param* source = from && from == m_linkedSource ? from : m_source.data();
    if (source && source->notificationsBlocked()) {
        // A source with blocked notifications never invalidates the proxy: either the proxy leaves
        // its list or the notice is dropped. A proxy that is blocked itself does not remove
        // itself.
        if (!this->notificationsBlocked() && m_autoRemove) {
            auto* list = dynamic_cast<ListParam*>(this->parentParam());
            if (!list)
                throw Exception(this->path() + QCoreApplication::translate("hmi::param::NodeRef", " is not in a list"),
                                InternalError);
            list->removeElement(this); // deletes this proxy: nothing may follow
        }
        return;
    }
    this->invalidate();
}

template <typename T>
void NodeRef<T>::sourceUnlinked(Param* source)
{
    // The plain pointer does not notice the object's end. Left in place, it could match a later
    // object at the same address; cleared, it also lets linkSource() register the source again.
    if (source == m_linkedSource)
        m_linkedSource = nullptr;
}

template <typename T>
const QString& NodeRef<T>::staticClassName()
{
    return storedValueInstanceName<StoredTemplate::NodeRef, T>();
}

template <typename T>
const QString& NodeRef<T>::staticTypeName()
{
    static const QString name = composeTypeName(DerivedLeaf<T>::staticTypeName(), staticClassName());
    return name;
}

// The member definitions are visible only here, so a further value type needs a line in this list
// and its extern counterpart in the header, or its users will not link.
template class NodeRef<QString>;
template class NodeRef<qint32>;
template class NodeRef<quint32>;
template class NodeRef<double>;
template class NodeRef<QDateTime>;
template class NodeRef<Point3>;

} // namespace hmi::param
