#include "param/prefssection.h"

#include "base/filestore.h"
#include "base/messagebox.h"
#include "param/displayunits.h"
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
} // namespace

const char PrefsSectionBase::settingsKey[] = "preferences/document";

PrefsSectionBase::PrefsSectionBase(Param* parent, const QString& name)
    : Param(parent, name)
    , m_unitSystem(new IntLeaf(this, QLatin1String(unitSystemName), 0))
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
// Reads the document into the section and delivers the changes at once. A document
// with a value the section refuses changes nothing: false, with the refusal in refusal.
bool restoreDocument(PrefsSectionBase* prefs, XmlContext& context, QString& refusal)
{
    ParamSysLocker locker(false);
    context.restore(prefs);
    QString message = translated("A value was refused.");
    if (!ParamSys::validatePending(message)) {
        ParamSys::discardPending();
        refusal = message;
        return false;
    }
    ParamSys::commitPending();
    return true;
}

void removeFile(FileStore& store, const QString& path)
{
    if (!store.remove(path))
        showMessageBox(MessageWarning, QStringLiteral("The preferences file %1 could not be removed.").arg(path));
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
    try {
        QSettings settings;
        if (!settings.contains(QLatin1String(settingsKey)))
            return;
        XmlContext context;
        context.setContent(settings.value(QLatin1String(settingsKey), QVariant()).toByteArray());
        QString refusal;
        if (!restoreDocument(this, context, refusal)) {
            showMessageBox(MessageWarning, translated("The stored preferences were refused; the defaults are used instead."),
                           translated("Preferences"), refusal);
        }
    } catch (const Exception& e) {
        showMessageBox(MessageCritical, translated("The preferences could not be loaded; the defaults are used instead."),
                       translated("Preferences"), e.message());
    }
}

bool PrefsSectionBase::loadPreferencesFile(FileStore& store, const QString& path)
{
    try {
        const QByteArray document = store.read(path);
        XmlContext context;
        context.setContent(document);
        QString refusal;
        if (restoreDocument(this, context, refusal)) {
            removeFile(store, path);
            return true;
        }
        // Kept for the user under another name, so that it is reported this once and
        // does not stand in front of the stored preferences at every start.
        const QString aside = refusedFilePath();
        store.write(aside, document);
        removeFile(store, path);
        showMessageBox(MessageWarning,
                       translated("The preferences file %1 was refused and kept as %2; the stored preferences are "
                                  "used instead.")
                           .arg(path, aside),
                       translated("Preferences"), refusal);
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
        ParamSysLocker locker(true);
        const XmlContext document(this, XmlContext::Plain, 0);
        settings.setValue(QLatin1String(settingsKey), document.bytes(1));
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
