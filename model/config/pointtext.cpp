/*
 * Writes a point as three numbers joined by "; " and reads such text back. Reading runs one
 * scanner forward through number, separator, number, separator, number and end; each step starts
 * where the last one stopped, and the first failure rejects the whole text.
 */
#include "model/config/pointtext.h"

#include <QByteArray>
#include <QLocale>

#include <cctype>
#include <limits>

namespace hmi::model {

namespace {

QString numberText(double value)
{
    // The shortest digits that read back as the same double, so 0.1 is written as "0.1" and no
    // precision is lost.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class PointScanner
{
public:
    explicit PointScanner(QByteArray text)
        : m_text(std::move(text))
    {
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
            ++m_pos;
    }

    // A number ends at the first character that cannot continue it.
    bool number(double& value)
    {
        skipBlanks();
        const int begin = m_pos;
        int pos = m_pos;
        if (pos < m_text.size() && (m_text.at(pos) == '+' || m_text.at(pos) == '-'))
            ++pos;
        if (special(pos, "inf", std::numeric_limits<double>::infinity(), begin, value)
            || special(pos, "nan", std::numeric_limits<double>::quiet_NaN(), begin, value))
            return true;
        int digits = 0;
        while (pos < m_text.size() && isDigit(m_text.at(pos))) {
            ++pos;
            ++digits;
        }
        if (pos < m_text.size() && m_text.at(pos) == '.') {
            ++pos;
            while (pos < m_text.size() && isDigit(m_text.at(pos))) {
                ++pos;
                ++digits;
            }
        }
        // At least one digit is needed on either side of the dot: "5." and ".5" pass, while "." or
        // a lone sign fails.
        if (digits == 0)
            return false;
        if (pos < m_text.size() && (m_text.at(pos) == 'e' || m_text.at(pos) == 'E')) {
            int exponent = pos + 1;
            if (exponent < m_text.size() && (m_text.at(exponent) == '+' || m_text.at(exponent) == '-'))
                ++exponent;
            // The exponent is taken only if a digit follows, so "2e" reads as 2 and leaves the "e"
            // for the separator.
            if (exponent < m_text.size() && isDigit(m_text.at(exponent))) {
                pos = exponent;
                while (pos < m_text.size() && isDigit(m_text.at(pos)))
                    ++pos;
            }
        }
        bool ok = false;
        value = m_text.mid(begin, pos - begin).toDouble(&ok);
        m_pos = pos;
        return ok;
    }

    // Takes a whole run of non-blank characters, so a blank must follow the semicolon: in "1;2;3"
    // the run ";2;3" is swallowed and the second number fails.
    bool separator()
    {
        skipBlanks();
        const int begin = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text.at(m_pos)))
            ++m_pos;
        return m_pos > begin;
    }

    // Blanks are not skipped here, so text with trailing blanks is rejected.
    bool atEnd() const { return m_pos == m_text.size(); }

private:
    bool special(int pos, const char* word, double magnitude, int begin, double& value)
    {
        const int length = 3;
        // Ignores case. The sign is looked up at begin, as pos already stands behind it.
        if (m_text.mid(pos, length).toLower() != word)
            return false;
        value = m_text.at(begin) == '-' ? -magnitude : magnitude;
        m_pos = pos + length;
        return true;
    }

    QByteArray m_text;
    int m_pos = 0;
};

} // namespace

QString pointToText(const hmi::param::Point3& point)
{
    return QStringLiteral("%1; %2; %3").arg(numberText(point.x), numberText(point.y), numberText(point.z));
}

bool pointFromText(const QString& text, hmi::param::Point3& point)
{
    PointScanner scanner(text.toLocal8Bit());
    hmi::param::Point3 read;
    if (!scanner.number(read.x) || !scanner.separator() || !scanner.number(read.y) || !scanner.separator()
        || !scanner.number(read.z) || !scanner.atEnd())
        return false;
    // Assigned after the full parse, so a failure leaves the caller's point unchanged.
    point = read;
    return true;
}

} // namespace hmi::model
