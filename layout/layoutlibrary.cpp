/*
 * Reads the layout files of a folder and its direct subfolders into entries, each a parsed
 * document paired with a profile of the data it needs, and picks those whose needs an open file
 * meets. The constructor loads the entries once; filter() then runs fits() on each and replaces
 * the matches, so it can be called again with another profile without reading the disk. Profiles
 * of files and scans come from the parameter tree, those of layouts from the content ids of their
 * view items. Both sides use the same struct, so a field is an offer in one and a need in the
 * other.
 */
#include "layout/layoutlibrary.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/viewenums.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>

namespace hmi::layout {

const char viewItemKind[] = "HViewFrame";
const char LayoutLibrary::fileNameFilter[] = "*.xml";

namespace {

QString libraryText(const char* text)
{
    return QCoreApplication::translate("hmi::layout::LayoutLibrary", text);
}

// The slot of a scan index, or -1 where the index has none.
int librarySlotOf(int scanIndex)
{
    return scanIndex >= 0 && scanIndex < LayoutProfile::scanSlotCount ? scanIndex : -1;
}

// How many of the first count slots hold each kind; counts beyond the slots stop there.
struct LibraryKindCounts
{
    // A scan of kind 0 is counted here and again in kind01: the slots {0, 1, 1, 2} give kind0 1,
    // kind01 3 and kind2 1.
    int kind0 = 0;
    int kind01 = 0;
    int kind2 = 0;
    int kind3 = 0;
};

LibraryKindCounts libraryCountKinds(const LayoutProfile& profile, int count)
{
    LibraryKindCounts counts;
    // Clamped so that the index stays inside the array: a count of -1 reads no slot, and 9 reads
    // six.
    const int used = std::min(std::max(count, 0), LayoutProfile::scanSlotCount);
    for (int i = 0; i < used; ++i) {
        switch (profile.scanKinds[std::size_t(i)]) {
        case 0:
            ++counts.kind0;
            ++counts.kind01;
            break;
        case 1:
            ++counts.kind01;
            break;
        case 2:
            ++counts.kind2;
            break;
        case 3:
            ++counts.kind3;
            break;
        // A slot of -1, as fileProfile() writes for an entry that is no ScanEntry, is counted
        // nowhere. The sums then fall short of the scan count, so such a file matches no profile
        // made by layoutProfile(), which gives every counted slot a kind from 0 to 3.
        default:
            break;
        }
    }
    return counts;
}

// The 2D view items of the first sheet of the first window.
QList<const LayoutItemRecord*> libraryViewItems(const HLayoutDoc& document)
{
    // The pointers lead into the document's own records, so they hold only while it lives
    // unchanged.
    QList<const LayoutItemRecord*> items;
    if (document.windows.isEmpty() || document.windows.first().isEmpty())
        return items;
    for (const LayoutItemRecord& item : document.windows.first().first().items) {
        if (item.itemKind == QLatin1String(viewItemKind))
            items << &item;
    }
    return items;
}

int libraryFirstScanCount(const HLayoutDoc& document)
{
    return document.files.isEmpty() ? 0 : document.files.first().scanCount;
}

// Angles up to this far on either side count as zero, so that a rounding remainder does not decide
// the match.
constexpr double libraryZeroTolerance = 1e-9;

// The scan's reference value is zero: the beam angle of the first law, for the scan
// kinds whose views show a thickness along the beam.
bool libraryScanValueIsZero(model::ScanNode* scan)
{
    if (!scan || !(scan->isKind1() || scan->isKind2()))
        return false;
    // A scan with an empty law table does not count as zero, whatever its kind.
    const QVector<model::LawRecord> records = scan->lawTable().records();
    return !records.isEmpty() && std::abs(records.first().beamAngle) <= libraryZeroTolerance;
}

} // namespace

// With both groups set, fits() skips its group tests, and with data set the views that need data
// depend on the encoder mode alone. The slots after the first keep 0 but are not read, because the
// scan count is 1.
LayoutProfile LayoutProfile::forOneScan(int scanKind, int encoderMode, bool scanValueZero)
{
    LayoutProfile profile;
    profile.kind = 0;
    profile.scanCount = 1;
    profile.groupA = true;
    profile.groupB = true;
    profile.hasData = true;
    profile.scanKinds[0] = scanKind;
    profile.encoderMode = encoderMode;
    profile.scanValueZero = scanValueZero;
    return profile;
}

LayoutLibrary::LayoutLibrary(const QString& folder)
{
    if (!folder.isEmpty())
        loadFolder(folder);
}

LayoutLibrary::~LayoutLibrary()
{
    m_matches.clear();
    m_entries.clear();
}

void LayoutLibrary::loadFolder(const QString& folder)
{
    // The folder itself first, as its "." entry, then its subfolders; deeper folders are
    // never visited. Resource folders list no "." entry, so it is not asked of them.
    if (!QFileInfo(folder).isDir())
        return;
    QStringList directories{QStringLiteral(".")};
    // This order also settles ties in filter(): its sort is stable, so layouts of the same name
    // stay in the order they were loaded.
    directories += QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                          QDir::Name | QDir::IgnoreCase);
    for (const QString& directory : directories) {
        const QString dirPath = folder + QLatin1Char('/') + directory + QLatin1Char('/');
        const QStringList names = QDir(dirPath).entryList(QStringList{QLatin1String(fileNameFilter)},
                                                          QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                              | QDir::System,
                                                          QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            // A fresh document for each file, so that one that fails halfway leaves nothing behind
            // for the next.
            HLayoutDoc document;
            try {
                document.loadFile(dirPath + name);
            } catch (const Exception& e) {
                // Both arguments go into one arg() call, which fills them in a single pass; a "%2"
                // inside a file name is therefore not taken for a marker.
                logError(libraryText("The layout %1 cannot be loaded: %2").arg(name, e.message()));
                m_refused.append({dirPath + name, e.message()});
                continue;
            } catch (const std::exception& e) {
                logError(libraryText("The layout %1 cannot be loaded: %2").arg(name, QString::fromLocal8Bit(e.what())));
                m_refused.append({dirPath + name, QString::fromLocal8Bit(e.what())});
                continue;
            }
            // A session reads without error, so it is only logged and does not join the refused
            // files.
            if (document.kind == HLayoutDoc::SessionLayout) {
                logError(libraryText("The session %1 is not offered as a layout").arg(document.path));
                continue;
            }
            m_entries.append({layoutProfile(document), document});
        }
    }
}

