#pragma once
// Rules that leaves of the configuration model share, each one class over param's leaf
// families:
//   FileTouchingLeaf<T>   a change of the leaf is a change of its file's configuration:
//                         the file is told before the write (a running unit restarts
//                         with it); the scan's settings are built on it;
//   ProtectedResetLeaf<T> every write resets the leaf to 0, unless the node it refers to
//                         is protected: then the observers only hear of the attempt;
//   OwnerDerivedDouble    a double computed from an owner node, following the owner and
//                         two of its children.

#include "param/derivedleaf.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QPointer>

#include <type_traits>

namespace hmi::model {

// Restarts a running unit of node's file (document/filenode.h).
void touchOwningFile(const hmi::param::Param* node);

template <typename T>
class FileTouchingLeaf : public hmi::param::ValueLeaf<T>
{
public:
    using hmi::param::ValueLeaf<T>::ValueLeaf;

    // A value the leaf cannot hold, or one equal to the current value once fitted,
    // changes nothing, not even the file. Otherwise the file is told first; the write
    // itself may still be refused (a protected leaf).
    bool setValue(const T& value) override
    {
        hmi::param::ParamSysLocker locker;
        if constexpr (std::is_same_v<T, double>) {
            if (!this->isStorable(value))
                return false;
        }
        if (this->equalRounded(this->storedValue(), this->fitted(value)))
            return false;
        touchOwningFile(this);
        return hmi::param::ValueLeaf<T>::setValue(value);
    }
};

template <typename T>
class ProtectedResetLeaf : public hmi::param::ValueLeaf<T>
{
public:
    ProtectedResetLeaf(hmi::param::Param* parent, const QString& name, hmi::param::Param* referenced,
                       const T& initial = T())
        : hmi::param::ValueLeaf<T>(parent, name, initial)
        , m_referenced(referenced)
    {
    }

    // The value given is not taken: the leaf goes back to 0 (false when it is 0 already
    // or the write is refused). While the referenced node is protected the leaf keeps
    // its value and its observers are told, as of a refused edit; false.
    bool setValue(const T& /*value*/) override
    {
        {
            hmi::param::ParamSysLocker locker;
            if (m_referenced && m_referenced->protectionMode() == hmi::param::Param::Protected) {
                this->notifyObservers(false);
                return false;
            }
        }
        return hmi::param::ValueLeaf<T>::setValue(T(0));
    }

    hmi::param::Param* referenced() const { return m_referenced; }

private:
    QPointer<hmi::param::Param> m_referenced;
};

class OwnerDerivedDouble : public hmi::param::DerivedLeaf<double>
{
public:
    // Computes the value from the owner; false keeps the previous value and leaves the
    // leaf due.
    using Rule = bool (*)(const hmi::param::Param& owner, double& value);

    // Follows the owner and its children at the two places (a place the owner does not
    // have adds nothing).
    OwnerDerivedDouble(hmi::param::Param* parent, const QString& name, hmi::param::Param* owner, int firstChild,
                       int secondChild, Rule rule);

    hmi::param::Param* owner() const { return m_owner; }

protected:
    bool recompute() const override;

private:
    QPointer<hmi::param::Param> m_owner;
    Rule m_rule;
};

extern template class FileTouchingLeaf<qint32>;
extern template class FileTouchingLeaf<bool>;
extern template class FileTouchingLeaf<double>;
extern template class ProtectedResetLeaf<qint32>;

} // namespace hmi::model
