#pragma once
// Shows a leaf's traits (its limits, default, step and decimals) as one line of text,
// for the traits column of a parameter tree; otherwise Qt's styled delegate.
//
//     tree->setItemDelegateForColumn(4, new TraitsTextDelegate(tree));

#include <QStyledItemDelegate>

namespace hmi::widgets {

class TraitsTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TraitsTextDelegate(QObject* parent = nullptr);

    // "min:" minimum ", max:" maximum ", def:" default ", step:" step ", dec:" decimals;
    // a value that holds no traits shows the labels with nothing between them.
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace hmi::widgets
