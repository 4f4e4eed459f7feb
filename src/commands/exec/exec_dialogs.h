// The modal dialogs of the executor's Units, Options and Align && Distribute
// belong to the dialogs library, which builds on this one: it installs them
// when the program is loaded. Without them (a test program without
// windows) Units has no dialog to ask and the other two show nothing.
#pragma once

// What the Align && Distribute dialog returns: the chosen control of each
// alignment group and the two distribute boxes.
struct AlignDistributeChoice {
    int vertical = 0; // 6997 no change, 6998 left, 6999 centres, 7000 right
    int horizontal = 0; // 7003 no change, 7004 top, 7005 centres, 7006 bottom
    int distributeVertically = 0;
    int distributeHorizontally = 0;
};

struct ExecDialogs {
    // The Units dialog showing `value` (drawing units): IDOK with the value
    // entered, else IDCANCEL.
    int (*units)(double& value) = nullptr;
    // The Options sheet at its requested start page, run to its end.
    void (*options)() = nullptr;
    // IDOK with the choice, else IDCANCEL.
    int (*alignDistribute)(AlignDistributeChoice& choice) = nullptr;
};

void SetExecDialogs(const ExecDialogs* dialogs);
const ExecDialogs* GetExecDialogs();
