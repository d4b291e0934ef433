#pragma once
// The program's one message box. The style word and the answer are those of the Windows
// message box: buttons + icon + default button in, the code of the pressed button out.

#include <QString>
#include <QVariant>

#include <functional>

// Style word parts.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

/// Title used when the caller gives none.
inline const char *const kProgramTitle = "VK510";

using MsgHandler = std::function<int(const QString &prompt, int buttons, const QString &title)>;

/// Shows prompt in a box owned by the active window (a modal dialog on top wins) and
/// returns the answer code. An invalid title stands for "left out": the program title.
int ShowMsg(const QString &prompt, int buttons, const QVariant &title = {});

/// Puts h in place of the real box (tests answer and record messages through it).
/// Returns the handler it replaces; an empty handler brings the real box back.
MsgHandler SetMsgHandler(MsgHandler h);
