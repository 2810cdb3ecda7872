/*
 * Carries out the add and delete commands on an open file's probe and scan lists. The ListEditing
 * template holds the procedure and takes the list, the texts, the limits and the finishing of a
 * new element from a traits struct; ProbeListEditing and ScanListEditing only forward to it. Each
 * command inspects the list under the tree lock, releases the lock while a chooser or message box
 * is open, then locks again and looks the list up afresh, since the tree may have changed
 * meanwhile. A change is completed by deliverNotifications; if it fails, discardPending drops it.
 */
#include "widgets/listediting.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/scantypeleaf.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/productlimits.h"
#include "param/enumnames.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"
#include "widgets/hinputdialog.h"
#include "widgets/propertypaths.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QHash>
#include <QPointer>
#include <QStringList>

namespace hmi::widgets {

using hmi::param::ListParam;
using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

// A node that is missing, is not a FileNode or has no configuration ends in the same exception.
// Add and remove call this again in each locked pass instead of keeping the pointer across a wait
// for the user.
hmi::model::ConfigNode* configOfFile(const QString& fileId)
{
    auto* file = qobject_cast<hmi::model::FileNode*>(openFileNode(fileId));
    if (!file || !file->config())
        throw hmi::param::ParamNotFoundException(hmi::model::FilesSection::instance(), fileId);
    return file->config();
}

Param* replaceListElementFromXml(ListParam* list, const QDomDocument& document, Param* element)
{
    // The list reads the first element of a holder, under the name of the element it replaces.
    QDomDocument scratch;
    // A DOM node belongs to its document, so the root is imported as a deep copy before it is hung
    // under the holder; the caller's document stays unchanged.
    QDomElement holder = scratch.createElement(QStringLiteral("holder"));
    holder.appendChild(scratch.importNode(document.documentElement(), true));
    return list->readElementAs(holder, element);
}

namespace {

const char listeditingSeparator[] = ": ";

} // namespace

// What sets the probe list apart. A probe's category is its probe type (0 to 4): a new
// probe is made as the class of its category.
struct ProbeListTraits
{
    // Must equal the context written in the QT_TRANSLATE_NOOP marks below: listeditingText looks
    // the texts up under this name, and a different one would leave them untranslated.
    static constexpr const char* context = "hmi::widgets::ProbeListEditing";
    static constexpr int kindCount = 5;
    // Splits the categories for isKindAllowed: 0 and 1 lie below it, 2 to 4 at or above it.
    static constexpr int threshold = 2;
    static constexpr const char* listFullText = QT_TRANSLATE_NOOP("hmi::widgets::ProbeListEditing",
                                                                   "No further probe can be added to this file.");
    static constexpr const char* newFormat = QT_TRANSLATE_NOOP("hmi::widgets::ProbeListEditing", "New probe: %1");
    static constexpr const char* chooserText = QT_TRANSLATE_NOOP("hmi::widgets::ProbeListEditing",
                                                                  "Choose the probe to add");
    static constexpr const char* lastElementText = QT_TRANSLATE_NOOP("hmi::widgets::ProbeListEditing",
                                                                      "The last probe cannot be deleted.");
    static constexpr const char* deleteQuestion = QT_TRANSLATE_NOOP("hmi::widgets::ProbeListEditing",
                                                                     "Delete the probe %1?");
    static constexpr const char* addLogPrefix = "Adding a probe failed";
    static constexpr const char* deleteLogPrefix = "Deleting a probe failed";

