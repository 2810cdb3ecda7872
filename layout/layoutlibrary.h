#pragma once
// The layouts of one folder tree, loaded and matched against what an open file offers.
// The views tree builds one library per folder on every refresh of a file's layout
// lists, filters it with the file's profile and lists the matches; nothing is kept
// between refreshes.
//
//     LayoutLibrary library(folder);
//     library.filter(LayoutLibrary::fileProfile(fileId));
//     for (const HLayoutDoc& doc : library.matches()) ...
//
// GUI thread (reading a layout draws layout ids). Only fileProfile takes the tree lock.

#include "layout/hlayoutdoc.h"

#include <QList>
#include <QString>

#include <array>

namespace hmi::model {
class ScanEntry;
}

namespace hmi::layout {

// What an open file offers, or what a layout needs, of data.
struct LayoutProfile
{
    // Kind of the scan list: 0 one scan, 1 several (2, a session, fits nothing).
    int kind = 0;
    bool groupA = false;
    bool groupB = false;
    int scanCount = 0;
    bool hasData = false;
    bool scanValueZero = false;
    int encoderMode = 0;
    // The kind (0 to 3) of the first six scans; scans beyond the sixth have no slot.
    static constexpr int scanSlotCount = 6;
    std::array<int, scanSlotCount> scanKinds{};

    // The profile of one scan of a file: kind 0, both groups, data.
    static LayoutProfile forOneScan(int scanKind, int encoderMode, bool scanValueZero);
};

struct LayoutLibraryEntry
{
    LayoutProfile profile;
    HLayoutDoc document;
};

// A file of the folder that is offered as no layout, and why.
struct RefusedLayoutFile
{
    QString path;
    QString reason;
};

class LayoutLibrary
{
public:
    // The layout files end in this; every folder is searched with it.
    static const char fileNameFilter[];

    // Loads the layouts directly in the folder and in its immediate subfolders; an
    // empty path gives an empty library. Files that fail to load and sessions are
    // logged and left out.
    explicit LayoutLibrary(const QString& folder);
    ~LayoutLibrary();

    // Under the tree lock. Throws the tree's not-found exception when no open file has
    // the id.
    static LayoutProfile fileProfile(const QString& fileId);
    // The profile of one scan of an open file taken alone; the caller holds the lock.
    static LayoutProfile scanProfile(const hmi::model::ScanEntry* scan, int encoderMode);
    static LayoutProfile layoutProfile(const HLayoutDoc& document);
    static bool fits(const LayoutLibraryEntry& entry, const LayoutProfile& file);

    // The documents of the entries that fit, by name in code-unit order.
    void filter(LayoutProfile file);
    const QList<LayoutLibraryEntry>& entries() const { return m_entries; }
    const QList<HLayoutDoc>& matches() const { return m_matches; }
    // The files of the folder it could not read as layouts, in the order it met them.
    const QList<RefusedLayoutFile>& refused() const { return m_refused; }

    // The names other callers know these by.
    QList<HLayoutDoc> select(const LayoutProfile& file)
    {
        filter(file);
        return m_matches;
    }

private:
    void loadFolder(const QString& folder);

    QList<LayoutLibraryEntry> m_entries;
    QList<HLayoutDoc> m_matches;
    QList<RefusedLayoutFile> m_refused;
};

using LayoutFilter = LayoutProfile;
inline LayoutProfile layoutFilterForFile(const QString& fileId)
{
    return LayoutLibrary::fileProfile(fileId);
}

// The item kind of a 2D view in a layout.
extern const char viewItemKind[];

} // namespace hmi::layout
