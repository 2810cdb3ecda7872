#pragma once
// The question for a configuration's target product: the maker's product names in a
// drop-down list of an input dialog. The main window fills and runs it.
//
//     ProductDialog dialog(window);
//     dialog.setComboBoxItems(names);
//     if (dialog.exec() == QDialog::Accepted) use(dialog.textValue());

#include <QInputDialog>

namespace hmi::app {

class ProductDialog : public QInputDialog
{
    Q_OBJECT
public:
    explicit ProductDialog(QWidget* parent);
    ~ProductDialog() override;
};

} // namespace hmi::app
