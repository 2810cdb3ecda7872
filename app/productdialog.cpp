/*
 * Gives the input dialog a fixed object name; QInputDialog does the rest.
 */
#include "app/productdialog.h"

namespace hmi::app {

ProductDialog::ProductDialog(QWidget* parent)
    : QInputDialog(parent)
{
    setObjectName(QStringLiteral("productDialog"));
}

ProductDialog::~ProductDialog() = default;

} // namespace hmi::app