LayoutProfile LayoutLibrary::fileProfile(const QString& fileId)
{
    using namespace hmi::param;
    // Held until the profile is complete: the pointers below are tree nodes, while the profile
    // keeps only plain values and can outlive the lock.
    ParamSysLocker locker;
    model::FilesSection* section = model::FilesSection::instance();
    if (!section)
        throw ParamNotFoundException(nullptr, QStringLiteral("files"));
    // A child that is no file node, or a file without a configuration, ends in the same exception
    // as an unknown id.
    auto* file = dynamic_cast<model::FileNode*>(section->child(fileId));
    if (!file || !file->config())
        throw ParamNotFoundException(section, fileId);
    model::ConfigNode* config = file->config();
    LayoutProfile profile;
    profile.hasData = file->hasData();
    profile.encoderMode = int(config->encoderSetup()->mode()->value());
    profile.groupA = true;
    profile.groupB = profile.encoderMode == 2;
    const QList<Param*> scans = config->scans()->children();
    profile.scanCount = scans.size();
    // A file without scans gets kind 1 too, so fits() refuses it the layouts of exactly one scan.
    profile.kind = profile.scanCount == 1 ? 0 : 1;
    for (int i = 0; i < scans.size(); ++i) {
        auto* entry = dynamic_cast<model::ScanEntry*>(scans.at(i));
        model::ScanNode* scan = entry ? entry->scanObject() : nullptr;
        // A seventh scan gets no slot, yet the scan count includes it, and by that count fits()
        // refuses the file.
        if (librarySlotOf(i) >= 0)
            profile.scanKinds[std::size_t(i)] = entry ? entry->scanKindCode() : -1;
        // One such scan is enough for the whole file; once it is found, no further law table is
        // read.
        if (!profile.scanValueZero && libraryScanValueIsZero(scan))
            profile.scanValueZero = true;
    }
    return profile;
}

// A null scan gives the kind -1, which matches no layout whose profile layoutProfile() made.
LayoutProfile LayoutLibrary::scanProfile(const hmi::model::ScanEntry* scan, int encoderMode)
{
    return LayoutProfile::forOneScan(scan ? scan->scanKindCode() : -1, encoderMode,
                                     scan && libraryScanValueIsZero(scan->scanObject()));
}

