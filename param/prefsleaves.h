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

// The interface language. The program follows the committed value: a change is
// applied when its transaction commits, and a refused change never reaches it.
class LanguageLeaf : public ValueLeaf<UiLanguage>
{
public:
    VORLAN_STORED_CLASS_MEMBERS(LanguageLeaf, ValueLeaf<UiLanguage>)
    LanguageLeaf(Param* parent, const QString& name, UiLanguage initial = UiLanguage(0));
    ~LanguageLeaf() override;

    void commit() override;
    // Goes back to the language of the last commit if another one was applied since.
    void revert() override;
    // Loads the translations of the current value into new translators and puts them in
    // place of the installed ones. When they cannot be loaded the installed ones stay,
    // one message box says so, and the answer is false.
    bool applyLanguage();
    // The code of the language the program is in ("en" until another is applied).
    QString appliedLanguage() const;
    // Where the program's own translations are looked for: beside the program, never
    // relative to the working directory; empty when the program's folder is unknown.
    static QString translationsDirectory();

private:
    bool loadLanguage(const QString& code);

    QTranslator* m_program = nullptr;
    QTranslator* m_toolkit = nullptr;
    QString m_applied;   // the language the program is in
    QString m_committed; // the one it was in after the last commit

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
