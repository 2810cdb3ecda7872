/*
 * Carries values between a parameter leaf and an action. A change of the leaf runs
 * slotParamSysChanged, which loads the action; a trigger runs slotActionTriggered, which writes
 * the leaf. Both work out the kind of pair anew under the tree lock. Loading does not emit
 * triggered, so it does not write back to the leaf. The pointers are guarded, and the slots do
 * nothing once the leaf or the action is gone.
 */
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

// How a leaf and an action are kept in step, tested in this order: a boolean leaf (any
// action), a leaf with choices (not boolean) and a choice list, an int or unsigned leaf
// and a spin box. Any other pair is only enabled and disabled.
enum class BridgeKind { Boolean, Choices, SpinBox, Other };

// Called with the tree lock held, as it reads the leaf's value. Choices and SpinBox are answered
// only after the matching cast of the action succeeded, which is what the static_casts in the
// callers rely on.
BridgeKind bridgeKindOf(const Param* node, QAction* action)
{
    const int type = node->toVariant().userType();
    if (type == QMetaType::Bool)
        return BridgeKind::Boolean;
    const auto* leaf = qobject_cast<const Leaf*>(node);
    if (leaf && leaf->isDiscrete() && qobject_cast<ActionChoiceList*>(action))
        return BridgeKind::Choices;
    if ((type == QMetaType::Int || type == QMetaType::UInt) && qobject_cast<ActionSpinBox*>(action))
        return BridgeKind::SpinBox;
    return BridgeKind::Other;
}

// Values of a registered enumeration compare by their codes when both are valid values;
// all others as variants.
bool sameChoiceValue(const QVariant& a, const QVariant& b)
{
    if (hmi::param::isRegisteredEnumVariant(a) && hmi::param::isRegisteredEnumVariant(b)) {
        const hmi::param::EnumValueRef first = hmi::param::enumValueOf(a);
        const hmi::param::EnumValueRef second = hmi::param::enumValueOf(b);
        // Two invalid values do not match, even with equal codes, so no entry is marked for an
        // enumerated leaf without a valid value.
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
    // Brings the action in step at once; without this it would keep its old state until the leaf
    // first changes.
    slotParamSysChanged();
}

BridgeParamAndAction::~BridgeParamAndAction()
{
    if (!m_action)
        return;
    m_action->setEnabled(false);
    // The kind of pair is read from the leaf, so once the leaf is gone the action is only
    // disabled.
    if (!m_leaf)
        return;
    // An exception leaving a destructor would end the program, so a failure is only logged.
    try {
        ParamSysLocker locker;
        switch (bridgeKindOf(m_leaf, m_action)) {
        case BridgeKind::Boolean:
            m_action->setChecked(false);
            break;
        case BridgeKind::Choices:
            static_cast<ActionChoiceList*>(m_action.data())->clearChoices();
            break;
        case BridgeKind::SpinBox:
            static_cast<ActionSpinBox*>(m_action.data())->setRange(0, 1);
            static_cast<ActionSpinBox*>(m_action.data())->setValue(0);
            break;
        case BridgeKind::Other:
            break;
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
        switch (bridgeKindOf(node, m_action)) {
        case BridgeKind::Boolean:
            // setChecked emits toggled but not triggered, so this does not come back through
            // slotActionTriggered.
            m_action->setChecked(node->toVariant().toBool());
            break;
        case BridgeKind::Choices: {
            const hmi::param::NamedValueList list = qobject_cast<const Leaf*>(node)->values(true);
            const QVariant current = node->toVariant();
            QStringList names;
            QList<QVariant> values;
            // Stays -1 when no entry equals the current value, and then setChoices marks none.
            int currentIndex = -1;
            for (int i = 0; i < list.size(); ++i) {
                names << QCoreApplication::translate("List_Member", list.at(i).first.toUtf8().constData());
                values << list.at(i).second;
                if (sameChoiceValue(list.at(i).second, current))
                    currentIndex = i;
            }
            static_cast<ActionChoiceList*>(m_action.data())->setChoices(currentIndex, names, values);
            break;
        }
        case BridgeKind::SpinBox: {
            auto* spin = static_cast<ActionSpinBox*>(m_action.data());
            // The value may lie outside the old range: the action keeps it unclamped and setRange
            // applies it again. With the old range 0 to 1, a leaf value of 40 shows as 1 until the
            // range becomes 0 to 100.
            spin->setValue(node->toVariant().toInt());
            Leaf::Traits traits(5);
            const QVariant property = node->property("traits");
            if (property.userType() == Leaf::traitsMetaTypeId())
                traits = property.value<Leaf::Traits>();
            spin->setRange(traits.value(0).toInt(), traits.value(1).toInt());
            break;
        }
        case BridgeKind::Other:
            break;
        }
        setActionEnabledOf(m_action, node->isChildActive(nullptr));
    } catch (const std::exception& error) {
        logBridgeFailure("BridgeParamAndAction", error);
    }
}

void BridgeParamAndAction::setWriteScope(Param* node)
{
    m_writeScope = node;
}

void BridgeParamAndAction::slotActionTriggered()
{
    if (!m_leaf || !m_action)
        return;
    try {
        ParamSysLocker locker;
        // Comes before the write and under the same lock, because the protection is lifted for
        // this transaction only.
        if (m_writeScope)
            m_writeScope->unprotectForTransaction();
        Param* node = m_leaf;
        switch (bridgeKindOf(node, m_action)) {
        case BridgeKind::Boolean:
            // QAction has already switched its checked state when it emits triggered, so isChecked
            // is the new value.
            node->setFromVariant(QVariant(m_action->isChecked()));
            break;
        case BridgeKind::Choices:
            node->setFromVariant(static_cast<ActionChoiceList*>(m_action.data())->selectedValue());
            break;
        case BridgeKind::SpinBox:
            node->setFromVariant(QVariant(static_cast<ActionSpinBox*>(m_action.data())->value()));
            break;
        case BridgeKind::Other:
            break;
        }
    } catch (const std::exception& error) {
        logBridgeFailure("BridgeParamAndAction", error);
    }
}

} // namespace hmi::ui
