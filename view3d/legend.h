#pragma once
// The legend of the 3D views: a column of rows, each an icon and a translated text. It is
// never shown on screen: the view widget lays it out, renders it into a transparent image
// and shows that image in the top-right corner of the render window.

#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace hmi::view3d {

class View3DLegend : public QWidget
{
    Q_OBJECT

public:
    // The icons are looked up as iconPrefix + name + iconSuffix.
    static constexpr char iconPrefix[] = ":/view3d/legend/";
    static constexpr char iconSuffix[] = ".png";

    explicit View3DLegend(QWidget* parent = nullptr);
    ~View3DLegend() override;

    // Appends a row; the text is translated in this class's context. An icon name with
    // no image under it leaves the row without an icon.
    void addEntry(const QString& text, const QString& iconName);
    void clearEntries();
    // Translates every row's source text again (after a change of language).
    void retranslate();
    // The light-background style when alternate is set, the dark-background style else.
    void applyStyle(bool alternate);

    const QStringList& sourceTexts() const { return m_sourceTexts; }
    const QList<QLabel*>& textLabels() const { return m_textLabels; }
    QGridLayout* grid() const { return m_grid; }

private:
    QStringList m_sourceTexts;
    QList<QLabel*> m_textLabels;
    QGridLayout* m_grid = nullptr;
};

} // namespace hmi::view3d
