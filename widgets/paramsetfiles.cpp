/*
 * Moves a single probe or wedge between an open configuration and an XML file. The saves build the
 * XML from the tree under the lock and trim and write it afterwards, when no tree node is needed
 * any more. The loads work the other way round: the file is parsed first, then one lock covers
 * replacing the list element, checking its values and delivering the pending notifications. A load
 * step that fails under the lock throws, so that a single handler discards what is pending and
 * reports the reason.
 */
#include "widgets/paramsetfiles.h"

#include "base/exception.h"
#include "base/filestore.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"
#include "widgets/listediting.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <cmath>

namespace hmi::widgets {

using hmi::model::ProbeNode;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;
using hmi::param::XmlContext;

namespace {

// Must stay equal to the literal context in the QT_TRANSLATE_NOOP entries below: texts are
// extracted under that literal and looked up under this one, so a difference would leave the box
// untranslated.
const char paramsetfilesContext[] = "hmi::widgets::ParamSetFiles";

// How each operation reports a failure: its log line's prefix and separator, and the
// texts of its critical box.
struct ParamSetReport
{
    // The log line is prefix, separator and message in a row, such as "Saving the probe" + "
    // failed: " + the reason. It is not translated.
    const char* logPrefix;
    const char* separator;
    // Source texts only. The reports are compile-time constants, so the translation has to wait
    // until a failure is shown.
    const char* text;
    const char* title;
};

constexpr ParamSetReport saveProbeReport{"Saving the probe", " failed: ",
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "The probe was not saved."),
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "The probe was not saved.")};
constexpr ParamSetReport saveWedgeReport{"Saving the wedge", " failed: ",
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "The wedge was not saved."),
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "The wedge was not saved.")};
constexpr ParamSetReport loadProbeReport{"Loading the probe", " was refused: ",
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "The probe file could not be loaded."),
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "Load probe")};
constexpr ParamSetReport loadWedgeReport{"Loading the wedge", " was refused: ",
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "The wedge file could not be loaded."),
                                         QT_TRANSLATE_NOOP("hmi::widgets::ParamSetFiles", "Load wedge")};

// Returns false in every case, so that a handler can report and answer its caller in one
// statement.
bool paramsetfilesFailed(const ParamSetReport& report, const QString& message)
{
    logError(QLatin1String(report.logPrefix) + QLatin1String(report.separator) + message);
    showCritical(QCoreApplication::translate(paramsetfilesContext, report.text),
                 QCoreApplication::translate(paramsetfilesContext, report.title), message);
    return false;
}

// The caller holds the tree lock for as long as it uses the returned node. A child that is null or
// of another type fails the cast, and both end in the same exception, so callers need no null
// check.
ProbeNode* paramsetfilesProbe(const QString& fileId, const QString& probeName)
{
    hmi::param::Param* element = configOfFile(fileId)->probes()->child(probeName);
    auto* probe = dynamic_cast<ProbeNode*>(element);
    if (!probe)
        throw hmi::param::ParamNotFoundException(element, probeName);
    return probe;
}

// Removes the first direct child with this tag and does nothing when there is none. A QDomElement
// is a handle to shared data, so the document that root belongs to changes too.
void paramsetfilesRemoveChild(QDomElement& root, const char* tag)
{
    const QDomElement child = root.firstChildElement(QLatin1String(tag));
    if (!child.isNull())
        root.removeChild(child);
}

// Throws unless the document has a root element, so both loads can use documentElement() without
// testing it.
XmlContext paramsetfilesRead(const QString& path)
{
    FileStore store;
    XmlContext context;
    context.setContent(store.read(path));
    if (context.document().documentElement().isNull())
        throw Exception(QCoreApplication::translate(paramsetfilesContext, "%1 holds no element").arg(path),
                        FileError);
    return context;
}

