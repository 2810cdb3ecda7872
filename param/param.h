#pragma once
// The node of the process-wide parameter tree. Every model object, configuration
// section, view state and preference is a Param or a subclass. A node has a name
// (its object name), owns its children in order, knows its parent, carries a
// 64-bit serial and a set of texts and flags, and is found by name through a
// cached lookup or by path. The tree is guarded by the tree lock (ParamSys):
// lookups and structural changes expect the caller to hold a ParamSysLocker.
//
// Changes: a value setter stores, takes a fresh serial and calls notifyObservers(),
// which queues the node in the running transaction and tells its observers. At the
// outermost release the pending nodes are validated and then committed (the two
// change signals are emitted at most once per node and transaction) or reverted.

#include "base/exception.h"
#include "param/orderedset.h"
#include "param/paramhandle.h"

#include <QByteArray>
#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QDomElement>
#include <QObject>
#include <QVector>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

namespace hmi::param {

class ParamPrivate;
class XmlContext;
class XmlAttributes;

// The process-wide serial source: 1, 2, 3, ... from any thread.
quint64 nextSerial();

class ParamNotFoundException : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(ParamNotFoundException)
public:
    // The node's path and the missing name make the message.
    ParamNotFoundException(const class Param* node, const QString& name);
    explicit ParamNotFoundException(const QString& message);

    const Param* node() const { return m_node; }
    QString name() const { return m_name; }

private:
    const Param* m_node = nullptr;
    QString m_name;
};

// A typed lookup found a node of the wrong class.
class ParamCastException : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(ParamCastException)
public:
    ParamCastException(const Param* node, const QString& text, const QString& message, const QString& extra);
};

// The mismatch of one target class, so that a handler can catch it for that class.
template <typename T>
class ParamTypeMismatch : public ParamCastException
{
public:
    using ParamCastException::ParamCastException;
};

class Param : public QObject
{
    Q_OBJECT
    // A rename through the property system tells the parent too.
    Q_PROPERTY(QString objectName READ objectName WRITE setObjectName)
    Q_PROPERTY(QString label READ label WRITE setLabelFromVariant)
    Q_PROPERTY(QString longLabel READ longLabel)
    Q_PROPERTY(QString altLabel READ altLabel)
    Q_PROPERTY(QString infoText READ infoText)
    Q_PROPERTY(QString noteText READ noteText)
    Q_PROPERTY(QStringList dependencyPaths READ dependencyPaths)
    Q_PROPERTY(QStringList observerPaths READ observerPaths)
    Q_PROPERTY(bool writeProtected READ isWriteProtected)
    Q_PROPERTY(bool marked READ isMarked)
    Q_PROPERTY(bool editable READ isEditable)
    Q_PROPERTY(bool active READ isSelfActive)
    Q_PROPERTY(bool valid READ isValid)

public:
    // Applicability and editing hints read by the editors and the tree model.
    // The key names are stored in node XML.
    enum Flag {
        NoFlags = 0,
        InspectionOption = 0x01,   // applies when the inspection's option is set
        Advanced = 0x02,
        ModeOne = 0x04,            // applies in configuration mode 1
        ModeThree = 0x08,          // applies in configuration mode 3
        ModeTwo = 0x10,            // applies in configuration mode 2
        Compact = 0x20,
        WithData = 0x40,           // applies to files that hold data
        NotModeZero = 0x80,        // does not apply in configuration mode 0
        EditableAction = 0x100,    // editable although it holds no value
        EditablePreference = 0x200 // editable although it holds no value; edited apart
    };
    Q_DECLARE_FLAGS(Flags, Flag)
    Q_FLAG(Flags)

    enum ProtectionMode { InheritProtection = 0, Protected = 1, Writable = 2 };
    enum ValidationMode { InheritValidation = 0, ValidationOn = 1, ValidationOff = 2 };
    enum Kind { PlainKind = 0, ListKind = 3, DeferredRevertKind = 6 };

    // Attaches the node as the last child of parent (when given). A null name gives
    // a fixed default name; an empty one is kept.
    Param(Param* parent, const QString& name);
    ~Param() override;
    // Node objects come from an arena of their own, so that nodes made together lie
    // together (see nodearena_p.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;

