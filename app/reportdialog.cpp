/*
 * Shows a file's report options and manages the report logo, which has two parts: an image copy in
 * the logo folder and a preference leaf holding its file name. changeIcon() and deleteIcon() alter
 * both, while refreshIconLabel() derives the picture and the remove button's state from them. The
 * constructor ties that refresh to the leaf's change notification, so a new name stored in the
 * preference reaches the label without a direct call. Create Report merely accepts the dialog; the
 * report itself is not written here.
 */
#include "app/reportdialog.h"

#include "app/preferencedialog.h"
#include "base/exception.h"
#include "base/messagebox.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "report/reportgenerator.h"
#include "ui/filedialogs.h"
#include "ui/usererrortext.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// Looks the leaf up afresh on each call instead of keeping a pointer. Callers hold their own
// locker while they use the result, since the one here ends on return.
Param* reportLogoLeaf()
{
    ParamSysLocker locker;
    Param* prefs = hmi::widgets::childNamed(locker.root(), preferenceSectionName);
    return hmi::widgets::childNamed(prefs, QLatin1String(ReportDialog::logoPreference));
}

} // namespace

ReportDialog::ReportDialog(const QString& fileId, QWidget* parent)
    : QDialog(parent)
    , m_fileId(fileId)
{
    setObjectName(QStringLiteral("ReportDialog"));
    setWindowTitle(tr("Create Report"));
    auto* layout = new QVBoxLayout(this);

    m_optionsView = new hmi::widgets::ParamTreeView(this, QStringLiteral("reportoptions"));
    {
        ParamSysLocker locker;
        m_optionsView->setParam(locker.root(), false);
        m_optionsView->selectParam(hmi::widgets::reportOptionPaths(fileId));
        m_optionsView->setParamPath(fileId);
    }

    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(new QLabel(tr("Report logo:"), this));
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_logoLabel = new QLabel(frame);
    m_logoLabel->setFixedSize(100, 100);
    m_logoLabel->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(m_logoLabel);
    logoRow->addWidget(frame);
    auto* openButton = new QPushButton(QIcon(QStringLiteral(":/icons/menus/file/open.png")), QString(), this);
    openButton->setObjectName(QStringLiteral("changeLogoButton"));
    connect(openButton, &QPushButton::clicked, this, &ReportDialog::changeIcon);
    logoRow->addWidget(openButton);
    m_removeButton = new QPushButton(QIcon(QStringLiteral(":/icons/menus/remove.png")), QString(), this);
    m_removeButton->setObjectName(QStringLiteral("removeLogoButton"));
    connect(m_removeButton, &QPushButton::clicked, this, &ReportDialog::deleteIcon);
    logoRow->addWidget(m_removeButton);
    logoRow->addStretch();

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto* create = new QPushButton(tr("Create Report"), this);
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
    buttonRow->addWidget(create);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttonRow->addWidget(cancel);

    layout->addWidget(m_optionsView);
    layout->addLayout(logoRow);
    layout->addLayout(buttonRow);

    // Shows the present logo once by hand; the connection below reports later changes only.
    refreshIconLabel();
    ParamSysLocker locker;
    // The slot is connected by its name as text, so renaming refreshIconLabel() means changing the
    // SLOT() text too; the compiler does not check it.
    if (Param* leaf = reportLogoLeaf())
        leaf->connectChanged(this, SLOT(refreshIconLabel()));
}

ReportDialog::~ReportDialog() = default;

QString ReportDialog::logoFolder()
{
    const QString folder = hmi::report::reportLogoFolder();
    QDir().mkpath(folder);
    return folder;
}

QString ReportDialog::logoPathFor(const QString& preferenceValue)
{
    logoFolder(); // the dialog copies into the folder: it must exist
    return hmi::report::reportLogoPathFor(preferenceValue);
}

