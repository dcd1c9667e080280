/*
 * Helpers for the window tests. They read the memo as lines split at '\n' and type text as one key
 * event per character. They also read or set a radio group's choice by the index of its radio
 * button in findChildren order, which is the same order both helpers use.
 */
#include "app/window_fixture.h"

#include <QPlainTextEdit>
#include <QRadioButton>

namespace glossarion::test {

QStringList WindowTest::MemoLines() const {
    return Control<QPlainTextEdit>("mmo1")->toPlainText().split('\n');
}

void TypeInto(QWidget* edit, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

int RadioChoice(QWidget* group) {
    const auto buttons = group->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) return i;
    }
    return -1;
}

void ChooseRadio(QWidget* group, int index) {
    group->findChildren<QRadioButton*>().at(index)->click();
}

}  // namespace glossarion::test
