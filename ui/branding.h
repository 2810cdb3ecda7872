#pragma once
// The product-specific words of the shell in one place: the application's identity, the
// organisation and maker names, the user's files folder, the roots of the branding
// resources and the application icon files. Beside them VlSettings, the settings store
// of the executable, kept under the maker's name and the product-generation name; the
// base and model libraries use the toolkit's default store (organisation "qmr",
// application "Vorlan Standard", as the start-up sets them).
//
//     installBrandingSearchPaths();
//     QPixmap logo(QStringLiteral("productBranding:/images/vendor_logo.png"));

#include <QSettings>
#include <QString>
#include <QStringList>

namespace hmi::ui {

const QString& applicationId();
const QString& applicationName();
const QString& productGenerationName();
const QString& makerName();
const QString& organisationName();
const QString& organisationDomain();
const QString& myFilesFolderName();
// Searched in this order for a path under the "productBranding:" prefix.
const QStringList& brandingRoots();
const QStringList& applicationIconFiles();
bool showVendorLogo();

// The file-name prefix of the branding resources, without the colon.
inline constexpr char brandingPrefix[] = "productBranding";
// The vendor logo of the About dialog and of the report pages.
inline constexpr char vendorLogoPath[] = "productBranding:/images/vendor_logo.png";
// The application property that holds the user's files folder.
inline constexpr char myFilesPathProperty[] = "MyFilesPath";

// Makes "productBranding:" resolve against brandingRoots(), in their order.
void installBrandingSearchPaths();

// The keys the shell keeps in VlSettings.
namespace settingskeys {
inline constexpr char geometry[] = "geometry";
inline constexpr char state[] = "state";
inline constexpr char recentFileList[] = "recentFileList";
inline constexpr char recentSessionList[] = "recentSessionList";
inline constexpr char lastProductId[] = "lastproductid";
inline constexpr char lastDirectory[] = "lastdirectory";
inline constexpr char lastDirectoryRefAScan[] = "lastdirectoryrefascan";
inline constexpr char lastDirectoryCsv[] = "lastdirectorycsv";
} // namespace settingskeys

// The executable's own settings store. Every instance sees the same keys; instances are
// short-lived, GUI thread only.
class VlSettings : public QSettings
{
    Q_OBJECT
public:
    VlSettings();
    ~VlSettings() override;
};

} // namespace hmi::ui
