#pragma once
// Compares the cells of a composed picture with those expected, naming the first cell that
// differs by its line and its place along the line. A failure is recorded in the running
// test; the caller's own steps go on.

#include <QString>
#include <QVector>
#include <QtTest>

namespace viewtest {

template <typename T>
inline void compareCells(const QVector<T>& shown, const QVector<T>& expected, int lineLength)
{
    QCOMPARE(shown.size(), expected.size());
    for (int cell = 0; cell < shown.size(); ++cell)
        QVERIFY2(shown[cell] == expected[cell], qPrintable(QStringLiteral("line %1, place %2: %3, not %4")
                                                              .arg(cell / lineLength)
                                                              .arg(cell % lineLength)
                                                              .arg(shown[cell])
                                                              .arg(expected[cell])));
}

} // namespace viewtest
