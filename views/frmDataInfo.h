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
    struct FrameSpec {
        const char *caption;
        const char *heading; // over the middle column
        struct {
            const char *name;
            LabelColumn *labels;
        } columns[3]; // channel name, number, value
    };
    void BuildFrame(const FrameSpec &spec, int left);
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