    // --- virtual interface ---------------------------------------------------
    virtual QString label() const;
    virtual QString longLabel() const { return label(); }
    virtual QString shortLabel() const { return label(); }
    virtual Flags flags() const;
    // Reads the node's attributes, then hands each child the sub-element named after it.
    virtual void fromXml(const QDomElement& element);
    // The generic element: the node's attributes (writeXmlAttributes, then the class's
    // addXmlAttributes) and the elements of its children that carry something.
    virtual QDomElement toXml(XmlContext& context) const;
    // The attributes the class adds to the generic element, after the node's own; written
    // into the element toXml makes and by the text writer alike (XmlContext::documentBytes).
    virtual void addXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const;
    // Whether toXml, at the levels files and journals are written at (up to Persistent),
    // writes other than the generic element with addXmlAttributes: a class that overrides
    // toXml for more than that answers true, and the text writer then takes its element
    // from toXml.
    virtual bool hasOwnXml() const { return false; }
    // Whether the element toXml writes holds the children other than as the elements they
    // write themselves (it leaves some out, changes them, or writes them from a state of
    // its own). A class whose toXml does so answers true: the undo journal then writes the
    // whole element of such a node whenever one of its descendants changes.
    virtual bool altersChildXml() const { return false; }
    virtual bool validate(QString& message) const;
    // Null asks about the node itself. By default a child is active exactly when
    // its parent is.
    virtual bool isChildActive(const Param* child) const;
    virtual bool isMarked() const { return true; }
    virtual bool isEditable() const;
    virtual QString infoText() const;
    virtual QString noteText() const;
    virtual int dataType() const { return 0; }
    virtual QVariant toVariant() const { return QVariant(); }
    virtual bool setFromVariant(const QVariant& value);
    virtual QString altLabel() const { return label(); }
    virtual int kind() const { return PlainKind; }
    virtual bool isSerialCounted() const { return false; }
    virtual QString typeName() const { return staticTypeName(); }
    // Called on each observer of a changed node; by default passes the change on.
    virtual void dependencyChanged(Param* source);
    // Called when the node's link to one of its sources ends, the source's destruction
    // included: a node that keeps a source's address can forget it.
    virtual void sourceUnlinked(Param* source);
    // Called on a node when another node starts to observe it, under the tree lock.
    virtual void observerAdded() {}
    // Called when one of the two change signals gets a receiver, in the connecting thread,
    // which need not hold the tree lock.
    virtual void changeSignalConnected() {}
    // 0 refuses, 2 accepts, 1 asks checkValidity(). Also the access decision of
    // isAccessible(), which passes its context as the text.
    virtual int validityMode(QString& message) const;
    virtual bool checkValidity(QString& message) const;
    virtual void childAdded(Param* child);
    virtual void childRemoved(Param* child);
    // Called after moveChildToEnd moved the child at position from to the end.
    virtual void childMovedToEnd(int from) { Q_UNUSED(from); }
    // Called after a child took another name through setObjectName.
    virtual void childRenamed(Param* child, const QString& oldName);
    virtual void revert();
    virtual void commit();
    virtual void prepareRemoval();
    virtual void unblockSubtree();
    virtual void detachDependencies();
    virtual QString typeTag() const { return typeTagName(); }
    virtual QString className() const { return typeTagName(); }
    // The coordinate frame the node's positions are given in; by default its parent's,
    // and the global frame at the top.
    virtual ParamHandle transformRef(int which) const;
    virtual int version() const { return 1; }

    // --- XML ------------------------------------------------------------------------
    void readXmlAttributes(const QDomElement& element);
    // The stored class version of an element; 1 when absent or unreadable.
    static int readXmlVersion(const QDomElement& element);
    // The same, but 0 when the attribute is absent: for classes whose oldest stored form
    // wrote no version at all and must be told apart from version 1.
    static int readStoredXmlVersion(const QDomElement& element);
    static void setXmlVersionAttribute(QDomElement& element, int version);
    // The attributes every node writes at the context's level (version, persistent or
    // state-copy attributes), before those of its class.
    void writeXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const;
    // Whether writeXmlAttributes at the persistent level writes more than the version and
    // the type of a list's element (a text key, flags, the disabled mark): asked of many
    // nodes to tell that their elements carry nothing, without writing any attribute.
    bool writesPersistentMarks() const;
    // The generic element without the attributes of the node's class: for a class that
    // leaves those out at some levels.
    QDomElement plainXml(XmlContext& context) const;

    // --- identity ---------------------------------------------------------------------
    // A process-unique number, written into state copies instead of an address. A node
    // gets its number when it is first asked for it.
    quint64 identity() const;
    // The live node of that identity, or null.
    static Param* liveNode(quint64 identity);
    // Asks the processor for the memory a delivery reads of the node, some nodes ahead of
    // its turn in a pass over many pending nodes: tens of thousands of them do not stay in
    // the cache from one pass to the next. Only a hint; it changes nothing.
    void prefetch() const;
    // What a change reaching the node is about to read of it and of the nodes it tells,
    // asked for ahead: by default prefetch(). A change that reaches many observers one
    // after another asks for the next one's while it works on one.
    virtual void prefetchWorkingSet() const { prefetch(); }

