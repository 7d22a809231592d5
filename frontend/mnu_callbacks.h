// The routines of the menus' callback registry, one module per screen.
#pragma once
#include <cstdint>

// The main menu (WndMain).
void cbInHover(intptr_t argument);
// Buttons are stepped in list order, so moving the pointer from button 5 to button 2 runs the
// enter routine of 2 before the leave routine of 5. Hover routines that share something on screen
// must allow for both orders.
void cbOutHover(intptr_t argument);
void cbCredits(intptr_t argument);
// A routine bound as a button's press entry runs inside the walk over the buttons, when the
// countdown reaches 0. A different state it gives its own button with mnu_ButtonSetState is kept
// after the press, unless the button has MNU_BTN_LATCH, which selects it instead.
void cbExit(intptr_t argument);
void cbMulti(intptr_t argument);
void cbNewCamp(intptr_t argument);
void cbOverview(intptr_t argument);
void cbSingle(intptr_t argument);
void cbOptions(intptr_t argument);

// The options screen (WndOptions).
void cbOptAccept(intptr_t argument);
void cbOptPageTogL(intptr_t argument);
void cbOptPageTogR(intptr_t argument);
// On a button without MNU_BTN_NO_REPEAT, holding the mouse calls the press routine again and
// again. With a first delay of 10 and a repeat delay of 3 it runs on steps 10, 13 and 16, so each
// call has to stand for one step of the value.
void cbOptSFXAdd(intptr_t argument);
void cbOptSFXMinus(intptr_t argument);
void cbOptMusAdd(intptr_t argument);
void cbOptMusMinus(intptr_t argument);
void cbOptTxtrAdd(intptr_t argument);
void cbOptTxtrMinus(intptr_t argument);
void cbOptDlgAdd(intptr_t argument);
void cbOptDlgMinus(intptr_t argument);
void cbOptWeapVolAdd(intptr_t argument);
void cbOptWeapVolMinus(intptr_t argument);
void cbOptCuesVolAdd(intptr_t argument);
void cbOptCuesVolMinus(intptr_t argument);
// A plain Tog name is a single routine, while the names ending in TogL and TogR are two separate
// ones, each needing its own definition.
void cbOptScreenTog(intptr_t argument);
void cbOptForceTog(intptr_t argument);
void cbOptMusicTog(intptr_t argument);
void cbOptMemoryTogL(intptr_t argument);
void cbOptMemoryTogR(intptr_t argument);
void cbOptGameResTogL(intptr_t argument);
void cbOptGameResTogR(intptr_t argument);
void cbOpt3DTog(intptr_t argument);
void cbOptJoyTog(intptr_t argument);
void cbOptJoyTypeTogL(intptr_t argument);
void cbOptJoyTypeTogR(intptr_t argument);
void cbOptThrotTogL(intptr_t argument);
void cbOptThrotTogR(intptr_t argument);
void cbOptRudderTog(intptr_t argument);
void cbOptSteerTog(intptr_t argument);
void cbOptBOTog(intptr_t argument);
void cbOptShootTog(intptr_t argument);
void cbOptGearTog(intptr_t argument);
void cbOptUbalTog(intptr_t argument);
void cbOptFlameTog(intptr_t argument);
void cbOptFlatTog(intptr_t argument);
void cbOptArmTog(intptr_t argument);
void cbOptDlgTog(intptr_t argument);
void cbOptTrigTog(intptr_t argument);
void cbOptCockTog(intptr_t argument);
void cbOptEasyTog(intptr_t argument);
void cbOptVidQuestion(intptr_t argument);
void cbOptVidOK(intptr_t argument);
void cbOptOk(intptr_t argument);
void cbOptCancel(intptr_t argument);
void cbOptRemapPageUp(intptr_t argument);
void cbOptRemapPageDown(intptr_t argument);
// This series counts from 1 to 12, so the number is one more than an index into a zero-based
// array.
void cbOptRemap1(intptr_t argument);
void cbOptRemap2(intptr_t argument);
void cbOptRemap3(intptr_t argument);
void cbOptRemap4(intptr_t argument);
void cbOptRemap5(intptr_t argument);
void cbOptRemap6(intptr_t argument);
void cbOptRemap7(intptr_t argument);
void cbOptRemap8(intptr_t argument);
void cbOptRemap9(intptr_t argument);
void cbOptRemap10(intptr_t argument);
void cbOptRemap11(intptr_t argument);
void cbOptRemap12(intptr_t argument);
void cbOptRevert(intptr_t argument);
void cbOptDefaultAll(intptr_t argument);
// The 1 here does not begin a series; no second routine of this name is declared.
void cbOptDefault1(intptr_t argument);
void cbOptDelete1(intptr_t argument);

