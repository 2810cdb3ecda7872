#pragma once
// The three element lists of the inspection settings: the zone tables the device
// definition offers (with the selection that follows them), the data sources of the
// file (as many as the configuration's identity records), and one channel setting per
// channel the device definition declares. The element classes are created by their
// stored names through registries of their own, also when a list is read back.

#include "model/config/boundnodecollection.h"
#include "model/config/modelnode.h"
#include "model/definitions/inspectiondefinitions.h"
#include "param/paramref.h"

namespace hmi::model {

class InspectionNode;

// A zone table offered by the device definition: its text names the table.
class ZoneTableEntry : public ModelNode<ZoneTableEntry, hmi::param::TextLeaf>
{
public:
    static constexpr char storedClassName[] = "model::ZoneTableEntry";
    static constexpr int storedVersion = 1;
    using ModelNode::ModelNode;
};

class ZoneTableList : public ModelNode<ZoneTableList, BoundNodeCollection>
{
public:
    static constexpr char storedClassName[] = "model::ZoneTableList";
    static constexpr int storedVersion = 1;
    // The path below the device definition that the list follows.
    static constexpr char boundPath[] = "zoneTables";

    using ModelNode::ModelNode;
    ~ZoneTableList() override;
    QString elementTypeName() const override { return ZoneTableEntry::staticClassName(); }
    hmi::param::TypeRegistry* elementRegistry() const override;

protected:
    void readStoredElements(const QDomElement& element) override { readElements(element); }
    QList<hmi::param::Param*> boundNodes() const override;
    void assignElement(hmi::param::Param* element, hmi::param::Param* node) override;
};

// The zone table chosen: the text of the first entry whose name contains the fixed
// name, kept when no entry does.
class ZoneTableSelection : public inspection::ZoneTableSelection
{
public:
    static constexpr char fixedName[] = "default";

    ZoneTableSelection(hmi::param::Param* parent, const QString& name, ZoneTableList* list);
    QString selectedText() const;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    ZoneTableList* m_list;
    QString m_fixedName;
    QString m_selected;
};

// A data source of the file: a reference to an entry of the file's element list and
// its label.
class SourceElement : public ModelNode<SourceElement>
{
public:
    static constexpr char storedClassName[] = "model::SourceElement";
    static constexpr int storedVersion = 1;
    // The reference's name while it names no source; the label shown then.
    static constexpr char placeholderName[] = "none";
    static constexpr char noSourceLabel[] = "-";
    // The path below the referenced source whose text the label shows.
    static constexpr char labelPath[] = "label";

    SourceElement(hmi::param::Param* parent, const QString& name);
    ~SourceElement() override;

    hmi::param::ParamRef* source() const { return m_source; }
    hmi::param::DerivedLeaf<QString>* sourceLabel() const { return m_label; }
    int index() const { return m_index; }
    // Empty for the placeholder, else the referenced node's text.
    QString reportText() const;

private:
    hmi::param::OwnerDerivedParam* m_elementIndex = nullptr;
    hmi::param::ParamRef* m_source = nullptr;
    hmi::param::DerivedLeaf<QString>* m_label = nullptr;
    int m_index = 0;
};

class SourceList : public ModelNode<SourceList, hmi::param::ListParam>
{
public:
    static constexpr char storedClassName[] = "model::SourceList";
    static constexpr int storedVersion = 1;
    static constexpr char elementPrefix[] = "source";
    // The key of the source count in the identity's values.
    static constexpr char countKey[] = "sourceCount";

    SourceList(hmi::param::Param* parent, const QString& name, hmi::param::Param* identity);
    QString elementTypeName() const override { return SourceElement::staticClassName(); }
    hmi::param::TypeRegistry* elementRegistry() const override;
    void fromXml(const QDomElement& element) override { readElements(element); }
    void dependencyChanged(hmi::param::Param* source) override;
    // Holds exactly as many elements as the identity's source count.
    void synchronise();

protected:
    // The identity's source count; 0 when it records none.
    virtual int sourceCount() const;

private:
    hmi::param::Param* m_identity;
    int m_extra = 0;
};

// The setting of one channel; editable only while the channel mode is 1.
class ChannelSettingLeaf : public inspection::ChannelSetting
{
public:
    static constexpr char namePrefix[] = "chset";
    // The matching name gets the flag.
    static constexpr char flaggedName[] = "chset0";

    ChannelSettingLeaf(hmi::param::Param* parent, const QString& name, unsigned index);
    hmi::param::InspectionDerivedEnum defaultValue() const override;
    bool isEditable() const override;
    QString longLabel() const override;
    QString infoText() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    unsigned index() const { return m_index; }
    bool isFlagged() const { return m_flagged; }
    // The setting is named and labelled after its element's position; a list that
    // moves its elements renames them, so a saved setting is read back into its channel.
    // A rolled-back list renames without telling anyone: observers saw no change.
    void followPosition(unsigned index, bool notify = true);

private:
    int channelMode() const;

    unsigned m_index;
    bool m_flagged;
};

class ChannelElement : public ModelNode<ChannelElement>
{
public:
    static constexpr char storedClassName[] = "model::ChannelElement";
    static constexpr int storedVersion = 1;

    ChannelElement(hmi::param::Param* parent, const QString& name);
    ChannelSettingLeaf* setting() const { return m_setting; }

private:
    hmi::param::OwnerDerivedParam* m_elementIndex = nullptr;
    ChannelSettingLeaf* m_setting = nullptr;
};

class ChannelList : public ModelNode<ChannelList, hmi::param::ListParam>
{
public:
    static constexpr char storedClassName[] = "model::ChannelList";
    static constexpr int storedVersion = 1;
    static constexpr char firstPrefix[] = "channel";
    static constexpr char secondPrefix[] = "auxChannel";
    // The channel counts below the device definition.
    static constexpr char firstCountPath[] = "channels/first";
    static constexpr char secondCountPath[] = "channels/second";

    ChannelList(hmi::param::Param* parent, const QString& name);
    ~ChannelList() override;
    QString elementTypeName() const override { return ChannelElement::staticClassName(); }
    hmi::param::TypeRegistry* elementRegistry() const override;
    void fromXml(const QDomElement& element) override { readElements(element); }
    void dependencyChanged(hmi::param::Param* source) override;
    // Holds one element per channel of the definition: the first kind's, then the
    // second's, each numbered from 1. Elements whose names remain keep their settings.
    void synchronise();
    void revert() override;

private:
    void nameSettingsByPosition(bool notify);

    int m_extra = 0;
};

} // namespace hmi::model