    // --- structure -------------------------------------------------------------
    // Renames the node and tells its parent (childRenamed). QObject's own setObjectName,
    // called through a QObject pointer, does not tell it.
    void setObjectName(const QString& name);
    void setParent(Param* newParent);
    Param* parentParam() const { return h.parent; }
    Param* parent() const { return parentParam(); }
    const QList<Param*>& children() const;
    int childCount() const;
    void moveChildToEnd(Param* child);
    // Forgets a cached lookup of name, or every cached lookup for a null name.
    void dropCachedChild(const QString& name);

    // The parent as the owner class the caller knows it to be; no type check.
    // Throws (code 3) when the node has no parent.
    template <typename Owner>
    Owner* parentAs() const
    {
        if (Param* p = parentParam())
            return static_cast<Owner*>(p);
        throwNoParent();
    }

    // --- lookup (caller holds the tree lock) -------------------------------------
    // Never null: throws ParamNotFoundException. Misses are remembered too.
    Param* child(const QString& name) const;
    // The same lookup for code that expects misses: null instead of an exception.
    Param* tryChild(const QString& name) const;
    bool hasChild(const QString& name) const;
    // Throws ParamNotFoundException when index is not below the number of children.
    Param* childAt(const uint& index) const;
    void forgetCachedChild(Param* child) { dropCachedChild(child->objectName()); }
    // Direct children first, then each child's subtree in order; depth -1 is unlimited.
    Param* findChild(const QString& name, int depth) const;
    // The nearest node of that name among the ancestors' children and the ancestors.
    Param* findInAncestors(const QString& name, int depth) const;
    // The same, as the class T; a node of another class throws ParamTypeMismatch<T> (code 5).
    template <typename T>
    T* nearestAs(const QString& name, int depth = 0) const
    {
        Param* found = findInAncestors(name, depth);
        if (T* typed = dynamic_cast<T*>(found))
            return typed;
        throw ParamTypeMismatch<T>(parentParam(), typeMismatchClassText(), typeMismatchText(name, found), QString());
    }
    bool isSelfOrAncestor(const Param* node) const;
    Param* root() const;
    int depth(int start = 0) const;
    QString path() const;
    // Resolves and consumes the parts of a path from this node; null when it leads nowhere.
    Param* resolvePath(QStringList& parts) const;

    // --- texts -----------------------------------------------------------------
    void setTextKey(const QString& key);
    QString textKey() const;
    void setEncodedText(const QString& text);
    QString untranslatedLabel() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setFlags(Flags flags);
    static const QString& typeTagName();
    static const QString& staticTypeName();
    static const char* translationContext();
    // The names of the kinds 0 to 8, for the diagnostic view; empty beyond.
    static QString kindName(int kind);

    // --- serials, dependencies and change marking -----------------------------------
    void setSerial(quint64 serial);
    quint64 serial() const;
    quint64 latestSerial(bool recursive, bool filtered) const;
    void addDependency(Param* source);
    void addDependencyOnce(Param* source);
    void removeDependency(Param* source);
    void clearDependencies();
    void clearObservers();
    // Snapshots in the order the links were made.
    QVector<Param*> dependencies() const;
    QVector<Param*> observers() const;
    QStringList dependencyPaths() const;
    QStringList observerPaths() const;

    void notifyObservers(bool silent = false);
    bool isPending() const;
    // Changed in the running transaction and not yet delivered, also when the node waits
    // apart from the ordinary pending changes (see ParamSys::queueChange).
    bool isChanged() const { return h.changed || (h.pendingPosition < -1 && isQueuedApart()); }
    void clearChanged() { h.changed = false; }
    bool isDestroying() const;
    bool notificationsBlocked() const;
    // The commit of a plain node: emits the change signals once per transaction.
    void touchTransaction();

    // --- protection, validation, activity ---------------------------------------
    void setProtectionMode(int mode);
    int protectionMode() const;
    void unprotectForTransaction();
    bool isWriteProtected() const;
    void setValidationMode(int mode);
    int validationMode() const { return h.validationMode; }
    bool isValidationEnabled() const;
    bool isValid() const;
    bool isActive() const;
    bool isSelfActive() const { return isChildActive(nullptr); }
    // The validity decision of validityMode() and checkValidity(); a node being removed is accessible.
    bool isAccessible(QString& message) const;

