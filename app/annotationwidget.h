#pragma once
// The annotations dock: the ids of the current sheet's annotations (defect zones), the
// current one selected when the cursor that changed is one of them.

#include <QDockWidget>

class QListWidget;

namespace hmi::app {

class AnnotationWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit AnnotationWidget(QWidget* parent);
    ~AnnotationWidget() override;

    QListWidget* list() const { return m_list; }

public slots:
    void slotCursorChanged(const QString& fileId, const QString& cursorId);
    // Names or paths of annotations: each listed by its name (the last part of a path).
    void setAnnotationIds(const QStringList& ids);

private:
    QListWidget* m_list;
};

} // namespace hmi::app
