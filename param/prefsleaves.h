#pragma once
// The enumerated preference leaves with effects of their own: the interface language,
// the view background, the unit factor, a choice that switches a dependent setting on,
// and a setting whose older stored texts are migrated on reading.

#include "param/enumleaf.h"

#include <QColor>

class QTranslator;

namespace hmi::param {

// The language code of a language index; a null text outside the twelve languages.
QString languageCode(int index);

class LanguageLeaf : public ValueLeaf<UiLanguage>
{
public:
    VORLAN_STORED_CLASS_MEMBERS(LanguageLeaf, ValueLeaf<UiLanguage>)
    LanguageLeaf(Param* parent, const QString& name, UiLanguage initial = UiLanguage(0));
    ~LanguageLeaf() override;

    // A new language is loaded at once.
    bool setValue(const UiLanguage& value) override;
    // Loads the translations of the current language into the application; false (and
    // one message box) when they cannot be loaded.
    bool applyLanguage();
    // Where the program's own translations are looked for.
    static QString translationsDirectory();

private:
    QTranslator* m_program = nullptr;
    QTranslator* m_toolkit = nullptr;
};

class BackgroundModeLeaf : public ValueLeaf<BackgroundMode>
{
public:
    VORLAN_STORED_CLASS_MEMBERS(BackgroundModeLeaf, ValueLeaf<BackgroundMode>)
    using ValueLeaf<BackgroundMode>::ValueLeaf;
    QColor background() const;
    QColor foreground() const;
    void toggle();
};

class UnitFactorLeaf : public ValueLeaf<PrefsUnitFactorEnum>
{
public:
    VORLAN_STORED_CLASS_MEMBERS(UnitFactorLeaf, ValueLeaf<PrefsUnitFactorEnum>)
    using ValueLeaf<PrefsUnitFactorEnum>::ValueLeaf;
    double unitFactor() const;
};

// Switched from 0 to 1 when its choice becomes non-zero.
class DependentChoiceLeaf : public ValueLeaf<PrefsDependentEnum>
{
public:
    VORLAN_STORED_CLASS_MEMBERS(DependentChoiceLeaf, ValueLeaf<PrefsDependentEnum>)
    DependentChoiceLeaf(Param* parent, const QString& name, ValueLeaf<PrefsChoiceEnum>* choice);
    void dependencyChanged(Param* source) override;
    // True for any non-zero value, and for 0 only while the choice is 0 too.
    bool isInEffect() const;

private:
    ValueLeaf<PrefsChoiceEnum>* m_choice;
};

// Stored with version 3; the texts older versions wrote are read as the values they meant.
class MigratedChoiceLeaf : public ValueLeaf<PrefsMigratedEnum>
{
public:
    VORLAN_STORED_CLASS_MEMBERS(MigratedChoiceLeaf, ValueLeaf<PrefsMigratedEnum>)
    using ValueLeaf<PrefsMigratedEnum>::ValueLeaf;
    int version() const override { return 3; }
    void fromXml(const QDomElement& element) override;
    static const char* const olderTexts[2];
};

} // namespace hmi::param
