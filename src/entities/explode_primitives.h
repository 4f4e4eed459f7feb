// ExplodeToPrimitives: complex entities of a drawing replaced by plain ones,
// for the exporters, the fill at a point and the Explode and Vector Convert
// commands.
#pragma once

class CKrdDoc;

// Flags of ExplodeToPrimitives.
inline constexpr unsigned kExplodeSelectedOnly = 1;
// Only entities on layers whose flag byte has 0x10.
inline constexpr unsigned kExplodeMarkedLayers = 2;
// Also entities on layers that are not visible.
inline constexpr unsigned kExplodeHiddenLayers = 4;

// Walks the document's root group and replaces each entity whose type code
// is a character of the zero-terminated `typeList`: curves become one line
// of their outline (the source erased and the line created, both journaled),
// smart sketches go through CDrawEntity::ConvertToLines, arrows, point marks
// and symbols are added again as the plain entities their drawing makes,
// which take the source's colour and group key. Other codes in the list are
// skipped. New entities take ids from the document's next id upward. A null
// document is the main frame's current one; none at all does nothing.
void ExplodeToPrimitives(const char* typeList, unsigned flags, CKrdDoc* document);