LayoutProfile LayoutLibrary::layoutProfile(const HLayoutDoc& document)
{
    using model::LayoutViewAction;
    LayoutProfile profile;
    profile.kind = document.kind;
    profile.scanCount = libraryFirstScanCount(document);
    // Each scan starts as kind 2 and keeps it unless a view marks it otherwise. Three scans with a
    // MarkScanKind0 view on scan 0 and a MarkScanKind3 view on scan 2 give {0, 2, 3}; when several
    // views mark one scan, the last in the sheet wins.
    for (int i = 0; i < std::min(profile.scanCount, LayoutProfile::scanSlotCount); ++i)
        profile.scanKinds[std::size_t(i)] = 2;
    for (const LayoutItemRecord* item : libraryViewItems(document)) {
        const int slot = librarySlotOf(item->scanIndex);
        switch (model::layoutViewAction(item->contentId)) {
        case LayoutViewAction::MarkScanKind0:
            if (slot >= 0)
                profile.scanKinds[std::size_t(slot)] = 0;
            break;
        case LayoutViewAction::MarkScanKind1:
            if (slot >= 0)
                profile.scanKinds[std::size_t(slot)] = 1;
            break;
        case LayoutViewAction::MarkScanKind3:
            if (slot >= 0)
                profile.scanKinds[std::size_t(slot)] = 3;
            break;
        case LayoutViewAction::FirstViewGroup:
            profile.groupA = true;
            break;
        case LayoutViewAction::SecondViewGroup:
            profile.groupB = true;
            break;
        case LayoutViewAction::None:
            break;
        }
    }
    return profile;
}

// Compares the scan counts first, then the kinds, then the demands of each view item; the first
// test that fails decides. The needs for data, encoding and a zero reference value are read from
// the content ids here, not from the entry's profile, where layoutProfile() leaves those fields at
// their defaults.
bool LayoutLibrary::fits(const LayoutLibraryEntry& entry, const LayoutProfile& file)
{
    const int layoutScans = libraryFirstScanCount(entry.document);
    const int fileScans = file.scanCount;
    const LibraryKindCounts offered = libraryCountKinds(file, fileScans);
    const LibraryKindCounts needed = libraryCountKinds(entry.profile, layoutScans);
    // Scans beyond the slots cannot be compared: such files and layouts fit nothing.
    if (fileScans > LayoutProfile::scanSlotCount || layoutScans > LayoutProfile::scanSlotCount)
        return false;
    if (file.kind == 0 && layoutScans > 1)
        return false;
    if (file.kind == 1 && layoutScans == 1)
        return false;
    if (fileScans > 0 && entry.profile.scanCount != fileScans)
        return false;
    // Only the sums count, not the order, and kinds 0 and 1 are interchangeable here: a file with
    // {0, 2} passes for a layout with {2, 1}. For a file without scans the test above is skipped,
    // but a layout of two scans still fails here, since it needs two and is offered none.
    if (offered.kind01 != needed.kind01 || offered.kind2 != needed.kind2 || offered.kind3 != needed.kind3)
        return false;
    const bool checkGroups = !(file.groupA && file.groupB);
    const bool encoded = file.encoderMode == 2;
    for (const LayoutItemRecord* item : libraryViewItems(entry.document)) {
        switch (item->contentId) {
        case 2: case 3: case 4: case 5: case 6: case 18: case 24:
            if (checkGroups && !file.groupA)
                return false;
            break;
        // Profiles from fileProfile() always have the first group, so of the two group tests only
        // this one can refuse them, which it does when the encoder mode is not 2.
        case 8: case 22: case 26:
            if (checkGroups && !file.groupB)
                return false;
            break;
        default:
            break;
        }
        switch (item->contentId) {
        // Here kind 0 matters on its own again: a single scan of that kind in the file rules these
        // views out, even if they show another scan.
        case 7: case 19: case 25:
            if (offered.kind0 > 0)
                return false;
            break;
        case 36: case 40:
            if (offered.kind0 > 0 || !encoded)
                return false;
            break;
        case 37: case 38: case 41: case 42:
            if (!encoded || !file.hasData)
                return false;
            break;
        default:
            break;
        }
        // These ids have passed the first group test above and need this as well. The flag belongs
        // to the whole file, so the scan with the zero value need not be the one the view shows.
        if ((item->contentId == 4 || item->contentId == 5 || item->contentId == 6) && !file.scanValueZero)
            return false;
    }
    return true;
}

void LayoutLibrary::filter(LayoutProfile file)
{
    // Cleared before the session test, so that a refused profile leaves an empty list and not the
    // matches of the call before.
    m_matches.clear();
    if (file.kind == HLayoutDoc::SessionLayout) {
        logError(libraryText("A session's profile fits no layout"));
        return;
    }
    // The const view keeps the loop from detaching the shared list, which would copy every entry.
    for (const LayoutLibraryEntry& entry : qAsConst(m_entries)) {
        if (fits(entry, file))
            m_matches.append(entry.document);
    }
    // QString's operator< compares code units: "B" before "a", no locale.
    std::stable_sort(m_matches.begin(), m_matches.end(),
                     [](const HLayoutDoc& a, const HLayoutDoc& b) { return a.name < b.name; });
}

} // namespace hmi::layout
