#pragma once
// The preferences section "prefs": the unit system of its base, then one child per row
// of the preference definitions in place order, then the annotation table's true-depth
// choice. installRootSection() makes the parameter system's start-up build this class.

#include "model/definitions/annotationcolumns.h"
#include "model/definitions/preferencedefinitions.h"
#include "param/prefsleaves.h"
#include "param/prefssection.h"

#include <QStringList>

#include <functional>

namespace hmi::model {

using AnnotationColumnsNode = prefs::AnnotationColumns;
using prefs::AnnotationColumnList;
using prefs::ColumnFlag;

// The names offered by the two default-palette preferences. Until the palette library
// installs its own, the two default names are offered.
using PaletteNameLister = std::function<QStringList()>;
void setPaletteNameLister(PaletteNameLister lister);
QStringList paletteNames();

// Asks the user for a text (title, label); a null text when cancelled. Filled in by the
// application with its dialogs; the model never opens one itself.
using MarkerTextAsker = std::function<QString(const QString& title, const QString& label)>;
void setMarkerTextAsker(MarkerTextAsker asker);

// Whether the marker file is empty. The value always comes from the file: a stored
// value that differs is logged and ignored. Every write (setValue, and through it
// setFromVariant and setFromString) is change(), with the confirmation it needs;
// without an asker such a change is refused.
class MarkerFileLeaf : public prefs::MarkerFileEmpty
{
public:
    MarkerFileLeaf(hmi::param::Param* parent, const QString& name);
    // In the program's configuration folder, never relative to the working directory.
    static QString markerFilePath();
    // False when the value is equal, the confirmation was refused or the store failed.
    bool change(bool value);
    bool setValue(const bool& value) override { return change(value); }
    void fromXml(const QDomElement& element) override;
    static const char textPattern[];

private:
    // Stores what the file says, or what change() confirmed.
    bool storeValue(bool value);
    bool confirmFalse();
    bool fileIsEmpty() const;
    const QString m_path;
};

// A length snapped to the unit system's step whenever the unit system changes.
class UnitRoundedLeaf : public prefs::UnitRoundedValue
{
public:
    UnitRoundedLeaf(hmi::param::Param* parent, const QString& name, hmi::param::IntLeaf* unitSystem);
    void dependencyChanged(hmi::param::Param* source) override;
    static double initialValue(int unitSystem);
    static double snapped(double value, int unitSystem);

private:
    hmi::param::IntLeaf* m_unitSystem;
};

class RootSection : public hmi::param::PrefsSectionBase
{
    Q_OBJECT
public:
    static constexpr int formatVersion = 3;
    // What older documents wrote as the section's value, for unit systems 0 and 1.
    static const char* const olderUnitTexts[2];
    static constexpr char trueDepthName[] = "annotationTrueDepthMode";

    RootSection(hmi::param::Param* parent, const QString& name);
    ~RootSection() override;

    int version() const override { return formatVersion; }
    void fromXml(const QDomElement& element) override;

    // The children, found once by their stored names.
    template <typename T>
    T* childAs(const char* name) const
    {
        return dynamic_cast<T*>(childNamed(QLatin1String(name)));
    }
    hmi::param::BackgroundModeLeaf* uiPalette() const;
    hmi::param::LanguageLeaf* language() const;
    MarkerFileLeaf* markerFileEmpty() const;
    hmi::param::UnitFactorLeaf* unitScale() const;
    hmi::param::DependentChoiceLeaf* selectorB() const;
    UnitRoundedLeaf* unitRoundedValue() const { return m_unitRounded; }
    AnnotationColumnsNode* annotationColumns() const;
    hmi::param::ValueLeaf<bool>* reportSection(int number) const;
    // Null when there is no child of that name.
    hmi::param::Param* childNamed(const QString& name) const;

    // The content mask of the report built from the report mode and the ten flags.
    int reportContentMask() const;

private:
    UnitRoundedLeaf* m_unitRounded = nullptr;
};

// The section of the running program; null before the start-up and after the shut-down.
RootSection* rootSectionNode();
// The start-up builds a RootSection as "prefs" from now on.
void installRootSection();

} // namespace hmi::model
