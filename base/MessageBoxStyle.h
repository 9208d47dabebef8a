#pragma once

namespace korvelin {

// The style of a message box and the codes of its answers. The style adds a
// button set (0 OK, 1 OK and Cancel, 3 Yes, No and Cancel, 4 Yes and No) to
// an icon (16 error, 32 question, 48 warning, 64 information); the answer is
// the pressed button's code. Here, below every layer, so that the actions
// ask for a box by these names as the windows do.
struct MessageBoxStyle {
    enum Style : int {
        kOkOnly = 0,
        kOkCancel = 1,
        kYesNoCancel = 3,
        kYesNo = 4,
        kCritical = 16,
        kQuestion = 32,
        kExclamation = 48,
        kInformation = 64,
        kDefaultButton2 = 256  // the second button answers Enter
    };
    enum Answer { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };
};

}  // namespace korvelin
