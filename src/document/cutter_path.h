// The cutting order of a drawing: each entity reduced to where a cutter
// enters and leaves it, ordered so that the travel between one entity's exit
// and the next one's entry is short.
#pragma once

#include "geometry/point3d.h"

#include <vector>

struct CuttingEntry {
    CPoint3D start; // where the cutter enters the entity
    CPoint3D end; // where it leaves it
    double distance = 1e20; // from this end to the next start, in x and y
    int id = -1;
    int order = 0; // place in the cutting order, from 1
};

// The greedy order of the entries, from the first one on: each next entry is
// the remaining one whose start lies nearest to the current end; of equal
// distances the one earlier in the list as it stands at that moment wins
// (the list changes places as entries are pulled forward). Gives the same
// order as pulling the nearest entry forward step by step, in about
// n log n for spread-out points rather than n squared.
void OrderCuttingEntriesFast(std::vector<CuttingEntry>& entries);
// The distance the order uses, in x and y.
double CuttingDistance(const CPoint3D& from, const CPoint3D& to);
