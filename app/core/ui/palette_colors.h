#pragma once

#include <QColor>

namespace zorvi {

// The fixed colours screens are given by hex, named for what they show. They do not follow the seed colour:
// where a screen has no fixed colour it takes a role of Theme::colors() instead.
struct PaletteColors {
    // The staff workspace's own blue (drawer header, home tiles without an accent).
    static constexpr QColor kStaffBlue{0x1A, 0x73, 0xE8};
    // The parent workspace's blue (app bar, drawer header, the child picker's menu).
    static constexpr QColor kParentBlue{0x15, 0x65, 0xC0};
    // Focus rings, the current question, the practice tile.
    static constexpr QColor kFocus{0x15, 0x65, 0xC0};

    // Success: done, ready, correct, a total that adds up.
    static constexpr QColor kSuccess{0x2E, 0x7D, 0x32};
    static constexpr QColor kSuccessStrong{0x1B, 0x5E, 0x20};  // titles and badges on a success fill
    static constexpr QColor kSuccessFill{0xE8, 0xF5, 0xE9};

    // Warning: unsaved edits, a total that does not add up.
    static constexpr QColor kWarning{0xE6, 0x51, 0x00};
    // Something missing that the user should know about (text on the page).
    static constexpr QColor kCaution{0xB2, 0x6A, 0x00};
    // Pending items, late arrivals and rating stars.
    static constexpr QColor kPending{0xF5, 0x9E, 0x0B};

    // Notice banners (offline, slow corrections): text, fill and border.
    static constexpr QColor kNoticeText{0x85, 0x64, 0x04};
    static constexpr QColor kNoticeFill{0xFF, 0xF3, 0xCD};
    static constexpr QColor kNoticeBorder{0xFF, 0xC1, 0x07};
    // The sign-in page's amber banner: text, fill and border.
    static constexpr QColor kAmberText{0x7A, 0x4F, 0x01};
    static constexpr QColor kAmberFill{0xFF, 0xF8, 0xE1};
    static constexpr QColor kAmberBorder{0xFF, 0xB3, 0x00};

    // Danger: a wrong answer, time up.
    static constexpr QColor kDanger{0xC6, 0x28, 0x28};
    static constexpr QColor kDangerStrong{0xD3, 0x2F, 0x2F};  // a timer running low
    static constexpr QColor kDangerFill{0xFF, 0xEB, 0xEE};
    static constexpr QColor kDangerEdge{0xC6, 0x28, 0x28, 90};  // the border of a card on a danger fill

    // A failure note on the page: its fill (text in kDanger).
    static constexpr QColor kDangerNoteFill{0xFD, 0xEC, 0xEA};
    // A lesson plan waiting for review.
    static constexpr QColor kPlanPending{0xF9, 0xA8, 0x25};

    // Text on white, strongest to faintest.
    static constexpr QColor kInk{0x21, 0x21, 0x21};
    static constexpr QColor kInkSecondary{0x42, 0x42, 0x42};
    static constexpr QColor kInkPlaceholder{0x61, 0x61, 0x61};
    static constexpr QColor kInkMuted{0x75, 0x75, 0x75};
    static constexpr QColor kInkDisabled{0x9E, 0x9E, 0x9E};
    static constexpr QColor kIconFaint{0x00, 0x00, 0x00, 97};

    // Lines, fills and overlays.
    static constexpr QColor kWhite{0xFF, 0xFF, 0xFF};
    static constexpr QColor kHairline{0xE0, 0xE0, 0xE0};
    static constexpr QColor kOutline{0xBD, 0xBD, 0xBD};
    static constexpr QColor kTagFill{0xEE, 0xEE, 0xEE};
    static constexpr QColor kPaperBackdrop{0xF1, 0xF3, 0xF4};  // behind a white page, so that it stands out
    static constexpr QColor kShade{0x00, 0x00, 0x00, 10};      // a placeholder's box
    static constexpr QColor kVeil{0xFF, 0xFF, 0xFF, 90};       // over a tile that cannot be used

    // Text on a dark or coloured header.
    static constexpr QColor kOnDarkStrong{0xFF, 0xFF, 0xFF, 230};
    static constexpr QColor kOnDarkMedium{0xFF, 0xFF, 0xFF, 180};
    static constexpr QColor kOnDarkSoft{0xFF, 0xFF, 0xFF, 178};

