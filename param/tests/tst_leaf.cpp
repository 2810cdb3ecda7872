/*
 * Exercises the general leaf behaviour: range checks, rounding, traits, XML, texts and lists.
 * Small subclasses override just the limits, decimals or acceptance rule a test needs, so the
 * results show how the base classes use these virtual methods. Most tests hold a ParamSysLocker
 * while they change leaves and end with ParamSys::discardPending(), which drops the changes still
 * queued. The exception is the text-cutting test, which releases the lock midway to look at the
 * value after delivery.
 */
#include "param/enumcatalogue.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QtTest>

#include <cmath>

using namespace hmi::param;

namespace {
// A real leaf limited to 0..10 whose number of decimals is chosen per instance, so one class
// serves both the range and the rounding tests.
class Gain : public DoubleLeaf
{
public:
    Gain(Param* parent, double value, int places = 1)
        : DoubleLeaf(parent, QStringLiteral("gain"), value)
        , m_places(places)
    {
    }
    double minimum() const override { return 0; }
    double maximum() const override { return 10; }
    int decimals() const override { return m_places; }
    int unit() const override { return 13; }

private:
    int m_places;
};

class Capped : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    // Only the upper limit is overridden; the lower one stays the smallest int, which messages
    // show as having no limit.
    int maximum() const override { return 100; }
};

// A text of at most five characters, a list of at most three texts.
class ShortText : public TextLeaf
{
public:
    using TextLeaf::TextLeaf;
    int decimals() const override { return 5; }
};
class ShortList : public TextListLeaf
{
public:
    using TextListLeaf::TextListLeaf;
    int decimals() const override { return 3; }
};

class EvenOnly : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    // Adds a rule that the limits cannot express, and still asks the base class so that the limits
    // keep counting.
    bool accepts(const int& value) const override { return value % 2 == 0 && IntLeaf::accepts(value); }
};

// A leaf that is active only while its switch is on.
class Switched : public Param
{
public:
    using Param::Param;
    // The switch governs real children only; a null child is passed on to the base class.
    bool isChildActive(const Param* child) const override { return child ? on : Param::isChildActive(child); }
    bool on = true;
};
} // namespace

