#include "app/annotationpreferencedialog.h"

#include "base/messagebox.h"
#include "model/document/rootsection.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "widgets/paramtreeview.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The column switches below the container, group by group, with their paths from it.
// Caller holds the tree lock.
QList<QPair<QString, Param*>> columnSwitches()
{
    QList<QPair<QString, Param*>> switches;
    hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
    hmi::model::AnnotationColumnsNode* columns = prefs ? prefs->annotationColumns() : nullptr;
    if (!columns)
        return switches;
    for (Param* group : columns->children()) {
        for (Param* flag : group->children()) {
            if (qobject_cast<hmi::param::Leaf*>(flag))
                switches.append({group->objectName() + QLatin1Char('/') + flag->objectName() + QStringLiteral("/@"), flag});
        }
    }
    return switches;
}

QVariantList columnSwitchValues()
{
    ParamSysLocker locker;
    QVariantList values;
    for (const auto& entry : columnSwitches())
        values << entry.second->toVariant();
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
    m_tree = new hmi::widgets::ParamTreeView(this, QStringLiteral("Annotations preferences"));
    m_tree->setMinimumHeight(230);
    {
        ParamSysLocker locker;
        hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
        QStringList paths;
        for (const auto& entry : columnSwitches())
            paths << entry.first;
        m_tree->setParam(prefs ? prefs->annotationColumns() : nullptr, false);
        m_tree->selectParam(paths);
    }
    m_valuesAtOpen = columnSwitchValues();
    layout->addWidget(m_tree);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close);
}

AnnotationPreferenceDialog::~AnnotationPreferenceDialog() = default;

void AnnotationPreferenceDialog::closeEvent(QCloseEvent* event)
{
    if (columnSwitchValues() != m_valuesAtOpen)
        showMessageBox(MessageInformation, tr("You need to restart the application to see these changes."));
    event->accept();
}

} // namespace hmi::app
