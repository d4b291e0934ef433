/*
 * Turns a message-box style word into a modal box and returns its answer code. The low four bits
 * choose the button group, the next four choose the icon, and the next four give the default
 * button's position. A handler installed through SetMsgHandler replaces the box entirely. Closing
 * the box without a button gives the answer that does least.
 */
#include "platform/ShowMsg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

MsgHandler &handler()
{
    static MsgHandler h;
    return h;
}

struct Answer {
    QMessageBox::StandardButton button;
    int code;
};

// The buttons of each button group, in the order the box shows them.
std::vector<Answer> answersFor(int group)
{
    switch (group) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort},
                {QMessageBox::Retry, vbRetry},
                {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon iconFor(int icon)
{
    switch (icon) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Closing the box without a button (Esc, the close box) gives the answer that does least:
// Cancel, else the only OK, else No, else Ignore.
int escapeCode(const std::vector<Answer> &answers)
{
    // The order of the wanted codes decides the answer: Yes/No/Cancel gives Cancel, Yes/No gives
    // No, and Abort/Retry/Ignore gives Ignore.
    for (int wanted : {vbCancel, vbOK, vbNo, vbIgnore}) {
        for (const Answer &a : answers) {
            if (a.code == wanted)
                return a.code;
        }
    }
    return answers.front().code;
}

QWidget *owner()
{
    // When a modal dialog is active, it owns the box so the box stacks above that dialog.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int showBox(const QString &prompt, int buttons, const QString &title)
{
    // Only the icon bits are used here; for example 292 (vbYesNo + vbQuestion + vbDefaultButton2)
    // gives 32, a question icon.
    QMessageBox box(iconFor(buttons & 0xF0), title, prompt, QMessageBox::NoButton, owner());
    const std::vector<Answer> answers = answersFor(buttons & 0x0F);
    std::vector<std::pair<QAbstractButton *, int>> made;
    for (const Answer &a : answers)
        made.emplace_back(box.addButton(a.button), a.code);
    // Bits 8 to 11 are a zero-based button position, so 292 gives 1, the No button. A position
    // past the last button falls back to the first.
    const size_t def = static_cast<size_t>((buttons & 0xF00) >> 8);
    box.setDefaultButton(static_cast<QPushButton *>(made[def < made.size() ? def : 0].first));
    const int esc = escapeCode(answers);
    // Esc and the close box produce the button whose code escapeCode picked.
    for (const auto &[button, code] : made) {
        if (code == esc)
            box.setEscapeButton(button);
    }
    box.exec();
    for (const auto &[button, code] : made) {
        if (box.clickedButton() == button)
            return code;
    }
    // If none of the added buttons was clicked, the result is the escape answer.
    return esc;
}

} // namespace

int ShowMsg(const QString &prompt, int buttons, const QVariant &title)
{
    // An invalid title means none was given; a valid empty string is kept as an empty title.
    const QString text = title.isValid() ? title.toString() : QString::fromLatin1(kProgramTitle);
    if (handler())
        return handler()(prompt, buttons, text);
    return showBox(prompt, buttons, text);
}

MsgHandler SetMsgHandler(MsgHandler h)
{
    return std::exchange(handler(), std::move(h));
}