    // Queued and unique connections to the two change signals.
    bool connectChanged(QObject* receiver, const char* slot);
    bool connectSubtreeChanged(QObject* receiver, const char* slot);

signals:
    // The node itself changed in a transaction.
    void signalChanged();
    // The node or a descendant changed in a transaction.
    void signalSubtreeChanged();

protected:
    // Records which change signals have receivers: a commit emits only those, so that it
    // never reads the object records of the many nodes nobody listens to. Final, so that
    // no class can connect past it.
    void connectNotify(const QMetaMethod& signal) final;
    void markSelf();
    void markAncestors();
    // notifyObservers for a node whose parent observes it and is delivered for it (a
    // stamp and its derived node): the node joins the pending changes only when its own
    // delivery is seen, through a receiver of its signals, or when the parent did not join.
    void notifyObserversThroughParent();
    // The working children list, for list nodes that reorder and restore their elements.
    QList<Param*>& childList();
    // Tells the delivery that the node's commit does nothing but touchTransaction(), so
    // that a change of the node that no receiver of its signals and no validation sees
    // need not be committed node by node (see ParamSys::queueChange). A class that sets
    // it keeps its commit() final, or a subclass whose commit does more withdraws it in
    // its constructor (plain false): a change of the node waiting apart then joins the
    // others, so that its commit runs.
    void setPlainCommit(bool plain = true);

private:
    [[noreturn]] void throwNoParent() const;
    // Most nodes of a change have no observer or one (a derived leaf its stamp, a holder
    // its leaf): those are told here, without a call into the general case.
    void tellObservers()
    {
        const int size = h.observers.size();
        if (size == 1)
            h.observers.first()->dependencyChanged(this);
        else if (size > 1)
            tellEachObserver();
    }
    void tellEachObserver();
    bool isQueuedApart() const;
    static QString typeMismatchClassText();
    QString typeMismatchText(const QString& name, const Param* found) const;
    void detachFromParent();
    void setLabelFromVariant(const QString& text);

    // What the passes over many nodes read (notification, validation, commit) lives in
    // the object itself, which a pass reads anyway for its virtual calls: a change of
    // tens of thousands of nodes then fetches no second record for each of them.
    struct Hot
    {
        Param* parent = nullptr;
        quint64 serial = 0;
        quint64 selfStamp = 0;
        quint64 subtreeStamp = 0;
        // 0 until identity() is first asked.
        mutable std::atomic<quint64> identity{0};
        qint8 validationMode = InheritValidation;
        qint8 protectionMode = InheritProtection;
        bool changed = false;
        bool destroying = false;
        bool notificationsBlocked = false;
        bool enabled = true;
        bool plainCommit = false;
        // Which of the two change signals ever had a receiver; written by whichever
        // thread connects.
        std::atomic<quint8> connectedSignals{0};
        // The node's place in the lock owner's pending changes; -1 when it is not there.
        // Below -1: the place among the changes kept apart, which only holds while that
        // place still names the node (they are left without touching their nodes).
        // Kept here rather than in a table of the pending nodes, which a transaction of
        // tens of thousands of nodes would read at random.
        int pendingPosition = -1;
        OrderedSet<Param> observers;
    };

    // The private record, made on the first write to it: most nodes (leaves without texts,
    // links or children of their own) never need one, and a read of a node without one
    // finds an empty record that all of them share. A write through a const node does not
    // compile; a const member that fills one of the record's caches asks for it with make().
    class LazyPrivate
    {
    public:
        LazyPrivate() = default;
        ~LazyPrivate();
        LazyPrivate(const LazyPrivate&) = delete;
        LazyPrivate& operator=(const LazyPrivate&) = delete;

        const ParamPrivate* operator->() const
        {
            const ParamPrivate* record = m_record.load(std::memory_order_acquire);
            return record ? record : empty();
        }
        ParamPrivate* operator->()
        {
            ParamPrivate* record = m_record.load(std::memory_order_acquire);
            return record ? record : make();
        }
        // The record, made if the node has none yet; two threads that make it at once get
        // the same one.
        ParamPrivate* make() const;
        bool exists() const { return m_record.load(std::memory_order_acquire) != nullptr; }

    private:
        static const ParamPrivate* empty();

        mutable std::atomic<ParamPrivate*> m_record{nullptr};
    };

    quint64 registerIdentity() const;

    Hot h;
    LazyPrivate d;

    friend class PendingChanges;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Param::Flags)

// The path language from the tree root, under the tree lock: names joined by '/',
// "#n" the n-th child, "~regexp" the first child whose name matches, "@" the child
// whose name ends with Param's holder suffix (else the node itself), "." the node
// reached. Null when the path leads nowhere.
Param* findParamByPath(const QString& path);
// target's path as seen from base; absolute when base lies more than four levels
// below their deepest common ancestor.
QString relativePathTo(const Param* target, const Param* base);
bool isValidName(const QString& name);
bool isValidPath(const QString& path);

// Texts of the path language.
inline constexpr char currentNodeMarker[] = ".";
inline constexpr char holderSuffix[] = "_hd";
inline constexpr char upOneLevel[] = "../";

} // namespace hmi::param
