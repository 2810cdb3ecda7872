// Texts that XML cannot carry as they are (control characters, unpaired surrogates,
// the two non-characters) put into every text leaf a file, a recovery record or the
// stored preferences hold: saved, read back, and equal to what was put in.

#include "documentfixture.h"
#include "model/config/inspectionnode.h"
#include "model/document/recovery.h"
#include "model/document/rootsection.h"
#include "param/deventry.h"
#include "param/paramref.h"

#include "base/appmessagebox.h"
#include "base/filestore.h"
#include "base/messagebox.h"

#include <QSettings>

using namespace documenttest;

namespace {

using NodePath = QStringList;

Param* nodeAt(Param* top, const NodePath& names)
{
    Param* node = top;
    for (const QString& name : names)
        node = node ? node->tryChild(name) : nullptr;
    return node;
}

void collectLeaves(Param* node, const NodePath& prefix, QList<NodePath>& paths)
{
    for (Param* child : node->children()) {
        const NodePath path = prefix + NodePath{child->objectName()};
        if (dynamic_cast<Leaf*>(child))
            paths << path;
        collectLeaves(child, path, paths);
    }
}

// What a leaf of that value type holds of text: the text itself, or a list that
// holds it twice; an invalid value for a leaf that holds no text.
QVariant textValue(int type, const QString& text)
{
    if (type == QMetaType::QString)
        return text;
    if (type == QMetaType::QStringList)
        return QStringList{text, QStringLiteral("next"), text};
    return QVariant();
}

// Puts text into every text and text-list leaf below top that takes it, one leaf per
// transaction so that a leaf refusing it leaves the others be; answers the paths of
// those that took it.
QList<NodePath> putIntoTextLeaves(Param* top, const QString& text)
{
    QList<NodePath> paths;
    {
        ParamSysLocker locker(true);
        collectLeaves(top, {}, paths);
    }
    QList<NodePath> taken;
    for (const NodePath& path : paths) {
        // Read first, so that only the leaves that take a text cost a transaction.
        QVariant value;
        {
            ParamSysLocker locker(true);
            auto* leaf = dynamic_cast<Leaf*>(nodeAt(top, path));
            // References hold the names of nodes, not texts; an inactive leaf is not stored.
            if (!leaf || leaf->isWriteProtected() || dynamic_cast<ParamRef*>(leaf) || !leaf->isChildActive(nullptr))
                continue;
            value = textValue(leaf->toVariant().userType(), text);
        }
        if (!value.isValid())
            continue;
        {
            ParamSysLocker locker;
            try {
                dynamic_cast<Leaf*>(nodeAt(top, path))->setFromVariant(value);
            } catch (const Exception&) {
                continue;
            }
        }
        ParamSysLocker locker(true);
        auto* leaf = dynamic_cast<Leaf*>(nodeAt(top, path));
        if (leaf && leaf->toVariant() == value)
            taken << path;
    }
    return taken;
}

// The paths below top whose leaf does not hold text.
QStringList differing(Param* top, const QList<NodePath>& paths, const QString& text)
{
    QStringList wrong;
    ParamSysLocker locker(true);
    for (const NodePath& path : paths) {
        auto* leaf = dynamic_cast<Leaf*>(nodeAt(top, path));
        if (!leaf || leaf->toVariant() != textValue(leaf->toVariant().userType(), text))
            wrong << path.join(QLatin1Char('/'));
    }
    return wrong;
}

Param* devEntryOf(FileNode* file)
{
    ParamSysLocker locker(true);
    return file->config()->inspection()->devReference()->target();
}

} // namespace

