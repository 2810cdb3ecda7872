/*
 * Builds the subtree of a configuration, computes its derived leaves, checks it and takes it down.
 * The constructor wires the children: the product id feeds the product properties, the probes and
 * scans feed the configuration kind, and the inspection settings' device reference feeds the
 * inspection flag. The validation mode switches the owning file's validation, and any mode but 0
 * makes that leaf's range check walk the whole configuration. Construction order matters, because
 * children are linked to siblings that must already exist.
 */
#include "model/document/confignode.h"

#include "base/logger.h"
#include "base/messagebox.h"
#include "base/productcatalogue.h"
#include "model/document/filenode.h"
#include "param/derivedleaf_impl.h"
#include "param/devsection.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::param {
// Instantiated here, where derivedleaf_impl.h is included, and in hmi::param because an explicit
// instantiation must stand in a namespace enclosing its template.
template class DerivedLeaf<ConfigFamilyEnum>;
}

namespace hmi::model {

using namespace hmi::param;

namespace {

// The leaf whose check runs the configuration's own check; guarded by the tree lock.
const ValidationModeLeaf* checkingLeaf = nullptr;

const char productDisplayKey[] = "uiName";
// The product id, then the application's name.
const char missingProductFormat[] = "No definition of the product %1 was found; %2 uses its default product.";

} // namespace

const char ConfigNode::inspectionFlagPath[] = "offline";

// --- product properties -----------------------------------------------------------------

QVariantHash ProductProperties::properties() const
{
    // The hash is returned by value, so the caller's copy is made while the lock is still held.
    ParamSysLocker locker;
    return value();
}

QVariantHash ProductProperties::refreshedProperties()
{
    ParamSysLocker locker;
    try {
        refresh();
    } catch (const Exception& e) {
        // A failed refresh is logged with the leaf's path and answered with an empty hash instead
        // of being thrown on to the caller.
        logCritical(path() + QStringLiteral(": ") + e.message());
        return {};
    }
    return value();
}

QString ProductProperties::fallbackProductId()
{
    return ProductCatalogue::defaultProductId();
}

bool ProductProperties::recompute()
{
    QVariantHash& properties = valueRef();
    properties.clear();
    QString id = parentAs<ConfigNode>()->productId()->value();
    if (!productCatalogue().productFileExists(id)) {
        showMessageBox(MessageCritical, QString::fromLatin1(missingProductFormat).arg(id, QCoreApplication::applicationName()),
                       QString(), QString(), nullptr);
        logCritical(id + QStringLiteral(": no product definition, the default product stands in"));
        // Only the local id changes: the productId leaf keeps the id that has no definition, so
        // the next recompute looks for that id again and shows the message again if it is still
        // missing.
        id = fallbackProductId();
    }
    // An unreadable definition (the default product's among them) reaches the reader
    // that refreshes the table, with the table left empty; readers take their own
    // defaults then.
    properties = productCatalogue().productDefinition(id);
    return !properties.isEmpty();
}

// --- validation mode --------------------------------------------------------------------

ValidationModeLeaf::ValidationModeLeaf(Param* parent, const QString& name)
    : ValueLeaf(parent, name, Mode(0))
{
    // The file is looked up from this leaf, so the leaf must already hang below a file when it is
    // built. Mode 0 at the start turns the file's validation off.
    applyValidationMode();
}

void ValidationModeLeaf::applyValidationMode()
{
    // Mode 0 sets ValidationOff on the file; any other mode, 1 for instance, sets
    // InheritValidation.
    Param* file = findOwningFile(this);
    file->setValidationMode(int(storedValue()) != 0 ? Param::InheritValidation : Param::ValidationOff);
}

bool ValidationModeLeaf::setValue(const Mode& value)
{
    ParamSysLocker locker(false);
    const bool stored = ValueLeaf::setValue(value);
    // What the leaf holds decides: a refused write leaves the file's validation as it is.
    applyValidationMode();
    return stored;
}

void ValidationModeLeaf::revert()
{
    ValueLeaf::revert();
    // Reverting can change the stored mode, so the file's validation is set from it again.
    applyValidationMode();
}

QString ValidationModeLeaf::label() const
{
    return QCoreApplication::translate("hmi::model::ValidationModeLeaf", "Configuration state");
}

int ValidationModeLeaf::checkRange(QString& message) const
{
    ParamSysLocker locker;
    // checkConfiguration visits this leaf too, as part of the tree it walks. Answering 2 (passed)
    // on that inner visit ends the recursion.
    if (checkingLeaf == this)
        return 2;
    // In mode 0 the configuration is not walked; only the leaf's own range counts.
    if (int(storedValue()) == 0)
        return ValueLeaf::checkRange(message);
    QString reason;
    checkingLeaf = this;
    int answer = 0;
    try {
        answer = parentAs<ConfigNode>()->checkConfiguration(reason);
    } catch (...) {
        // The marker must be cleared on a throw as well: left set, it would make each later check
        // of this leaf answer 2 without looking at the configuration.
        checkingLeaf = nullptr;
        throw;
    }
    checkingLeaf = nullptr;
    // No leaf of the configuration failed, so the mode's own range decides the answer.
    if (answer != 0)
        return ValueLeaf::checkRange(message);
    // A null message means the caller wants the answer alone, so the text is put together only for
    // a non-null one. The failing leaf's reason is appended to it.
    if (!message.isNull()) {
        message = parentAs<ConfigNode>()->hasData()->value()
            ? QCoreApplication::translate("hmi::model::ConfigNode", "The configuration of the data cannot be used: ")
            : QCoreApplication::translate("hmi::model::ConfigNode", "The configuration cannot be used: ");
        message += reason;
    }
    return 0;
}

// --- derived leaves ---------------------------------------------------------------------

InspectionFlagLeaf::InspectionFlagLeaf(Param* parent, const QString& name, InspectionNode* const& inspection)
    : DerivedLeaf(parent, name)
    , m_inspection(inspection)
{
}

// A missing inspection node, an entry that is no bool leaf and an exception on the way all give
// false. The leaf still reports success, so readers get a plain off and not an error.
bool InspectionFlagLeaf::recompute() const
{
    bool flag = false;
    try {
        if (m_inspection) {
            Param* entry = m_inspection->devReference()->target();
            if (auto* leaf = dynamic_cast<BoolValueLeaf*>(entry->child(QLatin1String(ConfigNode::inspectionFlagPath))))
                flag = leaf->value();
        }
    } catch (...) {
        flag = false;
    }
    store(flag);
    return true;
}

namespace {
constexpr DefinitionRow configKindRows[] = {
    DefinitionRow("ConfigNode::ConfigEnumParam")
        .label(QT_TRANSLATE_NOOP("ConfigNode::ConfigEnumParam", "Configuration kind")),
};
} // namespace

const DefinitionRow* const ConfigKindDefinitions::rows = configKindRows;
// The configuration node builds its kind itself: no placements.
const DefinitionTable ConfigKindDefinitions::table = {"ConfigNode", configKindRows, int(std::size(configKindRows)),
                                                      nullptr, 0};
VORLAN_DEFINED_INSTANCE(DerivedLeaf<ConfigFamilyEnum>, ConfigKindDefinitions, ConfigKindDefinitions::ConfigEnumParam)

bool ConfigurationKindLeaf::accepts(const ConfigFamilyEnum& value) const
{
    // Both bounds are inclusive and compared as integers.
    if (int(value) < int(minimum()))
        return false;
    return int(value) <= int(maximum());
}

// Sorts each probe and scan to one of two sides: kindTest probes and scans of kind 2 or 3 to the
// second, everything else to the first, including a child that is no probe or scan. Both sides
// give 0, the second alone 2, the first alone 1. One kindTest probe with one scan of another kind
// therefore gives 0, which kindLabel shows as "Mixed".
bool ConfigurationKindLeaf::recompute() const
{
    auto* config = parentAs<ConfigNode>();
    bool firstSide = false;
    bool secondSide = false;
    if (config->probes()) {
        for (Param* element : config->probes()->children()) {
            auto* probe = dynamic_cast<ProbeNode*>(element);
            (probe && probe->kindTest() ? secondSide : firstSide) = true;
        }
    }
    if (config->scans()) {
        for (Param* element : config->scans()->children()) {
            ScanNode* scan = scanOf(element);
            (scan && scan->isKind2or3() ? secondSide : firstSide) = true;
        }
    }
    if (firstSide && secondSide)
        store(ConfigFamilyEnum(0));
    else if (secondSide)
        store(ConfigFamilyEnum(2));
    else if (firstSide)
        store(ConfigFamilyEnum(1));
    // With no probes and no scans neither side is set: nothing is stored and the leaf keeps its
    // former value.
    return true;
}

// --- configuration node -----------------------------------------------------------------

ConfigNode::ConfigNode(Param* parent, const QString& name, const QString& productId)
    : Param(parent, name)
{
    m_ptrHasData = new BoolValueLeaf(this, QStringLiteral("hasData"), false);
    m_ptrProductId = new TextLeaf(this, QStringLiteral("productId"), productId);
    // An empty id is replaced by the catalogue's default product id.
    m_ptrProductId->setValue(productId.isEmpty() ? ProductCatalogue::defaultProductId() : productId);
    m_ptrProductId->addDependency(m_ptrHasData);
    m_ptrProductProperties = new ProductProperties(this, QStringLiteral("productProperties"));
    m_ptrProductProperties->addSource(m_ptrProductId);
    m_ptrTransforms = new TransformNode(this, QStringLiteral("transforms"));
    m_ptrValidationMode = new ValidationModeLeaf(this, QStringLiteral("validationMode"));
    // The constructor takes m_ptrInspection by reference because the inspection node is made only
    // further down; the flag is bound and invalidated once that node exists.
    m_ptrInspectionFlag = new InspectionFlagLeaf(this, QStringLiteral("inspectionFlag"), m_ptrInspection);
    m_ptrPart = new PartNode(this, QStringLiteral("part"));
    m_ptrEncoderSetup = new EncoderSetupNode(this, QStringLiteral("encoder"));
    m_ptrProbes = new ProbeListNode(this, QStringLiteral("probes"), 0, 6);
    m_ptrProbes->setMinimumCount(1);
    // Appends until the list holds one probe, and stops as well when an append is refused, so a
    // refusal cannot loop forever.
    while (m_ptrProbes->elementCount() == 0 && m_ptrProbes->appendElement(QString())) {
    }
    m_ptrScans = new ScanListNode(this, QStringLiteral("scans"));
    m_ptrConfigurationKind = new ConfigurationKindLeaf(this, QStringLiteral("configurationKind"));
    m_ptrConfigurationKind->addSource(m_ptrProbes);
    m_ptrConfigurationKind->addSource(m_ptrScans);
    m_ptrConfigurationKind->addDependency(m_ptrProductProperties);
    m_ptrEncoderSetup->followConfigurationKind(m_ptrConfigurationKind);
    m_ptrDeviceCode = new DeviceCodeLeaf(this, QStringLiteral("deviceCode"));
    m_ptrInspection = new InspectionNode(this, QStringLiteral("inspection"));
    m_ptrReferenceAScans =
        new ReferenceAScanList(this, QStringLiteral("referenceAScans"), 0, ReferenceAScanList::maximumReferences);
    m_ptrTransforms->addDependency(m_ptrInspection);
    // Binds the flag's stamp to the device reference for the one path the flag reads; the
    // destructor undoes this with the same stamp.
    m_ptrInspection->devReference()->bindPaths(&m_ptrInspectionFlag->stamp(), {QLatin1String(inspectionFlagPath)});
    m_ptrInspectionFlag->invalidate();
    moveChildToEnd(m_ptrScans);
    // The first scan is added last, when the probes, the part and the inspection settings are all
    // in place.
    m_ptrScans->appendElement(QString());
}

ConfigNode::~ConfigNode()
{
    ParamSysLocker locker;
    // Unbound while both ends still exist: the device reference holds the address of a stamp that
    // belongs to the flag leaf.
    if (m_ptrInspection && m_ptrInspectionFlag)
        m_ptrInspection->devReference()->unbind(&m_ptrInspectionFlag->stamp());
    // Children go last to first: the scans, moved to the end when built, before the
    // inspection settings, the probes and the part they refer to. A child that asks for
    // a sibling already gone gets null.
    while (!children().isEmpty()) {
        Param* child = children().last();
        // The member is cleared before the delete, so code run by the child's destructor finds
        // null and not a half-destroyed node. The loop relies on the delete taking the child off
        // the list.
        forgetChild(child);
        delete child;
    }
}

void ConfigNode::forgetChild(const Param* child)
{
    // Takes the member by reference and works for each pointer type. A new child member needs its
    // own line below, or it would dangle during destruction.
    const auto forget = [child](auto*& member) {
        if (member == child)
            member = nullptr;
    };
    forget(m_ptrHasData);
    forget(m_ptrProductId);
    forget(m_ptrProductProperties);
    forget(m_ptrTransforms);
    forget(m_ptrValidationMode);
    forget(m_ptrInspectionFlag);
    forget(m_ptrPart);
    forget(m_ptrEncoderSetup);
    forget(m_ptrProbes);
    forget(m_ptrScans);
    forget(m_ptrConfigurationKind);
    forget(m_ptrInspection);
    forget(m_ptrDeviceCode);
    forget(m_ptrReferenceAScans);
}

const QString& ConfigNode::staticTypeName()
{
    static const QString name = composeTypeName(Param::staticTypeName(), QStringLiteral("model::ConfigNode"));
    return name;
}

QString ConfigNode::firstFormatProductId()
{
    return ProductCatalogue::defaultProductId();
}

void ConfigNode::fromXml(const QDomElement& element)
{
    if (readXmlVersion(element) == 1) {
        // A version 1 element gets the default product id before the general read of the children
        // below.
        m_ptrProductId->setValue(firstFormatProductId());
        m_ptrProductId->fromXml(QDomElement());
    }
    Param::fromXml(element);
}

// Walks the tree breadth first from this node and stops at the first leaf whose check answers 0,
// passing on its message as the reason; 2 means that no leaf failed. Called directly in a mode
// other than 0, it reaches the mode leaf, whose check starts one nested walk.
int ConfigNode::checkConfiguration(QString& reason) const
{
    ParamSysLocker locker;
    QList<const Param*> pending{this};
    while (!pending.isEmpty()) {
        const Param* node = pending.takeFirst();
        if (auto* leaf = dynamic_cast<const Leaf*>(node)) {
            QString message = QStringLiteral("");
            if (leaf->checkRange(message) == 0) {
                reason = message;
                return 0;
            }
        }
        for (const Param* child : node->children())
            pending.append(child);
    }
    return 2;
}

bool ConfigNode::anyScanTest() const
{
    const QList<Param*> scans = m_ptrScans ? m_ptrScans->children() : QList<Param*>();
    for (Param* element : scans) {
        if (ScanNode* scan = scanOf(element); scan && scan->scanTest())
            return true;
    }
    return false;
}

bool ConfigNode::hasScanOfKind0or1() const
{
    const QList<Param*> scans = m_ptrScans ? m_ptrScans->children() : QList<Param*>();
    for (Param* element : scans) {
        if (ScanNode* scan = scanOf(element); scan && scan->isKind0or1())
            return true;
    }
    return false;
}

// Gives the first scan in list order whose first or second probe reference targets a node of this
// name. Having none is an exception here, not null; hasScanReferencing turns it into false.
Param* ConfigNode::findScanReferencing(const QString& name) const
{
    ParamSysLocker locker;
    const QList<Param*> scans = m_ptrScans ? m_ptrScans->children() : QList<Param*>();
    for (Param* element : scans) {
        ScanNode* scan = scanOf(element);
        if (!scan)
            continue;
        Param* first = scan->probeRef().target();
        Param* second = scan->secondProbeRef().target();
        if (first->objectName() == name || second->objectName() == name)
            return element;
    }
    throw ParamNotFoundException(tr("No scan refers to %1").arg(name));
}

bool ConfigNode::hasScanReferencing(const QString& name) const
{
    try {
        findScanReferencing(name);
        return true;
    } catch (const ParamNotFoundException&) {
        // Only "not found" becomes false; other exceptions pass through to the caller.
        return false;
    }
}

QString ConfigNode::kindLabel() const
{
    switch (int(m_ptrConfigurationKind->value())) {
    case 1: return tr("Phased array");
    case 2: return tr("TOFD");
    default: return tr("Mixed");
    }
}

const QList<QPair<QString, QVariant>>& knownProductsTable()
{
    // Built on the first call and kept for the whole run, so product files added later do not
    // appear.
    static const QList<QPair<QString, QVariant>> table = [] {
        QList<QPair<QString, QVariant>> made;
        for (const QString& id : productCatalogue().listProductFiles()) {
            QString text;
            try {
                text = productCatalogue().productDefinition(id).value(QLatin1String(productDisplayKey)).toString();
            } catch (const Exception& e) {
                // A product whose definition cannot be read stays in the table with its id and an
                // empty text.
                logWarning(e.message());
            }
            made.append({text, QVariant(id)});
        }
        return made;
    }();
    return table;
}

hmi::param::Param* probesOfConfiguration(hmi::param::Param* node)
{
    if (!node)
        return nullptr;
    try {
        // An owner that is no configuration gives null, just as a node without an owner does.
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(node)))
            return config->probes();
    } catch (const NoOwnerNodeException&) {
    }
    return nullptr;
}

} // namespace hmi::model
