// What the greeting card and certificate wizard makes of the user's
// choices: the drawing's page turned into a side-fold card or a landscape
// sheet, the ready-made drawings of the "Wizard" folder beside the program
// merged at fixed places, and the user's texts as Text Art and text boxes.
#pragma once

#include <string>

class CKrdDoc;

namespace card {

// What the wizard's pages fill in, for one run.
struct WizardChoices {
    int kind = -1; // 0 greeting card, 1 certificate, -1 none
    int occasion = 0; // card occasions 0-5 (Text Art: the category)
    int design = 0; // design of the occasion or the certificate (Text Art: the style)
    std::string message; // card: the message; certificate: the recipient's name
    std::string secondText; // card: who made it; certificate: the presenter
    bool finished = false;
};

// The template folder: "Wizard" in the program's folder.
std::string WizardFolder();

// Changes `document` in place as the choices say (the kind, the occasion
// and the design name the drawings merged and where the texts go); files
// that cannot be read add nothing. The application's text size and Text
// Art settings are as they were afterwards, whatever happened.
void BuildWizardDrawing(CKrdDoc& document, const WizardChoices& choices);

// The Text Art settings the wizard's texts are made with, kept and put back
// whatever way the scope is left.
class TextSettingsScope {
public:
    TextSettingsScope();
    ~TextSettingsScope();
    TextSettingsScope(const TextSettingsScope&) = delete;
    TextSettingsScope& operator=(const TextSettingsScope&) = delete;

private:
    double m_size;
    int m_lineMode;
    int m_fillOption;
    float m_spacing;
    bool m_threeD;
};

} // namespace card
