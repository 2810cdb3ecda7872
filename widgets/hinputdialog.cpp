#include "app/productdialog.h"

#include <QLayout>

namespace hmi::app {

ProductDialog::ProductDialog(QWidget* parent)
    : QInputDialog(parent)
{
    setObjectName(QStringLiteral("productDialog"));
}

ProductDialog::~ProductDialog() = default;

void ProductDialog::setVisible(bool visible)
{
    const int wanted = minimumWidth();
    if (visible) {
        // The base class builds its layout on demand and makes it fix the dialog's size;
        // the layout then only sets a minimum where none was asked for.
        QInputDialog::setVisible(visible);
        if (QLayout* own = layout())
            own->setSizeConstraint(QLayout::SetDefaultConstraint);
        setMinimumWidth(wanted);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (width() < wanted)
            resize(wanted, height());
        return;
    }
    QInputDialog::setVisible(visible);
}

} // namespace hmi::app
