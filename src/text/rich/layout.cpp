// Line layout of paragraphs.
#include "text/rich/tree.h"

void CTParagraph::Layout(CTLineList&, CTSegmentList&, CDC&, CRect&, const CTRectList*, int, int)
{
}
