// The mouse handlers' command lists, written as in the program's tables
// ("10487-10511 10520") and read once into sorted ranges.
#include "view/krd_view_mouse_ids.h"

#include "geometry/id_ranges.h"

namespace {

// GetPressKind asks this list only after its own cases, and no id of those cases is in it: 10298,
// for one, falls between 10295-10297 and 10299. An id missing from both gets FocusOnly, so its
// press collects no point.
const IdList& PressCollect()
{
    // Adjacent literals join into one string, so each piece but the last must end in a space;
    // without it 10038 and 10039 would fuse into one number. The list is static, so it is read at
    // the first call and the returned reference stays valid.
    static const IdList list("10010 10014-10016 10018 10021 10022 10025 10028-10030 10032 10038 "
                             "10039 10041 10043 10045-10047 10052 10061 10068 10069 10074-10078 "
                             "10080 10085 10086 10094-10097 10108 10109 10113 10114 10120 10121 "
                             "10127 10131 10134 10137 10151 10153 10155 10156 10160-10162 "
                             "10166-10172 10178-10181 10185 10194-10196 10200-10204 10208 10209 "
                             "10216 10219-10221 10229 10295-10297 10299 10302-10306 10311-10314 "
                             "10316 10319 10323-10325 10328 10329 10334 10337 10338 10341 10342 "
                             "10344 10357 10362 10370 10373 10382 10388 10392 10393 10417 10418 "
                             "10424-10426 10428 10446 10453 10456-10473 10479-10485 10487-10511 "
                             "10520 10531 10543-10545 10590-10596 10621-10624 10627-10630 10671 "
                             "10673-10679 10701 10729-10732 10752 10753 10760 10838 10839 10855 "
                             "10856 10882 10902 10903 10907-10910 10912 10932-10940 10944 10952 "
                             "10956 10957 10965 10996 10997 11146 11172-11176 11178-11184 11195 "
                             "11206 11215 15435 57637");
    return list;
}

// The mouse move draws the whole band for these even before a point is held. An id in 10487-10511
// drags here, but 10511 is in neither release list, so a change to one handler's list doesn't
// carry over to the others.
const IdList& MoveDrag()
{
    static const IdList list("10043 10086 10113 10114 10131 10134 10160 10167-10170 10208 10209 "
                             "10302 10306 10314 10323-10325 10328 10341 10342 10344 10357 10382 "
                             "10388 10392 10428 10458 10470 10473 10485 10487-10511 10623 10627 "
                             "10628 10838 10839 10855 10856 10902 10903 10907-10910 10912 "
                             "10932-10939 10952 10965 10996 10997 11172-11176 11178-11183 57637");
    return list;
}

// For these the band waits for the first collected point; with none held, the move only stores the
// cursor's point in the views.
const IdList& MoveDrawing()
{
    static const IdList list("10000 10014-10016 10018 10021 10025 10026 10028-10030 10041 10045 "
                             "10052 10068 10069 10074-10078 10080 10120 10121 10151 10153 10161 "
                             "10162 10171 10172 10178-10181 10185 10195 10196 10200-10204 10211 "
                             "10216 10219-10221 10295-10297 10299 10303-10305 10311-10313 10316 "
                             "10337 10393 10418 10425 10426 10459-10463 10520 10590 10629 10630 "
                             "10671 10673-10679 10729-10732 10752 10753 10760 10944 10956 10957 "
                             "11146 11195 15435");
    return list;
}

const IdList& MoveRibbonOnly()
{
    static const IdList list("10010 10046 10047 10108 10109 10137 10155 10156 10166 10194 10424 "
                             "10456 10457 10464-10469 10472 10479-10481 10531 10701 11206");
    return list;
}

// Some ids here, such as 10940, have no band in the move lists and still end as a drag.
const IdList& ReleaseDragList()
{
    static const IdList list("10016 10041 10080 10131 10160 10195 10196 10208 10209 10229 10302 "
                             "10312 10313 10329 10341 10342 10344 10357 10382 10388 10417 10418 "
                             "10428 10485 10487-10510 10624 10627 10628 10671 10679 10855 10856 "
                             "10902 10903 10907-10910 10912 10932-10940 10944 10952 10965 10996 "
                             "10997 11172-11176 11178-11183 15435");
    return list;
}

// Shares no id with ReleaseDragList, which is asked first; an id put in both would lose the skip
// that follows its release.
const IdList& ReleaseDragThenSkip()
{
    static const IdList list("10018 10025 10029 10077 10078 10171 10185 10200 10673-10678 "
                             "10729-10732 10752 10753 10760 10838 10956 10957 11146 11195 11215 "
                             "57637");
    return list;
}

} // namespace

