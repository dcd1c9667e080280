/*
 * Creates one radio button per item, stacked 20 pixels apart, in an exclusive button group whose
 * ids are the item indices. User clicks are re-sent as ItemChosen. SetItemIndex changes the
 * checked button without raising that signal, because setChecked does not emit idClicked.
 */
#include "app/window/radio_group.h"

#include <QRadioButton>

namespace glossarion {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setGeometry(10, 18 + 20 * i, 200, 18);
        buttons_.addButton(button, i);
    }
    connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::ItemChosen);
}

void RadioGroup::SetItemIndex(int index) {
    // Returns at once when the index is already chosen. An index that has no button, such as -1,
    // unchecks every button instead.
    if (index == ItemIndex()) return;
    if (QAbstractButton* button = buttons_.button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; clearing takes a pause.
    buttons_.setExclusive(false);
    if (QAbstractButton* checked = buttons_.checkedButton()) checked->setChecked(false);
    buttons_.setExclusive(true);
}

}  // namespace glossarion
