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
    m_list->addItems(ids);
}

} // namespace hmi::app
