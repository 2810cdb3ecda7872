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

    // The input dialog fits its layout's size on showing, over any minimum width set on
    // it; this keeps a minimum width that was set.
    void setVisible(bool visible) override;
};

} // namespace hmi::app
