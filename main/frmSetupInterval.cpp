#include "main/frmSetupInterval.h"

#include "link/modSettings.h"
#include "main/TimePicker.h"

namespace
{

const QTime kShortest(0, 0, 1);

/// The stored interval as a time; invalid when the settings file holds no time.
QTime StoredInterval()
{
    return QTime::fromString(gInterval.trimmed(), QStringLiteral("h:m:s"));
}

} // namespace

frmSetupInterval::frmSetupInterval(QWidget *parent)
    : frmSetupBase(QStringLiteral("Interval"), new TimePicker, parent)
{
    setObjectName(QStringLiteral("frmSetupInterval"));
    dtpInterval = findChild<TimePicker *>();
    dtpInterval->setObjectName(QStringLiteral("dtpInterval"));
    Form_Load();
}

void frmSetupInterval::Form_Load()
{
    mbChange = false;
    InitControl();
}

void frmSetupInterval::InitControl()
{
    if (gInterval.isEmpty())
        gInterval = QStringLiteral("00:00:01");
    // A hand-edited file may hold no time at all: offer the shortest interval then.
    const QTime stored = StoredInterval();
    dtpInterval->SetValue(stored.isValid() ? stored : kShortest);
}

bool frmSetupInterval::CheckInput()
{
    if (dtpInterval->Value() == QTime(0, 0, 0)) {
        dtpInterval->SetValue(kShortest);
        Refuse(QStringLiteral("Interval must longer then 1 second!"));
        return false;
    }
    return true;
}

void frmSetupInterval::cmdOK_Click()
{
    if (!CheckInput())
        return;
    // Set from this answer alone: a value changed back after a No clears nothing.
    mbChange = dtpInterval->Value() != StoredInterval();
    if (mbChange && !AskYes(QStringLiteral("Clear Data!")))
        return;
    SaveInterval();
    accept();
}

void frmSetupInterval::SaveInterval()
{
    gInterval = dtpInterval->Value().toString(QStringLiteral("hh:mm:ss"));
    SaveSettings();
}
