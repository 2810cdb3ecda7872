/*
 * Fills the dialog once, in its constructor, from resources and the application object. The form
 * has to be set up first, because the logo is fitted to the size its label has there.
 */
#include "app/vlaboutdialog.h"

#include "ui_vlaboutdialog.h"

#include <QCoreApplication>
#include <QFile>

namespace hmi::app {

VlAboutDialog::VlAboutDialog(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<Ui_VlAboutDialog>())
{
    m_form->setupUi(this);
    m_form->vendorLogo->setPixmap(fittedLogo(QPixmap(QLatin1String(logoPath)), m_form->vendorLogo->size()));
    m_form->labelAppName->setText(QCoreApplication::applicationName());
    m_form->labelVersion->setText(QStringLiteral("Version ") + QCoreApplication::applicationVersion());
    QFile notice{QLatin1String(noticePath)};
    if (notice.open(QIODevice::ReadOnly)) {
        const QByteArray content = notice.readAll();
        // The notice is 8-bit text up to its first NUL byte.
        m_form->copyrightNotice->setHtml(QString::fromLocal8Bit(content.constData(), qstrnlen(content.constData(), uint(content.size()))));
    }
}

// Defined here because the header only declares the form class, and deleting it through the
// unique_ptr needs the complete type.
VlAboutDialog::~VlAboutDialog() = default;

QPixmap VlAboutDialog::fittedLogo(const QPixmap& logo, const QSize& box)
{
    // A null pixmap is 0 by 0 and returns here, so the divisions below do not meet it.
    if (logo.width() <= box.width() && logo.height() <= box.height())
        return logo;
    // The toolkit's aspect-ratio scaling truncates; the nearest size keeps the ratio best.
    const double factor = qMin(double(box.width()) / logo.width(), double(box.height()) / logo.height());
    // A 300 by 101 logo in a 100 by 50 box has factor 1/3 and becomes 100 by 34. The lower limit
    // of 1 keeps a very flat logo from rounding to height 0.
    const QSize size(qMax(1, qRound(logo.width() * factor)), qMax(1, qRound(logo.height() * factor)));
    return logo.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace hmi::app
