/*
 * A sunken panel label whose size is fixed at construction; a paint that finds its text wider than
 * the label widens the label instead of painting.
 */
#include "main/InfoLabel.h"

InfoLabel::InfoLabel(int width, QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedWidth(width);
    setFixedHeight(sizeHint().height());
}

void InfoLabel::paintEvent(QPaintEvent *event)
{
    const int needed = sizeHint().width();
    if (needed > width())
        setFixedWidth(needed); // painted again at the new width
    else
        QLabel::paintEvent(event);
}
