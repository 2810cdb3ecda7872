#include "param/prefssection.h"

#include "base/filestore.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "param/displayunits.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace hmi::param {

namespace {
const char prefsContext[] = "hmi::param::PrefsSectionBase";
const char preferencesFileName[] = "prefs.xml";
const char refusedSuffix[] = ".refused";

QString translated(const char* text)
{
    return QCoreApplication::translate(prefsContext, text);
}

Param* createBaseSection(Param* parent, const QString& name)
{
    return new PrefsSectionBase(parent, name);
}

RootSectionSlot prefsSlot{&createBaseSection};

// The unit system has three values; a stored value beyond them is refused like any
// other value out of its limits.
class PrefsSectionUnitSystem : public IntLeaf
{
public:
    explicit PrefsSectionUnitSystem(Param* parent)
        : IntLeaf(parent, QLatin1String(unitSystemName), 0)
    {
    }
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 2; }
};
} // namespace

const char PrefsSectionBase::settingsKey[] = "preferences/document";
const char PrefsSectionBase::unreadableSettingsKey[] = "preferences/unreadableDocument";

PrefsSectionBase::PrefsSectionBase(Param* parent, const QString& name)
    : Param(parent, name)
    , m_unitSystem(new PrefsSectionUnitSystem(this))
{
}

PrefsSectionBase::~PrefsSectionBase()
{
    ParamSysLocker locker;
    delete m_unitSystem;
}

QString PrefsSectionBase::preferencesFilePath()
{
    // Only ever the program's own configuration folder: a file that happens to lie in
    // the working directory is not the user's preferences.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QLatin1String(preferencesFileName));
}

namespace {
// The names from the section down to node, joined by slashes.
QString prefsSectionPathBelow(const Param* section, const Param* node)
{
    QStringList names;
    for (const Param* p = node; p && p != section; p = p->parentParam())
        names.prepend(p->objectName());
    return names.join(QLatin1Char('/'));
}

Param* prefsSectionNodeAt(Param* section, const QString& path)
{
    Param* node = section;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        node = node->tryChild(name);
        if (!node)
            return nullptr;
    }
    return node;
}

QDomElement prefsSectionElementAt(QDomElement element, const QString& path)
{
    for (const QString& name : path.split(QLatin1Char('/')))
        element = element.firstChildElement(name);
    return element;
}

// The changed nodes of the subtree in tree order, as the delivery would validate them.
// Lists are left to the delivery: their elements are asked here one by one.
void prefsSectionChangedNodes(const Param* node, QVector<Param*>& found)
{
    for (Param* child : node->children()) {
        if (child->kind() != Param::ListKind && child->isValidationEnabled() && child->isPending())
            found << child;
        prefsSectionChangedNodes(child, found);
    }
}

bool prefsSectionAccepts(const Param* node, QString& reason)
{
    try {
        return node->validate(reason);
    } catch (const Exception& e) {
        // As the delivery does: a check that fails does not refuse the change.
        logError(QStringLiteral("Validating %1 failed: %2; the value is taken").arg(node->path(), e.message()));
        return true;
    }
}

// The leaves of a closed set of values below node whose stored text names none of them:
// such a text is not read at all, so no validation refuses it, and the leaf keeps its
// default without a word unless it is looked for here.
void prefsSectionUnnamedValues(const Param* section, const Param* node, const QDomElement& root,
                               QVector<Param*>& found, QStringList& refusals)
{
    static const QString valueAttribute = QLatin1String(xml::valueAttribute);
    for (Param* child : node->children()) {
        prefsSectionUnnamedValues(section, child, root, found, refusals);
        const auto* leaf = dynamic_cast<const Leaf*>(child);
        if (!leaf || !leaf->isDiscrete() || leaf->toVariant().userType() == QMetaType::Bool)
            continue;
        const QString path = prefsSectionPathBelow(section, child);
        const QDomElement stored = prefsSectionElementAt(root, path);
        if (!stored.hasAttribute(valueAttribute))
            continue;
        // One value has one text: the one the leaf writes for it.
        const QString text = stored.attribute(valueAttribute);
        if (text == leaf->toString())
            continue;
        found << child;
        refusals << QStringLiteral("%1: %2").arg(path, translated("\"%1\" names no value of it").arg(text));
    }
}

