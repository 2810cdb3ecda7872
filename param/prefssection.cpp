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
const char context[] = "hmi::param::PrefsSectionBase";
const char preferencesFileName[] = "prefs.xml";

QString translated(const char* text)
{
    return QCoreApplication::translate(context, text);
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

void PrefsSectionBase::loadPreferences(const QSharedPointer<FileStore>& store)
{
    const QString path = preferencesFilePath();
    try {
        XmlContext context;
        const bool fromFile = store->exists(path);
        if (fromFile) {
            context.setContent(store->read(path));
        } else {
            QSettings settings;
            if (!settings.contains(QLatin1String(settingsKey)))
                return;
            context.setContent(settings.value(QLatin1String(settingsKey), QVariant()).toByteArray());
        }
        bool accepted = false;
        {
            ParamSysLocker locker(false);
            context.restore(this);
            accepted = ParamSys::deliverNotifications();
        }
        // The file is consumed only once it has been read in: a failed or refused
        // restore keeps it, so the user's preferences are not lost.
        if (fromFile && accepted && !store->remove(path))
            showMessageBox(MessageWarning, QStringLiteral("The preferences file %1 could not be removed.").arg(path));
    } catch (const Exception& e) {
        showMessageBox(MessageCritical, translated("The preferences could not be loaded; the defaults are used instead."),
                       translated("Preferences"), e.message());
    }
}

void PrefsSectionBase::savePreferences()
{
    try {
        QSettings settings;
        if (!settings.isWritable())
            throw Exception(translated("The settings store %1 cannot be written.").arg(settings.fileName()), FileError);
        ParamSysLocker locker(true);
        const XmlContext document(this, XmlContext::Plain, 0);
        settings.setValue(QLatin1String(settingsKey), document.document().toByteArray(1));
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
