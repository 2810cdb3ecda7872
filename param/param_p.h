#pragma once
// The private record of Param, shared by the files that implement the node.

#include "param/orderedset_p.h"
#include "param/param.h"

#include <QCache>

namespace hmi::param {

quint64 nextIdentity();

class ParamPrivate
{
public:
    QList<Param*> children;
    Param* parent = nullptr;
    QString textKey;
    QByteArray longText;
    QByteArray mediumText;
    QByteArray labelText;
    mutable QString derivedLabel;
    bool enabled = true;
    Param::Flags flags;
    bool changed = false;
    bool destroying = false;
    bool notificationsBlocked = false;
    OrderedSet<Param> observers;
    OrderedSet<Param> dependencies;
    mutable QCache<QString, Param*> childCache{100}; // lookups by name, misses included
    quint64 selfStamp = 0;
    quint64 subtreeStamp = 0;
    quint64 serial = nextSerial();
    int protectionMode = Param::InheritProtection;
    int validationMode = Param::InheritValidation;
    quint64 protectionStamp = 0;
    const quint64 identity = nextIdentity();
};

} // namespace hmi::param
