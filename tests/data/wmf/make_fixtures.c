/* Writes the metafile fixtures of this folder with libUEMF (libuemf-dev), an
 * outside writer of Windows metafiles. Run once; the files are committed.
 *   cc make_fixtures.c -luemf -o /tmp/make_fixtures && /tmp/make_fixtures
 * (in this folder). */
#include <stdlib.h>
#include <uwmf.h>

/* Narrows to the 16-bit coordinates of the format, so arguments must fit in int16_t; the drawings
   here stay within 0 to 400. */
static U_POINT16 P(int x, int y)
{
    U_POINT16 p;
    p.x = (int16_t)x;
    p.y = (int16_t)y;
    return p;
}

/* Opens a track and a handle table for one file and writes the records that must come before any
   drawing: the header first, then a window of 400 by 400 units. The final 1 in the append calls
   makes the library free each record once it is copied, so records can be built inline. */
static void Start(const char* name, WMFTRACK** wt, WMFHANDLES** wht)
{
    U_PAIRF* size = U_PAIRF_set(2.0f, 2.0f); /* inches */
    wmf_start(name, 1000000, 250000, wt);
    wmf_htable_create(128, 128, wht);
    wmf_header_append((U_METARECORD*)U_WMRHEADER_set(size, 200), *wt, 1);
    free(size);
    wmf_append((U_METARECORD*)U_WMRSETWINDOWORG_set(P(0, 0)), *wt, 1);
    wmf_append((U_METARECORD*)U_WMRSETWINDOWEXT_set(P(400, 400)), *wt, 1);
}

/* The create call fills in the handle that the select record then names, so the order is fixed.
   Later shapes use this pen until another is selected. */
static void Pen(WMFTRACK* wt, WMFHANDLES* wht, U_COLORREF colour)
{
    uint32_t pen = 0;
    wmf_append((U_METARECORD*)wcreatepenindirect_set(&pen, wht, U_PEN_set(U_PS_SOLID, 1, colour)),
        wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(pen, wht), wt, 1);
}

/* The end record has to be the last one before the file is finished. The pointers arrive as
   copies, so the caller's own variables keep their old values and must go through Start again
   before reuse. */
static void Finish(WMFTRACK* wt, WMFHANDLES* wht)
{
    wmf_append((U_METARECORD*)U_WMREOF_set(), wt, 1);
    wmf_finish(wt);
    wmf_free(&wt);
    wmf_htable_free(&wht);
}

int main(void)
{
    WMFTRACK* wt = NULL;
    WMFHANDLES* wht = NULL;

    Start("lines.wmf", &wt, &wht);
    Pen(wt, wht, U_RGB(255, 0, 0));
    {
        const U_POINT16 line[] = { P(20, 20), P(380, 60), P(200, 380) };
        wmf_append((U_METARECORD*)U_WMRPOLYLINE_set(3, line), wt, 1);
    }
    Pen(wt, wht, U_RGB(0, 0, 255));
    /* Each line starts where the previous record ended: (40,300) to (120,340), then on to
       (360,300). */
    wmf_append((U_METARECORD*)U_WMRMOVETO_set(P(40, 300)), wt, 1);
    wmf_append((U_METARECORD*)U_WMRLINETO_set(P(120, 340)), wt, 1);
    wmf_append((U_METARECORD*)U_WMRLINETO_set(P(360, 300)), wt, 1);
    wmf_append((U_METARECORD*)U_WMRRECTANGLE_set(U_RECT16_set(P(100, 100), P(300, 200))), wt, 1);
    Finish(wt, wht);

    Start("shapes.wmf", &wt, &wht);
    Pen(wt, wht, U_RGB(0, 128, 0));
    /* An ellipse is given by its bounding box: the first is 100 by 100, a circle, the second 160
       wide and 80 high. */
    wmf_append((U_METARECORD*)U_WMRELLIPSE_set(U_RECT16_set(P(50, 50), P(150, 150))), wt, 1);
    wmf_append((U_METARECORD*)U_WMRELLIPSE_set(U_RECT16_set(P(200, 250), P(360, 330))), wt, 1);
    {
        const U_POINT16 line[] = { P(10, 390), P(390, 390), P(390, 200) };
        wmf_append((U_METARECORD*)U_WMRPOLYLINE_set(3, line), wt, 1);
    }
    Finish(wt, wht);
    return 0;
}
