#include "ui/bridgeparamandaction.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/enumnames.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "ui/actionchoicelist.h"
#include "ui/actionregistry.h"
#include "ui/actionspinbox.h"

#include <QAction>
#include <QCoreApplication>

namespace hmi::ui {

using hmi::param::Leaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The variant type code of the leaf's value: 1 bool, 2 int, 3 unsigned int; 0 for a
// node without a value.
int bridgeValueType(const Param* node)
{
    return node->toVariant().userType() == QMetaType::UnknownType ? 0 : node->toVariant().userType();
}

bool isBridgeChoiceLeaf(const Param* node)
{
    const auto* leaf = qobject_cast<const Leaf*>(node);
    return leaf && leaf->isDiscrete() && bridgeValueType(node) != QMetaType::Bool;
}

bool isBridgeIntegerType(int type)
{
    return type == QMetaType::Int || type == QMetaType::UInt;
}

// Values of a registered enumeration compare by their codes when both are valid values;
// all others as variants.
bool sameChoiceValue(const QVariant& a, const QVariant& b)
{
    if (hmi::param::isRegisteredEnumVariant(a) && hmi::param::isRegisteredEnumVariant(b)) {
        const hmi::param::EnumValueRef first = hmi::param::enumValueOf(a);
        const hmi::param::EnumValueRef second = hmi::param::enumValueOf(b);
        return hmi::param::isValidEnumValue(first) && hmi::param::isValidEnumValue(second)
            && first.index == second.index;
    }
    return a == b;
}

void logBridgeFailure(const char* where, const std::exception& error)
{
    logWarning(QStringLiteral("%1: %2").arg(QLatin1String(where), QString::fromLocal8Bit(error.what())));
}

} // namespace

BridgeParamAndAction::BridgeParamAndAction(Param* leaf, QAction* action)
    : m_leaf(leaf)
    , m_action(action)
{
    if (leaf) {
        ParamSysLocker locker;
        leaf->connectChanged(this, SLOT(slotParamSysChanged()));
    }
    if (action)
        connect(action, &QAction::triggered, this, &BridgeParamAndAction::slotActionTriggered);
    slotParamSysChanged();
}

BridgeParamAndAction::~BridgeParamAndAction()
{
    if (!m_action)
        return;
    m_action->setEnabled(false);
    if (!m_leaf)
        return;
    try {
        ParamSysLocker locker;
        const int type = bridgeValueType(m_leaf);
        if (type == QMetaType::Bool) {
            m_action->setChecked(false);
        } else if (auto* choices = qobject_cast<ActionChoiceList*>(m_action); choices && isBridgeChoiceLeaf(m_leaf)) {
            choices->clearChoices();
        } else if (auto* spin = qobject_cast<ActionSpinBox*>(m_action); spin && isBridgeIntegerType(type)) {
            spin->setRange(0, 1);
            spin->setValue(0);
        }
    } catch (const std::exception& error) {
        logBridgeFailure("BridgeParamAndAction", error);
    }
}

void BridgeParamAndAction::slotParamSysChanged()
{
    if (!m_leaf || !m_action)
        return;
    try {
        ParamSysLocker locker;
        Param* node = m_leaf;
        const int type = bridgeValueType(node);
        auto* choices = qobject_cast<ActionChoiceList*>(m_action);
        auto* spin = qobject_cast<ActionSpinBox*>(m_action);
        if (type == QMetaType::Bool) {
            m_action->setChecked(node->toVariant().toBool());
        } else if (choices && isBridgeChoiceLeaf(node)) {
            const auto* leaf = qobject_cast<const Leaf*>(node);
            const hmi::param::NamedValueList list = leaf->values(true);
            const QVariant current = node->toVariant();
            QStringList names;
            QList<QVariant> values;
            int currentIndex = -1;
            for (int i = 0; i < list.size(); ++i) {
                names << QCoreApplication::translate("List_Member", list.at(i).first.toUtf8().constData());
                values << list.at(i).second;
                if (sameChoiceValue(list.at(i).second, current))
                    currentIndex = i;
            }
            choices->setChoices(currentIndex, names, values);
        } else if (spin && isBridgeIntegerType(type)) {
            spin->setValue(node->toVariant().toInt());
            Leaf::Traits traits(5);
            const QVariant property = node->property("traits");
            if (property.userType() == Leaf::traitsMetaTypeId())
                traits = property.value<Leaf::Traits>();
            spin->setRange(traits.value(0).toInt(), traits.value(1).toInt());
        }
        setActionEnabledOf(m_action, node->isChildActive(nullptr));
    } catch (const std::exception& error) {
        logBridgeFailure("BridgeParamAndAction", error);
    }
}

void BridgeParamAndAction::slotActionTriggered()
{
    if (!m_leaf || !m_action)
        return;
    try {
        ParamSysLocker locker;
        Param* node = m_leaf;
        const int type = bridgeValueType(node);
        if (type == QMetaType::Bool) {
            node->setFromVariant(QVariant(m_action->isChecked()));
        } else if (auto* choices = qobject_cast<ActionChoiceList*>(m_action); choices && isBridgeChoiceLeaf(node)) {
            node->setFromVariant(choices->selectedValue());
        } else if (auto* spin = qobject_cast<ActionSpinBox*>(m_action); spin && isBridgeIntegerType(type)) {
            node->setFromVariant(QVariant(spin->value()));
        }
    } catch (const std::exception& error) {
        logBridgeFailure("BridgeParamAndAction", error);
    }
}

} // namespace hmi::ui
