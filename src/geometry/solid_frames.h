// The solids of revolution (Cone, Cylinder, Sphere, Hemisphere, Donut): the
// profile and axis a solid command's points give, and the profile's copies
// around the axis.
#pragma once

#include "geometry/point3d.h"

#include <array>
#include <functional>
#include <vector>

inline constexpr int kConeCommand = 10674;
inline constexpr int kCylinderCommand = 10675;
inline constexpr int kSphereCommand = 10676;
inline constexpr int kHemisphereCommand = 10677;
inline constexpr int kDonutCommand = 10678;

// W0 the centre; W1 and W2 span the meridian plane with it, and once a frame
// is built W1 equals W2, so that W0 to W1 is the axis of revolution. W3 is
// a work point.
using SolidFrame = std::array<CPoint3D, 4>;

// From the command's points (P0 the centre, P1 a rim point, an optional P2
// for the height, or for the Donut a point of the tube's cross-section
// around P1) builds the meridian profile over `points` and the axis in
// `frame`. The profile's plane is tilted by half a step of `steps` about the
// axis and its rim moved out to the vertex of the polygon of `steps` sides
// that circumscribes the circle, so the faceted solid encloses the true one.
// Arcs (Sphere, Hemisphere) take `circleSteps` steps per half turn; the
// Donut's tube is a closed polygon of `circleSteps` points. `sense` is
// written by the Cylinder (1 with two points, 2 with three), the Hemisphere
// (1, or -1 when its pole lies below the rim) and the two-point Donut (1).
// The Cone and Cylinder write their two profile points and keep the count
// (a third point stays behind them).
// 1 on success; 0, with the points unchanged, for fewer than two points, a
// rim point on the centre, a point that is not a number, a step count below
// 1 (an arc's below 1, the tube's below 2), an unknown command or points
// that span no plane.
int BuildSolidFrame(std::vector<CPoint3D>& points, int* count, SolidFrame& frame, int commandId,
    int steps, int circleSteps, int* sense);

// Places W1 at the vertex of the regular polygon of half-angle `angle` whose
// edge touches the circle about the axis at the old rim point, and W2 level
// with it (keeping its height along the axis); the normal becomes the
// meridian plane's through the moved points. 1 on success, 0 when a plane
// cannot be built.
int TiltSolidFrame(SolidFrame& frame, double normal[3], double angle);

// Receives each copy of the profile; the caller adds it to its drawing.
using ProfileSink = std::function<void(const CPoint3D* points, int count)>;

// Turns the profile about the axis W0 to W1 by totalAngle / steps, steps + 1
// times, the turns adding up, and hands each copy to `add`: the copies lie at
// one step to steps + 1 steps from the profile passed in, which holds the
// last copy afterwards. 1; 0, with nothing added, for no points or fewer
// than one step.
int BuildRevolvedProfiles(const ProfileSink& add, CPoint3D* profile, int count,
    const SolidFrame& frame, double totalAngle, int steps);