// The quick-mission screen (WndQuickMis).
void cbQMAccept(intptr_t argument);
void cbQMBack(intptr_t argument);
void cbQMUser(intptr_t argument);
// This series counts from 0 to 5, unlike cbOptRemap, which begins at 1.
void cbQMSel0(intptr_t argument);
void cbQMSel1(intptr_t argument);
void cbQMSel2(intptr_t argument);
void cbQMSel3(intptr_t argument);
void cbQMSel4(intptr_t argument);
void cbQMSel5(intptr_t argument);
void cbQMUp(intptr_t argument);
void cbQMDown(intptr_t argument);

// The mission briefing (WndMisBrief).
void cbMisAccept(intptr_t argument);
void cbMisBack(intptr_t argument);
void cbMisUp(intptr_t argument);
void cbMisDown(intptr_t argument);
void cbMisLoadOut(intptr_t argument);
void cbMisStats(intptr_t argument);
void cbMisMap(intptr_t argument);
void cbMBSkip(intptr_t argument);

// The multiplayer screen (WndMulti).
void cbMPBack(intptr_t argument);
void cbMPSearch(intptr_t argument);
void cbMPJoin(intptr_t argument);
void cbMPHost(intptr_t argument);
// While mnu_Typing is set, mnu_KeyboardButtons takes no key, so a button's routine can then be
// reached by the pointer but not by its hot key.
void cbMPName(intptr_t argument);
void cbMPConLeft(intptr_t argument);
void cbMPConRight(intptr_t argument);
void cbMPLeft(intptr_t argument);
void cbMPRight(intptr_t argument);
void cbMPIP(intptr_t argument);
void cbMPModem(intptr_t argument);
// Thirteen routines, numbered from 0 to 12.
void cbMPSel0(intptr_t argument);
void cbMPSel1(intptr_t argument);
void cbMPSel2(intptr_t argument);
void cbMPSel3(intptr_t argument);
void cbMPSel4(intptr_t argument);
void cbMPSel5(intptr_t argument);
void cbMPSel6(intptr_t argument);
void cbMPSel7(intptr_t argument);
void cbMPSel8(intptr_t argument);
void cbMPSel9(intptr_t argument);
void cbMPSel10(intptr_t argument);
void cbMPSel11(intptr_t argument);
void cbMPSel12(intptr_t argument);
void cbMPPwOk(intptr_t argument);
// Buttons are stepped only while their window is visible, and a disabled button starts no press,
// so hiding the window or disabling the button is enough to keep its press routine from running.
void cbMPPwCancel(intptr_t argument);
void cbMPOpt(intptr_t argument);

// The multiplayer options screen (WndMPOptions).
void cbMPOptAcept(intptr_t argument);
void cbMPOptSQName(intptr_t argument);
void cbMPOptSQPW(intptr_t argument);
void cbMPOptSideTogL(intptr_t argument);
void cbMPOptSideTogR(intptr_t argument);

// The host screen (WndHost).
void cbHostBack(intptr_t argument);
void cbHostMain(intptr_t argument);
void cbHostHost(intptr_t argument);
// The L and R series both count from 1 to 11, so number 11 is valid and 0 does not exist.
void cbHostL1(intptr_t argument);
void cbHostL2(intptr_t argument);
void cbHostL3(intptr_t argument);
void cbHostL4(intptr_t argument);
void cbHostL5(intptr_t argument);
void cbHostL6(intptr_t argument);
void cbHostL7(intptr_t argument);
void cbHostL8(intptr_t argument);
void cbHostL9(intptr_t argument);
void cbHostL10(intptr_t argument);
void cbHostL11(intptr_t argument);
void cbHostR1(intptr_t argument);
void cbHostR2(intptr_t argument);
void cbHostR3(intptr_t argument);
void cbHostR4(intptr_t argument);
void cbHostR5(intptr_t argument);
void cbHostR6(intptr_t argument);
void cbHostR7(intptr_t argument);
void cbHostR8(intptr_t argument);
void cbHostR9(intptr_t argument);
void cbHostR10(intptr_t argument);
void cbHostR11(intptr_t argument);
void cbHostServer(intptr_t argument);
void cbHostGame(intptr_t argument);
void cbHostName(intptr_t argument);
void cbHostPw(intptr_t argument);