class TestLeaf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerParamCore(); }

    void rangeChecks_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("answer");
        // The limits are 0 and 10; an excess of 5e-10 is still accepted, while 10.1 is refused.
        // The answer is 2 for accepted and 0 for refused.
        QTest::newRow("at the upper limit within the tolerance") << 10 + 5e-10 << 2;
        QTest::newRow("at the lower limit within the tolerance") << -5e-10 << 2;
        QTest::newRow("above") << 10.1 << 0;
        QTest::newRow("below") << -1.0 << 0;
    }
    void rangeChecks()
    {
        QFETCH(double, value);
        QFETCH(int, answer);
        ParamSysLocker locker;
        Gain gain(nullptr, value);
        // An empty but non-null string asks for a message. A null one, as used below, gets the
        // same answer and stays null.
        QString message = QStringLiteral("");
        QCOMPARE(gain.checkRange(message), answer);
        if (answer == 0) {
            QVERIFY2(message.contains(QLatin1String(" 0 ")) && message.contains(QLatin1String(" 10.")), qPrintable(message));
            QString none;
            QCOMPARE(gain.checkRange(none), 0);
            QVERIFY(none.isNull());
            QVERIFY(!gain.isValid());
        } else {
            QVERIFY(message.isEmpty());
        }
    }

    void limitTextsAndRefusals()
    {
        ParamSysLocker locker;
        // The value 200 exceeds the limit of 100, so the check fails on a leaf with one real limit
        // and one that is merely the end of the type's range.
        Capped capped(nullptr, QStringLiteral("count"), 200);
        QString message = QStringLiteral("");
        QCOMPARE(capped.checkRange(message), 0);
        QVERIFY2(message.contains(QLatin1String("no limit")) && message.contains(QLatin1String("100")), qPrintable(message));
        QVERIFY(!message.contains(QLatin1String("-2147483648")));

        EvenOnly even(nullptr, QStringLiteral("even"), 3);
        QString refused = QStringLiteral("");
        QCOMPARE(even.checkRange(refused), 0);
        QVERIFY(!refused.contains(QLatin1String("no limit"))); // refused by a rule, not by the limits
        IntLeaf plain(nullptr, QStringLiteral("plain"), -2000000000);
        // Left null, since these checks are expected to pass and no message is wanted.
        QString accepted;
        QCOMPARE(plain.checkRange(accepted), 2);

        // 9999 characters is the longest text a plain TextLeaf accepts; 10000 is one too many.
        TextLeaf text(nullptr, QStringLiteral("text"), QString(9999, QLatin1Char('x')));
        QVERIFY(isTextLengthValid(&text, text.value()));
        QCOMPARE(text.checkRange(accepted), 2);
        QVERIFY(!isTextLengthValid(&text, QString(10000, QLatin1Char('x'))));
        text.setValue(QString(10000, QLatin1Char('y'))); // cut to the longest text, then accepted
        QCOMPARE(text.value(), QString(9999, QLatin1Char('y')));
        QCOMPARE(text.checkRange(accepted), 2);
        // Drops the change queued by setValue() above, so it is not delivered after the leaves are
        // gone.
        ParamSys::discardPending();
    }

    void rounding()
    {
        ParamSysLocker locker;
        Gain two(nullptr, 3.0, 2);
        QCOMPARE(two.rounded(3.0), 3.0);
        QCOMPARE(two.rounded(10.0), 10.0);
        // In steps of 0.01 the value is 112.5 steps, exactly representable, and goes up to 113.
        QCOMPARE(two.rounded(1.125), 1.13); // halves away from zero
        QCOMPARE(two.roundedText(), QStringLiteral("3.00"));
        Gain one(nullptr, 0, 1);
        // With one decimal 2.5 is already 25 whole steps, so nothing may change, whatever the
        // sign.
        QCOMPARE(one.rounded(2.5), 2.5);
        QCOMPARE(one.rounded(-2.5), -2.5);
        // The two values differ by less than a rounding step and count as equal; 1.0 and 2.0 are
        // ten steps apart.
        QVERIFY(one.equalRounded(1.0, 1.0 + 5e-10));
        QVERIFY(!one.equalRounded(1.0, 2.0));
        Gain hundreds(nullptr, 1234, -2);
        // Negative decimals round to the left of the point: with -2 the step is 100, and 12.34
        // steps become 12, giving 1200.
        QCOMPARE(hundreds.rounded(1234.0), 1200.0);
        QCOMPARE(hundreds.roundedText(), QStringLiteral("1200"));
        Gain tiny(nullptr, 0, 400);
        // Ten to the power of 400 does not fit a double, so the scaling overflows; the result is
        // pinned to the largest double rather than infinity.
        QCOMPARE(tiny.rounded(5.0), traits::largestDouble);
        // Too large to count in steps: the value is kept rather than wrapped.
        Gain fine(nullptr, 0, 6);
        // With six decimals this would be 1e306 steps, far outside a 64-bit integer, as would the
        // 3e26 steps of the next value.
        QCOMPARE(fine.rounded(1e300), 1e300);
        QCOMPARE(fine.rounded(-3e20), -3e20);
        IntLeaf integer(nullptr, QStringLiteral("i"));
        QCOMPARE(integer.rounded(123456789), 123456789);
    }

    void traitsAndValues()
    {
        ParamSysLocker locker;
        IntLeaf integer(nullptr, QStringLiteral("i"));
        const Leaf::Traits traits = integer.traits(false).value<Leaf::Traits>();
        QCOMPARE(integer.traits(false).userType(), Leaf::traitsMetaTypeId());
        // The order is lower limit, upper limit, default, step, decimals. The smallest int is
        // written as a subtraction because the literal 2147483648 does not fit an int and would
        // give the entry a wider type.
        QCOMPARE(traits, (Leaf::Traits{-2147483647 - 1, 2147483647, 0, 1, 0}));
        BoolValueLeaf flag(nullptr, QStringLiteral("b"));
        const NamedValueList both = flag.values(true);
        QCOMPARE(both.size(), 2);
        QCOMPARE(both.first().second, QVariant(false));
        QVERIFY(integer.values(true).isEmpty());
        QVERIFY(flag.isDiscrete() && !integer.isDiscrete());
        // The leaf holds its default 0, which is what the failed conversion yields, so the two
        // compare equal.
        QVERIFY(integer.equals(QVariant(QStringLiteral("abc")))); // a failed conversion counts as 0
        DoubleLeaf real(nullptr, QStringLiteral("d"), 1.0);
        QVERIFY(!real.equals(QVariant(1.0 + 1e-12))); // exact, unlike the setter
        QCOMPARE(integer.attributeText(QStringLiteral("int")), QStringLiteral("Plain:int"));
    }

    void xmlFollowsActivity()
    {
        ParamSysLocker locker;
        Switched owner(nullptr, QStringLiteral("owner"));
        DoubleLeaf leaf(&owner, QStringLiteral("leaf"), 2.5);
        // Builds a new document on each call, so the result reflects the state of the switch at
        // that moment.
        const auto element = [&](int level) {
            return XmlContext(&owner, level).document().documentElement().firstChildElement(QStringLiteral("leaf"));
        };
        QCOMPARE(element(XmlContext::Plain).attribute(QLatin1String(xml::valueAttribute)), QStringLiteral("2.5"));
        owner.on = false;
        QVERIFY(element(XmlContext::Plain).isNull()); // nothing left to say
        // The diagnostic level still writes the inactive leaf, with its snapshot, where the plain
        // level leaves the element out.
        QVERIFY(element(XmlContext::Diagnostic).hasAttribute(QStringLiteral("snapshot")));
        XmlContext incoming;
        incoming.setContent("<owner><leaf value=\"7\"/></owner>");
        incoming.restore(&owner);
        QCOMPARE(leaf.value(), 2.5); // an inactive leaf keeps its value
        owner.on = true;
        // The same content is applied a second time; only the switch has changed, so it alone
        // decides whether 7 is taken.
        incoming.restore(&owner);
        QCOMPARE(leaf.value(), 7.0);
        ParamSys::discardPending();
    }

    void namesAndTexts()
    {
        ParamSysLocker locker;
        Gain gain(nullptr, 1);
        QCOMPARE(gain.displayText(), QStringLiteral("gain (dB)"));
        // The underscore of the name becomes a blank in the shown text, and without a unit nothing
        // is appended.
        IntLeaf plain(nullptr, QStringLiteral("plain_count"));
        QCOMPARE(plain.displayText(), QStringLiteral("plain count"));
        QCOMPARE(leafLongLabel(&gain), QStringLiteral("gain - gain (dB)"));

        BoolValueLeaf flag(nullptr, QStringLiteral("flag"));
        flag.setValueByName(QStringLiteral("true"));
        QVERIFY(flag.value());
        flag.setValueByName(QStringLiteral("false"));
        QVERIFY(!flag.value());

        const NamedValueList list{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
        QCOMPARE(namedValueNames(list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        const QVariant fallback(9);
        QCOMPARE(*findNamedValue(list, QStringLiteral("b"), &fallback), QVariant(2));
        // A miss returns the caller's own pointer, not a copy, so the fallback has to live as long
        // as the result is used.
        QCOMPARE(findNamedValue(list, QStringLiteral("c"), &fallback), &fallback);
        QCOMPARE(indexOfNamedValue(list, QVariant(2)), -1); // built-in types are not compared
        // An enumeration variant is found by value, unlike the plain integer above, because its
        // type is a registered one.
        const NamedValueList units = makeNameValueList(QStringLiteral("imperial"), QVariant::fromValue(UnitSystemEnum(1)));
        QCOMPARE(indexOfNamedValue(units, QVariant::fromValue(UnitSystemEnum(1))), 0);
        QCOMPARE(labelText(units, QVariant::fromValue(UnitSystemEnum(1))), QStringLiteral("imperial"));
        QVERIFY(labelText(units, QVariant::fromValue(UnitSystemEnum(0))).isEmpty());
        ParamSys::discardPending();
    }

    void longTextsAreCutToTheMaximum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("shorter") << "abc" << "abc";
        QTest::newRow("exactly the maximum") << "abcde" << "abcde";
        QTest::newRow("one more") << "abcdef" << "abcde";
        QTest::newRow("much longer") << "abcdefghijklmnop" << "abcde";
    }
    void longTextsAreCutToTheMaximum()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        ShortText leaf(nullptr, QStringLiteral("name"), QStringLiteral("old"));
        {
            // The lock covers only this inner scope. Its release at the closing brace lets the
            // change be delivered before the checks that follow.
            ParamSysLocker locker;
            QVERIFY(leaf.setFromString(text));
            QCOMPARE(leaf.value(), kept);
        }
        // The delivery keeps what was stored: nothing is left to refuse.
        QCOMPARE(leaf.value(), kept);
        QCOMPARE(leaf.snapshotValue(), kept);
        QVERIFY(isTextLengthValid(&leaf, leaf.value()));
    }

    void textListsKeepEveryText_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QStringList();
        // A list holding one empty text must stay distinct from an empty list, which a simple join
        // with separators could not guarantee.
        QTest::newRow("one empty text") << QStringList{QString()};
        QTest::newRow("separators and quotes") << QStringList{QStringLiteral("a,b"), QStringLiteral("\"q\""), QStringLiteral("[x]")};
        QTest::newRow("blanks and accents") << QStringList{QStringLiteral(" "), QStringLiteral("\u00e9t\u00e9"), QStringLiteral("a\nb")};
    }
    void textListsKeepEveryText()
    {
        QFETCH(QStringList, list);
        ParamSysLocker locker;
        TextListLeaf written(nullptr, QStringLiteral("list"), list);
        // Starts with other content, so a read that did nothing would be noticed, even for the
        // empty list.
        TextListLeaf read(nullptr, QStringLiteral("list"), QStringList{QStringLiteral("before")});
        read.setFromString(written.toString());
        QCOMPARE(read.value(), list);
        // The same through the node XML.
        XmlContext context;
        // The written leaf is turned into text and parsed again, so escaping of quotes, line
        // breaks and accents is covered too.
        context.setContent(XmlContext(&written, XmlContext::Plain).text());
        TextListLeaf restored(nullptr, QStringLiteral("list"), QStringList{QStringLiteral("before")});
        context.restore(&restored);
        QCOMPARE(restored.value(), list);
        ParamSys::discardPending();
    }

    void textListsRefuseOtherTextsAndAreCut()
    {
        ParamSysLocker locker;
        ShortList leaf(nullptr, QStringLiteral("list"), QStringList{QStringLiteral("kept")});
        // None of these is an array of texts: loose text, an array of numbers, an object, an array
        // that is cut short, and a null string.
        for (const QString& bad : {QStringLiteral("a,b"), QStringLiteral("[1, 2]"), QStringLiteral("{\"a\": \"b\"}"),
                                   QStringLiteral("[\"a\""), QString()})
            QVERIFY2(!leaf.setFromString(bad), qPrintable(bad));
        QCOMPARE(leaf.value(), QStringList{QStringLiteral("kept")});
        const QStringList four{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
        QVERIFY(leaf.setValue(four));
        QCOMPARE(leaf.value(), four.mid(0, 3)); // the last entries go
        QVERIFY(isListLengthValid(&leaf, leaf.value()));
        // Setting reports a change, not success: the four entries are cut to the same three that
        // are already stored, so the answer is false.
        QVERIFY(!leaf.setValue(four)); // cut, it equals what is stored
        QString message = QStringLiteral("");
        QCOMPARE(leaf.checkRange(message), 2);
        ParamSys::discardPending();
    }

    void textsFromAscii()
    {
        ParamSysLocker locker;
        ShortText leaf(nullptr, QStringLiteral("name"));
        QVERIFY(setTextFromAscii(leaf, QByteArray("probe")));
        QCOMPARE(leaf.value(), QStringLiteral("probe"));
        // The same bytes again change nothing, hence false.
        QVERIFY(!setTextFromAscii(leaf, QByteArray("probe")));
        QVERIFY(setTextFromAscii(leaf, QByteArray("caf\xe9 au lait")));
        // The first five characters are c, a, f, the accented e and the blank, which is kept.
        QCOMPARE(leaf.value(), QStringLiteral("caf\u00e9 ")); // Latin-1, cut to five
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestLeaf)
#include "tst_leaf.moc"
