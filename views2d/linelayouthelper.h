#pragma once
// The part of a plan view's data layout that comes from the gate cursors it follows: the
// gate of the view node's second cursor reference becomes the record's first gate, the
// gate of the followed cursor its second gate. The helper keeps the view's dependencies on
// those references and on the gates' settings, and redraws the view (queued) when either
// changes. A view that embeds it calls it from its own overrides:
//
//     void SomeView::registerDependencies() { Base::registerDependencies(); m_lines.registerDependencies(); }
//     void SomeView::readDataLayout(DataLayoutRecord& record) { Base::readDataLayout(record); m_lines.layoutStep(record); }
//
// The helper lives as long as its view, on the view's (the GUI) thread.

#include "views2d/samples/decodersettings.h"

#include <QObject>

#include <memory>

namespace hmi::param {
class StampParam;
}
namespace hmi::model {
class ExtendedCursorNode;
class ViewNode;
} // namespace hmi::model

namespace hmi::views2d {

class ViewBase;

class LineLayoutHelper : public QObject
{
    Q_OBJECT
public:
    // A gate's level is in percent of full scale: level x 1/100 x the full-scale code.
    static constexpr double levelPercent = 0.01;
    static constexpr double levelFullScale = 16377.0;

    // Which of the two gates resolved to a gate cursor at the last layout step.
    struct Gates
    {
        bool first = false;
        bool second = false;
    };

    explicit LineLayoutHelper(ViewBase* view);
    ~LineLayoutHelper() override;

    // Depends on the view node's two cursor references, then on their gates' settings.
    void registerDependencies();
    // Depends on the settings of the gates the view node's references point to now (and
    // on the node's followed-gate mode switch), then asks for a redraw.
    void registerGateDependencies();
    // Writes the two gates and the law-order flag into the record. ParamNotFoundException
    // when the view's file or node is gone.
    Gates layoutStep(DecoderSettings& record);

    // A gate level as the record holds it: rounded half up, kept to 16 bits.
    static qint16 levelCode(double levelPercentOfFullScale);

signals:
    void gatesRegistered();

private slots:
    void onReferencesChanged();
    void onGatesChanged();

private:
    // The view's node; null when the file or the node is gone. Caller holds the tree lock.
    hmi::model::ViewNode* findViewNode() const;

    ViewBase* const m_view;
    std::unique_ptr<hmi::param::StampParam> m_referenceStamp;
    std::unique_ptr<hmi::param::StampParam> m_gateStamp;
};

} // namespace hmi::views2d