PressKind GetPressKind(WORD command)
{
    switch (command) {
    case 10000:
        return PressKind::Idle;
    case 10211:
        return PressKind::Ortho;
    case 10026:
        return PressKind::Curve;
    case 10298:
    case 10443:
        return PressKind::AddOnly;
    case 10444:
        return PressKind::PointRequest;
    case 10105:
    case 10110:
        return PressKind::Typing;
    case 10998:
        return PressKind::SmartSketch;
    default:
        return PressCollect().Contains(command) ? PressKind::Collect : PressKind::FocusOnly;
    }
}

MoveKind GetMoveKind(WORD command)
{
    // These ids are in none of the three lists below, so 10471 is an Effect although its
    // neighbours 10470 and 10472 are Drag and RibbonOnly.
    switch (command) {
    case 10471:
    case 10482:
    case 10483:
    case 10484:
        return MoveKind::Effect;
    case 10298:
        return MoveKind::Sketch;
    case 10998:
        return MoveKind::SmartSketch;
    default:
        break;
    }
    // The three lists share no id at present; one added to two of them would take the kind of the
    // earlier test.
    if (MoveDrag().Contains(command))
        return MoveKind::Drag;
    if (MoveDrawing().Contains(command))
        return MoveKind::Drawing;
    if (MoveRibbonOnly().Contains(command))
        return MoveKind::RibbonOnly;
    return MoveKind::StoreOnly;
}

// AutoScroll clears its scroll state for these and returns false, so the band still follows the
// cursor up to the border. The selection move 10342 isn't listed and does scroll.
bool IsAutoScrollExcluded(WORD command)
{
    static const IdList list("10134 10158 10168 10302 10328 10392 10485 10503 10506 10838 10855 "
                             "10856 10932-10939 10952 10965 10996 10997 11172-11176 11178-11183 "
                             "57637");
    return list.Contains(command);
}

ReleaseKind GetReleaseKind(WORD command)
{
    if (command == 10000)
        return ReleaseKind::Idle;
    if (command == 10298)
        return ReleaseKind::Sketch;
    if (ReleaseDragList().Contains(command))
        return ReleaseKind::Drag;
    if (ReleaseDragThenSkip().Contains(command))
        return ReleaseKind::DragThenSkip;
    return ReleaseKind::Nothing;
}

// Every id here is also in ReleaseDragList. Keep it so: 10936-10940, for example, are released as
// Drag but are not listed here.
bool CompletesAtAnyCount(WORD command)
{
    static const IdList list("10160 10302 10312 10313 10341 10342 10344 10382 10388 10487-10510 "
                             "10627 10628 10902 10903 10907-10910 10932-10935 10952 10965 10996 "
                             "10997");
    return list.Contains(command);
}

bool IsPlacementCommand(WORD command)
{
    return command == 10357 || command == 10838 || command == 10855 || command == 10856
        || command == 57637;
}

bool IsResizeCommand(WORD command)
{
    // Both ends count. 10503-10510 drag and release the same way but are not resizes, so the first
    // move doesn't end their press timing through this test.
    return command >= 10487 && command <= 10502;
}

bool IsPrimitive3DCommand(WORD command)
{
    // 10679 is left out: it is released as Drag, while these six are DragThenSkip.
    return command >= 10673 && command <= 10678;
}
