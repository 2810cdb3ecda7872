/*
 * Fills the process-wide record of display settings from an INI file, one field per key, each with
 * its own default. The small helpers convert the stored values, and the store's status is checked
 * once all fields have been assigned.
 */
#include "model/state/displaypreferences.h"

#include "base/exception.h"

#include <QCoreApplication>
#include <QSettings>

namespace hmi::model {

namespace {

// Keys of the "[general]" section stand at the store's top level.
unsigned displayPreferencesUnsigned(const QSettings& store, const char* key, int fallback)
{
    // toUInt() gives 0 for text it cannot convert, such as "wide" or "-3"; the fallback serves
    // only when the key is absent.
    return store.value(QLatin1String(key), fallback).toUInt();
}

int displayPreferencesInt(const QSettings& store, const char* key, int fallback)
{
    return store.value(QLatin1String(key), fallback).toInt();
}

int displayPreferencesColor(const QSettings& store, const char* key, unsigned fallback)
{
    // The defaults are unsigned literals of at most 24 bits, so they fit into an int unchanged:
    // 0x00FF00 arrives as 65280.
    return store.value(QLatin1String(key), fallback).toInt();
}

} // namespace

DisplayPreferences& DisplayPreferences::instance()
{
    // Built on the first call and shared by all later ones; the language makes this first
    // construction safe between threads, but not later access to the fields.
    static DisplayPreferences record;
    return record;
}

void DisplayPreferences::loadDisplayPreferences(const QString& path)
{
    const QSettings store(path, QSettings::IniFormat);
    // The part before the slash names the INI section, so this is targetPixelSize under [cursor].
    // The defaults given here apply when a key is absent and can differ from the initial values in
    // the class, such as 5 here against 0 there.
    targetPixelSize = displayPreferencesUnsigned(store, "cursor/targetPixelSize", 5);
    targetStyle = displayPreferencesUnsigned(store, "cursor/targetStyle", 1);
    cursorLineWidth = displayPreferencesUnsigned(store, "cursor/lineWidth", 1);
    autoShowPosition = store.value(QStringLiteral("cursor/autoShowPosition"), true).toBool();
    aScanLineWidth = displayPreferencesUnsigned(store, "aScan/lineWidth", 1);
    aScanLineColor = displayPreferencesColor(store, "aScan/lineColor", 0x00FF00u);
    aScanLineHighContrastColor = displayPreferencesColor(store, "aScan/lineHighContrastColor", 0x000000u);
    envelopeLineWidth = displayPreferencesInt(store, "envelope/lineWidth", 2);
    envelopeLineColor = displayPreferencesColor(store, "envelope/lineColor", 0x00FF00u);
    amplitudeAxisBackgroundColor = displayPreferencesColor(store, "amplitudeAxisBackgroundColor", 0x525DD3u);
    xAxisBackgroundColor = displayPreferencesColor(store, "xAxisBackgroundColor", 0xC452D3u);
    yAxisBackgroundColor = displayPreferencesColor(store, "yAxisBackgroundColor", 0xDD6B1Au);
    zAxisBackgroundColor = displayPreferencesColor(store, "zAxisBackgroundColor", 0x1A2ADDu);
    metalPathAxisBackgroundColor = displayPreferencesColor(store, "metalPathAxisBackgroundColor", 0x4FB520u);
    focalLawAxisBackgroundColor = displayPreferencesColor(store, "focalLawAxisBackgroundColor", 0xE2D431u);
    gridColor = displayPreferencesColor(store, "gridColor", 0x938888u);
    // A missing file is no error for QSettings, so it passes this check with the defaults in
    // place.
    if (store.status() != QSettings::NoError)
        throw Exception(QCoreApplication::translate("hmi::model::DisplayPreferences", "%1 cannot be read").arg(path),
                        FileError);
}

} // namespace hmi::model