    // Grades, best to worst (a grade without a letter takes kInkMuted).
    static constexpr QColor kGradeA{0x2E, 0x7D, 0x32};
    static constexpr QColor kGradeB{0x7C, 0xB3, 0x42};
    static constexpr QColor kGradeC{0x1E, 0x88, 0xE5};
    static constexpr QColor kGradeD{0xFB, 0x8C, 0x00};
    static constexpr QColor kGradeE{0xF4, 0x51, 0x1E};
    static constexpr QColor kGradeF{0xC6, 0x28, 0x28};
    // The score table's middle grade (C); A and B there are kSuccess, D kCaution, below kDanger.
    static constexpr QColor kGradeMiddle{0x15, 0x65, 0xC0};
    // A parent's view of a child's subject grades, A to F (any other grade takes kInkMuted).
    static constexpr QColor kReportGradeA{0x2E, 0x7D, 0x32};
    static constexpr QColor kReportGradeB{0x55, 0x8B, 0x2F};
    static constexpr QColor kReportGradeC{0xF9, 0xA8, 0x25};
    static constexpr QColor kReportGradeD{0xEF, 0x6C, 0x00};
    static constexpr QColor kReportGradeE{0xD8, 0x43, 0x15};
    static constexpr QColor kReportGradeF{0xC6, 0x28, 0x28};
    // The first three places of a ranking.
    static constexpr QColor kGold{0xFF, 0xB3, 0x00};
    static constexpr QColor kSilver{0x90, 0xA4, 0xAE};
    static constexpr QColor kBronze{0xCD, 0x7F, 0x32};
    // Figures of a class analysis, and the subject cards' accents in turn.
    static constexpr QColor kFigureAverage{0x1E, 0x88, 0xE5};
    static constexpr QColor kFigureHighest{0x2E, 0x7D, 0x32};
    static constexpr QColor kFigureLowest{0xC6, 0x28, 0x28};
    static constexpr QColor kFigureTop{0xFF, 0xB3, 0x00};
    static constexpr QColor kSubjectAccents[8] = {{0x1E, 0x88, 0xE5}, {0x8E, 0x24, 0xAA}, {0x00, 0x89, 0x7B},
                                                  {0xF4, 0x51, 0x1E}, {0x39, 0x49, 0xAB}, {0x7C, 0xB3, 0x42},
                                                  {0xD8, 0x1B, 0x60}, {0x6D, 0x4C, 0x41}};

    // Accents of the staff home tiles, one hue each.
    static constexpr QColor kAccentGreen{0x2E, 0x7D, 0x32};
    static constexpr QColor kAccentOrange{0xF5, 0x7C, 0x00};
    static constexpr QColor kAccentCyan{0x00, 0x83, 0x8F};
    static constexpr QColor kAccentPurple{0x6A, 0x1B, 0x9A};
    static constexpr QColor kAccentBlueGrey{0x54, 0x6E, 0x7A};
    static constexpr QColor kAccentPink{0xAD, 0x14, 0x57};
    static constexpr QColor kAccentBrown{0x79, 0x55, 0x48};
    static constexpr QColor kAccentDeepOrange{0xD8, 0x43, 0x15};
    static constexpr QColor kAccentRed{0xC6, 0x28, 0x28};
    static constexpr QColor kAccentYellow{0xF9, 0xA8, 0x25};
    static constexpr QColor kAccentIndigo{0x28, 0x35, 0x93};
    static constexpr QColor kAccentLeafGreen{0x38, 0x8E, 0x3C};
    static constexpr QColor kAccentDeepPurple{0x5E, 0x35, 0xB1};
    static constexpr QColor kAccentTeal{0x00, 0x79, 0x6B};
    static constexpr QColor kAccentSlate{0x45, 0x5A, 0x64};
    static constexpr QColor kAccentBlue{0x30, 0x3F, 0x9F};
    static constexpr QColor kAccentLightBlue{0x02, 0x77, 0xBD};
    static constexpr QColor kAccentViolet{0x8E, 0x24, 0xAA};
    static constexpr QColor kAccentCharcoal{0x37, 0x47, 0x4F};
    static constexpr QColor kAccentGrey{0x61, 0x61, 0x61};
};

}  // namespace zorvi
