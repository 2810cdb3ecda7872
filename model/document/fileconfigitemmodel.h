#pragma once
// The item model of the configuration panel's parameter tree: the parameter tree model
// that also follows one file's configuration and decides from it which rows stay
// editable (each node's flags name the validation modes, options and data states in
// which it may be edited), which rows are hidden and how limits are shown.

#include "param/paramtreemodel.h"

#include <memory>

namespace hmi::model {

class ConfigNode;

class FileConfigItemModel : public hmi::param::ParamTreeModel
{
    Q_OBJECT
public:
    // The dynamic property whose text role DescriptionRole fills with the product's name.
    static constexpr char productTextProperty[] = "productText";
    // The key of the product definition that text is taken from.
    static constexpr char productNameKey[] = "uiName";

    explicit FileConfigItemModel(hmi::param::Param* root, QObject* parent = nullptr,
                                 const QString& objectName = QString());
    ~FileConfigItemModel() override;

    // Follows config's validation mode, data flag and the two inspection options;
    // null follows nothing. The same configuration again changes nothing.
    void setConfigNode(ConfigNode* config);
    ConfigNode* configNode() const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // A view's settings are shown to be edited: the rows of a view-list item pass its
    // protection, which keeps out only writers that do not show the view.
    void openForEdit(const hmi::param::Param* node) const override;

private:
    struct Followed;
    std::unique_ptr<Followed> m_followed;
};

} // namespace hmi::model
