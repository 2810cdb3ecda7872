// The contract every double leaf class of a configuration keeps with what it is given: a
// value that is no finite number (NaN, an infinity) is refused unless the class may hold
// it, and whatever a leaf holds is written and read back as the same value. The classes
// are found by building configurations from the model's registered scan, probe, wedge
// and part feature classes and walking them, one leaf per class.

#include "model/config/inspectionnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/quadfeatures.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/configregistries.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"
#include "param/leaf.h"
#include "param/xmlcontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace documenttest;

namespace {

using Populate = std::function<void(ConfigNode*)>;

// The keys a registry of the model's own rows is filled with, in row order.
QStringList modelTypeKeys(TypeRegistry* (*registry)())
{
    int count = 0;
    const ModelTypeRow* rows = modelTypeRows(&count);
    QStringList keys;
    for (int i = 0; i < count; ++i) {
        if (rows[i].registry == registry)
            keys << QLatin1String(rows[i].key);
    }
    return keys;
}

// One configuration with an element of every scan, probe and wedge class; then one per
// part feature class (the part holds a single feature).
QVector<QPair<QString, Populate>> populations()
{
    QVector<QPair<QString, Populate>> made;
    made << qMakePair(QStringLiteral("scans, probes and wedges"), Populate([](ConfigNode* config) {
                          for (const ScanKindRow& row : scanKindRows)
                              config->scans()->appendElement(QLatin1String(row.className));
                          for (const QString& key : modelTypeKeys(&probeRegistry))
                              config->probes()->appendElement(key);
                          auto* probe = static_cast<ProbeNode*>(config->probes()->childAt(0));
                          for (const QString& key : modelTypeKeys(&wedgeRegistry))
                              probe->wedgeList()->appendElement(key);
                      }));
    for (const QuadFeatureClassRow& row : quadFeatureClassRows) {
        const QString className = QLatin1String(row.className);
        made << qMakePair(className, Populate([className](ConfigNode* config) {
                              PartNode* part = config->part();
                              part->features()->changeElementType(part->currentItem(), className);
                          }));
    }
    return made;
}

// The leaves a user or a file sets: plain and parameter leaves, not the computed ones,
// references or display holders; active (an inactive leaf is not written) and writable.
void collectSettable(Param* node, QHash<QString, ValueLeaf<double>*>& byClass)
{
    if (auto* leaf = dynamic_cast<ValueLeaf<double>*>(node)) {
        const int attribute = leaf->attribute();
        const bool settable = (attribute == Leaf::PlainLeaf || attribute == Leaf::SpecialAttribute)
                              && leaf->isChildActive(nullptr) && !leaf->isWriteProtected();
        if (settable && !byClass.contains(leaf->typeName()))
            byClass.insert(leaf->typeName(), leaf);
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectSettable(node->childAt(uint(i)), byClass);
}

bool sameValue(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

QString text(double value)
{
    return QString::number(value, 'g', 17);
}

} // namespace

class TestDoubleLeafValues : public Fixture
{
    Q_OBJECT

private slots:
    void nonFiniteValues_data()
    {
        QTest::addColumn<double>("given");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }
    // Set on one leaf of every class at once, the configuration saved and read into a
    // fresh one: each leaf either refused the value (and kept its own) or holds it, and
    // the fresh leaf holds exactly what the stored one holds.
    void nonFiniteValues()
    {
        QFETCH(double, given);
        QSet<QString> seen;
        QString partThicknessClass;
        QString listedValueClass;
        for (const auto& [name, populate] : populations()) {
            ConfigNode* stored = addFile()->config();
            QHash<QString, ValueLeaf<double>*> byClass;
            QHash<QString, double> before;
            QByteArray written;
            {
                ParamSysLocker locker(false);
                populate(stored);
                ParamSys::commitPending();
                collectSettable(stored, byClass);
                for (auto it = byClass.begin(); it != byClass.end();) {
                    if (seen.contains(it.key())) {
                        it = byClass.erase(it);
                    } else {
                        seen.insert(it.key());
                        before.insert(it.key(), it.value()->value());
                        ++it;
                    }
                }
                for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
                    ValueLeaf<double>* leaf = it.value();
                    const bool mayHold = leaf->mayHoldNonFinite(given);
                    const bool taken = leaf->setValue(given);
                    QVERIFY2(taken == mayHold || sameValue(before.value(it.key()), given),
                             qPrintable(QStringLiteral("%1 (%2): set %3").arg(it.key(), leaf->path()).arg(taken)));
                    if (!mayHold) {
                        QVERIFY2(!leaf->setFromString(text(given)), qPrintable(it.key()));
                        QVERIFY2(!leaf->setFromVariant(QVariant(given)), qPrintable(it.key()));
                    }
                }
                ParamSys::commitPending();
                for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
                    const double now = it.value()->value();
                    QVERIFY2(std::isfinite(now) || it.value()->mayHoldNonFinite(now),
                             qPrintable(QStringLiteral("%1 holds %2").arg(it.key(), text(now))));
                }
                if (partThicknessClass.isEmpty()) {
                    partThicknessClass = stored->part()->thickness()->typeName();
                    listedValueClass = stored->inspection()->listedValue()->typeName();
                }
                written = XmlContext(stored, XmlContext::Persistent).text();
            }
            ConfigNode* fresh = readIntoNewConfig(written);
            ParamSysLocker locker;
            for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
                const QString path = fresh->path() + it.value()->path().mid(stored->path().size());
                auto* read = dynamic_cast<ValueLeaf<double>*>(findParamByPath(path));
                QVERIFY2(read, qPrintable(path));
                QVERIFY2(sameValue(read->value(), it.value()->value()),
                         qPrintable(QStringLiteral("%1 (%2): stored %3, read %4")
                                        .arg(it.key(), name, text(it.value()->value()), text(read->value()))));
            }
        }
        // The walk met the classes of the part and the inspection too.
        QVERIFY(seen.contains(partThicknessClass));
        QVERIFY(seen.contains(listedValueClass));
    }

    // A file is read as it stands while its configuration does not validate, so a value
    // outside its leaf's range comes back from the file unchanged; the tree must then
    // show each leaf as the stored tree shows it: invalid where it was, on the leaf and
    // on the holder the views read, never as valid.
    void outOfRangeValuesReadFromAFile()
    {
        int invalid = 0;
        for (const auto& [name, populate] : populations()) {
            FileNode* storedFile = addFile();
            ConfigNode* stored = storedFile->config();
            QHash<QString, ValueLeaf<double>*> byClass;
            {
                ParamSysLocker locker(false);
                stored->validationMode()->setValue(ConfigStateEnum(0));
                populate(stored);
                ParamSys::commitPending();
                collectSettable(stored, byClass);
                for (ValueLeaf<double>* leaf : qAsConst(byClass)) {
                    const double maximum = leaf->maximum();
                    if (std::isfinite(maximum) && maximum < 1.0e6)
                        leaf->setValue(maximum + std::max(1.0, std::abs(maximum)));
                }
                ParamSys::commitPending();
            }
            const QString path = pathOf(QStringLiteral("outside.vlcfg"));
            storedFile->saveAs(path, false);
            FileNode* readFile = addFile();
            readFile->load(path, false);
            ParamSysLocker locker;
            for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
                ValueLeaf<double>* leaf = it.value();
                const QString leafPath = readFile->config()->path() + leaf->path().mid(stored->path().size());
                auto* read = dynamic_cast<ValueLeaf<double>*>(findParamByPath(leafPath));
                const QByteArray label = QStringLiteral("%1 (%2, %3)").arg(it.key(), name, leafPath).toUtf8();
                QVERIFY2(read, label.constData());
                QVERIFY2(sameValue(read->value(), leaf->value()), label.constData());
                QVERIFY2(read->isValid() == leaf->isValid(), label.constData());
                QVERIFY2(read->holder()->isValid() == leaf->holder()->isValid(), label.constData());
                if (!leaf->isValid())
                    ++invalid;
            }
            closeAllFiles();
        }
        QVERIFY(invalid > 20);
    }
};

QTEST_GUILESS_MAIN(TestDoubleLeafValues)
#include "tst_doubleleafvalues.moc"
