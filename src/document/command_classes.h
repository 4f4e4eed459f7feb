// Which commands change entities, create them, set arrowheads or adjust
// pictures: what decides whether a command saves the selection for undo and
// leaves an undo step behind.
#pragma once

// Commands that change the selected entities; they include the arrowhead and
// picture adjustment commands.
bool IsEntityChangingCommand(int command);
bool IsEntityCreatingCommand(int command);
bool IsArrowHeadCommand(int command);
bool IsPictureAdjustCommand(int command);
