/*
 * Builds the dialog around a parameter tree view that works on the live section, and notes the
 * language while doing so. On a close event the language is read again through the same
 * currentLanguage() and compared with the noted value. Each access to the tree happens under a
 * ParamSysLocker.
 */
#include "app/preferencedialog.h"

#include "base/messagebox.h"
#include "param/enumnames.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

const QString preferenceSectionName = QStringLiteral("prefs");
const QStringList preferenceLeafPaths = {
    QStringLiteral("language/@"),       QStringLiteral("unitSystem/@"),
    QStringLiteral("defaultPalette/@"), QStringLiteral("defaultDepthPalette/@"),
    QStringLiteral("analysisReplayFrameRate/@"), QStringLiteral("dateFormat/@"),
    QStringLiteral("uiPalette/@"),      QStringLiteral("annotationTrueDepthMode/@")};

namespace {

// The locker here ends on return, so a caller that uses the pointer holds its own, as both callers
// do. That makes the locks nest.
Param* preferenceSection()
{
    ParamSysLocker locker;
    return hmi::widgets::childNamed(locker.root(), preferenceSectionName);
}

} // namespace

PreferenceDialog::PreferenceDialog(QWidget* parent, const QString& objectName)
    : QDialog(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    setWindowTitle(tr("Preferences"));
    m_tree = new hmi::widgets::ParamTreeView(this, QStringLiteral("General preferences"));
    {
        ParamSysLocker locker;
        m_tree->setParam(preferenceSection(), false);
        m_tree->selectParam(preferenceLeafPaths);
    }
    // Must be read before the user can edit, or there would be nothing to compare with on closing.
    m_languageAtOpen = currentLanguage();
    layout->addWidget(m_tree);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close);
    setLayout(layout);
}

PreferenceDialog::~PreferenceDialog() = default;

// Reduces the language to a plain index so that two reads compare by number, whether the leaf
// holds a registered enum or an integer. A missing leaf gives an invalid QVariant at both reads,
// which compares equal.
QVariant PreferenceDialog::currentLanguage() const
{
    ParamSysLocker locker;
    Param* language = hmi::widgets::childNamed(preferenceSection(), QStringLiteral("language"));
    if (!language)
        return QVariant();
    const QVariant value = language->toVariant();
    if (hmi::param::isRegisteredEnumVariant(value))
        return QVariant(hmi::param::enumValueOf(value).index);
    return QVariant(value.toInt());
}

void PreferenceDialog::closeEvent(QCloseEvent* event)
{
    // Compares end states: index 0 changed to 2 shows the message, 0 to 2 and back to 0 does not.
    if (currentLanguage() != m_languageAtOpen)
        showMessageBox(MessageInformation, tr("You need to restart the application to see these changes."));
    event->accept();
}

} // namespace hmi::app