void removeFile(FileStore& store, const QString& path)
{
    if (!store.remove(path))
        showMessageBox(MessageWarning, QStringLiteral("The preferences file %1 could not be removed.").arg(path));
}
} // namespace

bool PrefsSectionBase::restoreDocument(const QDomDocument& document, QStringList& refusals)
{
    ParamSysLocker locker(false);
    m_kept.clear();
    try {
        XmlContext(document, 0).restore(this);
    } catch (...) {
        // A document read halfway is not taken halfway.
        ParamSys::discardPending();
        throw;
    }
    // A refused value goes back to what the preference held before, and whatever follows
    // it is told, so that the values that depend on it are asked again with it. Going
    // back settles a node, so a node refused twice means the refusals do not come apart.
    QVector<Param*> refused;
    prefsSectionUnnamedValues(this, this, document.documentElement(), refused, refusals);
    bool tangled = false;
    for (bool again = true; again && !tangled;) {
        again = false;
        QVector<Param*> changed;
        prefsSectionChangedNodes(this, changed);
        for (Param* node : qAsConst(changed)) {
            QString reason = QStringLiteral("");
            if (prefsSectionAccepts(node, reason))
                continue;
            if (refused.contains(node)) {
                tangled = true;
                break;
            }
            refused << node;
            refusals << QStringLiteral("%1: %2").arg(prefsSectionPathBelow(this, node), reason);
            node->revert();
            node->notifyObservers();
            again = true;
        }
    }
    QString message = translated("A value was refused.");
    if (tangled || !ParamSys::validatePending(message)) {
        ParamSys::discardPending();
        refusals = QStringList{tangled ? refusals.last() : message};
        return false;
    }
    ParamSys::commitPending();
    const QString valueAttribute = QLatin1String(xml::valueAttribute);
    for (const Param* node : qAsConst(refused)) {
        const QString path = prefsSectionPathBelow(this, node);
        const QDomElement stored = prefsSectionElementAt(document.documentElement(), path);
        if (stored.hasAttribute(valueAttribute))
            m_kept.append({path, stored.attribute(valueAttribute), node->serial()});
    }
    return true;
}

void PrefsSectionBase::dropChangedKeptValues()
{
    ParamSysLocker locker(true);
    for (int i = m_kept.size() - 1; i >= 0; --i) {
        const Param* node = prefsSectionNodeAt(this, m_kept.at(i).path);
        if (!node || node->serial() != m_kept.at(i).serial)
            m_kept.remove(i);
    }
}

QStringList PrefsSectionBase::keptRefusedValues()
{
    dropChangedKeptValues();
    QStringList paths;
    for (const KeptValue& kept : qAsConst(m_kept))
        paths << kept.path;
    return paths;
}

QByteArray PrefsSectionBase::preferencesDocument()
{
    ParamSysLocker locker(true);
    dropChangedKeptValues();
    // The DOM is shared with the context, so the kept values go out through its writer.
    const XmlContext context(this, XmlContext::Plain, 0);
    QDomDocument document = context.document();
    const QString valueAttribute = QLatin1String(xml::valueAttribute);
    for (const KeptValue& kept : qAsConst(m_kept)) {
        QDomElement element = prefsSectionElementAt(document.documentElement(), kept.path);
        if (element.hasAttribute(valueAttribute))
            element.setAttribute(valueAttribute, kept.text);
    }
    return context.bytes(1);
}

namespace {
// One message for all the values a document had refused: they keep their defaults.
void prefsSectionReportRefused(const QString& source, const QStringList& refusals)
{
    QStringList names;
    for (const QString& refusal : refusals)
        names << refusal.section(QLatin1Char(':'), 0, 0);
    const QString text = translated("Some values of %1 were refused and the defaults are used for them: %2. The "
                                    "values as they were stored are kept until these preferences are set again.")
                             .arg(source, names.join(QLatin1String(", ")));
    logWarning(text + QLatin1Char('\n') + refusals.join(QLatin1Char('\n')));
    showMessageBox(MessageWarning, text, translated("Preferences"), refusals.join(QLatin1Char('\n')));
}
} // namespace

