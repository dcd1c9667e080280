#pragma once
// A titled group of radio buttons with an item index, -1 meaning that no
// button is chosen.
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace glossarion {

class RadioGroup final : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent);

    int ItemIndex() const { return buttons_.checkedId(); }
    void SetItemIndex(int index);

signals:
    // The user chose the item.
    void ItemChosen(int index);

private:
    QButtonGroup buttons_;
};

}  // namespace glossarion