// Tells which leaves need a text that parses as a number. Other types, such as a string, take the
// default branch and are left to the leaf's own validate().
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The values a file gives the nodes it was read into, held against what their definitions
// accept: a number that is none or not finite, or a value its leaf refuses, throws with
// the leaf's name. A leaf keeps its old value when it cannot read its text, and the
// reading of a list element delivers no check of its own: without this a file of
// impossible values would load as a success. The caller holds the tree lock.
void paramsetfilesCheckValues(const QDomElement& element, const hmi::param::Param* node)
{
    static const QString valueName = QLatin1String(hmi::param::xml::valueAttribute);
    // The walk follows the file's elements, not the node's children: what the file does not
    // mention is not checked, and an element without a matching child is passed over with
    // everything below it.
    for (QDomElement childElement = element.firstChildElement(); !childElement.isNull();
         childElement = childElement.nextSiblingElement()) {
        const QString name = childElement.tagName();
        const hmi::param::Param* child = node->hasChild(name) ? node->child(name) : nullptr;
        if (!child)
            continue;
        const auto* leaf = dynamic_cast<const hmi::param::Leaf*>(child);
        // An inactive leaf's value is not checked, but the recursion below still visits its child
        // elements.
        if (leaf && childElement.hasAttribute(valueName) && leaf->isActive()) {
            const QString text = childElement.attribute(valueName);
            bool number = false;
            const double value = text.toDouble(&number);
            if (isNumberType(leaf->dataType()) && (!number || !std::isfinite(value)))
                throw Exception(QCoreApplication::translate(paramsetfilesContext, "%1: \"%2\" is not a number")
                                    .arg(leaf->label(), text),
                                ValueError);
            QString why = QStringLiteral("");
            // validate() judges the value the leaf holds, not the file's text, so the text has to
            // be tested first. The leaf's own reason is preferred; the general message stands in
            // when it gives none.
            if (!leaf->validate(why))
                throw Exception(why.isEmpty() ? QCoreApplication::translate(paramsetfilesContext, "%1: %2 is refused.")
                                                    .arg(leaf->label(), text)
                                              : why,
                                ValueError);
        }
        paramsetfilesCheckValues(childElement, child);
    }
}

} // namespace

bool ParamSetFiles::saveProbe(const QString& path, const QString& fileId, const QString& probeName)
{
    try {
        XmlContext context;
        // Declared outside the block because the option is read under the lock but used after it.
        bool wedgeIncluded = true;
        {
            ParamSysLocker locker;
            ProbeNode* probe = paramsetfilesProbe(fileId, probeName);
            context.reset(probe, XmlContext::Plain);
            wedgeIncluded = probe->boolValue(hmi::model::ProbeDefinitions::WedgeOption);
        }
        QDomElement root = context.document().documentElement();
        // Replaces the tag the node was written with, so the file's root does not depend on it.
        root.setTagName(QLatin1String(probeRootTag));
        paramsetfilesRemoveChild(root, firstDroppedTag);
        paramsetfilesRemoveChild(root, secondDroppedTag);
        // loadProbe() takes a file without a wedge element as "option off", so leaving the list
        // out is also how the option's state is saved.
        if (!wedgeIncluded)
            paramsetfilesRemoveChild(root, wedgeListTag);
        FileStore store;
        context.saveTo(store, path);
        return true;
    } catch (const Exception& e) {
        return paramsetfilesFailed(saveProbeReport, e.message());
    }
}

bool ParamSetFiles::saveWedge(const QString& path, const QString& fileId, const QString& probeName)
{
    try {
        XmlContext context;
        {
            ParamSysLocker locker;
            // The probe's wedge option is not consulted here, unlike in saveProbe().
            context.reset(paramsetfilesProbe(fileId, probeName)->wedge(), XmlContext::Plain);
        }
        context.document().documentElement().setTagName(QLatin1String(wedgeRootTag));
        // Written after the lock is released; the store replaces the file atomically.
        FileStore store;
        context.saveTo(store, path);
        return true;
    } catch (const Exception& e) {
        return paramsetfilesFailed(saveWedgeReport, e.message());
    }
}

