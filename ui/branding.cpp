/*
 * Supplies the fixed names and resource paths of the application and opens a settings store under
 * two of those names. The strings and lists are function-local statics, built on the first call
 * and returned by reference, so they can be used even during static initialisation. Paths with the
 * branding prefix resolve only after installBrandingSearchPaths has run.
 */
#include "ui/branding.h"

#include <QDir>

namespace hmi::ui {

const QString& applicationId()
{
    static const QString value = QStringLiteral("corvane_vorlan");
    return value;
}

const QString& applicationName()
{
    static const QString value = QStringLiteral("Vorlan Standard");
    return value;
}

const QString& productGenerationName()
{
    static const QString value = QStringLiteral("Vorlanex");
    return value;
}

const QString& makerName()
{
    static const QString value = QStringLiteral("Corvane");
    return value;
}

const QString& organisationName()
{
    static const QString value = QStringLiteral("qmr");
    return value;
}

const QString& organisationDomain()
{
    static const QString value = QStringLiteral("corvane.example");
    return value;
}

const QString& myFilesFolderName()
{
    static const QString value = QStringLiteral("My Vorlan Files");
    return value;
}

const QStringList& brandingRoots()
{
    // QDir takes the first root that holds the file, so the more specific roots stand before the
    // general one.
    static const QStringList value = {QStringLiteral(":/corvane_vorlan"), QStringLiteral(":/vorlan"),
                                      QStringLiteral(":/")};
    return value;
}

const QStringList& applicationIconFiles()
{
    static const QStringList value = {
        QStringLiteral("productBranding:/application_icons/vorlanlogo-square-16x16.png"),
        QStringLiteral("productBranding:/application_icons/vorlanlogo-square-32x32.png"),
        QStringLiteral("productBranding:/application_icons/vorlanlogo-square-256x256.png")};
    return value;
}

bool showVendorLogo()
{
    return true;
}

void installBrandingSearchPaths()
{
    QDir::setSearchPaths(QLatin1String(brandingPrefix), brandingRoots());
}

// Passing both names keeps this store apart from a default QSettings, which uses the names set on
// the application object.
VlSettings::VlSettings()
    : QSettings(makerName(), productGenerationName())
{
}

VlSettings::~VlSettings() = default;

} // namespace hmi::ui