    static ListParam* list(hmi::model::ConfigNode* config) { return config->probes(); }
    static bool canAdd(const QString& fileId) { return hmi::model::canAddProbe(fileId); }
    static bool leafAccepts(Param* first, int kind)
    {
        // The first element answers for the whole list. If it is not a ProbeNode, no new probe is
        // offered.
        auto* probe = dynamic_cast<hmi::model::ProbeNode*>(first);
        return probe && probe->probeType()->accepts(hmi::param::ProbeKind(kind));
    }
    static QString kindName(int kind)
    {
        return hmi::param::translatedEnumName(hmi::param::ProbeKind(kind));
    }
    // The value a copy of element carries in the chooser.
    static int kindOf(Param* element)
    {
        auto* probe = dynamic_cast<hmi::model::ProbeNode*>(element);
        return probe ? probe->typeCode() : 0;
    }
    static QString typeNameFor(int kind) { return hmi::model::probeTypeClassName(hmi::param::ProbeKind(kind)); }
    // A copy whose source went while the chooser was open is a new probe of its kind.
    static constexpr bool copyNeedsSource = false;
    // A new probe is complete as made.
    static Param* finishNew(ListParam*, Param* element, int) { return element; }
};

// What sets the scan list apart. A new scan is of the list's default class with the
// chosen scan type; setting the type may replace the element.
struct ScanListTraits
{
    static constexpr const char* context = "hmi::widgets::ScanListEditing";
    static constexpr int kindCount = hmi::model::ScanTypeLeaf::codeCount;
    static constexpr int threshold = 4;
    static constexpr const char* listFullText = QT_TRANSLATE_NOOP("hmi::widgets::ScanListEditing",
                                                                   "No further scan can be added to this file.");
    static constexpr const char* newFormat = QT_TRANSLATE_NOOP("hmi::widgets::ScanListEditing", "New scan: %1");
    static constexpr const char* chooserText = QT_TRANSLATE_NOOP("hmi::widgets::ScanListEditing",
                                                                  "Choose the scan to add");
    static constexpr const char* lastElementText = QT_TRANSLATE_NOOP("hmi::widgets::ScanListEditing",
                                                                      "The last scan cannot be deleted.");
    static constexpr const char* deleteQuestion = QT_TRANSLATE_NOOP("hmi::widgets::ScanListEditing",
                                                                     "Delete the scan %1?");
    static constexpr const char* addLogPrefix = "Adding a scan failed";
    static constexpr const char* deleteLogPrefix = "Deleting a scan failed";

