#include "model/definitions/annotationcolumns.h"

namespace hmi::model::prefs {

namespace {

constexpr char numberedNameTemplate[] = "customColumn%1";

} // namespace

const char extraColumnName[] = "customColumnExtra";

const QVector<ColumnGroupNames>& annotationColumnNames()
{
    static const QVector<ColumnGroupNames> names = {
        {"commentColumns", {"comment", "colour"}},
        {"positionColumns",
         {"scanStart", "scanEnd", "scanLength", "indexStart", "indexEnd", "indexLength", "depthStart", "depthEnd"}},
        {"amplitudeColumns",
         {"amplitude", "amplitudeRatio", "peakScan", "peakIndex", "peakDepth", "peakPath", "peakTime", "gain",
          "referenceGain", "referenceRatio"}},
        {"recordColumns",
         {"status", "inspector", "date", "time", "scanName", "probeName", "channel", "beamAngle", "skew", "notes"}},
    };
    return names;
}

QString numberedColumnName(int number)
{
    return QString::fromLatin1(numberedNameTemplate).arg(number);
}

ColumnFlag::ColumnFlag(Param* parent, const QString& name)
    : Definition<ParameterLeaf<BooleanLeaf>, P::ColumnFlag>(parent, name, false)
{
    ParamSysLocker locker;
    setValue(true);
    setTextKey(name);
}

AnnotationColumnList::AnnotationColumnList(Param* parent, const QString& name)
    : ColumnGroup<P::AnnotationColumnList>(parent, name, annotationColumnNames().at(0).flagNames)
{
    addNumberedFlags(numberedFlagLimit);
}

AnnotationColumnList::~AnnotationColumnList()
{
    ParamSysLocker locker;
    qDeleteAll(m_numbered);
    m_numbered.clear();
}

ValueLeaf<bool>* AnnotationColumnList::element(int index) const
{
    if (m_numbered.isEmpty())
        return nullptr;
    return index >= 0 && index < m_numbered.size() ? m_numbered.at(index) : m_numbered.first();
}

void AnnotationColumnList::addNumberedFlags(int count)
{
    ParamSysLocker locker;
    for (int i = 0; i < count; ++i) {
        if (m_numbered.size() < numberedFlagLimit) {
            m_numbered.append(new ColumnFlag(this, numberedColumnName(m_numbered.size() + 1)));
        } else {
            auto* extra = new BooleanLeaf(this, QString::fromLatin1(extraColumnName), false);
            extra->setTextKey(extra->objectName());
            m_numbered.append(extra);
        }
    }
}

AnnotationColumns::AnnotationColumns(Param* parent, const QString& name)
    : Definition<Param, P::AnnotationColumns>(parent, name)
{
    const QVector<ColumnGroupNames>& names = annotationColumnNames();
    m_columnList = new AnnotationColumnList(this, QString::fromLatin1(names.at(0).groupName));
    new PositionColumns(this, QString::fromLatin1(names.at(1).groupName), names.at(1).flagNames);
    new AmplitudeColumns(this, QString::fromLatin1(names.at(2).groupName), names.at(2).flagNames);
    new RecordColumns(this, QString::fromLatin1(names.at(3).groupName), names.at(3).flagNames);
}

} // namespace hmi::model::prefs
