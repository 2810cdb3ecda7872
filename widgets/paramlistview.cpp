#include "widgets/paramlistview.h"

#include "param/param.h"
#include "param/paramsys.h"
#include "widgets/logcaught.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The hooks of the editors reach the model: what they throw is logged, never passed to
// the event loop.
template <typename Work>
void paramlistviewGuarded(const ParamListView* view, const char* where, Work work)
{
    try {
        work();
    } catch (const std::exception& e) {
        logCaught(view->objectName(), where, e);
    }
}

} // namespace

ParamListView::ParamListView(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    setObjectName(name);
    m_names = new QListWidget(this);
    m_names->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree = new ParamTreeView(this, name + QStringLiteral("_tree"));
    m_tree->useSelection(false);

    auto* buttons = new QHBoxLayout;
    const struct
    {
        const char* text;
        void (ParamListView::*slot)();
    } actions[] = {{QT_TR_NOOP("Load"), &ParamListView::slotLoadFromDatabase},
                   {QT_TR_NOOP("Save"), &ParamListView::slotSaveToDatabase},
                   {QT_TR_NOOP("Add"), &ParamListView::slotAddElement},
                   {QT_TR_NOOP("Delete"), &ParamListView::slotDeleteSelected}};
    for (const auto& action : actions) {
        auto* button = new QToolButton(this);
        button->setText(tr(action.text));
        connect(button, &QToolButton::clicked, this, action.slot);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_names, 1);
    layout->addWidget(m_tree, 3);
    connect(m_names, &QListWidget::currentRowChanged, this, &ParamListView::updateParamTreeView);
}

ParamListView::~ParamListView() = default;

void ParamListView::setList(Param* list)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (list) {
        ParamSysLocker locker;
        list->connectChanged(this, SLOT(updateNames()));
    }
    updateNames();
}

void ParamListView::updateNames()
{
    const QString selected = selectedName();
    QStringList names;
    if (m_list) {
        ParamSysLocker locker;
        for (const Param* element : m_list->children())
            names << element->objectName();
    }
    {
        const QSignalBlocker blocker(m_names);
        m_names->clear();
        m_names->addItems(names);
        const int row = names.indexOf(selected);
        m_names->setCurrentRow(row >= 0 ? row : (names.isEmpty() ? -1 : 0));
    }
    updateParamTreeView();
}

Param* ParamListView::list() const
{
    return m_list;
}

QString ParamListView::selectedName() const
{
    const QListWidgetItem* item = m_names->currentItem();
    return item ? item->text() : QString();
}

void ParamListView::selectElement(const QString& name)
{
    const QList<QListWidgetItem*> items = m_names->findItems(name, Qt::MatchExactly);
    if (!items.isEmpty())
        m_names->setCurrentItem(items.first());
}

void ParamListView::updateParamTreeView()
{
    Param* element = nullptr;
    if (m_list) {
        ParamSysLocker locker;
        element = childNamed(m_list, selectedName());
    }
    m_tree->setParam(element, true);
}

void ParamListView::slotLoadFromDatabase()
{
    paramlistviewGuarded(this, "load", [this] { loadFromDatabase(selectedName()); });
}

void ParamListView::slotSaveToDatabase()
{
    paramlistviewGuarded(this, "save", [this] { saveToDatabase(selectedName()); });
}

void ParamListView::slotAddElement()
{
    paramlistviewGuarded(this, "add", [this] { addElement(); });
}

void ParamListView::slotDeleteSelected()
{
    paramlistviewGuarded(this, "delete", [this] { deleteSelected(selectedName()); });
}

} // namespace hmi::widgets