class TestAwkwardTexts : public Fixture
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QStringList m_boxes;

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        QCoreApplication::setOrganizationName(QStringLiteral("vorlan-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_awkwardtexts"));
        installRootSection();
        Fixture::initTestCase();
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return 0;
        });
    }

    void init()
    {
        Fixture::init();
        clearRecoveryRecord();
        QSettings().remove(QLatin1String(PrefsSectionBase::settingsKey));
        m_boxes.clear();
    }

    void textsReadBackEqual_data()
    {
        QTest::addColumn<QString>("through");
        QTest::addColumn<QString>("text");
        const QString escapeMark(QChar(0xE000));
        const QList<QPair<const char*, QString>> texts{
            {"U+0001", QStringLiteral("a\x01z")},
            {"escape sequence", QStringLiteral("\x1b[1mbold\x1b[0m")},
            {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("z")},
            {"other controls", QStringLiteral("\x02\x08\x0b\x0c\x1f")},
            {"lone high surrogate", QString(QChar(0xD800)) + QStringLiteral("z")},
            {"lone low surrogate last", QStringLiteral("a") + QChar(0xDFFF)},
            {"surrogates reversed", QString(QChar(0xDC00)) + QChar(0xD800)},
            {"non-characters", QString(QChar(0xFFFE)) + QChar(0xFFFF)},
            {"escape mark beside a control", escapeMark + QStringLiteral("0041") + QChar(1)},
            {"escape mark alone", escapeMark + QStringLiteral("0041")},
            {"surrogate pair", QString::fromUtf8("\xF0\x9F\x98\x80")},
            {"line ends and tab", QStringLiteral("a\r\nb\tc\rd\n")},
            {"markup", QStringLiteral("<a b=\"c\">&amp;</a> ]]> '")},
            {"spaces only", QStringLiteral("   ")},
        };
        for (const char* through : {"configuration file", "data file", "recovery record", "preferences"})
            for (const auto& [name, text] : texts)
                QTest::addRow("%s, %s", through, name) << QString::fromLatin1(through) << text;
    }

    void textsReadBackEqual()
    {
        QFETCH(QString, through);
        QFETCH(QString, text);
        if (through == QLatin1String("preferences")) {
            auto* prefs = dynamic_cast<PrefsSectionBase*>(rootSection());
            QVERIFY(prefs);
            const QList<NodePath> taken = putIntoTextLeaves(prefs, text);
            QVERIFY(!taken.isEmpty());
            prefs->savePreferences();
            putIntoTextLeaves(prefs, QStringLiteral("other"));
            prefs->loadPreferences(QSharedPointer<FileStore>::create());
            QCOMPARE(differing(prefs, taken, text).join(QStringLiteral(", ")), QString());
            QCOMPARE(m_boxes, QStringList());
            return;
        }

        FileNode* file = addFile();
        FileNode* loaded = addFile();
        QList<NodePath> taken;
        if (through == QLatin1String("recovery record")) {
            // The record holds the configuration of a file changed since it was loaded.
            const QString path = pathOf(QStringLiteral("a.vlcfg"));
            file->saveAs(path, false);
            file->load(path, false);
            taken = putIntoTextLeaves(file->config(), text);
            QVERIFY(!taken.isEmpty());
            storeRecoveryRecord(*file);
            restoreFromRecovery(*loaded);
        } else if (through == QLatin1String("configuration file")) {
            taken = putIntoTextLeaves(file->config(), text);
            QVERIFY(!taken.isEmpty());
            const QString path = pathOf(QStringLiteral("a.vlcfg"));
            file->saveAs(path, false);
            loaded->load(path, false);
        } else {
            taken = putIntoTextLeaves(file->config(), text);
            QVERIFY(!taken.isEmpty());
            QList<NodePath> entryTaken = putIntoTextLeaves(devEntryOf(file), text);
            // The scratch file is made in the data folder, which must stay where it is.
            {
                ParamSysLocker locker;
                auto* entry = dynamic_cast<DevEntry*>(devEntryOf(file));
                QVERIFY(entry);
                entry->dataFolder.setValue(DevEntry::defaultDataFolder());
            }
            entryTaken.removeAll(NodePath{QStringLiteral("dataFolder")});
            // The entry's own texts; the definitions below it are the product's, built again on a load.
            entryTaken.erase(std::remove_if(entryTaken.begin(), entryTaken.end(),
                                            [](const NodePath& path) { return path.size() > 1; }),
                             entryTaken.end());
            QVERIFY(!entryTaken.isEmpty());
            const QString path = pathOf(QStringLiteral("a.vldata"));
            writeDataFile(file, path);
            loaded->load(path, false);
            QCOMPARE(differing(devEntryOf(loaded), entryTaken, text).join(QStringLiteral(", ")), QString());
        }
        QCOMPARE(differing(loaded->config(), taken, text).join(QStringLiteral(", ")), QString());
    }
};

QTEST_GUILESS_MAIN(TestAwkwardTexts)
#include "tst_awkwardtexts.moc"