// The campaign pilot screen (WndNewCamp).
void cbNCAccept(intptr_t argument);
void cbNCBack(intptr_t argument);
void cbNCEdit(intptr_t argument);
void cbNCClear(intptr_t argument);
void cbNCCancel(intptr_t argument);
void cbNCOk(intptr_t argument);
void cbNCStatTogL(intptr_t argument);
void cbNCStatTogR(intptr_t argument);
void cbNCCampTogL(intptr_t argument);
void cbNCCampTogR(intptr_t argument);
// Ten routines, from 0 to 9. On buttons with MNU_BTN_RADIO the others of the group, except
// disabled ones, are already back to normal when the press routine runs, so it need not reset
// them.
void cbNCSlot0(intptr_t argument);
void cbNCSlot1(intptr_t argument);
void cbNCSlot2(intptr_t argument);
void cbNCSlot3(intptr_t argument);
void cbNCSlot4(intptr_t argument);
void cbNCSlot5(intptr_t argument);
void cbNCSlot6(intptr_t argument);
void cbNCSlot7(intptr_t argument);
void cbNCSlot8(intptr_t argument);
void cbNCSlot9(intptr_t argument);

// The credits screen (WndCredits).
void cbCredBack(intptr_t argument);

// The statistics screen (WndStats).
void cbStatsBack(intptr_t argument);

// The launch screen (WndLaunch).
void cbLaunchBack(intptr_t argument);

// The mission map (WndMap).
void cbMapBack(intptr_t argument);
void cbMapAccept(intptr_t argument);
void cbMapReset(intptr_t argument);
void cbMapCenter(intptr_t argument);
// Held down, a button that may repeat calls this once per repeat delay, measured in menu steps and
// not in time; mnu_ButtonSetRepeat changes the pace.
void cbMapZoomIn(intptr_t argument);
void cbMapZoomOut(intptr_t argument);
void cbMapWPL(intptr_t argument);
void cbMapWPR(intptr_t argument);
void cbMapMoveU(intptr_t argument);
void cbMapMoveR(intptr_t argument);
void cbMapMoveD(intptr_t argument);
void cbMapMoveL(intptr_t argument);

// The loadout screen (WndLoadOut).
void cbLOOutHover(intptr_t argument);
// A routine bound as a hover entry runs once on entering or leaving the button's rectangle, not on
// each tick. Disabling a hovered button through mnu_ButtonSetState also runs its leave routine.
void cbLOHoverX(intptr_t argument);
void cbLOHover0(intptr_t argument);
void cbLOHover1(intptr_t argument);
void cbLOHover2(intptr_t argument);
void cbLOHover3(intptr_t argument);
void cbLOHover4(intptr_t argument);
void cbLOBack(intptr_t argument);
void cbLOAccept(intptr_t argument);
// The cbLOSel series count from 1 to 5, but cbLOHover and cbLOInfo count from 0 to 4, so a number
// cannot be carried from one to the other without checking its base.
void cbLOSel1L(intptr_t argument);
void cbLOSel2L(intptr_t argument);
void cbLOSel3L(intptr_t argument);
void cbLOSel4L(intptr_t argument);
void cbLOSel5L(intptr_t argument);
void cbLOSel1R(intptr_t argument);
void cbLOSel2R(intptr_t argument);
void cbLOSel3R(intptr_t argument);
void cbLOSel4R(intptr_t argument);
void cbLOSel5R(intptr_t argument);
void cbLOYawL(intptr_t argument);
void cbLOYawR(intptr_t argument);
void cbLOZoomIn(intptr_t argument);
void cbLOZoomOut(intptr_t argument);
void cbLOSimTog(intptr_t argument);
void cbLODef(intptr_t argument);
// Numbered from 0 to 4, like cbLOHover.
void cbLOInfo0(intptr_t argument);
void cbLOInfo1(intptr_t argument);
void cbLOInfo2(intptr_t argument);
void cbLOInfo3(intptr_t argument);
void cbLOInfo4(intptr_t argument);

// The animation screen (WndAnime).
void cbAnimeAccept(intptr_t argument);
// A definition must keep the intptr_t parameter, even unnamed as in cbStatsBack. With another
// parameter type C++ takes it for a separate overload, and the routine declared here stays
// undefined.
void cbAnimeBack(intptr_t argument);

// The loading screen (WndLoading).
void cbSplashExit(intptr_t argument);
