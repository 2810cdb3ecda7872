#pragma once
// A scan setting that the inspector may change on a recording too: the choices of the
// reference curves the A-scan shows. The parameter editors offer it in files that hold
// data, under a label of its own; it stores exactly as its base leaf (neither the offer nor
// the label is written), so a file reads and writes as before.
//
//     RecordingChoiceLeaf<hmi::param::IntLeaf> curveKind{QT_TRANSLATE_NOOP("hmi::KeyedText", "Recorded curve mode"),
//                                                      this, QStringLiteral("curveKind"), 0};

#include "param/param.h"

#include <QCoreApplication>

#include <utility>

namespace hmi::model {

template <typename Base>
class RecordingChoiceLeaf : public Base
{
public:
    template <typename... Args>
    explicit RecordingChoiceLeaf(const char* label, Args&&... args)
        : Base(std::forward<Args>(args)...)
        , m_label(label)
    {
    }

    hmi::param::Param::Flags flags() const override { return Base::flags() | offered; }
    QString label() const override { return QCoreApplication::translate("hmi::KeyedText", m_label); }

private:
    // Every configuration mode, files with data, and the inspection's option.
    static constexpr hmi::param::Param::Flags offered{hmi::param::Param::ModeOne | hmi::param::Param::ModeTwo
                                                      | hmi::param::Param::WithData
                                                      | hmi::param::Param::InspectionOption};
    const char* m_label;
};

} // namespace hmi::model