    static ListParam* list(hmi::model::ConfigNode* config) { return config->scans(); }
    static bool canAdd(const QString& fileId) { return hmi::model::canAddScan(fileId); }
    static hmi::model::ScanTypeLeaf* typeLeaf(Param* element)
    {
        // The leaf is found by its position among the scan's children, and the cast checks that it
        // is the right one. If the order of those children changes, this index must follow: with
        // null here leafAccepts refuses every kind and finishNew leaves the type unset.
        hmi::model::ScanNode* scan = hmi::model::scanOf(element);
        return scan ? dynamic_cast<hmi::model::ScanTypeLeaf*>(scan->child(10)) : nullptr;
    }
    static bool leafAccepts(Param* first, int kind)
    {
        hmi::model::ScanTypeLeaf* leaf = typeLeaf(first);
        return leaf && leaf->isAllowed(kind);
    }
    static QString kindName(int kind)
    {
        const QString name =
            hmi::param::translatedEnumName(hmi::param::ScanKind(hmi::model::ScanTypeLeaf::kindOf(kind)));
        // Codes that differ only in the second probe share one enum name. The suffix keeps their
        // labels apart, which add needs because it finds the chosen offer by its label.
        return hmi::model::ScanTypeLeaf::secondProbeOf(kind)
            ? QCoreApplication::translate(context, "%1 with second probe").arg(name)
            : name;
    }
    // A copied scan gets its type from the source's XML, so no kind is carried along.
    static int kindOf(Param*) { return -1; }
    // With no kind carried along, a copy whose source is gone has nothing to be made from; add
    // then fails rather than leave a scan of the default type.
    static constexpr bool copyNeedsSource = true;
    static QString typeNameFor(int) { return QString(); }
    static Param* finishNew(ListParam* list, Param* element, int kind)
    {
        if (kind >= 0) {
            if (hmi::model::ScanTypeLeaf* leaf = typeLeaf(element))
                leaf->setValue(kind);
        }
        // Setting the type may have replaced the element: the new scan is the list's last.
        return list->childCount() > 0 ? list->childAt(uint(list->childCount() - 1)) : nullptr;
    }
};

namespace {

// The traits hold only marked source texts. The lookup happens at each call, so the result follows
// the translators installed at that moment.
template <typename Traits>
QString listeditingText(const char* text)
{
    return QCoreApplication::translate(Traits::context, text);
}

template <typename Traits>
void listeditingLog(const char* prefix, const Exception& e)
{
    logError(QLatin1String(prefix) + QLatin1String(listeditingSeparator) + e.message());
}

// One entry of the chooser: a kind to make, and the element to copy (null for a new one).
struct ListOffer
{
    int kind = -1;
    // Turns null if the element is destroyed while the chooser is open, when no lock protects it.
    QPointer<Param> source;
    // Tells a copy whose source has gone from a new element, as source is null in both cases.
    bool isCopy = false;
};

} // namespace

// Unlike add and remove, this catches nothing: for a file that is not open, the exception of
// configOfFile reaches the caller.
template <typename Traits>
bool ListEditing<Traits>::isKindAllowed(const QString& fileId, int kind)
{
    // Add already holds the lock when it calls this, so the lock must allow nesting within one
    // thread.
    ParamSysLocker locker;
    hmi::model::ConfigNode* config = configOfFile(fileId);
    const QVariantHash settings = config->productProperties()->refreshedProperties();
    // A product without this key yields an invalid variant, which reads as false, and the
    // configuration's kind decides below.
    if (settings.value(QLatin1String(allKindsSettingKey)).toBool())
        return true;
    // Mode 1 admits the kinds below the threshold, mode 2 those from it upwards, and other modes
    // admit all. For probes, with threshold 2, mode 1 leaves 0 and 1, and mode 2 leaves 2, 3 and
    // 4.
    const int mode = int(config->configurationKind()->value());
    if (mode == 2 && kind < Traits::threshold)
        return false;
    if (mode == 1 && kind >= Traits::threshold)
        return false;
    return true;
}

template <typename Traits>
QString ListEditing<Traits>::add(QWidget* parent, const QString& fileId)
{
    // Only noted under the lock; the warning waits for the user and so is shown after the lock is
    // released.
    bool refused = false;
    try {
        ParamSysLocker locker;
        ListParam* list = Traits::list(configOfFile(fileId));
        // A list already at its maximum is full: with a maximum of 8, the eighth element can still
        // be added and a ninth cannot.
        refused = uint(list->elementCount()) >= list->maximumCount() || !Traits::canAdd(fileId);
    } catch (const Exception& e) {
        listeditingLog<Traits>(Traits::addLogPrefix, e);
        return QString();
    }
    if (refused) {
        showWarning(listeditingText<Traits>(Traits::listFullText));
        return QString();
    }

    // The chooser hands back only a text, so each label is also the key to its offer.
    QStringList labels;
    QHash<QString, ListOffer> offers;
    try {
        ParamSysLocker locker;
        ListParam* list = Traits::list(configOfFile(fileId));
        Param* first = list->childCount() > 0 ? list->childAt(0) : nullptr;
        for (int kind = 0; kind < Traits::kindCount; ++kind) {
            // An empty list has no element to ask: the file's admission alone decides.
            if ((first && !Traits::leafAccepts(first, kind)) || !isKindAllowed(fileId, kind))
                continue;
            const QString label = listeditingText<Traits>(Traits::newFormat).arg(Traits::kindName(kind));
            labels << label;
            offers.insert(label, {kind, nullptr, false});
        }
        // Copies follow the new kinds. The dialog preselects the first label, so that is the first
        // admitted kind, or the first copy when no kind is admitted.
        for (Param* element : list->children()) {
            const QString label =
                QCoreApplication::translate("hmi::widgets::ListEditing", "Copy of %1").arg(element->label());
            labels << label;
            offers.insert(label, {Traits::kindOf(element), element, true});
        }
    } catch (const Exception& e) {
        listeditingLog<Traits>(Traits::addLogPrefix, e);
        return QString();
    }

    const ItemChoice choice = runItemChooser(parent, listeditingText<Traits>(Traits::chooserText), labels);
    // A replaced chooser may return a text that was never offered. Without the contains test,
    // value() would give a default offer, and an element would be made from kind -1.
    if (!choice.accepted || choice.text.isEmpty() || !offers.contains(choice.text))
        return QString();
    const ListOffer offer = offers.value(choice.text);

    // Declared outside the try block so that the lock is still held in the handler, where
    // discardPending undoes the change.
    ParamSysLocker locker;
    try {
        ListParam* list = Traits::list(configOfFile(fileId));
        // A copy also starts as a fresh element. Reading the source's XML into its place keeps the
        // name the list gave it, so the copy does not take over the source's name.
        Param* made = list->appendElement(Traits::typeNameFor(offer.kind));
        if (!made)
            throw Exception(list->path() + QStringLiteral(": no element was made"), ValueError);
        if (offer.isCopy && offer.source) {
            const hmi::param::XmlContext copy(offer.source.data(), 1, 0);
            // Go on with the returned pointer: the element appended above may have been replaced.
            made = replaceListElementFromXml(list, copy.document(), made);
        } else if (offer.isCopy && Traits::copyNeedsSource) {
            // The source went while the chooser was open.
            throw hmi::param::ParamNotFoundException(list, choice.text);
        } else {
            // Reached by new elements and by a probe copy whose source has gone; that copy passes
            // -1, as no kind was chosen for it.
            made = Traits::finishNew(list, made, offer.isCopy ? -1 : offer.kind);
        }
        // Taken before the notifications are delivered, because a refusal there removes the
        // element and made must not be used afterwards.
        const QString name = made ? made->objectName() : QString();
        // The list's own checks may refuse the new element: then it is gone again.
        if (!ParamSys::deliverNotifications())
            throw Exception(list->path() + QStringLiteral(": the new element was refused"), ValueError);
        return name;
    } catch (const Exception& e) {
        // Nothing half made stays behind.
        ParamSys::discardPending();
        listeditingLog<Traits>(Traits::addLogPrefix, e);
        return QString();
    }
}

// The name is the key for the list's child(); the question shows the element's label instead.
template <typename Traits>
bool ListEditing<Traits>::remove(const QString& fileId, const QString& name)
{
    QString display;
    int count = 0;
    try {
        ParamSysLocker locker;
        ListParam* list = Traits::list(configOfFile(fileId));
        // Label and count are copied out, so the boxes below need nothing from the tree once the
        // lock is gone.
        display = list->child(name)->label();
        count = list->elementCount();
    } catch (const Exception& e) {
        listeditingLog<Traits>(Traits::deleteLogPrefix, e);
        return false;
    }
    if (count <= 1) {
        showWarning(listeditingText<Traits>(Traits::lastElementText));
        return false;
    }
    // Any answer other than MessageYes leaves the list as it is.
    if (askQuestion(listeditingText<Traits>(Traits::deleteQuestion).arg(display), QString(), MessageNo) != MessageYes)
        return false;
    ParamSysLocker locker;
    try {
        // List and element are looked up again by id and name, since pointers from the first pass
        // may have gone stale while the question was open.
        ListParam* list = Traits::list(configOfFile(fileId));
        list->removeElement(list->child(name));
        // A refusal is turned into an exception so that it takes the same rollback and logging
        // path as any other failure.
        if (!ParamSys::deliverNotifications())
            throw Exception(list->path() + QStringLiteral(": the removal was refused"), ValueError);
        return true;
    } catch (const Exception& e) {
        ParamSys::discardPending();
        listeditingLog<Traits>(Traits::deleteLogPrefix, e);
        return false;
    }
}

// The member templates are defined in this source, not in the header, so other sources can link
// only to what is instantiated here. A further list needs its own traits and its own line.
template class ListEditing<ProbeListTraits>;
template class ListEditing<ScanListTraits>;

QString ProbeListEditing::addProbe(QWidget* parent, const QString& fileId)
{
    return ListEditing<ProbeListTraits>::add(parent, fileId);
}

bool ProbeListEditing::deleteProbe(QWidget*, const QString& fileId, const QString& name)
{
    return ListEditing<ProbeListTraits>::remove(fileId, name);
}

bool ProbeListEditing::isProbeCategoryAllowed(const QString& fileId, int category)
{
    return ListEditing<ProbeListTraits>::isKindAllowed(fileId, category);
}

QString ScanListEditing::addScan(QWidget* parent, const QString& fileId)
{
    return ListEditing<ScanListTraits>::add(parent, fileId);
}

bool ScanListEditing::deleteScan(QWidget*, const QString& fileId, const QString& name)
{
    return ListEditing<ScanListTraits>::remove(fileId, name);
}

// The scanType is a ScanTypeLeaf code, the number add uses as a kind. With the scan threshold of
// 4, code 3 is refused in mode 2 and code 4 in mode 1, unless the product admits all kinds.
bool ScanListEditing::isScanTypeAllowed(const QString& fileId, int scanType)
{
    return ListEditing<ScanListTraits>::isKindAllowed(fileId, scanType);
}

} // namespace hmi::widgets
