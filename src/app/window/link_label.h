#pragma once
// A label that reads and behaves as a link: blue, underlined, the hand
// cursor, and a click.
#include <QLabel>

namespace glossarion {

class LinkLabel final : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace glossarion
