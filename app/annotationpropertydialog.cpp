#include "app/annotationpropertydialog.h"

#include "ui_annotationpropertydialog.h"

namespace hmi::app {

AnnotationPropertyDialog::AnnotationPropertyDialog(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<Ui_AnnotationPropertyDialog>())
{
    m_form->setupUi(this);
}

AnnotationPropertyDialog::~AnnotationPropertyDialog() = default;

} // namespace hmi::app
