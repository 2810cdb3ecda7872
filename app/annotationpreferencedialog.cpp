#include "app/annotationpreferencedialog.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "model/document/annotationprefscolumns.h"
#include "model/document/rootsection.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr char modelTitle[] = "Annotations preferences";

// The container of the column switches; null before the start-up and after the shut-down.
hmi::model::AnnotationColumnsNode* columnsNode()
{
    hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
    return prefs ? prefs->annotationColumns() : nullptr;
}

// The values of every switch, group by group: what the dialog compares when it closes.
QVariantList columnSwitchValues()
{
    ParamSysLocker locker;
    QVariantList values;
    if (hmi::model::AnnotationColumnsNode* columns = columnsNode()) {
        for (Param* group : columns->children()) {
            for (Param* flag : group->children()) {
                if (qobject_cast<hmi::param::Leaf*>(flag))
                    values << flag->toVariant();
            }
        }
    }
    return values;
}

} // namespace

AnnotationPreferenceDialog::AnnotationPreferenceDialog(QWidget* parent, const QString& objectName)
    : QDialog(parent)
{
    setObjectName(objectName);
    resize(500, 500);
    auto* layout = new QVBoxLayout(this);
    setWindowTitle(tr("Annotations Columns"));
    m_tree = new QTreeView(this);
    m_tree->setMinimumHeight(230);
    {
        ParamSysLocker locker;
        m_model = new hmi::param::ParamTreeModel(columnsNode(), this, QString::fromLatin1(modelTitle));
        // In the order of the Column enumeration.
        m_model->setColumns({new hmi::model::AnnotationDefinitionColumn, new hmi::model::AnnotationNameColumn,
                             new hmi::model::AnnotationCheckColumn});
        m_tree->setModel(m_model);
        // Every switch in sight: the groups are few.
        m_tree->expandAll();
        // The title and the box take their contents' width, the description the rest: the
        // tree's own measure of its first column runs far wider than its texts.
        QHeaderView* header = m_tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(DefinitionColumn, QHeaderView::Stretch);
    }
    m_valuesAtOpen = columnSwitchValues();
    layout->addWidget(m_tree);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close);
}

AnnotationPreferenceDialog::~AnnotationPreferenceDialog()
{
    m_tree->setModel(nullptr);
    delete m_model;
}

void AnnotationPreferenceDialog::closeEvent(QCloseEvent* event)
{
    try {
        if (columnSwitchValues() != m_valuesAtOpen)
            showMessageBox(MessageInformation, tr("You need to restart the application to see these changes."));
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationPreferenceDialog::closeEvent(QCloseEvent*)") + e.message());
    }
    event->accept();
}

} // namespace hmi::app
