// Select Source: the scanners SANE finds, the default one selected; OK
// makes the chosen one the default scanner of the settings.
#pragma once

class QWidget;

// TRUE when a scanner was chosen. Without any scanner it says so and
// returns FALSE.
bool RunScannerSourceDialog(QWidget* parent);
