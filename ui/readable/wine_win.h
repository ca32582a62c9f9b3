// Whether the program runs under Wine. Only the fonts need to know: Wine draws a Chinese face that
// has outlines alone at dialog sizes without the hinting that keeps its strokes apart, which Windows'
// faces never lack. Everything else is judged by what the system does, not by which system it is.
#ifndef PAGEWISP_UI_READABLE_WINE_WIN_H
#define PAGEWISP_UI_READABLE_WINE_WIN_H

// Asked of the system once per process; the answer cannot change while it runs.
bool UnderWine();

#endif
