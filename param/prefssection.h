#pragma once
// The base of the "prefs" section: the user's preferences, a subtree of the tree kept
// between runs as one XML document in the settings store. A preferences file placed in
// the program's configuration folder is read instead once, and removed after it was
// read successfully. A file with a refused value is renamed aside (refusedFilePath) and
// reported once; a file that cannot be read stays for the user to mend. Either way the
// stored preferences are loaded instead.

#include "param/rootsection.h"
#include "param/valueleaf.h"

#include <QSharedPointer>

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

    // 0 the base unit system, 1 the alternative one ("unitSystem/@").
    IntLeaf& unitSystem() { return *m_unitSystem; }

    // Problems are shown in queued message boxes; the preferences then keep what was read.
    void loadPreferences(const QSharedPointer<FileStore>& store);
    static QString preferencesFilePath();
    static QString refusedFilePath();
    static const char settingsKey[];

public slots:
    void savePreferences();

private:
    // True when the file was taken; false (after a box) when the stored preferences apply.
    bool loadPreferencesFile(FileStore& store, const QString& path);

    IntLeaf* m_unitSystem;
};

// Creates the "prefs" section under the root, of the class the document model sets
// (PrefsSectionBase until it does), and deletes it.
void setRootSectionCreator(RootSectionCreator creator);
Param* createRootSection(Param* root, const QString& name);
void destroyRootSection();
Param* rootSection();

} // namespace hmi::param
