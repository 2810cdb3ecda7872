/*
 * An ending travels through a test as a plain int: addEndings() stores it in a data row beside the
 * expected result and dialog code, and endDialog() turns it into a click, a close or a key press.
 */
#pragma once
// How the save-question tests end a dialog, and the endings with their expected results.

#include "app/savequestiondialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

namespace savequestiontest {

enum Ending { SaveButton, IgnoreButton, CancelButton, CloseBox, EscapeKey };

inline void endDialog(hmi::app::SaveQuestionDialog& dialog, int ending)
{
    switch (ending) {
    case SaveButton:
        dialog.buttonBox()->button(QDialogButtonBox::Save)->click();
        break;
    case IgnoreButton:
        dialog.buttonBox()->button(QDialogButtonBox::Ignore)->click();
        break;
    case CancelButton:
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        break;
    case CloseBox:
        dialog.close();
        break;
    // EscapeKey lands here, as would an int outside the enum.
    default:
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
}

// Call it from a test's _data function, since the columns and rows go to the table being built
// there.
inline void addEndings()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("dialogCode");
    QTest::newRow("save") << int(SaveButton) << 0x800 << int(QDialog::Accepted);
    // Rejected covers this row and the cancelling ones alike, so only the result column tells them
    // apart.
    QTest::newRow("do not save") << int(IgnoreButton) << 0x100000 << int(QDialog::Rejected);
    QTest::newRow("cancel") << int(CancelButton) << 0x400000 << int(QDialog::Rejected);
    QTest::newRow("close box") << int(CloseBox) << 0x400000 << int(QDialog::Rejected);
    QTest::newRow("escape") << int(EscapeKey) << 0x400000 << int(QDialog::Rejected);
}

} // namespace savequestiontest
