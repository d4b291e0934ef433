#pragma once
// The statistics window: the data store's record, maximum, minimum and average figures,
// copied from the store once when the window opens.

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

class frmDataInfo : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int LabelRows = 7;
    using LabelColumn = std::array<QLabel *, LabelRows>;

    explicit frmDataInfo(QWidget *parent = nullptr);

  private:
    void BuildControls();
    QGroupBox *BuildFrame(const QString &caption, int left, const QString &middleHeading,
                          LabelColumn &names, LabelColumn &numbers, LabelColumn &values,
                          const char *numbersName, const char *valuesName,
                          const char *namesName);
    void Form_Load();
    void ShowStatistics();
    void cmdClose_Click();

    QGroupBox *fraRecord = nullptr;
    QLabel *lblRecord = nullptr;
    QLabel *lblUnit = nullptr;
    LabelColumn lblMaxH{}, lblMaxNo{}, lblMax{};
    LabelColumn lblMinH{}, lblMinNo{}, lblMin{};
    LabelColumn lblAvgH{}, lblCnt{}, lblAvg{};
    QPushButton *cmdClose = nullptr;
};
