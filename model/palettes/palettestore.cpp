/*
 * Owns the one palette map of the program and fills it from folders of palette files.
 * loadPaletteDirectory reads file after file into one reused record and copies it into the map
 * under its name. A file that fails is logged without ending the loop.
 */
#include "model/palettes/palettestore.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/rootsection.h"
#include "model/palettes/palettefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

namespace hmi::model {

namespace {

QString paletteStoreText(const char* text)
{
    return QCoreApplication::translate("hmi::model::PaletteStore", text);
}

} // namespace

PaletteStore& paletteStore()
{
    // Calls before the application object exists pass as well.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    static PaletteStore store;
    return store;
}

void loadPaletteDirectory(const QString& directory, bool builtIn)
{
    // The lambda asks the store at each call, so later additions are listed too.
    setPaletteNameLister([] { return paletteStore().keys(); });
    PaletteStore& store = paletteStore();
    const QDir folder(directory);
    const QStringList names = folder.entryList({QLatin1String(paletteFileFilter)}, QDir::Files,
                                               QDir::Name | QDir::IgnoreCase);
    PaletteFile file;
    Palette palette;
    for (const QString& name : names) {
        const QString path = directory + QDir::separator() + name;
        try {
            file.load(palette, path);
            palette.builtIn = builtIn;
            palette.filePath = path;
            if (builtIn) {
                store.insert(palette.name, palette);
            } else if (store.contains(palette.name)) {
                // Among user files with one name the first in file-name order wins: a.xml is kept,
                // B.xml skipped.
                hmi::logWarning(paletteStoreText("The palette file %1 is skipped: a palette named \"%2\" is loaded already.")
                                    .arg(path, palette.name));
            } else {
                store.insert(palette.name, palette);
            }
        } catch (const hmi::Exception& e) {
            hmi::logError(paletteStoreText("The palette file %1 cannot be loaded: %2").arg(path, e.message()));
        }
    }
}

} // namespace hmi::model
