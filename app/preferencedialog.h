#pragma once
// The modal "Preferences" dialog: a parameter tree view over eight leaves of the "prefs"
// section, edited in place. Closing it (Close button or close box) tells the user to
// restart when the language differs from the one it opened with; Escape only rejects.

#include <QDialog>
#include <QStringList>
#include <QVariant>

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

// The section the dialog shows.
extern const QString preferenceSectionName;
// The leaves the dialog shows, relative to the section, in their order.
extern const QStringList preferenceLeafPaths;

class PreferenceDialog : public QDialog
{
    Q_OBJECT
public:
    PreferenceDialog(QWidget* parent, const QString& objectName);
    ~PreferenceDialog() override;

    hmi::widgets::ParamTreeView* tree() const { return m_tree; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QVariant currentLanguage() const;

    hmi::widgets::ParamTreeView* m_tree = nullptr;
    QVariant m_languageAtOpen;
};

} // namespace hmi::app
