/*
 * Binds one open file's inspection settings to three parameter lists and a mode box. The
 * constructor fills the bonding and thickness lists from fixed paths, reads the stored detection
 * mode and then runs the box's slot by hand; that slot hands the mode to the settings and picks
 * the amplitude paths. The dialog remembers the file by its id and looks it up again under the
 * parameter lock for each access, so a closed file ends in an exception that is caught and logged.
 */
#include "app/annotationpropertydialog.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/inspectionnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "widgets/paramtreeview.h"

#include "ui_annotationpropertydialog.h"

#include <QSignalBlocker>

namespace hmi::app {

using hmi::param::ParamSysLocker;

namespace {

constexpr int bondingHeight = 30;
constexpr int amplitudeMinimumHeight = 90;
constexpr int thicknessHeight = 60;

// The inspection settings of the open file of that id; throws when the file is not open.
// Caller holds the tree lock.
hmi::model::InspectionNode& inspectionOf(const QString& fileId)
{
    hmi::model::ConfigNode* config = hmi::model::FilesSection::openFile(fileId)->config();
    if (!config || !config->inspection())
        throw Exception(QStringLiteral("%1 has no inspection settings").arg(fileId), NotFoundError);
    return *config->inspection();
}

} // namespace

const QStringList& AnnotationPropertyDialog::bondingPaths()
{
    static const QStringList paths{QStringLiteral("config/inspection/bondingRatioReference/@")};
    return paths;
}

const QStringList& AnnotationPropertyDialog::thicknessPaths()
{
    static const QStringList paths{QStringLiteral("config/inspection/annotationMinDepth/@"),
                                   QStringLiteral("config/inspection/annotationMaxDepth/@")};
    return paths;
}

const QStringList& AnnotationPropertyDialog::amplitudePaths(int mode)
{
    static const QStringList decibels{QStringLiteral("config/inspection/annotationDbInverted/@"),
                                      QStringLiteral("config/inspection/annotationdbAtt/@")};
    static const QStringList amplitudes{QStringLiteral("config/inspection/annotationAmplAbsolute/@"),
                                        QStringLiteral("config/inspection/annotationMinAmpl/@"),
                                        QStringLiteral("config/inspection/annotationMaxAmpl/@")};
    // Any mode but 0 counts as amplitudes, so 1 and 2 both give the three-path list. The lists are
    // function statics, built on first use, so the returned references stay valid.
    return mode == 0 ? decibels : amplitudes;
}

AnnotationPropertyDialog::AnnotationPropertyDialog(QWidget* parent, const QString& fileId)
    : QDialog(parent)
    , m_form(std::make_unique<Ui_AnnotationPropertyDialog>())
    , m_fileId(fileId)
{
    // setupUi also connects the slot by its name, on_ plus the box's object name plus the signal.
    // Renaming either one breaks the link without a compile error, and an explicit connect on top
    // would run the slot twice.
    m_form->setupUi(this);
    setWindowTitle(tr("Defect Zone"));
    m_bonding = new hmi::widgets::ParamTreeView(this, tr("Bonding properties"));
    m_amplitude = new hmi::widgets::ParamTreeView(this, tr("Amplitude range properties"));
    m_thickness = new hmi::widgets::ParamTreeView(this, tr("Thickness range properties"));
    m_bonding->setFixedHeight(bondingHeight);
    m_form->bondingView->layout()->addWidget(m_bonding);
    m_amplitude->setMinimumHeight(amplitudeMinimumHeight);
    m_form->amplRangeLayout->addWidget(m_amplitude);
    m_thickness->setFixedHeight(thicknessHeight);
    m_form->thicknessRangeView->layout()->addWidget(m_thickness);

    int mode = 0;
    try {
        ParamSysLocker locker;
        hmi::model::InspectionNode& inspection = inspectionOf(m_fileId);
        hmi::model::FileNode* file = hmi::model::FilesSection::openFile(m_fileId);
        // The root comes before the selections: the paths start with "config/", a child of the
        // file's node, and mean nothing until that node is set.
        for (hmi::widgets::ParamTreeView* view : {m_bonding, m_amplitude, m_thickness})
            view->setParam(file, false);
        m_bonding->selectParam(bondingPaths());
        m_thickness->selectParam(thicknessPaths());
        mode = int(inspection.annotationDetectionMode()->value());
    } catch (const Exception& e) {
        // A file closed before its dialog was made: nothing to list.
        logError(QStringLiteral("The defect zone of %1 cannot be shown: %2").arg(m_fileId, e.message()));
        return;
    }
    {
        // The slot below runs once, for the mode the file holds: setting the box to it
        // must not store anything on the way.
        const QSignalBlocker blocker(m_form->amplDetectionMode);
        m_form->amplDetectionMode->setCurrentIndex(mode != 0 ? 1 : 0);
    }
    // Called directly because the blocker held the signal back, and because a box already standing
    // at this entry would have sent none. This is what first fills the amplitude list.
    on_amplDetectionMode_currentIndexChanged(m_form->amplDetectionMode->currentIndex());
}

// Defined here, where the form class is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
AnnotationPropertyDialog::~AnnotationPropertyDialog() = default;

void AnnotationPropertyDialog::reject()
{
    if (isWindow())
        QDialog::reject();
}

void AnnotationPropertyDialog::on_amplDetectionMode_currentIndexChanged(int index)
{
    try {
        {
            // The dialog's own file: the window around it may show another one by now.
            ParamSysLocker locker;
            // Throws when the file has been closed meanwhile, which skips the switch below and
            // leaves the amplitude list as it was.
            inspectionOf(m_fileId).chooseAnnotationDetectionMode(index);
        }
        // Switched even when the transaction refused the mode.
        m_amplitude->selectParam(amplitudePaths(index != 0 ? 1 : 0));
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationPropertyDialog::on_amplDetectionMode_currentIndexChanged(int)") +
                 e.message());
    }
}

} // namespace hmi::app
