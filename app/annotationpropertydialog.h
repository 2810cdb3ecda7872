#pragma once
// The defect-zone (annotation) property dialog in its first form: the frame of three
// groups (bonding, amplitude and thickness defect zones) and the amplitude detection
// mode choice. The groups' editors come with the annotation model; until then the
// groups are empty.

#include <QDialog>

#include <memory>

class Ui_AnnotationPropertyDialog;

namespace hmi::app {

class AnnotationPropertyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AnnotationPropertyDialog(QWidget* parent);
    ~AnnotationPropertyDialog() override;

    Ui_AnnotationPropertyDialog* form() const { return m_form.get(); }

private:
    std::unique_ptr<Ui_AnnotationPropertyDialog> m_form;
};

} // namespace hmi::app