bool ParamSetFiles::loadProbe(const QString& path, const QString& fileId, const QString& probeName)
{
    XmlContext context;
    // Kept outside the first try block: whether the file carries a wedge decides two steps after
    // the replacement.
    QDomElement wedge;
    try {
        // Read and checked before the lock is taken: a missing or malformed file is
        // reported like any other failure and changes nothing.
        context = paramsetfilesRead(path);
        QDomElement root = context.document().documentElement();
        // A missing list gives a null element, whose first child is null again, so a file with no
        // list and one with an empty list are treated alike.
        wedge = root.firstChildElement(QLatin1String(wedgeListTag)).firstChildElement();
        paramsetfilesRemoveChild(root, secondDroppedTag);
    } catch (const Exception& e) {
        return paramsetfilesFailed(loadProbeReport, e.message());
    }
    // Declared before the try block, so that the handler's discardPending() still runs under the
    // lock.
    ParamSysLocker locker;
    try {
        hmi::param::ListParam* probes = configOfFile(fileId)->probes();
        ProbeNode* probe = paramsetfilesProbe(fileId, probeName);
        // Number and option are noted before the replacement; from then on only result is used,
        // not the old probe pointer.
        const qint32 number = probe->probeNumber()->value();
        const bool hadWedge = probe->boolValue(hmi::model::ProbeDefinitions::WedgeOption);
        auto* result = dynamic_cast<ProbeNode*>(replaceListElementFromXml(probes, context.document(), probe));
        if (!result)
            throw Exception(probes->path() + QStringLiteral(": the file holds no probe"), ValueError);
        // Applies when the probe had a wedge and the file brings none. The child count is tested
        // first, so that wedge() is not asked of an empty list.
        if (hadWedge && wedge.isNull()) {
            if (hmi::model::WedgeNode* old = result->wedgeList()->childCount() > 0 ? result->wedge() : nullptr)
                old->wedgeMode.setValue(hmi::param::WedgeKind(0));
        }
        // The number is the probe's place in the list, which the replacement keeps.
        if (result->probeNumber()->value() != number)
            throw Exception(probes->path() + QStringLiteral(": the loaded probe moved"), ValueError);
        // Needs the replacement done, because it compares the file with the leaves of the new
        // probe.
        paramsetfilesCheckValues(context.document().documentElement(), result);
        // Comes after the reading, so it overrides the option stored in the file: a file that says
        // "on" but has no wedge element ends with the option off.
        result->childAs<hmi::param::BooleanLeaf>(hmi::model::ProbeDefinitions::WedgeOption)->setValue(!wedge.isNull());
        // A refusal is turned into an exception, so that it takes the same way out as the other
        // failures.
        if (!ParamSys::deliverNotifications())
            throw Exception(probes->path() + QStringLiteral(": the loaded probe was refused"), ValueError);
        return true;
    } catch (const Exception& e) {
        ParamSys::discardPending();
        return paramsetfilesFailed(loadProbeReport, e.message());
    }
}

// Swaps only the wedge; the probe around it, including its wedge option, is not set here. The
// order is that of loadProbe(): read, lock, replace, check, deliver.
bool ParamSetFiles::loadWedge(const QString& path, const QString& fileId, const QString& probeName)
{
    XmlContext context;
    try {
        context = paramsetfilesRead(path);
    } catch (const Exception& e) {
        return paramsetfilesFailed(loadWedgeReport, e.message());
    }
    ParamSysLocker locker;
    try {
        ProbeNode* probe = paramsetfilesProbe(fileId, probeName);
        // The result stays a plain Param, which is all the value check needs; null means that no
        // element came out of the file.
        hmi::param::Param* wedge = replaceListElementFromXml(probe->wedgeList(), context.document(), probe->wedge());
        if (!wedge)
            throw Exception(probe->path() + QStringLiteral(": the file holds no wedge"), ValueError);
        paramsetfilesCheckValues(context.document().documentElement(), wedge);
        if (!ParamSys::deliverNotifications())
            throw Exception(probe->path() + QStringLiteral(": the loaded wedge was refused"), ValueError);
        return true;
    } catch (const Exception& e) {
        ParamSys::discardPending();
        return paramsetfilesFailed(loadWedgeReport, e.message());
    }
}

} // namespace hmi::widgets
