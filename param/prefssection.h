#pragma once
// The base of the "prefs" section: the user's preferences, a subtree of the tree kept
// between runs as one XML document in the settings store. A preferences file placed in
// the program's configuration folder is read instead once, and removed after it was
// read. A value the section refuses keeps its default and is named in one message;
// every other value is taken. The refused value itself is written back as it was
// stored until the user sets that preference, so that saving never puts a default the
// user did not choose over it. A file with a refused value is also copied aside
// (refusedFilePath); a file that cannot be read stays for the user to mend, and the
// stored preferences are loaded instead.

#include "param/rootsection.h"
#include "param/valueleaf.h"

#include <QSharedPointer>
#include <QVector>

namespace hmi {
class FileStore;
}

namespace hmi::param {

class PrefsSectionBase : public Param
{
    Q_OBJECT
public:
    PrefsSectionBase(Param* parent, const QString& name);
    ~PrefsSectionBase() override;

    // 0 the base unit system, 1 the alternative one, 2 the third ("unitSystem/@");
    // any other value is refused.
    IntLeaf& unitSystem() { return *m_unitSystem; }

    // Problems are shown in queued message boxes; the preferences then keep what was read.
    void loadPreferences(const QSharedPointer<FileStore>& store);
    static QString preferencesFilePath();
    static QString refusedFilePath();
    static const char settingsKey[];
    // Where a stored document that cannot be read is kept before anything replaces it.
    static const char unreadableSettingsKey[];

    // The document savePreferences() writes: the section as it is, with the refused
    // values of the last load as they were stored where the user has not set them since.
    QByteArray preferencesDocument();
    // The paths, below the section, of the refused values still kept as stored.
    QStringList keptRefusedValues();

public slots:
    void savePreferences();

private:
    // A stored value that was refused: the text it was stored as, and the serial its
    // preference had once it fell back, which any later change moves on.
    struct KeptValue
    {
        QString path;
        QString text;
        quint64 serial;
    };

    // True when the file was taken; false (after a box) when the stored preferences apply.
    bool loadPreferencesFile(FileStore& store, const QString& path);
    // Reads a document into the section and delivers the changes at once. Refused values
    // fall back and are kept as stored; their names and reasons go into refusals. False,
    // with nothing changed, when the refusals cannot be told apart from the rest.
    bool restoreDocument(const QDomDocument& document, QStringList& refusals);
    void dropChangedKeptValues();

    IntLeaf* m_unitSystem;
    QVector<KeptValue> m_kept;
};

// Creates the "prefs" section under the root, of the class the document model sets
// (PrefsSectionBase until it does), and deletes it.
void setRootSectionCreator(RootSectionCreator creator);
Param* createRootSection(Param* root, const QString& name);
void destroyRootSection();
Param* rootSection();

} // namespace hmi::param