QString PrefsSectionBase::refusedFilePath()
{
    return preferencesFilePath() + QLatin1String(refusedSuffix);
}

void PrefsSectionBase::loadPreferences(const QSharedPointer<FileStore>& store)
{
    const QString path = preferencesFilePath();
    if (store->exists(path) && loadPreferencesFile(*store, path))
        return;
    // Without a file, and after a file that was not taken, the stored preferences apply:
    // the defaults would otherwise replace them in the store at exit.
    QSettings settings;
    if (!settings.contains(QLatin1String(settingsKey)))
        return;
    const QByteArray stored = settings.value(QLatin1String(settingsKey), QVariant()).toByteArray();
    // A document that is not taken at all is kept aside before the saving at exit
    // replaces it with the defaults.
    const QString kept = translated("The stored document is kept in the settings as %1.")
                             .arg(QLatin1String(unreadableSettingsKey));
    try {
        XmlContext context;
        context.setContent(stored);
        QStringList refusals;
        if (!restoreDocument(context.document(), refusals)) {
            settings.setValue(QLatin1String(unreadableSettingsKey), stored);
            showMessageBox(MessageWarning,
                           translated("The stored preferences were refused; the defaults are used instead.") +
                               QLatin1Char(' ') + kept,
                           translated("Preferences"), refusals.join(QLatin1Char('\n')));
        } else if (!refusals.isEmpty()) {
            prefsSectionReportRefused(translated("the stored preferences"), refusals);
        }
    } catch (const Exception& e) {
        settings.setValue(QLatin1String(unreadableSettingsKey), stored);
        showMessageBox(MessageCritical,
                       translated("The preferences could not be loaded; the defaults are used instead.") +
                           QLatin1Char(' ') + kept,
                       translated("Preferences"), e.message());
    }
}

bool PrefsSectionBase::loadPreferencesFile(FileStore& store, const QString& path)
{
    try {
        const QByteArray document = store.read(path);
        XmlContext context;
        context.setContent(document);
        QStringList refusals;
        const bool taken = restoreDocument(context.document(), refusals);
        if (taken && refusals.isEmpty()) {
            removeFile(store, path);
            return true;
        }
        // Kept for the user under another name, so that it is reported this once and
        // does not stand in front of the stored preferences at every start.
        const QString aside = refusedFilePath();
        store.write(aside, document);
        removeFile(store, path);
        if (taken) {
            prefsSectionReportRefused(translated("the preferences file %1 (kept as %2)").arg(path, aside), refusals);
            return true;
        }
        showMessageBox(MessageWarning,
                       translated("The preferences file %1 was refused and kept as %2; the stored preferences are "
                                  "used instead.")
                           .arg(path, aside),
                       translated("Preferences"), refusals.join(QLatin1Char('\n')));
    } catch (const Exception& e) {
        // An unreadable file is kept where it is, for the user to mend.
        showMessageBox(MessageCritical,
                       translated("The preferences file could not be loaded; the stored preferences are used instead."),
                       translated("Preferences"), e.message());
    }
    return false;
}

void PrefsSectionBase::savePreferences()
{
    try {
        QSettings settings;
        if (!settings.isWritable())
            throw Exception(translated("The settings store %1 cannot be written.").arg(settings.fileName()), FileError);
        settings.setValue(QLatin1String(settingsKey), preferencesDocument());
    } catch (const Exception& e) {
        showMessageBox(MessageWarning, e.message(), translated("Saving the preferences"));
    }
}

void setRootSectionCreator(RootSectionCreator creator)
{
    prefsSlot.setCreator(creator);
}

Param* createRootSection(Param* root, const QString& name)
{
    return prefsSlot.create(root, name);
}

void destroyRootSection()
{
    prefsSlot.destroy();
}

Param* rootSection()
{
    return prefsSlot.section();
}

} // namespace hmi::param
