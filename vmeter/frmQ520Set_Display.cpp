// frmQ520Set: drawing the meter's display from the decoded display state.
#include "vmeter/frmQ520Set.h"

#include "link/modZtComm.h"
#include "vmeter/Segment.h"

#include <QLabel>

// Every control is set on every call; setting a control to what it shows already repaints
// nothing, so an unchanged display costs no drawing.
void frmQ520Set::DisplayLCD()
{
    const struct LcdState &lcd = LcdState;
    // n selects the layout: models above mcVK512 use layout 1, the four-input layout with its
    // single images, and every other model uses layout 0.
    const int n = RawData.Model > mcVK512 ? 1 : 0;
    LcdLayout &layout = m_lcd[static_cast<std::size_t>(n)];

    // The adjust keys repeat while the display shows its three arrows.
    const bool repeat = lcd.Down && lcd.Up && lcd.Left;
    // A key entry can be null when createKeys stopped at its first failed key, so null keys are
    // skipped.
    for (QWidget *key : {m_keys[kKeyF2], m_keys[kKeyF3]}) {
        if (key)
            key->setProperty("ClickContinue", repeat);
    }

    showLegend(n, lgEnter, lcd.Enter);
    showLegend(n, lgDown, lcd.Down);
    showLegend(n, lgUp, lcd.Up);
    showLegend(n, lgLeft, lcd.Left);
    // Clear, Hi and Lo are hidden here whatever the decoded state holds.
    showLegend(n, lgClear, false);
    showLegend(n, lgUSB, lcd.USB);
    showLegend(n, lgRecall, lcd.Recall);
    showLegend(n, lgMemory, lcd.Memory);
    showLegend(n, lgBattery, lcd.Battery);
    showLegend(n, lgTypeT, lcd.TypeT);
    showLegend(n, lgTypeE, lcd.TypeE);
    showLegend(n, lgTypeJ, lcd.TypeJ);
    showLegend(n, lgTypeK, lcd.TypeK);
    showLegend(n, lgType, lcd.Type);
    showLegend(n, lgSetup, lcd.Setup);
    showLegend(n, lgOffset, lcd.Offset);
    showLegend(n, lgLog, lcd.Log);
    showLegend(n, lgHold, lcd.Hold);

    // The background picture is replaced only when the backlight changes.
    QLabel *background = layout.imgLcdBg;
    // An empty bgTag means this code has not set a picture yet, so the first call always sets the
    // off picture. The next test can then switch to the on picture in the same call. Example:
    // first call with the backlight on: empty tag gives "0", then "0" with the backlight on gives
    // "1".
    if ((layout.bgTag == QLatin1String("1") && !lcd.Backlight) || layout.bgTag.isEmpty()) {
        background->setPixmap(imgLcdBgSrc[0]->pixmap());
        layout.bgTag = QStringLiteral("0");
    }
    if (layout.bgTag == QLatin1String("0") && lcd.Backlight) {
        background->setPixmap(imgLcdBgSrc[1]->pixmap());
        layout.bgTag = QStringLiteral("1");
    }

    showLegend(n, lgAvg, lcd.Avg);
    showLegend(n, lgMin, lcd.Min);
    showLegend(n, lgMax, lcd.Max);
    showLegend(n, lgHi, false);
    showLegend(n, lgLo, false);
    showLegend(n, lgRel, lcd.Rel);
    showLegend(n, lgThFar, lcd.ThFar);
    showLegend(n, lgThKel, lcd.ThKel);
    showLegend(n, lgThCel, lcd.ThCel);

    // m_single is filled only by createLayout(1), so it is touched only for layout 1.
    if (n == 1) {
        m_single[sgSec2T4]->setVisible(lcd.Sec2T4);
        m_single[sgSec2T3]->setVisible(lcd.Sec2T3);
        m_single[sgSec2T]->setVisible(lcd.Sec2T);
    }
    // The one-input meter has no channel to name in its main reading.
    const bool oneInput = RawData.Model == mcVK511;
    showLegend(n, lgSec1T1, !oneInput && lcd.Sec1T1);
    showLegend(n, lgSec2T2, !oneInput && lcd.Sec2T2);
    showLegend(n, lgSec3Bar, lcd.Sec3Bar);

    if (n == 1) {
        m_single[sgSec3T4]->setVisible(lcd.Sec3T4);
        m_single[sgSec3T3]->setVisible(lcd.Sec3T3);
    }
    showLegend(n, lgSec3T2, lcd.Sec3T2);
    if (n == 1)
        m_single[sgSec3T]->setVisible(lcd.Sec3T);
    showLegend(n, lgSec3T1, lcd.Sec3T1);

    // An entry is null where the layout has no sign for that section (section 2 of layout 0).
    // Index 0 is never filled.
    for (const int s : {4, 3, 2, 1}) {
        if (QLabel *minus = layout.minus[static_cast<std::size_t>(s)])
            minus->setVisible(lcd.Sec[s].Minus);
    }
    for (const int s : {4, 3, 2, 1}) {
        if (QLabel *dot = layout.dot[static_cast<std::size_t>(s)])
            dot->setVisible(lcd.Sec[s].Dot);
    }
    showLegend(n, lgMS, lcd.MS);
    showLegend(n, lgHM, lcd.HM);
    layout.colon->setVisible(lcd.Sec4Col);

    // Position p shows character p-1 of the section's text. mid returns an empty string past the
    // end, so "12" blanks positions 3 and 4. Sections with no digits, such as section 2 of layout
    // 0, have null Segment pointers.
    for (const int s : {1, 2, 3, 4}) {
        const auto &digits = layout.seg[static_cast<std::size_t>(s)];
        const QString &text = lcd.Sec[s].Digits;
        for (int p = 1; p <= 4; ++p) {
            if (Segment *digit = digits[static_cast<std::size_t>(p)])
                digit->SetValue(text.mid(p - 1, 1));
        }
    }
}

// Neither index is checked: layout must be 0 or 1 and legend below LegendCount.
void frmQ520Set::showLegend(int layout, Legend legend, bool shown)
{
    m_lcd[static_cast<std::size_t>(layout)].legend[static_cast<std::size_t>(legend)]->setVisible(
        shown);
}
