// Which commands change entities, create them, set arrowheads, adjust
// pictures or draw shapes: what decides whether a command saves the
// selection for undo and leaves an undo step behind, and how the view treats
// the button release after it.
#pragma once

// Commands that change the selected entities; they include the arrowhead and
// picture adjustment commands.
bool IsEntityChangingCommand(int command);
bool IsEntityCreatingCommand(int command);
// The zooms, pans and fits among the changing commands: they change only the
// views, so they save no undo copies and leave no undo step.
bool IsViewOnlyCommand(int command);
bool IsArrowHeadCommand(int command);
bool IsPictureAdjustCommand(int command);
// Commands that draw a shape by dragging a box (and the rotations): after
// one of them the view's next idle button release starts no handle drag.
bool IsShapeDrawingCommand(int command);