// A missing leaf reads as an empty name, the same as having no logo.
QString ReportDialog::logoName() const
{
    ParamSysLocker locker;
    Param* leaf = reportLogoLeaf();
    return leaf ? leaf->toVariant().toString() : QString();
}

void ReportDialog::setLogoName(const QString& name)
{
    ParamSysLocker locker;
    if (Param* leaf = reportLogoLeaf())
        leaf->setFromVariant(name);
}

// Leaves early only when a logo file was found. An empty name, a missing file and an exception all
// fall through to the "None" state with the remove button disabled.
void ReportDialog::refreshIconLabel()
{
    try {
        const QString path = logoPathFor(logoName());
        if (!path.isEmpty() && QFile::exists(path)) {
            const QPixmap logo(path);
            // Fits the image into the label's 100 by 100 pixels without distortion: 400 by 200
            // becomes 100 by 50.
            m_logoLabel->setPixmap(logo.scaled(m_logoLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            m_removeButton->setEnabled(true);
            return;
        }
    } catch (const Exception& error) {
        showMessageBox(MessageWarning, hmi::ui::userErrorText(error.message()));
    }
    // Setting a text also drops the pixmap shown before, as a QLabel holds one kind of content at
    // a time.
    m_logoLabel->setText(tr("None"));
    m_removeButton->setEnabled(false);
}

// The path is worked out before the preference is emptied, because the preference is the only
// record of the file's name. Exceptions are reported here and not passed on, so changeIcon()
// continues after calling this.
void ReportDialog::deleteIcon()
{
    try {
        const QString path = logoPathFor(logoName());
        if (!path.isEmpty() && QFile::exists(path))
            QFile::remove(path);
        setLogoName(QString());
    } catch (const Exception& error) {
        showMessageBox(MessageWarning, hmi::ui::userErrorText(error.message()));
    }
}

// Replaces the logo in steps. With "a.png" as the logo and "/pics/b.png" chosen, the image is
// copied to "b.png.part", "a.png" is deleted and the preference emptied, the copy is renamed to
// "b.png", and "b.png" is stored as the name.
void ReportDialog::changeIcon()
{
    const QString chosen =
        hmi::ui::askOpenFileName(this, tr("Open File"), QString(), tr("Image files (*.png *.bmp *.jpg)"));
    if (chosen.isEmpty() || !QFile::exists(chosen))
        return;
    try {
        const QString name = QFileInfo(chosen).fileName();
        const QString target = logoPathFor(name);
        // The folder's own copy chosen again: it is already the logo, and removing it
        // first would leave nothing to copy.
        const QString chosenCanonical = QFileInfo(chosen).canonicalFilePath();
        // canonicalFilePath() resolves links and relative parts, so the same file is recognised
        // under another spelling. It is empty for a file that does not exist, hence the check
        // before comparing.
        if (!chosenCanonical.isEmpty() && chosenCanonical == QFileInfo(target).canonicalFilePath()) {
            setLogoName(name);
            return;
        }
        // The copy is made beside the target first: a copy that fails keeps the old logo.
        const QString partial = target + QStringLiteral(".part");
        // QFile::copy() does not overwrite, so a leftover partial file would make the copy fail.
        QFile::remove(partial);
        if (!QFile::copy(chosen, partial)) {
            QFile::remove(partial);
            showCritical(tr("Could not import file %1").arg(QDir::toNativeSeparators(chosen)));
            return;
        }
        deleteIcon();
        // deleteIcon() removed the file the preference named, which may differ from the target. A
        // file already at the target has to go as well, since QFile::rename() does not overwrite.
        if (QFile::exists(target))
            QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            showCritical(tr("Could not import file %1").arg(QDir::toNativeSeparators(chosen)));
            return;
        }
        // Stored last, once the file is in place, so that a refresh set off by the change finds
        // it.
        setLogoName(name);
    } catch (const Exception& error) {
        showMessageBox(MessageWarning, hmi::ui::userErrorText(error.message()));
    }
}

} // namespace hmi::app
