#pragma once
// A value label of the information bar. Its text changes with every sample; a label whose
// size may change makes the bar lay out all its labels again each time, so this one keeps a
// fixed width, widened only when a text needs more room.

#include <QLabel>

class InfoLabel : public QLabel
{
    Q_OBJECT

  public:
    InfoLabel(int width, QWidget *parent = nullptr);

  protected:
    void paintEvent(QPaintEvent *event) override;
};
