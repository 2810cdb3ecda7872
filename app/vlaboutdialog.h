#pragma once
// The "About" dialog: the vendor logo and the copyright notice from the branding
// resources, the application's name and version from the application object.

#include "ui/branding.h"

#include <QDialog>
#include <QPixmap>

#include <memory>

class Ui_VlAboutDialog;

namespace hmi::app {

class VlAboutDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* logoPath = hmi::ui::vendorLogoPath;
    static constexpr char noticePath[] = "productBranding:/copyrightnotice.html";

    explicit VlAboutDialog(QWidget* parent);
    ~VlAboutDialog() override;

    Ui_VlAboutDialog* form() const { return m_form.get(); }

    // The logo as shown in a box of that size: scaled down, keeping its aspect ratio, when
    // it is wider or higher than the box; otherwise as it is.
    static QPixmap fittedLogo(const QPixmap& logo, const QSize& box);

private:
    std::unique_ptr<Ui_VlAboutDialog> m_form;
};

} // namespace hmi::app
