// The undo journal on a real configuration: random edits of values and of the probe and
// scan lists, undone and done again, each state compared as a whole with the text the
// configuration had when the state was made.

#include "documentfixture.h"

#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "param/listparam.h"
#include "param/paramjournal.h"
#include "param/valueleaf.h"

#include <QRandomGenerator>

using namespace documenttest;

namespace {

// One edit, by names from the configuration down, so that it can be made again after
// an undo took it back.
struct Edit
{
    enum Kind { Value, Insert, Remove } kind = Value;
    QStringList path; // the leaf, or the list
    double number = 0.0;
    QString name; // the element inserted or removed
    QString type; // the class of the element inserted
};

Param* resolve(Param* config, const QStringList& path)
{
    Param* node = config;
    for (const QString& name : path)
        if (!(node = node ? node->tryChild(name) : nullptr))
            return nullptr;
    return node;
}

QStringList pathBelow(const Param* node, const Param* config)
{
    QStringList path;
    for (const Param* p = node; p && p != config; p = p->parentParam())
        path.prepend(p->objectName());
    return path;
}

void collectLeaves(Param* node, QVector<Param*>& leaves)
{
    for (Param* child : node->children()) {
        const bool value = dynamic_cast<DoubleLeaf*>(child) || dynamic_cast<IntLeaf*>(child)
                           || dynamic_cast<BoolValueLeaf*>(child);
        if (value && child->isEditable() && !child->isWriteProtected() && child->isSelfActive())
            leaves << child;
        collectLeaves(child, leaves);
    }
}

// Makes the edit in one transaction; a refused one changes nothing.
void apply(ConfigNode* config, const Edit& edit)
{
    ParamSysLocker locker(false);
    Param* node = resolve(config, edit.path);
    QVERIFY2(node, qPrintable(edit.path.join(QLatin1Char('/'))));
    try {
        if (edit.kind == Edit::Insert) {
            static_cast<ListParam*>(node)->addElement(edit.name, edit.type);
        } else if (edit.kind == Edit::Remove) {
            static_cast<ListParam*>(node)->removeElement(node->tryChild(edit.name));
        } else if (auto* d = dynamic_cast<DoubleLeaf*>(node)) {
            d->setValue(edit.number);
        } else if (auto* i = dynamic_cast<IntLeaf*>(node)) {
            i->setValue(qint32(edit.number));
        } else {
            static_cast<BoolValueLeaf*>(node)->setValue(edit.number != 0.0);
        }
    } catch (const hmi::Exception&) {
        // Refused by the node: nothing is delivered.
    }
}

// A random edit of what the configuration holds now.
Edit randomEdit(ConfigNode* config, QRandomGenerator& random, int serial)
{
    ParamSysLocker locker(false);
    Edit edit;
    const int choice = random.bounded(10);
    ListParam* list = choice == 0 ? static_cast<ListParam*>(config->probes()) : static_cast<ListParam*>(config->scans());
    if (choice < 2) {
        edit.kind = Edit::Insert;
        edit.path = pathBelow(list, config);
        edit.name = QStringLiteral("added%1").arg(serial);
        if (choice == 0)
            edit.type = QLatin1String(random.bounded(2) ? LinearArrayProbe::storedClassName
                                                        : SingleElementProbe::storedClassName);
        else
            edit.type = scanClassNameForKind(ScanKind(random.bounded(4)));
        return edit;
    }
    if (choice < 3 && list->elementCount() > 1) {
        edit.kind = Edit::Remove;
        edit.path = pathBelow(list, config);
        edit.name = list->children().at(int(random.bounded(list->elementCount())))->objectName();
        return edit;
    }
    QVector<Param*> leaves;
    collectLeaves(config, leaves);
    Param* leaf = leaves.at(int(random.bounded(leaves.size())));
    edit.path = pathBelow(leaf, config);
    if (auto* d = dynamic_cast<DoubleLeaf*>(leaf))
        edit.number = d->value() + double(random.bounded(1, 5)) * 0.5;
    else if (auto* i = dynamic_cast<IntLeaf*>(leaf))
        edit.number = i->value() + random.bounded(1, 3);
    else
        edit.number = static_cast<BoolValueLeaf*>(leaf)->value() ? 0.0 : 1.0;
    return edit;
}

QByteArray textOf(ConfigNode* config)
{
    return XmlContext(config, XmlContext::Persistent).text();
}

} // namespace

class TestConfigJournal : public Fixture
{
    Q_OBJECT

private slots:
    // The states the journal names are modelled as the texts the configuration had: an
    // edit that changed the text adds one (the oldest falling out beyond the cap), one
    // that did not adds none, an undo takes the newest away and leaves the configuration
    // as the one before, and the edits undone, made again, give the same texts again.
    void randomEditsUndoneAndRedone()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        {
            ParamSysLocker locker(false);
            config->probes()->appendElement(QLatin1String(SingleElementProbe::storedClassName));
            config->scans()->appendElement(scanClassNameForKind(ScanKind(2)));
        }
        ParamSys::resetJournal(config);
        QRandomGenerator random(4021);
        QList<QByteArray> states{textOf(config)}; // oldest first
        QList<Edit> edits;                         // the edit that made each state after the first
        // The state the configuration is in, now: the journal names it.
        const auto check = [&](const char* when, const QByteArray& now) {
            QCOMPARE(ParamSys::journalSize(config), int(states.size()));
            if (now != states.last())
                QFAIL(qPrintable(QStringLiteral("%1: the configuration is not the state the journal names").arg(QLatin1String(when))));
        };
        const auto made = [&](const Edit& edit) {
            const QByteArray text = textOf(config);
            if (text == states.last())
                return text;
            states << text;
            edits << edit;
            if (states.size() > ParamJournal::maximumEntries) {
                states.removeFirst();
                edits.removeFirst();
            }
            return text;
        };

        for (int serial = 0; serial < 100; ++serial) {
            const Edit edit = randomEdit(config, random, serial);
            apply(config, edit);
            check("after an edit", made(edit));
            if (random.bounded(4) != 0 || states.size() < 2)
                continue;
            QList<QByteArray> undoneStates;
            QList<Edit> undoneEdits;
            for (int n = random.bounded(1, 6); n > 0 && states.size() > 1; --n) {
                QVERIFY(ParamSys::undo(config));
                undoneStates.prepend(states.takeLast());
                undoneEdits.prepend(edits.takeLast());
                check("after an undo", textOf(config));
            }
            if (random.bounded(2) == 0)
                continue; // the next edits go on from here
            for (int i = 0; i < undoneEdits.size(); ++i) {
                apply(config, undoneEdits.at(i));
                check("after an edit made again", made(undoneEdits.at(i)));
                QCOMPARE(states.last(), undoneStates.at(i));
            }
        }
        // Back as far as the journal goes.
        while (states.size() > 1) {
            QVERIFY(ParamSys::undo(config));
            states.removeLast();
            check("after an undo to the oldest state", textOf(config));
        }
        QVERIFY(!ParamSys::undo(config));
    }
};

QTEST_GUILESS_MAIN(TestConfigJournal)
#include "tst_configjournal.moc"
