#include "app/annotationwidget.h"

#include <QListWidget>

namespace hmi::app {

AnnotationWidget::AnnotationWidget(QWidget* parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("AnnotationWidget"));
    setWindowTitle(tr("Annotations"));
    m_list = new QListWidget(this);
    setWidget(m_list);
}

AnnotationWidget::~AnnotationWidget() = default;

void AnnotationWidget::slotCursorChanged(const QString& /*fileId*/, const QString& cursorId)
{
    const QList<QListWidgetItem*> found = m_list->findItems(cursorId, Qt::MatchExactly);
    if (found.isEmpty() || cursorId.isEmpty())
        m_list->clearSelection();
    else
        m_list->setCurrentItem(found.first());
}

void AnnotationWidget::setAnnotationIds(const QStringList& ids)
{
    m_list->clear();
    // The sheets tell their annotations by path: the list shows each by its name, the
    // cursor id that selects it, and keeps the path.
    for (const QString& id : ids) {
        auto* item = new QListWidgetItem(id.section(QLatin1Char('/'), -1), m_list);
        item->setData(Qt::UserRole, id);
    }
}

} // namespace hmi::app
