// Sets of entity type codes that several subsystems test against.
#pragma once

// Kinds that can serve as a path: 1, 2, 4, 5, 7, 11, 12, 16, 91, also as
// member lines stored with their code + 100.
int IsPathEntityType(int code);
// Kinds that carry text: 3, 15, 17, 22, 26, 43, 74-81, 90, 203.
int IsTextBearingType(int code);
// Texts and dimensions: 3, 15, 22, 43, 74-81.
int IsTextOrDimensionType(int code);
